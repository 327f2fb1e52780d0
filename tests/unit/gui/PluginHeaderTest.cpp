/*
 * Tests the plug-in header's hit zones, painting, hover state and update badge blink against
 * positions worked out independently of it. The fixture measures the name and site texts with the
 * same fonts the header uses and derives the logo, link, badge and empty-corner points from them.
 * Each test then drives the header through synthetic mouse events and checks callbacks, tooltips,
 * cursors or painted pixels. Badge tests call timerCallback by hand to step the blink phase, and
 * one test lets the real timer run. Two free tests build their own headers to check the shared
 * logo image and the fit at the editor's 36 px height.
 */
#include "Controls/PluginHeader.h"
#include "Controls/MakerSite.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Resources/Version.h"

#include "ControlsTestAccess.h"
#include "LookTestImages.h"
#include "MessageLoop.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

using LookTestImages::layered;
using LookTestImages::mostOpaquePixel;
using SyntheticMouse::at;
using SyntheticMouse::leftButton;
using SyntheticMouse::rightButton;

namespace
{
// Headless tests have no screen, so the header is told whether it is on one.
struct TestHeader : PluginHeader
{
    // Starts on screen, so blinking tests see the header as visible unless they clear this flag.
    bool onScreen = true;
    bool isOnScreen() const override { return onScreen; }
};

// Each test gets a fresh 300 by 60 header whose callbacks count menu and update clicks and record
// URLs instead of opening them.
struct PluginHeaderTest : ::testing::Test
{
    static constexpr int width = 300;
    static constexpr int height = 60;

    TestHeader header;
    int menuClicks = 0;
    int updateClicks = 0;
    // Collects every URL the header asks to open; tests use its size to count link clicks.
    juce::Array<juce::URL> openedUrls;

    // Where the texts land, from the same fonts the header uses.
    juce::Rectangle<float> nameBox = header.measureText (getMonoFont (32.0f, true), "Mivo1");
    juce::Rectangle<float> siteBox = header.measureText (getMonoFont (10.0f, false), getMakerSiteHost());
    // With height 60 the text column starts at 68: the logo takes a square as wide as the header
    // is high, then 8 px of gap.
    float textX = height + 8.0f;
    // The name, a 6 px gap and the site line form one block centred vertically: top = (60 − (siteH
    // + nameH + 6)) × 0.5.
    float top = (height - (siteBox.getHeight() + nameBox.getHeight() + 6.0f)) * 0.5f;
    float siteTop = top + nameBox.getHeight() + 6.0f;

    void SetUp() override
    {
        // Bounds are set first because every zone is computed from the header's size.
        header.setBounds (0, 0, width, height);
        header.setVisible (true);
        header.onMenuClicked = [this] { ++menuClicks; };
        header.onUpdateClicked = [this] { ++updateClicks; };
        // Replacing openUrl keeps link clicks inside the test and lets it inspect the URL.
        header.openUrl = [this] (const juce::URL& url) { openedUrls.add (url); };
    }

    // The centre of the 60 by 60 logo square that ZonesFollowTheTextBlockBesideTheLogo expects.
    juce::Point<float> logoPoint() const { return { 30.0f, 30.0f }; }
    juce::Point<float> linkPoint() const
    {
        // The centre of the site text as measured above.
        return { textX + siteBox.getWidth() * 0.5f, siteTop + siteBox.getHeight() * 0.5f };
    }
    // The badge starts 8 px past the site text and is 3 px wide, so +9.5 lands on its centre,
    // level with the link.
    juce::Point<float> badgePoint() const { return { textX + siteBox.getWidth() + 9.5f, linkPoint().y }; }
    // Top-right corner, outside every zone.
    juce::Point<float> emptyPoint() const { return { width - 2.0f, 2.0f }; }

