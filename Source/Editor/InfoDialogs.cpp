/*
 * Builds the editor's Update, Settings and About info pages and the help page, shows them in the
 * shared embedded modal, and keeps the tooltips setting in step with the hover help. A page
 * request is resolved first: a request for no page or for Update becomes Update when an update is
 * available and Settings otherwise. Switching tabs rebuilds the page in place through the same
 * path, with tab indexes mapped by whether the Update tab existed when the page was built.
 * Callbacks hold weak references, so results that arrive after this object is gone do nothing.
 */
#include "Editor/InfoDialogs.h"

#include "Editor/EditorSettings.h"
#include "Editor/TooltipSettingControl.h"
#include "Editor/UpdateCheck.h"

namespace
{
// Done and closed-without-download are both 0, so on an info page only Download's id 1 leads to
// any action.
constexpr int doneButtonId = 0;
constexpr int downloadButtonId = 1;
constexpr int closedWithoutDownloadId = 0;
constexpr int gotItButtonId = 1;

// With an Update tab, index 0 is Update, 1 is Settings and 2 is About; without one, 0 is Settings
// and 1 is About. Any higher index ends on About.
InfoPageKind kindForTab (int index, bool withUpdateTab)
{
    if (withUpdateTab)
    {
        if (index == 0)
            return InfoPageKind::Update;

        --index;
    }

    return index == 0 ? InfoPageKind::Settings : InfoPageKind::About;
}

int tabForKind (InfoPageKind kind, bool withUpdateTab)
{
    const auto offset = withUpdateTab ? 1 : 0;

    switch (kind)
    {
        case InfoPageKind::Update:
            return 0;
        case InfoPageKind::Settings:
            return offset;
        case InfoPageKind::About:
            return offset + 1;
    }

    // Reached only by a value outside the enumeration.
    return 0;
}

// The browser is started through a shell, which acts on '$', '`', '\' and '"' even inside the quotes it gets.
// A well-formed link needs none of them raw (nor spaces or other characters outside the URL set), and
// percent-encoded they mean the same to the web server.
juce::String encodeForLaunch (const juce::String& link)
{
    // The URL's unreserved and reserved characters plus '%', so existing escapes pass through
    // unchanged.
    static const juce::String kept (
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!&'()*+,;=%");
    juce::String encoded;
    const auto utf8 = link.toRawUTF8();

    for (auto* p = utf8; *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;

        // Any other byte, including each byte of a multibyte character, becomes %XX in upper case:
        // a space becomes %20, and byte 0x0A is padded from "A" to %0A.
        if (byte < 0x80 && kept.containsChar ((juce::juce_wchar) byte))
            encoded << (char) byte;
        else
            encoded << '%' << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}

DialogPageSpec makeHelpPage()
{
    DialogPageSpec page;
    page.title = "Mivo";
    page.message = "Light a dot to allow that note. Mivo only picks from lit dots.\n"
                   "Hold a MIDI note to generate a phrase.\n"
                   "Click or drag to turn a dot on or off. +0 is the root and stays on.\n"
                   "A lock means outside the scale. Hover a dot to see +semitones.";
    // Got It is both the default and the cancel button.
    page.addButton ({ "Got It", gotItButtonId, true });
    page.defaultButtonId = gotItButtonId;
    page.cancelButtonId = gotItButtonId;
    return page;
}
}

InfoDialogs::InfoDialogs (EmbeddedModal& modalToUse, HoverInfoController& hoverControllerToUse,
                          const juce::String& headerVersionText, std::function<InfoUpdateState()> updateStateSource)
    : modal (modalToUse)
    , hoverController (hoverControllerToUse)
    , versionText (headerVersionText)
    , getUpdateState (std::move (updateStateSource))
{
}

void InfoDialogs::showInfoPage (std::optional<InfoPageKind> kind)
{
    showResolvedPage (kind);
}

void InfoDialogs::showInfoTab (InfoPageKind kind)
{
    showResolvedPage (kind);
}

void InfoDialogs::refreshInfoPage()
{
    if (isInfoPageShowing())
        showResolvedPage (currentInfoPageKind);
}

bool InfoDialogs::isInfoPageShowing() const
{
    // Only info pages have tabs.
    return modal.isVisible() && ! modal.getPage().tabs.isEmpty();
}

InfoPageKind InfoDialogs::resolvePage (std::optional<InfoPageKind> kind) const
{
    // An explicit Update request still falls back to Settings when no update is known.
    if (kind.has_value() && *kind != InfoPageKind::Update)
        return *kind;

    return getUpdateState().updateAvailable ? InfoPageKind::Update : InfoPageKind::Settings;
}

void InfoDialogs::showResolvedPage (std::optional<InfoPageKind> kind)
{
    const auto resolved = resolvePage (kind);
    // Stored so that refreshInfoPage can rebuild the same page later.
    currentInfoPageKind = resolved;

    presentInfoPage (buildInfoPage (resolved),
                     [self = juce::WeakReference<InfoDialogs> (this), resolved] (int id, const juce::StringPairArray&)
                     {
                         if (self != nullptr)
                             self->handleInfoPageResult (resolved, id);
                     });
}

void InfoDialogs::presentInfoPage (const DialogPageSpec& page, DialogResultCallback callback)
{
    // An open modal is updated in place, so switching tabs does not close and reopen it.
    if (modal.isVisible())
        modal.updatePage (page, std::move (callback));
    else
        modal.showPage (page, std::move (callback));
}

juce::StringArray InfoDialogs::infoTabNames (bool updateAvailable)
{
    juce::StringArray names;

    if (updateAvailable)
        names.add ("Update");

    names.add ("Settings");
    names.add ("About");
    return names;
}

DialogPageSpec InfoDialogs::buildInfoPage (InfoPageKind kind)
{
    // Read once here and used for both the tab names and the selected index, so the two always
    // agree.
    const auto withUpdateTab = getUpdateState().updateAvailable;

    DialogPageSpec page;
    page.title = "Mivo1";
    page.tabs = infoTabNames (withUpdateTab);
    page.selectedTab = tabForKind (kind, withUpdateTab);
    // Mapped by the tabs this page was built with, even when an update became known since.
    page.onTabChanged = [self = juce::WeakReference<InfoDialogs> (this), withUpdateTab] (int index)
    {
        if (self != nullptr)
            self->showInfoTab (kindForTab (index, withUpdateTab));
    };
    // Escape and Return take the cancel and default buttons set per page below.
    page.escapeCancels = true;
    page.returnAccepts = true;

    switch (kind)
    {
        case InfoPageKind::Settings:
            page.message = "Tooltips";
            page.contentFactory = [self = juce::WeakReference<InfoDialogs> (this)]
            { return self != nullptr ? self->createTooltipSettingControl() : nullptr; };
            page.contentHeight = TooltipSettingControl::segmentHeight;
            page.addButton ({ "Done", doneButtonId, true });
            page.defaultButtonId = page.cancelButtonId = doneButtonId;
            break;

        case InfoPageKind::About:
            page.message = "MIDI-gated generative synthesizer.\n\nVersion " + versionText;
            page.addButton ({ "Done", doneButtonId, true });
            page.defaultButtonId = page.cancelButtonId = doneButtonId;
            break;

        case InfoPageKind::Update:
            page.message = "A newer version of Mivo1 is available.";
            page.addButton ({ "Download", downloadButtonId, true });
            page.defaultButtonId = downloadButtonId;
            // Escape and the backdrop close the page; only Return and the button start the browser.
            page.cancelButtonId = closedWithoutDownloadId;
            page.cancelWithoutButton = true;
            break;
    }

    return page;
}

void InfoDialogs::handleInfoPageResult (InfoPageKind kind, int buttonId)
{
    // Only Download on the Update page does anything; Done and closing without a button are
    // ignored.
    if (kind == InfoPageKind::Update && buttonId == downloadButtonId)
        openDownloadLink();
}

void InfoDialogs::openDownloadLink()
{
    // The update state is read again at click time, not when the page was built.
    const auto link = getUpdateState().downloadUrl;

    // The update check keeps only such links; checked again where the browser is started.
    if (link.isEmpty() || ! isMakerSiteUrl (juce::URL (link)))
        return;

    // The link is checked in its original form and launched in percent-encoded form.
    openUrl (juce::URL (encodeForLaunch (link)));
}

void InfoDialogs::showHelpDialog()
{
    // Shown only when no other page is open; its result is not listened to.
    if (! modal.isVisible())
        modal.showPage (makeHelpPage(), {});
}

std::unique_ptr<juce::Component> InfoDialogs::createTooltipSettingControl()
{
    // The control starts from the current value and reports changes through setTooltipsEnabled,
    // which applies and saves them.
    return std::make_unique<TooltipSettingControl> (tooltipsEnabled,
                                                    [self = juce::WeakReference<InfoDialogs> (this)] (bool enabled)
                                                    {
                                                        if (self != nullptr)
                                                            self->setTooltipsEnabled (enabled);
                                                    });
}

void InfoDialogs::loadSettings()
{
    tooltipsEnabled = loadTooltipsSetting();
    applyTooltipsToHoverHelp();
}

void InfoDialogs::saveSettings()
{
    // A failed write leaves the setting in effect for this editor; there is no one to tell.
    saveTooltipsSetting (tooltipsEnabled);
}

void InfoDialogs::setTooltipsEnabled (bool enabled)
{
    // The new value takes effect at once and is then written to the settings file.
    tooltipsEnabled = enabled;
    applyTooltipsToHoverHelp();
    saveSettings();
}

void InfoDialogs::applyTooltipsToHoverHelp()
{
    // Nothing happens when the controller already matches, so reloading an unchanged setting
    // leaves a showing panel alone.
    if (hoverController.enabled == tooltipsEnabled)
        return;

    hoverController.enabled = tooltipsEnabled;

    // Turning the help off also hides a panel that is already showing and stops any pending one.
    if (! tooltipsEnabled)
    {
        hoverController.stopTimer();
        hoverController.hideInfo();
    }
}
