#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/Views/PatchModelView.h"
#include "Processor/Views/PlayDisplayView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The 7 x 7 pitch grid: shows and edits the processor's active pad map, keeps pads outside the scale locked and
    lights the pads as the audio thread plays them. Message thread only.
*/
class GridPanel : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    /** One played pad remembered for its flash; pad -1 and sequence 0 mark an empty entry. */
    struct PadHit
    {
        int pad = -1;
        std::uint32_t sequence = 0;
        double timeMs = 0.0;
    };

    static constexpr int historySize = 12;
    static constexpr int trailLength = 4;

    /** What the panel reads and edits of the processor, which must outlive the panel. */
    struct ProcessorParts
    {
        /** The pad maps and their direction, shown. */
        const PatchModelView& patchModel;
        /** The one edit the panel makes: a pad of the active map on or off. */
        std::function<void (int row, int column, bool on)> setPadEnabled;
        /** The pads played, and whether a key is held or the output still sounds. */
        PlayDisplayView& playback;
    };

    /** Shows and edits the processor's pad maps and lights the pads it plays. */
    explicit GridPanel (ProcessorParts processorParts);
    ~GridPanel() override;

    /** Called once at the mouse-down of every edit, before the map changes. */
    std::function<void()> onUserEdit;
    /** Called by the timer: every 200 ms while the plug-in plays, every 1000 ms while it is idle. */
    std::function<void()> onPlaybackTick;
    /** The pads the current scale allows, root included; written by the editor when the scale or direction changes. */
    PadMask inScaleMask = PadMasks::allPads;

    /** Fetches the drawing of the lock on pads outside the scale. */
    void loadLockIcon();

    /** Turns one pad of the active map on or off; the root pad, indices outside 1..48 and locked pads are ignored. */
    void setPad (int pad, bool on);

    /** The pad under a point of the panel, or -1 where there is none. */
    int padIndexAt (juce::Point<float> position) const;
    /** Where a pad is drawn. */
    juce::Rectangle<float> getPadBounds (int pad) const;
    /** The square the 49 pads fill. */
    juce::Rectangle<float> getGridBounds() const;
    /** The centre of a pad, where trails and dots are drawn. */
    juce::Point<float> getPadCentre (int pad) const;
    /** How many pads of the shown map are on. */
    int countActivePads() const;

    /** Starts or stops the play animation; it keeps running while the processor still plays. */
    void setPlaying (bool on);
    /** Forgets the current pad, the trail and the hit flashes. */
    void resetPlayAnimation();
    /** Flashes "Below Root" or "Above Root" over the grid, fading out. */
    void showDirectionFlash (bool below);
    /** Flashes a played pad; a sequence number seen last time or 0 is ignored. */
    void recordPadHit (int pad, std::uint32_t sequence);

    /** Whether the play animation runs. */
    bool isPlaying() const noexcept { return playing; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override;

protected:
    // The animation clock in milliseconds.
    virtual double getNowMs() const;

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    static constexpr int timerIntervalMs = 16;

    bool isBelow() const noexcept { return processor.patchModel.getGridDirection() != 0; }
    PadMask getActiveMask() const noexcept;
    bool isInScale (int pad) const noexcept;
    bool isPlayingNow() const noexcept;
    void startTimerIfStopped();
    void drainPlayedPads();
    void setHoveredPad (int pad);

    void paintPads (juce::Graphics& g, float pulse) const;
    void paintPad (juce::Graphics& g, int pad, bool on, float pulse) const;
    juce::Rectangle<float> getPadOutlineArea (juce::Rectangle<float> bounds) const;
    void paintLockedPad (juce::Graphics& g, juce::Rectangle<float> bounds, bool on) const;
    void paintPadFill (juce::Graphics& g, int pad, juce::Rectangle<float> bounds, bool on, float pulse) const;
    float getLitPadAlpha (int pad, float pulse) const;
    void paintPadOutline (juce::Graphics& g, int pad, juce::Rectangle<float> bounds, bool on) const;
    void paintPadLabel (juce::Graphics& g, int pad, juce::Rectangle<float> bounds, bool on) const;
    void paintTrailAndDot (juce::Graphics& g, float hitProgress) const;
    void paintCentreDots (juce::Graphics& g, PadMask active) const;
    void paintHitFlashes (juce::Graphics& g, double now) const;
    void paintRootRing (juce::Graphics& g) const;
    void paintDirectionNotice (juce::Graphics& g, double now);

    ProcessorParts processor;
    // The pad played last and the pad under the mouse, or -1.
    int currentPad = -1;
    int hoveredPad = -1;
    int strokeLastPad = -1;
    bool stroking = false;
    bool strokeValue = true;
    bool playing = false;
    std::uint32_t lastRingSequence = 0;
    // The last hits, newest first, of which those younger than the flash are drawn; the pads played before the
    // current one, newest first, -1 for none.
    std::array<PadHit, historySize> hitHistory{};
    std::array<int, trailLength> trail{ -1, -1, -1, -1 };
    double lastHitMs = 0.0;
    double flashStartMs = 0.0;
    bool flashBelow = false;
    double lastTickMs = 0.0;
    const juce::Drawable* lockIcon = nullptr;
    float padSize = 17.0f;
    float padGap = 3.5f;
    float padStep = 20.5f;
    float cornerSize = 2.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridPanel)
};