    juce::Rectangle<int> nameArea() const { return nameBox.withPosition (textX, top).getSmallestIntegerContainer(); }
    juce::Rectangle<int> siteArea() const
    {
        return siteBox.withPosition (textX, siteTop).getSmallestIntegerContainer();
    }
    juce::Rectangle<int> badgeArea() const
    {
        // Grown by 1 px on every side so pixels the 3 px badge's edges touch are sampled too.
        return header.getBadgeBounds().getSmallestIntegerContainer().expanded (1);
    }

    enum class Press
    {
        click,
        held,   // longer than JUCE's long press: its drag flag is set, as after a drag
        dragged // a few pixels along, within the zone
    };

    // Sends one press and release; the last event argument marks the release as dragged for held
    // and dragged presses, and only dragged also moves the release 6 px to the right.
    void click (juce::Point<float> position, Press press = Press::click, juce::ModifierKeys button = leftButton)
    {
        const auto release = press == Press::dragged ? position.translated (6.0f, 0.0f) : position;
        header.mouseDown (at (header, position, button));
        header.mouseUp (SyntheticMouse::event (header, release, button, position, press != Press::click));
    }

    juce::Image paintHeader()
    {
        // Paints the header alone into an image for the pixel checks.
        return LookTestImages::paint (width, height, [this] (juce::Graphics& g) { header.paint (g); });
    }

    // Compares RGB only, within 4 levels per channel, so the text's alpha and antialiasing do not
    // affect the match.
    static bool isAccentHue (juce::Colour c)
    {
        const auto opaque = c.withAlpha (1.0f);
        return std::abs (opaque.getRed() - ThemeColours::accent.getRed()) <= 4 &&
               std::abs (opaque.getGreen() - ThemeColours::accent.getGreen()) <= 4 &&
               std::abs (opaque.getBlue() - ThemeColours::accent.getBlue()) <= 4;
    }

    // Only the alpha of the badge area's most opaque pixel is compared, so the default expects a
    // fully opaque badge and a dimmed one is checked by passing a colour with a lower alpha; an
    // empty badge area counts as not drawn.
    bool badgeDrawn (juce::Colour expected = juce::Colour (0xffd32f2f))
    {
        const auto area = badgeArea();
        return ! area.isEmpty() && mostOpaquePixel (paintHeader(), area).getAlpha() == expected.getAlpha();
    }
};
}

TEST_F (PluginHeaderTest, ReadsTheVersionAndLinksToTheSecureSiteOfTheBuild)
{
    EXPECT_EQ (header.getVersionText(), MivoVersion::text);

    // A plain click on the link opens the site over https, with the host from getMakerSiteHost.
    click (linkPoint());

    ASSERT_EQ (openedUrls.size(), 1);
    EXPECT_EQ (openedUrls[0].toString (false), juce::String ("https://") + getMakerSiteHost());
    EXPECT_EQ (openedUrls[0].getDomain(), juce::String (getMakerSiteHost()));
}

TEST_F (PluginHeaderTest, ZonesFollowTheTextBlockBesideTheLogo)
{
    EXPECT_EQ (header.getLogoBounds(), juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 60.0f));
    // The link zone is the site text grown by 6 px left and right and by 2 px above and below.
    EXPECT_EQ (header.getSiteLinkBounds(), juce::Rectangle<float>::leftTopRightBottom (
                                               textX - 6.0f, siteTop - 2.0f, textX + siteBox.getWidth() + 6.0f,
                                               siteTop - 2.0f + siteBox.getHeight() + 4.0f));
    EXPECT_TRUE (header.getBadgeBounds().isEmpty()) << "no update, no badge";

    header.setUpdateAvailable (true);
    const auto badgeX = textX + siteBox.getWidth() + 8.0f;
    // The 3 px badge is centred on the site line: y = siteTop + (siteH − 3) / 2.
    const auto badgeY = siteTop + (siteBox.getHeight() - 3.0f) * 0.5f;
    EXPECT_EQ (header.getBadgeBounds(), juce::Rectangle<float> (badgeX, badgeY, 3.0f, 3.0f));
    // The hit square starts just right of the text, so the link keeps its text.
    EXPECT_EQ (header.getBadgeHitBounds(),
               juce::Rectangle<float>::leftTopRightBottom (textX + siteBox.getWidth() + 2.0f, badgeY - 6.5f,
                                                           badgeX + 9.5f, badgeY + 9.5f));
}

