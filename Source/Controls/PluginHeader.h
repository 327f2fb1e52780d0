#pragma once

#include "Controls/MakerSite.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's title block: logo (opens the menu), product name, the maker's site as a link and a
    blinking badge when an update is available.
*/
class PluginHeader : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    /** Loads the embedded logo and version text. */
    PluginHeader();

    /** Called when the logo is clicked. */
    std::function<void()> onMenuClicked;
    /** Called when the update badge is clicked. */
    std::function<void()> onUpdateClicked;

    /** Opens the site in the default browser; replaceable so tests never start a browser. */
    std::function<void (const juce::URL&)> openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    /** Shows or hides the blinking update badge. */
    void setUpdateAvailable (bool available);
    /** The version the build embedded. */
    const juce::String& getVersionText() const noexcept { return versionText; }

    /** The ink bounds of the text on one line with its baseline at the origin. */
    juce::Rectangle<float> measureText (const juce::Font& font, const juce::String& text) const;
    /** Draws the text with the top of its ink at x, y. */
    void drawTextAt (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, float y) const;

    /** Where the logo is drawn. */
    juce::Rectangle<float> getLogoBounds() const;
    /** Where the site link reacts to the mouse: the text with a small margin. */
    juce::Rectangle<float> getSiteLinkBounds() const;
    /** Where the update badge is drawn; empty when no update is known or there is no room for it. */
    juce::Rectangle<float> getBadgeBounds() const;
    /** The badge grown to a size a click can hit. */
    juce::Rectangle<float> getBadgeHitBounds() const;
    /** Whether a click at the point goes to the update badge that shows. */
    bool isOverUpdateBadge (juce::Point<float> position) const;

    /** Forgets the hover and press states, as when the mouse leaves. */
    void clearHover();
    /** Decodes the embedded logo. */
    void loadLogo();
    /** The embedded version text, trimmed; the build's own when that is missing or of another version. */
    static juce::String readVersionText();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void timerCallback() override;

    static constexpr int blinkIntervalMs = 500;

protected:
    // Whether the header is on screen; the blink runs only then. Tests without a display replace it.
    virtual bool isOnScreen() const { return isShowing(); }

private:
    // Tests read the inner state through this (tests/unit/support/ControlsTestAccess.h).
    friend struct ControlsTestAccess;

    struct Layout
    {
        juce::Rectangle<float> name, site;
        float textX = 0.0f, top = 0.0f, siteTop = 0.0f;
    };

    Layout getLayout() const;
    void paintLogo (juce::Graphics& g, bool enabled) const;
    void paintLogoTint (juce::Graphics& g, juce::Rectangle<float> logoArea, juce::RectanglePlacement placement) const;
    juce::Colour getSiteLinkColour (bool enabled) const;
    void paintUpdateBadge (juce::Graphics& g, bool enabled) const;
    void paintSiteLinkUnderline (juce::Graphics& g, const Layout& layout) const;

    juce::Image logoImage;
    juce::String productName{ "Mivo1" };
    juce::String siteText{ getMakerSiteHost() };
    juce::String versionText{ readVersionText() };
    juce::URL siteUrl{ juce::String ("https://") + getMakerSiteHost() };
    juce::Font nameFont;
    juce::Font siteFont;
    bool linkHovered = false, linkPressed = false, logoHovered = false, logoPressed = false;
    bool updateAvailable = false, blinkOn = false;
    bool badgeHovered = false, badgePressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeader)
};
