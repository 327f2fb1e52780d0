/*
 * Tests InfoDialogs, which builds the tabbed Update, Settings and About pages and the help dialog
 * into an EmbeddedModal, opens download links and turns hover help on or off. The fixture builds a
 * bare editor holding one tooltipped control, the modal and a HoverInfoPanel driven by a
 * HoverInfoController. InfoDialogs is constructed last, with a lambda that reads updateState on
 * every call, so a test changes updateState and the next page built reflects it. openUrl is
 * replaced so links are recorded instead of opened, and the modal's visibility callback logs every
 * show and hide. Tests act through the modal (keys, button clicks, the page's onTabChanged) as the
 * dialog host would, then check the page spec, recorded links, hover state and settings file.
 */
#include "AppDataTestFolder.h"
#include "TestPrinting.h"

#include "Controls/CustomLookAndFeel.h"
#include "Controls/MakerSite.h"
#include "Editor/EditorSettings.h"
#include "Editor/InfoDialogs.h"
#include "Editor/TooltipSettingControl.h"
#include "Resources/Version.h"

#include "EditorTestAccess.h"
#include "SyntheticMouse.h"

#include <optional>

using SyntheticMouse::at;

namespace
{
// Smallest component that carries a tooltip, giving the hover controller help text to show when
// the mouse rests on it.
struct TipComponent : juce::Component, juce::SettableTooltipClient
{
    explicit TipComponent (const juce::String& tooltip) { setTooltip (tooltip); }
};

// Host every accepted download link must use; the link cases further down vary scheme, port,
// subdomain and user part around it.
const juce::String site (getMakerSiteHost());
// Default link for knowUpdate, on the maker's host over https so openDownloadLink passes it
// through unchanged.
const juce::String downloadLink ("https://" + site + "/downloads/Mivo1-1.0.61-win.zip");

const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);

// An editor stand-in: one control with a tooltip, the dialog host over it and the hover help.
struct InfoDialogsTest : AppDataTest
{
    // Declared before editor, so it is destroyed after it; TearDown also detaches it first.
    CustomLookAndFeel lookAndFeel;
    juce::Component editor;
    TipComponent control{ "Chance a step triggers a note." };
    EmbeddedModal modal;
    HoverInfoPanel hoverPanel;
    // Needs hoverPanel and editor already built, which holds because members are initialised in
    // declaration order.
    HoverInfoController hoverController{ hoverPanel, editor };
    // Tests assign to it after InfoDialogs exists and the About page shows the new text, so the
    // text is read when a page is built.
    juce::String versionText{ MivoVersion::text };
    // Returned by value through the lambda in SetUp each time InfoDialogs asks; value-initialised,
    // it means no update is known, as the refresh test relies on.
    InfoUpdateState updateState;
    juce::StringArray openedLinks;
    // One entry per visibility change, in order; a tab switch that keeps the dialog open must
    // leave it at a single true.
    std::vector<bool> modalVisibility;
    // Optional so it can be built after the components are wired, and destroyed by a test while
    // its page is still shown.
    std::optional<InfoDialogs> dialogs;

    void SetUp() override
    {
        AppDataTest::SetUp();
        editor.setLookAndFeel (&lookAndFeel);
        editor.setBounds (0, 0, 480, 270);
        control.setBounds (10, 10, 100, 20);
        editor.addAndMakeVisible (control);
        editor.addChildComponent (modal);
        editor.addChildComponent (hoverPanel);
        modal.setBounds (editor.getLocalBounds());
        // Set before the dialogs exist, so the first show is recorded too.
        modal.setOnVisibilityChanged ([this] (bool visible) { modalVisibility.push_back (visible); });

        dialogs.emplace (modal, hoverController, versionText, [this] { return updateState; });
        // Records the link instead of opening a browser; toString (true) keeps any query
        // parameters in the recorded text.
        dialogs->openUrl = [this] (const juce::URL& url) { openedLinks.add (url.toString (true)); };
    }

    // Clears the visibility callback first so the dismiss below logs nothing, closes any page
    // before its owner goes, then detaches the look and feel before the editor is destroyed.
    void TearDown() override
    {
        modal.setOnVisibilityChanged (nullptr);
        modal.dismiss();
        dialogs.reset();
        editor.setLookAndFeel (nullptr);
        AppDataTest::TearDown();
    }

