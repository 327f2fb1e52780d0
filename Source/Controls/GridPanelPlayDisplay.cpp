/*
 * Drives the grid's play animation and draws it. The timer polls the processor's playback view.
 * While it sounds, drainPlayedPads feeds each played pad to recordPadHit, which pushes it onto the
 * hit history and moves the previous current pad onto the trail; while it is silent, play mode and
 * its animation are dropped. paint reads this state, together with hoveredPad and inScaleMask from
 * the editing code, and draws layer over layer. The direction notice runs on its own start time,
 * which its painter clears once the notice has faded.
 */
#include "Controls/GridPanel.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"

#include <cmath>

namespace
{
// How long after a hit the dot takes to reach the new pad.
constexpr double hitFadeMs = 300.0;
// How long a played pad's flash lasts.
constexpr double hitFlashMs = 220.0;
constexpr double noticeMs = 300.0;
constexpr double playingTickIntervalMs = 200.0;
constexpr double idleTickIntervalMs = 1000.0;
// Alpha of lit pads by trail position, newest first.
constexpr float trailAlphas[] = { 0.62f, 0.48f, 0.36f, 0.26f };

juce::String padLabel (int pad, bool below)
{
    if (pad == 0)
        return "R";

    // Offsets above the root read "+3", those below read "-3".
    return below ? "-" + juce::String (pad) : "+" + juce::String (pad);
}

// drawFittedText takes whole-pixel rectangles.
juce::Rectangle<int> snapped (juce::Rectangle<float> area)
{
    return { juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
             juce::roundToInt (area.getHeight()) };
}
}

// Virtual, so a subclass can drive the animation clock.
double GridPanel::getNowMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool GridPanel::isPlayingNow() const noexcept
{
    return processor.playback.isSounding();
}

