#pragma once

#include "Processor/Engine/PadMask.h"
#include "Processor/Mivo1AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The 7 x 7 pitch grid: shows and edits the processor's active pad map, keeps pads outside the scale locked and
// lights the pads as the audio thread plays them. Message thread only.
class GridPanel : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    // One played pad remembered for its flash; pad -1 and sequence 0 mark an empty entry.
    struct PadHit
    {
        int pad = -1;
        std::uint32_t sequence = 0;
        double timeMs = 0.0;
    };

    static constexpr int historySize = 12;
    static constexpr int trailLength = 4;

    explicit GridPanel (Mivo1AudioProcessor& processorToUse);
    ~GridPanel() override;

    // Called once at the mouse-down of every edit, before the map changes.
    std::function<void()> onUserEdit;
    // Called by the timer: every 200 ms while the plug-in plays, every 1000 ms while it is idle.
    std::function<void()> onPlaybackTick;
    // The pads the current scale allows, root included; written by the editor when the scale or direction changes.
    PadMask inScaleMask = PadMasks::allPads;

    void loadLockIcon();

    // Turns one pad of the active map on or off; the root pad, indices outside 1..48 and locked pads are ignored.
    void setPad (int pad, bool on);

    int padIndexAt (juce::Point<float> position) const;
    juce::Rectangle<float> getPadBounds (int pad) const;
    juce::Rectangle<float> getGridBounds() const;
    juce::Point<float> getPadCentre (int pad) const;
    int countActivePads() const;

    void setPlaying (bool on);
    void resetPlayAnimation();
    void showDirectionFlash (bool below);
    void recordPadHit (int pad, std::uint32_t sequence);

    bool isPlaying() const noexcept { return playing; }
    int getCurrentPad() const noexcept { return currentPad; }
    int getHoveredPad() const noexcept { return hoveredPad; }
    const std::array<int, trailLength>& getTrail() const noexcept { return trail; }
    const std::array<PadHit, historySize>& getHitHistory() const noexcept { return hitHistory; }
    float getPadSize() const noexcept { return padSize; }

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
    static constexpr int timerIntervalMs = 16;

    bool isBelow() const noexcept { return processor.getPatchModel().getGridDirection() != 0; }
    PadMask getActiveMask() const noexcept;
    bool isInScale (int pad) const noexcept;
    bool isPlayingNow() const noexcept;
    void startTimerIfStopped();
    void drainPlayedPads();
    void setHoveredPad (int pad);

    void paintPads (juce::Graphics& g, float pulse) const;
    void paintPad (juce::Graphics& g, int pad, bool on, float pulse) const;
    void paintTrailAndDot (juce::Graphics& g, float hitProgress) const;
    void paintCentreDots (juce::Graphics& g, PadMask active) const;
    void paintHitFlashes (juce::Graphics& g, double now) const;
    void paintRootRing (juce::Graphics& g) const;
    void paintDirectionNotice (juce::Graphics& g, double now);

    Mivo1AudioProcessor& processor;
    int currentPad = -1;
    int hoveredPad = -1;
    int strokeLastPad = -1;
    bool stroking = false;
    bool strokeValue = true;
    bool playing = false;
    std::uint32_t lastRingSequence = 0;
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