    // Marks an update as available with the given link; an empty link covers a Download button
    // with nothing to open.
    void knowUpdate (juce::String link = downloadLink) { updateState = { true, std::move (link) }; }

    // Collects the modal's direct children of one type in child order; components nested deeper
    // are not searched.
    template <typename Type>
    std::vector<Type*> modalChildren() const
    {
        std::vector<Type*> found;

        for (auto* child : modal.getChildren())
            if (auto* typed = dynamic_cast<Type*> (child))
                found.push_back (typed);

        return found;
    }

    // Null unless exactly one setting control is on the modal, so a page without it, or a leftover
    // second one, both read as missing.
    TooltipSettingControl* settingControl() const
    {
        const auto controls = modalChildren<TooltipSettingControl>();
        return controls.size() == 1 ? controls.front() : nullptr;
    }

    // Sends a left press and release at one spot straight to the component, without the desktop's
    // mouse dispatch.
    static void click (juce::Component& target, juce::Point<int> position)
    {
        const auto event = at (target, position, SyntheticMouse::leftButton);
        target.mouseDown (event);
        target.mouseUp (event);
    }

    // Clicks the first button whose text matches exactly; the return inside the loop means the
    // failure is reached only when none matches.
    void clickButton (const juce::String& text)
    {
        for (auto* button : modalChildren<juce::TextButton>())
            if (button->getButtonText() == text)
                return click (*button, { 5, 5 });

        FAIL() << "no button " << text;
    }

    // Clicks the modal itself rather than any child, which the tests expect to count as a backdrop
    // click.
    void clickBackdrop() { click (modal, { 4, 4 }); }

    // ASSERT_NE returns only from this helper, so the calling test carries on after a missing
    // control.
    void chooseSegment (int segment)
    {
        auto* setting = settingControl();
        ASSERT_NE (setting, nullptr);
        click (*setting, EditorTestAccess::getSegmentBounds (*setting, segment).getCentre());
    }

    // What the dialog host does for a click on tab index.
    void clickTab (int index)
    {
        // Calls a copy of the callback, so the function being run survives the page being rebuilt
        // during the call.
        auto onTabChanged = modal.getPage().onTabChanged;
        ASSERT_TRUE (onTabChanged != nullptr);
        onTabChanged (index);
    }

    // Rests the mouse on the control until the hover delay ends; true when the help text showed.
    bool hoverHelpShows()
    {
        hoverController.mouseMove (at (control, juce::Point<int> (5, 5)));
        // Calling timerCallback directly ends the hover delay without waiting; hideInfo afterwards
        // lets the next check start from a hidden panel.
        hoverController.timerCallback();
        const auto shown = hoverPanel.isVisible();
        hoverController.hideInfo();
        return shown;
    }
};

// The parts of a dialog button the tests compare; operator== lets whole vectors of them be
// compared.
struct ButtonLook
{
    juce::String text;
    int id;
    bool primary;

    bool operator== (const ButtonLook& other) const
    {
        return text == other.text && id == other.id && primary == other.primary;
    }
};

// Reduces each button to text, id and primary flag, expecting on the way that no info-page button
// is destructive.
std::vector<ButtonLook> buttonLooks (const DialogPageSpec& page)
{
    std::vector<ButtonLook> looks;

    for (const auto& button : page.buttons)
    {
        EXPECT_FALSE (button.destructive) << button.text;
        looks.push_back ({ button.text, button.id, button.primary });
    }

    return looks;
}
}

