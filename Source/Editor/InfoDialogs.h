#pragma once

#include "Controls/EmbeddedModal.h"
#include "Controls/HoverInfoController.h"

#include <functional>
#include <optional>

/** The pages of the info dialog. */
enum class InfoPageKind
{
    Settings,
    About,
    Update
};

/** What the update check knows, as the info dialog reads it. */
struct InfoUpdateState
{
    bool updateAvailable = false;
    juce::String downloadUrl;
};

/** The editor's info dialog (tabs "Update", "Settings", "About"), its help dialog and the tooltips setting that
    switches the hover help. Shown through the editor's dialog host; message thread only. */
class InfoDialogs
{
public:
    InfoDialogs (EmbeddedModal& modal, HoverInfoController& hoverController, const juce::String& versionText,
                 std::function<InfoUpdateState()> getUpdateState);

    /** Opens the info dialog, or switches the open one, to a page; no kind asks for the default page (Update
        while an update is known, else Settings). An Update page without a known update becomes Settings. */
    void showInfoPage (std::optional<InfoPageKind> kind = std::nullopt);
    void showInfoTab (InfoPageKind kind);

    /** Rebuilds the info dialog in place when it is showing; any other dialog is left alone. */
    void refreshInfoPage();
    bool isInfoPageShowing() const;
    InfoPageKind getCurrentInfoPageKind() const noexcept { return currentInfoPageKind; }

    DialogPageSpec buildInfoPage (InfoPageKind kind);
    static juce::StringArray infoTabNames (bool updateAvailable);

    /** Opens the known download link in the browser, when it is one on the maker's site. */
    void openDownloadLink();

    /** Does nothing while any dialog is showing. */
    void showHelpDialog();

    /** Reads "settings.json" and applies it to the hover help, without writing the file. */
    void loadSettings();
    void saveSettings();
    /** Applies a new setting to the hover help and saves it. */
    void setTooltipsEnabled (bool enabled);

    /** Opens a link in the default browser; replaceable so tests never start one. */
    std::function<void (const juce::URL&)> openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

private:
    // Tests read the inner state through this (tests/unit/support/EditorTestAccess.h).
    friend struct EditorTestAccess;

    InfoPageKind resolvePage (std::optional<InfoPageKind> kind) const;
    void showResolvedPage (std::optional<InfoPageKind> kind);
    void presentInfoPage (const DialogPageSpec& page, DialogResultCallback callback);
    void handleInfoPageResult (InfoPageKind kind, int buttonId);
    std::unique_ptr<juce::Component> createTooltipSettingControl();
    void applyTooltipsToHoverHelp();

    EmbeddedModal& modal;
    HoverInfoController& hoverController;
    const juce::String& versionText;
    std::function<InfoUpdateState()> getUpdateState;
    bool tooltipsEnabled = true;
    InfoPageKind currentInfoPageKind = InfoPageKind::Settings;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InfoDialogs)
    JUCE_DECLARE_NON_COPYABLE (InfoDialogs)
};