void GridPanel::startTimerIfStopped()
{
    if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

//==============================================================================
void GridPanel::timerCallback()
{
    const auto now = getNowMs();

    // While silent: leave play mode, which clears the animation, and tick at most once per second.
    // The timer keeps its 16 ms pace but repaints only while a direction notice may still be
    // fading.
    if (! isPlayingNow())
    {
        if (playing)
            setPlaying (false);

        if (onPlaybackTick && now - lastTickMs >= idleTickIntervalMs)
        {
            lastTickMs = now;
            onPlaybackTick();
        }

        if (flashStartMs > 0.0)
            repaint();

        return;
    }

    if (! playing)
    {
        startTimerIfStopped();
        playing = true;
    }

    // Pads are drained and the panel repainted on every tick while sounding, so each hit shows
    // within one timer interval.
    drainPlayedPads();
    repaint();

    // A lastTickMs of 0 means no tick yet, so the first sounding tick fires at once; after that
    // one fires every 200 ms.
    if (onPlaybackTick && (now - lastTickMs >= playingTickIntervalMs || lastTickMs <= 0.0))
    {
        lastTickMs = now;
        onPlaybackTick();
    }
}

void GridPanel::drainPlayedPads()
{
    auto& playback = processor.playback;
    PlayedPadBatch batch;

    // Reads batches until a read returns none, passing each entry to recordPadHit in order.
    for (auto taken = playback.readPlayedPads (batch); taken > 0; taken = playback.readPlayedPads (batch))
        for (int i = 0; i < taken; ++i)
            recordPadHit (batch[(size_t) i].pad, batch[(size_t) i].sequence);
}

void GridPanel::recordPadHit (int pad, std::uint32_t sequence)
{
    // Sequence 0 marks an empty entry, and a repeat of the last sequence is the same hit read
    // twice, so neither is recorded.
    if (pad < 0 || pad > PadMasks::highestOffset || sequence == 0 || sequence == lastRingSequence)
        return;

    lastRingSequence = sequence;
    const auto now = getNowMs();

    // Shifts every entry one place toward the end and drops the oldest, so index 0 holds the
    // newest.
    std::move_backward (hitHistory.begin(), hitHistory.end() - 1, hitHistory.end());
    hitHistory[0] = { pad, sequence, now };

    // The old current pad joins the front of the trail. Current 5 with trail {3, -1, -1, -1} and a
    // hit on 9 gives trail {5, 3, -1, -1} and current 9.
    if (currentPad >= 0)
    {
        std::move_backward (trail.begin(), trail.end() - 1, trail.end());
        trail[0] = currentPad;
    }

    lastHitMs = now;
    currentPad = pad;
}

void GridPanel::setPlaying (bool on)
{
    // A request to stop while the processor still sounds is turned into staying on.
    if (on || isPlayingNow())
    {
        on = true;
        startTimerIfStopped();
    }

    if (on == playing)
        return;

    playing = on;

    if (! on)
        resetPlayAnimation();
}

void GridPanel::resetPlayAnimation()
{
    currentPad = -1;
    trail.fill (-1);
    hitHistory.fill ({});
    lastHitMs = 0.0;
    repaint();
}

void GridPanel::showDirectionFlash (bool below)
{
    flashBelow = below;
    flashStartMs = getNowMs();
    startTimerIfStopped();
    repaint();
}

//==============================================================================
void GridPanel::paint (juce::Graphics& g)
{
    const auto now = getNowMs();
    // Starts at 1 on a hit and falls linearly to 0 over hitFadeMs, so 150 ms after a hit it is
    // 0.5.
    const auto hitProgress =
        lastHitMs > 0.0 ? (float) juce::jlimit (0.0, 1.0, 1.0 - (now - lastHitMs) / hitFadeMs) : 0.0f;
    // A sine with a period of about 1.05 s, scaled to 0..0.05 and added to the lit alpha while
    // playing.
    const auto pulse = playing ? (float) ((std::sin (now * 0.006) * 0.5 + 0.5) * 0.05) : 0.0f;

    // Each layer draws over the ones before: pads, trail lines, centre dots, hit flashes, root
    // ring, then the direction notice.
    paintPads (g, pulse);
    paintTrailAndDot (g, hitProgress);
    paintCentreDots (g, getActiveMask());
    paintHitFlashes (g, now);
    paintRootRing (g);
    paintDirectionNotice (g, now);
}

void GridPanel::paintPads (juce::Graphics& g, float pulse) const
{
    const auto active = getActiveMask();

    for (int pad = 0; pad < 49; ++pad)
        paintPad (g, pad, (active & (PadMask (1) << pad)) != 0, pulse);
}

void GridPanel::paintPad (juce::Graphics& g, int pad, bool on, float pulse) const
{
    const auto bounds = getPadBounds (pad);

    // Locked pads get no fill, outline or hover label of their own.
    if (! isInScale (pad))
    {
        paintLockedPad (g, bounds, on);
        return;
    }

    paintPadFill (g, pad, bounds, on, pulse);
    paintPadOutline (g, pad, bounds, on);

    if (pad == hoveredPad)
        paintPadLabel (g, pad, bounds, on);
}

juce::Rectangle<float> GridPanel::getPadOutlineArea (juce::Rectangle<float> bounds) const
{
    // Half a pixel in, so a one-pixel line falls on whole pixels.
    const auto side = juce::jmax (padSize - 1.0f, 0.0f);
    return { bounds.getX() + 0.5f, bounds.getY() + 0.5f, side, side };
}

void GridPanel::paintLockedPad (juce::Graphics& g, juce::Rectangle<float> bounds, bool on) const
{
    // The lit overlay goes over the base fill rather than replacing it.
    g.setColour (ControlColours::lockedPadFill);
    g.fillRoundedRectangle (bounds, cornerSize);

    if (on)
    {
        g.setColour (ControlColours::litLockedPadFill);
        g.fillRoundedRectangle (bounds, cornerSize);
    }

    g.setColour (on ? ControlColours::litLockedPadOutline : ControlColours::lockedPadOutline);
    g.drawRoundedRectangle (getPadOutlineArea (bounds), cornerSize, 1.0f);

    // The lock is drawn at 45% of the pad size, centred, once the icon has loaded.
    if (lockIcon != nullptr)
        lockIcon->drawWithin (g,
                              juce::Rectangle<float> (0.45f * padSize, 0.45f * padSize).withCentre (bounds.getCentre()),
                              juce::RectanglePlacement::centred, 1.0f);
}

void GridPanel::paintPadFill (juce::Graphics& g, int pad, juce::Rectangle<float> bounds, bool on, float pulse) const
{
    // Unlit pads show only their outline.
    if (! on)
        return;

    if (pad == currentPad)
        g.setColour (ControlColours::currentPadFill);
    else
        g.setColour (ThemeColours::accent.withAlpha (getLitPadAlpha (pad, pulse)));

    g.fillRoundedRectangle (bounds, cornerSize);
}

float GridPanel::getLitPadAlpha (int pad, float pulse) const
{
    // The pads the dot just left fade along its trail; the others pulse while the song plays.
    for (int i = 0; i < trailLength; ++i)
        if (trail[(size_t) i] == pad)
            return trailAlphas[i];

    // Pads off the trail sit at 0.62, rising to 0.67 with the pulse.
    return 0.62f + pulse;
}

void GridPanel::paintPadOutline (juce::Graphics& g, int pad, juce::Rectangle<float> bounds, bool on) const
{
    if (on)
        g.setColour (ThemeColours::accent);
    else
        g.setColour (pad == hoveredPad ? ControlColours::hoveredPadOutline : ThemeColours::outline);

    g.drawRoundedRectangle (getPadOutlineArea (bounds), cornerSize, on ? 1.5f : 1.0f);
}

void GridPanel::paintPadLabel (juce::Graphics& g, int pad, juce::Rectangle<float> bounds, bool on) const
{
    g.setColour (on ? ControlColours::brightPadMark : ControlColours::unlitPadLabel);
    g.setFont (getMonoFont (8.0f, true));
    // One line, squeezed horizontally to at most 80% before it is cut.
    g.drawFittedText (padLabel (pad, isBelow()), snapped (bounds), juce::Justification::centred, 1, 0.8f);
}

void GridPanel::paintTrailAndDot (juce::Graphics& g, float hitProgress) const
{
    // Ordered oldest to newest and ending with the current pad; segment i joins chain[i] to
    // chain[i + 1].
    const int chain[] = { trail[3], trail[2], trail[1], trail[0], currentPad };

    for (int i = 0; i < trailLength; ++i)
    {
        // Segments with an empty end are skipped, so a short trail draws fewer lines.
        if (chain[i] < 0 || chain[i + 1] < 0)
            continue;

        // Newer segments are stronger: 0.18 for the oldest up to 0.45 for the one into the current
        // pad.
        g.setColour (ThemeColours::accent.withAlpha (0.18f + 0.09f * (float) i));
        g.drawLine ({ getPadCentre (chain[i]), getPadCentre (chain[i + 1]) }, 1.5f);
    }

    if (trail[0] < 0 || currentPad < 0)
        return;

    // The dot travels from the previous pad to the current one over the fade of the hit.
    const auto from = getPadCentre (trail[0]);
    const auto to = getPadCentre (currentPad);
    // t rises from 0 to 1 as the hit fades, so at 150 ms the dot is halfway from the previous pad.
    const auto t = juce::jlimit (0.0f, 1.0f, 1.0f - hitProgress);
    const auto position = from + (to - from) * t;

    g.setColour (ControlColours::dotTrail);
    g.drawLine ({ from, position }, 1.5f);

    const auto diameter = juce::jmax (0.12f * padSize, 2.5f);
    g.setColour (ThemeColours::accent);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (position));
}