TEST_F (InfoDialogsTest, EachPageAsTheUserSeesIt)
{
    // A known update adds an Update tab first, which moves Settings to index 1 and About to index
    // 2.
    const juce::StringArray twoTabs{ "Settings", "About" }, threeTabs{ "Update", "Settings", "About" };
    const std::vector<ButtonLook> done{ { "Done", 0, true } }, download{ { "Download", 1, true } };
    const auto about = juce::String ("MIDI-gated generative synthesizer.\n\nVersion ") + MivoVersion::text;

    struct Case
    {
        const char* name;
        bool updateAvailable;
        InfoPageKind kind;
        juce::StringArray tabs;
        int selectedTab;
        juce::String message;
        std::vector<ButtonLook> buttons;
        int returnId, escapeId, contentHeight;
    };

    // Only Settings has custom content, 28 high; Return gives the primary button's id (0 for Done,
    // 1 for Download) and Escape gives 0, so on Update only Return or Download can download.
    const Case cases[] = {
        { "settings", false, InfoPageKind::Settings, twoTabs, 0, "Tooltips", done, 0, 0, 28 },
        { "settings beside an update", true, InfoPageKind::Settings, threeTabs, 1, "Tooltips", done, 0, 0, 28 },
        { "about", false, InfoPageKind::About, twoTabs, 1, about, done, 0, 0, 0 },
        { "about beside an update", true, InfoPageKind::About, threeTabs, 2, about, done, 0, 0, 0 },
        { "update", true, InfoPageKind::Update, threeTabs, 0, "A newer version of Mivo1 is available.", download, 1, 0,
          0 },
    };

    for (const auto& c : cases)
    {
        updateState.updateAvailable = c.updateAvailable;
        const auto page = dialogs->buildInfoPage (c.kind);

        EXPECT_EQ (page.title, "Mivo1") << c.name;
        EXPECT_EQ (page.tabs, c.tabs) << c.name;
        EXPECT_EQ (page.selectedTab, c.selectedTab) << c.name;
        EXPECT_EQ (page.message, c.message) << c.name;
        EXPECT_TRUE (page.segments.isEmpty() && page.fields.isEmpty() && page.footer.isEmpty()) << c.name;
        EXPECT_TRUE (buttonLooks (page) == c.buttons) << c.name;
        EXPECT_TRUE (page.escapeCancels && page.returnAccepts) << c.name;
        EXPECT_EQ (getEffectiveDefaultButtonId (page), c.returnId) << c.name;
        EXPECT_EQ (getEffectiveCancelButtonId (page), c.escapeId) << c.name;
        EXPECT_TRUE (backdropCancels (page)) << c.name;
        EXPECT_EQ (page.contentHeight, c.contentHeight) << c.name;
        // A content factory must exist exactly when the page reserves content height.
        EXPECT_EQ (page.contentFactory != nullptr, c.contentHeight > 0) << c.name;
        EXPECT_TRUE (page.onTabChanged != nullptr) << c.name;
    }
}

TEST_F (InfoDialogsTest, TheAboutPageShowsTheHeadersVersionText)
{
    // Changed after InfoDialogs was built, so the About page must read the text as it builds.
    versionText = "2.3.4 Test";
    const auto lines = juce::StringArray::fromLines (dialogs->buildInfoPage (InfoPageKind::About).message);

    // The description, an empty line from the double newline, then the version line.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[2], "Version 2.3.4 Test");
}

TEST_F (InfoDialogsTest, ARequestedPageIsResolvedByWhetherAnUpdateIsKnown)
{
    using K = InfoPageKind;

    struct Case
    {
        bool updateAvailable;
        std::optional<InfoPageKind> requested;
        InfoPageKind shown;
        int selectedTab;
    };

    // With no request the dialog opens on Update when one is known, else Settings; a request for
    // Update with none known falls back to Settings; the selected tab follows from whether the
    // Update tab exists.
    const Case cases[] = {
        { false, std::nullopt, K::Settings, 0 }, { true, std::nullopt, K::Update, 0 },
        { false, K::Update, K::Settings, 0 },    { true, K::Update, K::Update, 0 },
        { false, K::Settings, K::Settings, 0 },  { true, K::Settings, K::Settings, 1 },
        { false, K::About, K::About, 1 },        { true, K::About, K::About, 2 },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.updateAvailable ? "update known, " : "no update, ") +
                          (c.requested.has_value() ? juce::String ((int) *c.requested) : "default");
        updateState.updateAvailable = c.updateAvailable;
        dialogs->showInfoPage (c.requested);

        EXPECT_TRUE (dialogs->isInfoPageShowing()) << name;
        EXPECT_EQ (dialogs->getCurrentInfoPageKind(), c.shown) << name;
        EXPECT_EQ (modal.getPage().selectedTab, c.selectedTab) << name;
        // The modal shows the same message a fresh build of the expected kind gives.
        EXPECT_EQ (modal.getPage().message, dialogs->buildInfoPage (c.shown).message) << name;
        // Closed before the next case so each showInfoPage starts from no open page.
        modal.dismiss();
    }
}