TEST_F (PluginHeaderTest, EachZoneRunsItsOwnActionOnAnUndraggedLeftClickHeldOrNot)
{
    // At textX + siteW + 4 the point lies in the link's 6 px right margin and also past the badge
    // hit area's left edge at +2, so the update flag decides which zone wins.
    const auto rightOfLinkText = [this]
    { return juce::Point<float> (textX + siteBox.getWidth() + 4.0f, linkPoint().y); };

    struct Case
    {
        const char* what;
        std::function<juce::Point<float>()> where;
        bool update;
        Press press;
        bool rightButton;
        int menu, updates, urls;
    };

    // Each row holds a label, a point, the update flag, the press, the right button, then the
    // expected menu, update and URL counts; dragging cancels, holding does not, and the right
    // button does nothing.
    const Case cases[] = {
        { "logo", [this] { return logoPoint(); }, false, Press::click, false, 1, 0, 0 },
        { "link", [this] { return linkPoint(); }, false, Press::click, false, 0, 0, 1 },
        { "badge", [this] { return badgePoint(); }, true, Press::click, false, 0, 1, 0 },
        { "link margin under the badge square", rightOfLinkText, true, Press::click, false, 0, 1, 0 },
        { "link margin without a badge", rightOfLinkText, false, Press::click, false, 0, 0, 1 },
        { "badge spot without an update", [this] { return badgePoint(); }, false, Press::click, false, 0, 0, 0 },
        { "dragged on the link", [this] { return linkPoint(); }, false, Press::dragged, false, 0, 0, 0 },
        { "dragged on the logo", [this] { return logoPoint(); }, false, Press::dragged, false, 0, 0, 0 },
        { "held on the logo", [this] { return logoPoint(); }, false, Press::held, false, 1, 0, 0 },
        { "held on the link", [this] { return linkPoint(); }, false, Press::held, false, 0, 0, 1 },
        { "held on the badge", [this] { return badgePoint(); }, true, Press::held, false, 0, 1, 0 },
        { "right button on the logo", [this] { return logoPoint(); }, false, Press::click, true, 0, 0, 0 },
        { "empty corner", [this] { return emptyPoint(); }, true, Press::click, false, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Counters and URLs are reset per case because every row shares one header and one
        // fixture.
        menuClicks = updateClicks = 0;
        openedUrls.clear();
        header.setUpdateAvailable (c.update);

        click (c.where(), c.press, c.rightButton ? rightButton : leftButton);

        EXPECT_EQ (menuClicks, c.menu) << c.what;
        EXPECT_EQ (updateClicks, c.updates) << c.what;
        EXPECT_EQ (openedUrls.size(), c.urls) << c.what;
    }
}

TEST_F (PluginHeaderTest, AReleaseOutsideThePressedZoneOrWithoutCallbacksDoesNothing)
{
    // Pressed on the logo and released over the link: neither zone's action runs.
    header.mouseDown (at (header, logoPoint(), leftButton));
    header.mouseUp (at (header, linkPoint(), leftButton));
    EXPECT_EQ (menuClicks, 0);
    EXPECT_TRUE (openedUrls.isEmpty());

    // With both callbacks null, clicks on the logo and badge must still not crash, and no URL is
    // opened instead.
    header.onMenuClicked = nullptr;
    header.onUpdateClicked = nullptr;
    header.setUpdateAvailable (true);
    click (logoPoint());
    click (badgePoint());
    EXPECT_TRUE (openedUrls.isEmpty());
}

TEST_F (PluginHeaderTest, ADisabledHeaderIgnoresClicks)
{
    header.setUpdateAvailable (true);
    header.setEnabled (false);

    // Every zone is clicked while disabled; the sum checks that none of the three actions ran.
    for (auto point : { logoPoint(), linkPoint(), badgePoint() })
        click (point);

    EXPECT_EQ (menuClicks + updateClicks + openedUrls.size(), 0);
}

TEST_F (PluginHeaderTest, HoverSetsTheTooltipAndCursorAndExitClearsThem)
{
    header.setUpdateAvailable (true);

    // Each zone's tooltip; the empty corner expects an empty tooltip, which also selects the
    // normal cursor below.
    const std::pair<juce::Point<float>, juce::String> cases[] = {
        { badgePoint(), "An update is ready." },
        { linkPoint(), juce::String ("Open ") + getMakerSiteHost() + "." },
        { logoPoint(), "Open the menu." },
        { emptyPoint(), "" },
    };

    for (const auto& [point, tooltip] : cases)
    {
        header.mouseMove (at (header, point));
        EXPECT_EQ (header.getTooltip(), tooltip);
        const auto expectedCursor =
            tooltip.isEmpty() ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor;
        EXPECT_TRUE (header.getMouseCursor() == juce::MouseCursor (expectedCursor)) << tooltip;
    }

    // Leaving the header from a hovered zone must clear both the tooltip and the cursor.
    header.mouseMove (at (header, linkPoint()));
    header.mouseExit (at (header, emptyPoint()));
    EXPECT_TRUE (header.getTooltip().isEmpty());
    EXPECT_TRUE (header.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (PluginHeaderTest, PaintsTheTextsInTheirColoursAndDimsThemWhenDisabled)
{
    auto image = paintHeader();
    // The name's brightest pixel must match the text colour at 0.9 alpha as layered renders it.
    EXPECT_EQ (mostOpaquePixel (image, nameArea()), layered ({ ThemeColours::text.withAlpha (0.9f) }));
    const auto restingSite = mostOpaquePixel (image, siteArea());
    EXPECT_TRUE (isAccentHue (restingSite)) << restingSite.toString();
    // At rest the site is accent-hued but not fully opaque, leaving room for the brighter hover
    // state checked later.
    EXPECT_LE (restingSite.getAlpha(), 219);

    header.setEnabled (false);
    image = paintHeader();
    EXPECT_EQ (mostOpaquePixel (image, nameArea()), layered ({ ThemeColours::text.withAlpha (0.3f) }));
    // Disabled, the site text stays drawn but faint.
    EXPECT_LE (mostOpaquePixel (image, siteArea()).getAlpha(), 71);
    EXPECT_GT (mostOpaquePixel (image, siteArea()).getAlpha(), 0);
}

// The logo is a large image: it is decoded once, not again for every editor that opens while one is open or soon
// after it closed.
TEST (PluginHeaderLogo, HeadersShareOneDecodedLogo)
{
    // Both headers exist at once; equal pixel-data pointers show they hold one decoded image, not
    // two copies.
    const TestHeader first;
    const auto& logo = ControlsTestAccess::getLogo (first);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 1500);

    const TestHeader second;
    EXPECT_EQ (ControlsTestAccess::getLogo (second).getPixelData(), logo.getPixelData());
}

// At the editor's size the header is 36 px high: the name, the site under it and the badge all show whole.
TEST (PluginHeaderInTheEditor, EveryLineOfTextFitsInsideTheHeader)
{
    // At 36 px high the text column starts at 44: a 36 px logo square plus 8.
    constexpr int width = 184, height = 36, margin = 20;
    TestHeader header;
    header.setBounds (0, 0, width, height);
    header.setUpdateAvailable (true);

    // Painted with room around it, so that whatever falls outside the header shows.
    const auto image = LookTestImages::paint (width, height + 2 * margin,
                                              [&] (juce::Graphics& g)
                                              {
                                                  // Shifting the origin by the margin puts header rows
                                                  // 0 to 35 at image rows 20 to 55, so any ink above
                                                  // or below lands in the margin.
                                                  g.setOrigin (0, margin);
                                                  header.paint (g);
                                              });
    const auto textX = height + 8;
    // Cropped right of the logo so only text and badge pixels count.
    const auto text =
        LookTestImages::litBounds (image.getClippedImage ({ textX, 0, width - textX, image.getHeight() }));
    EXPECT_GE (text.getY(), margin) << "cut at the top";
    EXPECT_LE (text.getBottom(), margin + height) << "cut at the bottom";

    const auto lines = { std::pair (getMonoFont (32.0f, true), juce::String ("Mivo1")),
                         std::pair (getMonoFont (10.0f, false), juce::String (getMakerSiteHost())) };
    auto inkHeights = 0.0f;

    for (const auto& [font, line] : lines)
        inkHeights += header.measureText (font, line).getHeight();

    // If the header shrank a font to fit, the lit height would fall below both measured heights
    // plus the 6 px gap.
    EXPECT_GE ((float) text.getHeight(), inkHeights + 6.0f) << "both lines at their full sizes, 6 px apart";

    const auto badge = header.getBadgeBounds();
    ASSERT_FALSE (badge.isEmpty());
    EXPECT_GE (badge.getY(), 0.0f);
    EXPECT_LE (badge.getBottom(), (float) height);
}

TEST_F (PluginHeaderTest, HoveringTheLinkBrightensAndUnderlinesIt)
{
    // Columns along the underline's row that are clearly lit (descenders light a few anyway).
    const auto underlineY = siteTop + siteBox.getHeight();
    // Counts columns across the text width, 1 px in from each end, where the two rows at the
    // underline's height hold a pixel with alpha above 90.
    const auto litColumns = [&] (const juce::Image& image)
    {
        int lit = 0;

        for (int x = juce::roundToInt (textX) + 1; x < juce::roundToInt (textX + siteBox.getWidth()) - 1; ++x)
            if (mostOpaquePixel (image, { x, juce::roundToInt (underlineY) - 1, 1, 2 }).getAlpha() > 90)
                ++lit;

        return lit;
    };
    // The number of columns the lambda scans.
    const auto columns = juce::roundToInt (siteBox.getWidth()) - 2;

    const auto resting = paintHeader();
    // At rest fewer than half the columns are lit: only descenders reach that row.
    EXPECT_LT (litColumns (resting), columns / 2);

    header.mouseMove (at (header, linkPoint()));
    const auto hovered = paintHeader();
    EXPECT_GT (mostOpaquePixel (hovered, siteArea()).getAlpha(), mostOpaquePixel (resting, siteArea()).getAlpha());
    // Hovered, every column is lit, which only a full underline gives.
    EXPECT_EQ (litColumns (hovered), columns);
    EXPECT_TRUE (isAccentHue (mostOpaquePixel (hovered, siteArea())));

    header.setEnabled (false);
    EXPECT_LT (litColumns (paintHeader()), columns / 2) << "no underline while disabled";
}

TEST_F (PluginHeaderTest, LogoFadesWhenDisabledAndItsHoverTintStaysInsideIt)
{
    const auto logoArea = juce::Rectangle<int> (0, 0, height, height);
    const auto resting = paintHeader();
    // Stops here if the logo failed to draw, since the fade check below needs an opaque pixel to
    // start from.
    ASSERT_EQ (mostOpaquePixel (resting, logoArea).getAlpha(), 255) << "the logo has opaque pixels";

    header.setEnabled (false);
    // Disabled, the logo's most opaque pixel is 102 of 255, about 40 percent.
    EXPECT_NEAR (mostOpaquePixel (paintHeader(), logoArea).getAlpha(), 102, 1);

    header.setEnabled (true);
    header.mouseMove (at (header, logoPoint()));
    const auto hovered = paintHeader();

    // Every pixel transparent at rest must stay transparent on hover, so the tint is limited to
    // the logo's own shape.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < height; ++x)
            if (resting.getPixelAt (x, y).getAlpha() == 0 && hovered.getPixelAt (x, y).getAlpha() > 0)
                FAIL() << "tint outside the logo at " << x << ", " << y;
}

TEST_F (PluginHeaderTest, BadgeBlinksEveryHalfSecondWhileShownAndEnabled)
{
    header.setUpdateAvailable (true);
    // Switching the update on starts a 500 ms timer.
    EXPECT_TRUE (header.isTimerRunning());
    EXPECT_EQ (header.getTimerInterval(), 500);
    EXPECT_TRUE (badgeDrawn()) << "the visible phase comes first";

    // Each tick flips the phase: hidden, then visible again.
    header.timerCallback();
    EXPECT_FALSE (badgeDrawn());
    header.timerCallback();
    EXPECT_TRUE (badgeDrawn());

    // A second switch-on changes nothing: no restart, the phase is kept.
    header.timerCallback();
    // After this third tick the badge is hidden; switching on again keeps that hidden phase.
    header.setUpdateAvailable (true);
    EXPECT_FALSE (badgeDrawn());

    header.setUpdateAvailable (false);
    EXPECT_FALSE (header.isTimerRunning());
    // After switching off, a late tick must not show the badge again.
    header.timerCallback();
    EXPECT_FALSE (badgeDrawn());
    EXPECT_TRUE (header.getBadgeBounds().isEmpty());
}

TEST_F (PluginHeaderTest, TheRealTimerTogglesTheBadge)
{
    // Only that it blinks by itself: JUCE's timer thread takes the time it slept off a timer it has just been
    // given, so on a busy machine the first tick may come early; the interval is checked above.
    header.setUpdateAvailable (true);
    // Waits on real ticks for the badge to disappear and then to come back.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! badgeDrawn(); })) << "the badge never blinked";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return badgeDrawn(); })) << "the badge never came back";
}

TEST_F (PluginHeaderTest, BlinkPausesWhileHiddenOrDisabledAndResumesOnceShown)
{
    header.onScreen = false;
    header.setUpdateAvailable (true);
    // Off screen the tick leaves the phase alone, so the badge stays in its visible phase.
    header.timerCallback();
    EXPECT_TRUE (badgeDrawn()) << "off screen, the phase is kept";

    // A plug-in's window comes on screen without telling the header: the next tick blinks all the same.
    header.onScreen = true;
    // onScreen is read on each tick, so this tick blinks without any notice to the header.
    header.timerCallback();
    EXPECT_FALSE (badgeDrawn()) << "resumes once on screen";

    // This tick shows the badge again; the next one, while disabled, must leave it shown.
    header.timerCallback();
    header.setEnabled (false);
    header.timerCallback();
    EXPECT_TRUE (badgeDrawn (juce::Colour (0x59d32f2f))) << "disabled, the visible phase stays and is dimmed";

    header.setEnabled (true);
    // Re-enabled, ticks blink again, and the timer kept running through the disabled phase.
    header.timerCallback();
    EXPECT_FALSE (badgeDrawn());
    EXPECT_TRUE (header.isTimerRunning());
}

TEST_F (PluginHeaderTest, AHeaderTooNarrowForTheBadgeShowsNone)
{
    header.setUpdateAvailable (true);
    // The badge's right edge: it starts 8 px past the text and is 3 px wide.
    const auto badgeRight = textX + siteBox.getWidth() + 11.0f;

    // A width just short of that edge hides both the badge and its hit area, while the next whole
    // width up shows it.
    header.setSize (static_cast<int> (std::floor (badgeRight - 0.01f)), height);
    EXPECT_TRUE (header.getBadgeBounds().isEmpty());
    EXPECT_TRUE (header.getBadgeHitBounds().isEmpty());

    header.setSize (static_cast<int> (std::ceil (badgeRight)), height);
    EXPECT_FALSE (header.getBadgeBounds().isEmpty());
}
