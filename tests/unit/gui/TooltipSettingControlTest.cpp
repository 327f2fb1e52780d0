/*
 * Drives the two-segment tooltip setting control with synthetic mouse presses and painting.
 * ControlUnderTest owns a control whose callback appends each reported state to changes, so a test
 * can see exactly which changes fired. The segment-layout and hit tests check the geometry: two 64
 * by 28 segments 4 pixels apart, centred vertically. The painting test finds each label's ink with
 * strongestInk and compares it within a tolerance, since glyph edges are blended.
 */
#include "Editor/TooltipSettingControl.h"
#include "Controls/ThemePalette.h"

#include "ControlTestSupport.h"
#include "EditorTestAccess.h"

#include <vector>

using ControlTestSupport::mouseAt;

namespace
{
// The callback captures this, so the object must stay where it was built; copying or moving it
// would leave the lambda writing into the old changes.
struct ControlUnderTest
{
    explicit ControlUnderTest (bool initialState, int height = 28)
        : control (initialState, [this] (bool state) { changes.push_back (state); })
    {
        // 416 wide is far more than the 132 pixels the two segments use, so the hit tests can land
        // well to the right of both.
        control.setSize (416, height);
    }

    // Sends a press and then a release, each at its own point, so a test can press on one segment
    // and release on another.
    void press (juce::Point<int> down, juce::Point<int> up, juce::ModifierKeys button = SyntheticMouse::leftButton)
    {
        control.mouseDown (mouseAt (control, down, button));
        control.mouseUp (mouseAt (control, up, button));
    }

    juce::Image paint()
    {
        return LookTestImages::paint (control.getWidth(), control.getHeight(),
                                      [this] (juce::Graphics& g) { control.paint (g); });
    }

    TooltipSettingControl control;
    std::vector<bool> changes;
};

// The pixel least like the fill: where the label is drawn most fully.
juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour fill)
{
    // Starts from the fill with a distance of -1, so the first pixel always replaces it; an empty
    // area returns the fill.
    juce::Colour ink = fill;
    int bestDistance = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Sums the absolute per-channel differences and ignores alpha. For example, a pixel 10
            // off in red and 20 off in blue scores 30.
            const auto distance = std::abs (c.getRed() - fill.getRed()) + std::abs (c.getGreen() - fill.getGreen()) +
                                  std::abs (c.getBlue() - fill.getBlue());

            // Only a strictly larger distance wins, so on a tie the first pixel scanned is kept.
            if (distance > bestDistance)
            {
                bestDistance = distance;
                ink = c;
            }
        }

    return ink;
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    // Each channel must lie within the tolerance on its own, and alpha is not compared.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    EXPECT_TRUE (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) &&
                 near (actual.getBlue(), expected.getBlue()))
        << what << ": " << actual.toString() << ", expected " << expected.toString();
}
}

TEST (TooltipSettingControl, SegmentsSitLeftAlignedAndCentredVertically)
{
    // The top is the spare height halved and rounded down, and never less than 0. For example, 40
    // gives (40 - 28) / 2 = 6, 41 also gives 6, 100 gives 36, and 20 or 0 give 0.
    const std::pair<int, int> heightsAndTops[] = { { 28, 0 }, { 40, 6 }, { 41, 6 }, { 100, 36 }, { 20, 0 }, { 0, 0 } };

    for (const auto& [height, top] : heightsAndTops)
    {
        ControlUnderTest c (true, height);
        EXPECT_EQ (EditorTestAccess::getSegmentBounds (c.control, 0), juce::Rectangle<int> (0, top, 64, 28)) << height;
        EXPECT_EQ (EditorTestAccess::getSegmentBounds (c.control, 1), juce::Rectangle<int> (68, top, 64, 28)) << height;
    }
}

TEST (TooltipSettingControl, HitsCountLeftAndTopEdgesButNotTheGap)
{
    ControlUnderTest c (true, 40);
    // With the control 40 tall the segments span rows 6 to 33. The left and top edges hit, the
    // right and bottom edges do not (x 64 and 132, y 34), and the gap at x 64 to 67 returns -1.
    const std::pair<juce::Point<int>, int> points[] = {
        { { 0, 6 }, 0 },    { { 63, 33 }, 0 },   { { 64, 10 }, -1 }, { { 67, 10 }, -1 }, { { 68, 6 }, 1 },
        { { 131, 33 }, 1 }, { { 132, 10 }, -1 }, { { 10, 5 }, -1 },  { { 10, 34 }, -1 }, { { 300, 20 }, -1 },
    };

    for (const auto& [point, segment] : points)
        EXPECT_EQ (c.control.segmentAt (point), segment) << point.toString();
}