TEST_F (InfoDialogsTest, TabsSwitchThePageWithoutClosingTheDialog)
{
    knowUpdate();
    dialogs->showInfoPage();

    // With an update known the indices are 0 Update, 1 Settings, 2 About.
    const std::pair<int, InfoPageKind> clicks[] = { { 1, InfoPageKind::Settings },
                                                    { 2, InfoPageKind::About },
                                                    { 0, InfoPageKind::Update },
                                                    { 1, InfoPageKind::Settings } };

    for (const auto& [tab, kind] : clicks)
    {
        clickTab (tab);
        EXPECT_EQ (dialogs->getCurrentInfoPageKind(), kind) << tab;
        EXPECT_EQ (modal.getPage().selectedTab, tab);
        // The setting control is on the modal only while Settings shows, so switching away must
        // remove it.
        EXPECT_EQ (settingControl() != nullptr, kind == InfoPageKind::Settings) << tab;
    }

    EXPECT_EQ (modalVisibility, std::vector<bool> ({ true })) << "the dialog stayed open";

    // The last click left Settings showing, so Return closes through Done and must open no link.
    modal.keyPressed (returnKey);
    EXPECT_FALSE (modal.isVisible());
    EXPECT_TRUE (openedLinks.isEmpty()) << "Return on the Settings page downloads nothing";
}

TEST_F (InfoDialogsTest, AnUpdateFoundWhileTheDialogIsOpenShowsFromTheNextPageBuilt)
{
    dialogs->showInfoPage();
    // The update becomes known after a two-tab page was built.
    knowUpdate();

    EXPECT_EQ (modal.getPage().tabs.size(), 2) << "the open page stays as it was";

    // Index 1 is read against the two tabs the user saw, giving About, and the page then built for
    // About includes Update, putting About at index 2.
    clickTab (1);
    EXPECT_EQ (dialogs->getCurrentInfoPageKind(), InfoPageKind::About) << "the click counts by the tabs it saw";
    EXPECT_EQ (modal.getPage().tabs, juce::StringArray ({ "Update", "Settings", "About" }));
    EXPECT_EQ (modal.getPage().selectedTab, 2);
}

TEST_F (InfoDialogsTest, RefreshRebuildsOnlyAnOpenInfoPage)
{
    // With nothing open, refresh must not show anything.
    dialogs->refreshInfoPage();
    EXPECT_FALSE (modal.isVisible()) << "nothing to refresh";

    knowUpdate();
    dialogs->showInfoPage();
    // The update is forgotten while the Update page is open; refresh rebuilds in place, falling
    // back to Settings, without hiding and reshowing the modal.
    updateState = {};
    dialogs->refreshInfoPage();

    EXPECT_TRUE (modal.isVisible());
    EXPECT_EQ (dialogs->getCurrentInfoPageKind(), InfoPageKind::Settings) << "an update no longer known";
    EXPECT_EQ (modal.getPage().tabs, juce::StringArray ({ "Settings", "About" }));
    EXPECT_EQ (modalVisibility, std::vector<bool> ({ true }));

    modal.dismiss();
    // The help dialog is not an info page, so refresh must leave it open and unchanged.
    dialogs->showHelpDialog();
    knowUpdate();
    dialogs->refreshInfoPage();

    EXPECT_FALSE (dialogs->isInfoPageShowing());
    EXPECT_EQ (modal.getPage().title, "Mivo") << "the help dialog is left alone";
}

TEST_F (InfoDialogsTest, TheUpdatePageDownloadsOnlyOnReturnOrItsButton)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        bool downloads;
    };

    // The last case moves to About (index 2) before Return, so Return closes through Done and
    // opens nothing.
    const Case cases[] = {
        { "Return", [this] { modal.keyPressed (returnKey); }, true },
        { "Download", [this] { clickButton ("Download"); }, true },
        { "Escape", [this] { modal.keyPressed (escapeKey); }, false },
        { "backdrop", [this] { clickBackdrop(); }, false },
        { "another tab, then Return", [this] { clickTab (2), modal.keyPressed (returnKey); }, false },
    };

    knowUpdate();

    for (const auto& c : cases)
    {
        openedLinks.clear();
        // Every case reopens the Update page, because each action closes the dialog.
        dialogs->showInfoPage (InfoPageKind::Update);
        c.act();

        EXPECT_FALSE (modal.isVisible()) << c.name;
        EXPECT_EQ (openedLinks, c.downloads ? juce::StringArray (downloadLink) : juce::StringArray()) << c.name;
    }
}

