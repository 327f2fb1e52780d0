#pragma once

#include "Controls/ButtonStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// One run of a dialog's rich message; accent runs stand out in the accent colour.
struct DialogTextSegment
{
    juce::String text;
    bool accent = false;
};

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

struct DialogButtonSpec
{
    juce::String text;
    int id = 0;
    bool primary = false;
    bool destructive = false;
};

// A plain description of one dialog page; the dialog host keeps its own copy.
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
    // Escape and the backdrop close with cancelButtonId even when no button carries it, so a page whose only
    // button acts can still be left without acting.
    bool cancelWithoutButton = false;
    bool escapeCancels = true;
    bool returnAccepts = true;
    std::function<std::unique_ptr<juce::Component>()> contentFactory;
    int contentHeight = 0;
    juce::StringArray tabs;
    int selectedTab = 0;
    std::function<void (int)> onTabChanged;

    void addButton (DialogButtonSpec button);
};

bool hasButtonWithId (const DialogPageSpec& page, int id);

// The id Return accepts with: the asked-for default when a button carries it, else the last button's.
int getEffectiveDefaultButtonId (const DialogPageSpec& page);

// The id Escape closes with: the asked-for cancel id when a button carries it (or the page allows it without
// one), else the default.
int getEffectiveCancelButtonId (const DialogPageSpec& page);

// The backdrop closes the page only when a button really carries the cancel id (or the page allows it without
// one).
bool backdropCancels (const DialogPageSpec& page);

ButtonRole getDialogButtonRole (const DialogPageSpec& page, int buttonIndex);

int getDialogFieldHeight (const DialogFieldSpec& field) noexcept;
int getDialogFieldMaxLength (const DialogFieldSpec& field) noexcept;
