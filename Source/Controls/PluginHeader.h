#pragma once

#include "Controls/MakerSite.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's title block: logo (opens the menu), product name, the maker's site as a link and a
// blinking badge when an update is available.
class PluginHeader : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    PluginHeader();

    std::function<void()> onMenuClicked;
    std::function<void()> onUpdateClicked;

    // Opens the site in the default browser; replaceable so tests never start a browser.
    std::function<void (const juce::URL&)> openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    void setUpdateAvailable (bool available);
    const juce::String& getVersionText() const noexcept { return versionText; }

    juce::Rectangle<float> measureText (const juce::Font& font, const juce::String& text) const;
    void drawTextAt (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, float y) const;

    juce::Rectangle<float> getLogoBounds() const;
    juce::Rectangle<float> getSiteLinkBounds() const;
    juce::Rectangle<float> getBadgeBounds() const;
    juce::Rectangle<float> getBadgeHitBounds() const;
    bool isOverUpdateBadge (juce::Point<float> position) const;

    void clearHover();
    void loadLogo();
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
    struct Layout
    {
        juce::Rectangle<float> name, site;
        float textX = 0.0f, top = 0.0f, siteTop = 0.0f;
    };

    Layout getLayout() const;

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