TEST_F (InfoDialogsTest, DownloadWithoutALinkOnlyClosesTheDialog)
{
    // An update is known but its link is empty, so Download has nothing to hand to openUrl.
    knowUpdate ({});
    dialogs->showInfoPage();
    clickButton ("Download");

    EXPECT_FALSE (modal.isVisible());
    EXPECT_TRUE (openedLinks.isEmpty());
}

TEST_F (InfoDialogsTest, OnlyHttpsLinksOnTheMakersSiteReachTheBrowser)
{
    // Each link is paired with what reaches openUrl, empty meaning nothing does. Accepted: https
    // on the site or its www subdomain, any letter case, with a port. Refused: http, ftp, other
    // hosts, hosts that only begin with the site's name, other subdomains, user info, relative
    // paths and the empty link. Accepted paths come out percent-encoded.
    const std::pair<juce::String, juce::String> cases[] = {
        { downloadLink, downloadLink },
        { "https://www." + site + "/d/Mivo1.zip", "https://www." + site + "/d/Mivo1.zip" },
        { "HTTPS://WWW." + site.toUpperCase() + "/D", "HTTPS://WWW." + site.toUpperCase() + "/D" },
        { "https://" + site + ":8443/d", "https://" + site + ":8443/d" },
        { "http://" + site + "/d", {} },
        { "https://elsewhere.example/d", {} },
        { "https://" + site + ".elsewhere.example/d", {} },
        { "https://shop." + site + "/d", {} },
        { "https://user@" + site + "/d", {} },
        { "https://" + site + ":x@elsewhere.example/d", {} },
        { "ftp://" + site + "/d", {} },
        { "/downloads/Mivo1.zip", {} },
        { "", {} },
        // The browser is started through a shell: nothing in the link may reach it raw.
        { "https://" + site + "/d/$(touch pwned)`id`\"x\\y z.zip",
          "https://" + site + "/d/%24(touch%20pwned)%60id%60%22x%5Cy%20z.zip" },
        { "https://" + site + "/d/caf\xc3\xa9.zip", "https://" + site + "/d/caf%C3%A9.zip" },
    };

    for (const auto& [link, opened] : cases)
    {
        openedLinks.clear();
        updateState = { true, juce::String::fromUTF8 (link.toRawUTF8()) };
        // Reads the link from the update state and hands only an accepted, encoded URL to openUrl.
        dialogs->openDownloadLink();

        EXPECT_EQ (openedLinks, opened.isEmpty() ? juce::StringArray() : juce::StringArray (opened)) << link;
    }
}

TEST_F (InfoDialogsTest, TheHelpDialog)
{
    dialogs->showHelpDialog();
    const auto& page = modal.getPage();

    EXPECT_TRUE (modal.isVisible());
    EXPECT_EQ (page.title, "Mivo");
    EXPECT_EQ (page.message, "Light a dot to allow that note. Mivo only picks from lit dots.\n"
                             "Hold a MIDI note to generate a phrase.\n"
                             "Click or drag to turn a dot on or off. +0 is the root and stays on.\n"
                             "A lock means outside the scale. Hover a dot to see +semitones.");
    // One Got It button, id 1, given by both Return and Escape.
    EXPECT_TRUE (buttonLooks (page) == std::vector<ButtonLook> ({ { "Got It", 1, true } }));
    EXPECT_EQ (getEffectiveDefaultButtonId (page), 1);
    EXPECT_EQ (getEffectiveCancelButtonId (page), 1);
    EXPECT_TRUE (page.escapeCancels && page.returnAccepts);
    EXPECT_TRUE (page.tabs.isEmpty());
    EXPECT_FALSE (page.contentFactory != nullptr);

    modal.keyPressed (escapeKey);
    EXPECT_FALSE (modal.isVisible());

    // showHelpDialog does nothing while an info page is open, which stays shown.
    dialogs->showInfoPage();
    dialogs->showHelpDialog();
    EXPECT_TRUE (dialogs->isInfoPageShowing()) << "no help over another dialog";
}

