#pragma once

#include "Controls/ButtonStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One run of a dialog's rich message; accent runs stand out in the accent colour. */
struct DialogTextSegment
{
    juce::String text;
    bool accent = false;
};

/** One text field of a dialog page; a height or maximum length of 0 takes the default. */
struct DialogFieldSpec
{
    juce::String name;
    juce::String placeholder;
    juce::String initialText;
    bool password = false;
    bool readOnly = false;
    bool multiLine = false;
    int maxLength = 0;
    int height = 0;
};

/** One button of a dialog page, reported by its id when pressed. */
struct DialogButtonSpec
{
    juce::String text;
    int id = 0;
    bool primary = false;
    bool destructive = false;
};

/** A plain description of one dialog page; the dialog host keeps its own copy. */
struct DialogPageSpec
{
    juce::String title;
    juce::String message;
    juce::Array<DialogTextSegment> segments;
    juce::String footer;
    juce::Array<DialogFieldSpec> fields;
    juce::Array<DialogButtonSpec> buttons;
    int defaultButtonId = 1;
    int cancelButtonId = 0;
    /** Escape and the backdrop close with cancelButtonId even when no button carries it, so a page whose only
        button acts can still be left without acting.
    */
    bool cancelWithoutButton = false;
    bool escapeCancels = true;
    bool returnAccepts = true;
    /** Makes a control of the page's own (such as the scale chips), shown contentHeight pixels high. */
    std::function<std::unique_ptr<juce::Component>()> contentFactory;
    int contentHeight = 0;
    juce::StringArray tabs;
    int selectedTab = 0;
    /** Called with the tab's index when the user picks another tab. */
    std::function<void (int)> onTabChanged;

    /** Adds a button after the ones the page has. */
    void addButton (DialogButtonSpec button);
};

/** Whether any button of the page carries the id. */
bool hasButtonWithId (const DialogPageSpec& page, int id);

/** The id Return accepts with: the asked-for default when a button carries it, else the last button's. */
int getEffectiveDefaultButtonId (const DialogPageSpec& page);

/** The id Escape closes with: the asked-for cancel id when a button carries it (or the page allows it without
    one), else the default.
*/
int getEffectiveCancelButtonId (const DialogPageSpec& page);

/** The backdrop closes the page only when a button really carries the cancel id (or the page allows it without
    one).
*/
bool backdropCancels (const DialogPageSpec& page);

/** How a button is drawn: primary as asked, else the default of a page of several buttons unless it is destructive. */
ButtonRole getDialogButtonRole (const DialogPageSpec& page, int buttonIndex);

/** The field's height in pixels: as asked, else 28 for one line and 84 for several. */
int getDialogFieldHeight (const DialogFieldSpec& field) noexcept;
/** The most characters the field takes: as asked, else 512. */
int getDialogFieldMaxLength (const DialogFieldSpec& field) noexcept;