void GridPanel::paintCentreDots (juce::Graphics& g, PadMask active) const
{
    const auto radius = juce::jmax (0.075f * padSize, 1.0f);

    for (int pad = 0; pad < 49; ++pad)
    {
        // Locked pads show their lock and the hovered pad its label instead of a dot.
        if (! isInScale (pad) || pad == hoveredPad)
            continue;

        const auto on = (active & (PadMask (1) << pad)) != 0;

        if (on && pad == currentPad)
            g.setColour (ControlColours::brightPadMark);
        else if (on)
            g.setColour (ControlColours::litPadDot);
        else
            g.setColour (ControlColours::unlitPadDot);

        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (getPadCentre (pad)));
    }
}

void GridPanel::paintHitFlashes (juce::Graphics& g, double now) const
{
    for (const auto& hit : hitHistory)
    {
        const auto age = now - hit.timeMs;

        // Empty entries, future timestamps and flashes older than 220 ms are skipped.
        if (hit.pad < 0 || hit.sequence == 0 || age < 0.0 || age >= hitFlashMs)
            continue;

        // Alpha falls from 0.55 to 0 over the flash, so at 110 ms it is 0.275.
        g.setColour (ControlColours::padMark.withAlpha ((float) ((1.0 - age / hitFlashMs) * 0.55)));
        g.fillRoundedRectangle (getPadBounds (hit.pad), cornerSize);
    }
}

void GridPanel::paintRootRing (juce::Graphics& g) const
{
    // The ring is hidden while the root is hovered.
    if (hoveredPad == 0)
        return;

    // Sits 2.2 px outside the centre dot's radius.
    const auto radius = juce::jmax (0.075f * padSize, 1.0f) + 2.2f;
    g.setColour (ControlColours::rootRing);
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (getPadCentre (0)), 1.0f);
}

void GridPanel::paintDirectionNotice (juce::Graphics& g, double now)
{
    if (flashStartMs <= 0.0)
        return;

    // k fades from 1 to 0 over noticeMs.
    const auto k = (float) juce::jlimit (0.0, 1.0, 1.0 - (now - flashStartMs) / noticeMs);

    if (k <= 0.0f)
    {
        // Clearing the start time ends the notice, and the idle timer branch then stops repainting
        // for it.
        flashStartMs = 0.0;
        return;
    }

    const auto grid = getGridBounds();
    g.setColour (ControlColours::noticeShade.withAlpha (0.45f * k));
    g.fillRect (grid);

    // The text fades more slowly than the shade: at k = 0.5 its alpha is 0.66 against the shade's
    // 0.225.
    g.setColour (ControlColours::padMark.withAlpha (juce::jmin (0.92f * k + 0.2f, 1.0f)));
    g.setFont (getMonoFont (10.0f, false));
    g.drawFittedText (flashBelow ? "Below Root" : "Above Root", snapped (grid), juce::Justification::centred, 1);
}