TEST_F (InfoDialogsTest, ChoosingOffSilencesTheHoverHelpUntilOnIsChosen)
{
    // First proves hover help works, then leaves the panel shown, so turning help off must hide it
    // at once.
    ASSERT_TRUE (hoverHelpShows());
    hoverController.mouseMove (at (control, juce::Point<int> (5, 5)));
    hoverController.timerCallback();
    ASSERT_TRUE (hoverPanel.isVisible());

    dialogs->showInfoPage (InfoPageKind::Settings);
    ASSERT_NE (settingControl(), nullptr);
    // Segment 0 is On and 1 is Off, as the results below show.
    EXPECT_TRUE (EditorTestAccess::getState (*settingControl()));
    chooseSegment (1);

    EXPECT_FALSE (hoverController.enabled);
    EXPECT_FALSE (hoverPanel.isVisible()) << "a help text that shows disappears at once";
    EXPECT_FALSE (EditorTestAccess::getTooltipsEnabled (*dialogs));
    // Only a change writes the settings file, as this small JSON object.
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": false})");
    EXPECT_TRUE (modal.isVisible()) << "the choice does not close the page";

    clickButton ("Done");
    EXPECT_FALSE (hoverHelpShows());

    dialogs->showInfoPage (InfoPageKind::Settings);
    ASSERT_NE (settingControl(), nullptr);
    // A page built later reads the setting as it stands now.
    EXPECT_FALSE (EditorTestAccess::getState (*settingControl())) << "a new page shows the setting as it is";
    chooseSegment (0);
    // Escape closes the page; the choice was already applied and saved when made.
    modal.keyPressed (escapeKey);

    EXPECT_TRUE (hoverController.enabled);
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": true})");
    EXPECT_TRUE (hoverHelpShows());
}

TEST_F (InfoDialogsTest, ChoosingTheSegmentAlreadyChosenWritesNothing)
{
    dialogs->showInfoPage (InfoPageKind::Settings);
    // Choosing On while On already holds must not create the settings file.
    chooseSegment (0);

    EXPECT_FALSE (getSettingsFile().exists());
    EXPECT_TRUE (hoverController.enabled);
}

TEST_F (InfoDialogsTest, LoadingTheSettingAppliesItWithoutWriting)
{
    // With no settings file, tooltips stay on and nothing is written.
    dialogs->loadSettings();
    EXPECT_TRUE (EditorTestAccess::getTooltipsEnabled (*dialogs));
    EXPECT_FALSE (getSettingsFile().exists()) << "nothing is written until the user changes the setting";

    // Odd spacing and the string False are still read as off, and loading leaves the file exactly
    // as written.
    const juce::String text ("{ \"tooltips\" : \"False\" }\n");
    ASSERT_TRUE (getAppDataFolder().createDirectory().wasOk());
    ASSERT_TRUE (getSettingsFile().replaceWithText (text, false, false, nullptr));
    hoverController.mouseMove (at (control, juce::Point<int> (5, 5)));
    hoverController.timerCallback();
    ASSERT_TRUE (hoverPanel.isVisible());

    dialogs->loadSettings();

    EXPECT_FALSE (EditorTestAccess::getTooltipsEnabled (*dialogs));
    EXPECT_FALSE (hoverController.enabled);
    EXPECT_FALSE (hoverPanel.isVisible());
    EXPECT_EQ (getSettingsFile().loadFileAsString(), text);
}

TEST_F (InfoDialogsTest, ASettingThatCannotBeSavedStaysInEffect)
{
    blockVendorFolder();
    // With the folder blocked the file cannot be written, but the choice must still take effect in
    // memory and on hover help.
    dialogs->setTooltipsEnabled (false);

    EXPECT_FALSE (EditorTestAccess::getTooltipsEnabled (*dialogs));
    EXPECT_FALSE (hoverHelpShows());
    EXPECT_FALSE (getSettingsFile().exists());
}

TEST_F (InfoDialogsTest, APageLeftOpenByItsOwnerDoesNothingOnceTheOwnerIsGone)
{
    knowUpdate();
    dialogs->showInfoPage();
    // Keeps the page's tab callback, then destroys its owner while the page is still shown.
    auto onTabChanged = modal.getPage().onTabChanged;
    dialogs.reset();

    // The callback must find its owner gone and build nothing, so the selected tab stays 0.
    onTabChanged (1);
    EXPECT_EQ (modal.getPage().selectedTab, 0) << "no page built";

    // Return still closes the modal, but no link opens without the owner.
    modal.keyPressed (returnKey);
    EXPECT_FALSE (modal.isVisible());
    EXPECT_TRUE (openedLinks.isEmpty());
}
