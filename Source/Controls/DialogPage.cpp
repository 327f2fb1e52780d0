/*
 * Holds pure rules over a DialogPageSpec. They decide which button id Return and Escape report,
 * whether a backdrop click closes the page, how each button is drawn, and the default field
 * measures.
 */
#include "Controls/DialogPage.h"

#include <algorithm>

void DialogPageSpec::addButton (DialogButtonSpec button)
{
    buttons.add (std::move (button));
}

bool hasButtonWithId (const DialogPageSpec& page, int id)
{
    return std::any_of (page.buttons.begin(), page.buttons.end(),
                        [id] (const DialogButtonSpec& button) { return button.id == id; });
}

int getEffectiveDefaultButtonId (const DialogPageSpec& page)
{
    if (page.buttons.isEmpty())
        return 0;

    // A default id that no button carries falls back to the last button: buttons with ids 1 and 2
    // and defaultButtonId 5 give 2. A page with no buttons gives 0.
    return hasButtonWithId (page, page.defaultButtonId) ? page.defaultButtonId : page.buttons.getLast().id;
}

int getEffectiveCancelButtonId (const DialogPageSpec& page)
{
    // Without a real cancel target, Escape reports the same id as Return: buttons 1 and 2,
    // cancelButtonId 0 and default 1 make Escape report 1.
    return backdropCancels (page) ? page.cancelButtonId : getEffectiveDefaultButtonId (page);
}

bool backdropCancels (const DialogPageSpec& page)
{
    return page.cancelWithoutButton || hasButtonWithId (page, page.cancelButtonId);
}

ButtonRole getDialogButtonRole (const DialogPageSpec& page, int buttonIndex)
{
    // An index outside the buttons is drawn as standard rather than failing.
    if (! juce::isPositiveAndBelow (buttonIndex, page.buttons.size()))
        return ButtonRole::standard;

    const auto& button = page.buttons.getReference (buttonIndex);

    if (button.primary)
        return ButtonRole::primary;

    // Without an explicit primary, a two-or-more button page lights its default button, unless that
    // button is destructive: a "Discard" must never look like the safe choice.
    const auto anyPrimary =
        std::any_of (page.buttons.begin(), page.buttons.end(), [] (const DialogButtonSpec& b) { return b.primary; });

    // Example: a Cancel button with id 0 and a Save button with id 1, default 1 and neither marked
    // primary: Save is drawn primary. A page's only button stays standard.
    if (! anyPrimary && page.buttons.size() >= 2 && ! button.destructive && button.id == page.defaultButtonId)
        return ButtonRole::primary;

    return button.destructive ? ButtonRole::destructive : ButtonRole::standard;
}

int getDialogFieldHeight (const DialogFieldSpec& field) noexcept
{
    if (field.height > 0)
        return field.height;

    // A height of 0 or less takes the default for the field's kind.
    return field.multiLine ? 84 : 28;
}

int getDialogFieldMaxLength (const DialogFieldSpec& field) noexcept
{
    return field.maxLength > 0 ? field.maxLength : 512;
}