TEST (TooltipSettingControl, OnlyAPressAndReleaseOnTheOtherSegmentChangesTheState)
{
    const juce::Point<int> on{ 30, 14 }, off{ 100, 14 }, gap{ 66, 14 };

    struct Case
    {
        const char* name;
        bool initialState;
        juce::Point<int> down, up;
        juce::ModifierKeys button;
        std::vector<bool> expectedChanges;
    };

    // A state changes only when a left-button press and release both land on the segment that is
    // not already selected; a drag between segments, any touch of the gap, or the right button
    // changes nothing.
    const Case cases[] = {
        { "on to off", true, off, off, SyntheticMouse::leftButton, { false } },
        { "off to on", false, on, on, SyntheticMouse::leftButton, { true } },
        { "the selected segment again", true, on, on, SyntheticMouse::leftButton, {} },
        { "dragged from one segment to the other", true, off, on, SyntheticMouse::leftButton, {} },
        { "released in the gap", true, off, gap, SyntheticMouse::leftButton, {} },
        { "pressed in the gap", true, gap, off, SyntheticMouse::leftButton, {} },
        { "right button", true, off, off, SyntheticMouse::rightButton, {} },
    };

    for (const auto& c : cases)
    {
        ControlUnderTest control (c.initialState);
        control.press (c.down, c.up, c.button);

        EXPECT_EQ (control.changes, c.expectedChanges) << c.name;
        // The state must follow the callback: the last reported change, or the initial state if
        // none fired.
        EXPECT_EQ (EditorTestAccess::getState (control.control),
                   c.expectedChanges.empty() ? c.initialState : c.expectedChanges.back())
            << c.name;
    }
}

TEST (TooltipSettingControl, AReleaseCountsOnlyForThePressBeforeIt)
{
    ControlUnderTest c (true);
    c.press ({ 100, 14 }, { 100, 14 });
    // A second release with no press of its own, over the other segment, must not switch the state
    // back.
    c.control.mouseUp (mouseAt (c.control, juce::Point<int> (30, 14)));

    EXPECT_EQ (c.changes, std::vector<bool> ({ false })) << "a release with no press of its own does nothing";
    EXPECT_FALSE (EditorTestAccess::getState (c.control));
}

TEST (TooltipSettingControl, TheChosenSegmentIsLitInTheAccent)
{
    const auto& palette = getThemePalette();
    // The expected fill inside the chosen segment is the accent at alpha 36, layered as the image
    // would show it.
    const auto selectedFill = LookTestImages::layered ({ palette.accentPrimary.withAlpha ((juce::uint8) 36) });

    for (const auto state : { true, false })
    {
        ControlUnderTest c (state);
        const auto image = c.paint();
        const auto selected = EditorTestAccess::getSegmentBounds (c.control, state ? 0 : 1);
        const auto other = EditorTestAccess::getSegmentBounds (c.control, state ? 1 : 0);

        // The chosen segment's corner pixel shows the accent outline, and (3, 3) inside shows the
        // tinted fill.
        EXPECT_EQ (image.getPixelAt (selected.getX(), selected.getY()), palette.accentPrimary) << state;
        EXPECT_EQ (image.getPixelAt (selected.getX() + 3, selected.getY() + 3), selectedFill) << state;
        // Label pixels are blended with the fill at glyph edges, so the strongest ink is compared
        // within 40 per channel.
        expectNear (strongestInk (image, selected.reduced (2), selectedFill), palette.accentText, 40, "selected label");

        // The bottom-right pixel is the last one inside the segment, where the plain border must
        // show.
        EXPECT_EQ (image.getPixelAt (other.getRight() - 1, other.getBottom() - 1), palette.border) << state;
        EXPECT_EQ (image.getPixelAt (other.getX() + 3, other.getY() + 3), palette.fieldBackground) << state;
        expectNear (strongestInk (image, other.reduced (2), palette.fieldBackground), palette.textPrimary, 40,
                    "other label");
    }
}
