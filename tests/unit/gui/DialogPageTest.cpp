/*
 * Checks the rules a dialog page description follows: which button ids act as default and cancel,
 * whether a click on the backdrop cancels, the role each button is drawn with, the fallbacks for
 * field height and length, and that copying a page is deep. The first three tests are
 * table-driven. Each builds its pages through the local helper, passes them to the free functions
 * and tags every failure with the case's name. The last test changes a source page after copying
 * it and then checks that the copy kept everything, including its callbacks.
 */
#include "Controls/DialogPage.h"

#include <gtest/gtest.h>

namespace
{
// Adds the buttons through addButton in list order. The order matters, because the expected role
// vectors below are indexed by each button's position.
DialogPageSpec pageWithButtons (std::initializer_list<DialogButtonSpec> buttons)
{
    DialogPageSpec page;

    for (const auto& button : buttons)
        page.addButton (button);

    return page;
}
}

TEST (DialogPageSpec, EffectiveIdsFollowTheButtonsThatExist)
{
    struct Case
    {
        const char* name;
        DialogPageSpec page;
        int expectedDefault, expectedCancel;
        bool expectedBackdrop;
    };

    // Uses the same lone OK button as the third case, but sets cancelButtonId explicitly. Both
    // cases give default and cancel id 1, yet only this one lets the backdrop cancel.
    auto okCancelsItself = pageWithButtons ({ { "OK", 1 } });
    okCancelsItself.cancelButtonId = 1;
    // A single action button with cancelWithoutButton set. The cancel id stays 0 although no
    // button carries it, and the backdrop still cancels.
    auto actionLeftWithoutActing = pageWithButtons ({ { "Download", 1 } });
    actionLeftWithoutActing.cancelWithoutButton = true;

    // In the second case only ids 0 and 2 exist, so the default falls to 2, the id of the last
    // button, while cancel stays 0, the Cancel button's id. An empty page gives 0 for both ids and
    // no backdrop cancel.
    const Case cases[] = {
        { "no buttons", {}, 0, 0, false },
        { "default missing falls to the last button", pageWithButtons ({ { "Cancel", 0 }, { "Keep", 2 } }), 2, 0,
          true },
        { "lone OK cancels with its own id", pageWithButtons ({ { "OK", 1 } }), 1, 1, false },
        { "lone OK named as cancel", okCancelsItself, 1, 1, true },
        { "cancel and OK", pageWithButtons ({ { "Cancel", 0 }, { "OK", 1 } }), 1, 0, true },
        { "lone action with a cancel id no button carries", actionLeftWithoutActing, 1, 0, true },
    };

    // Every case checks all three functions, so one page description pins default, cancel and
    // backdrop together.
    for (const auto& c : cases)
    {
        EXPECT_EQ (getEffectiveDefaultButtonId (c.page), c.expectedDefault) << c.name;
        EXPECT_EQ (getEffectiveCancelButtonId (c.page), c.expectedCancel) << c.name;
        EXPECT_EQ (backdropCancels (c.page), c.expectedBackdrop) << c.name;
    }
}

TEST (DialogPageSpec, ButtonRolesLightTheDefaultButOnlyWhenSafe)
{
    struct Case
    {
        const char* name;
        DialogPageSpec page;
        std::vector<ButtonRole> expected;
    };

    using R = ButtonRole;
    // Roles are listed per button in the order the buttons were added. The third field marks a
    // button primary explicitly, and that switches off the implicit primary on the default-id
    // button. The fourth field marks a button destructive, but primary wins on a button that has
    // both. A lone button with id 1 stays standard.
    const Case cases[] = {
        { "cancel and OK", pageWithButtons ({ { "Cancel", 0 }, { "OK", 1 } }), { R::standard, R::primary } },
        { "destructive default stays destructive",
          pageWithButtons ({ { "Cancel", 0 }, { "Discard", 1, false, true } }),
          { R::standard, R::destructive } },
        { "no button has the default id",
          pageWithButtons ({ { "Cancel", 0 }, { "Keep", 2 } }),
          { R::standard, R::standard } },
        { "a single button is never implicitly primary", pageWithButtons ({ { "OK", 1 } }), { R::standard } },
        { "an explicit primary switches the implicit one off",
          pageWithButtons ({ { "Retry", 0, true }, { "OK", 1 } }),
          { R::primary, R::standard } },
        { "primary wins over destructive",
          pageWithButtons ({ { "Delete", 1, true, true }, { "Cancel", 0 } }),
          { R::primary, R::standard } },
    };

    for (const auto& c : cases)
    {
        // Asserted first so that the indexed loop below never reads past the expected vector; the
        // cast matches the int size of the button array.
        ASSERT_EQ (c.page.buttons.size(), (int) c.expected.size()) << c.name;

        for (int i = 0; i < c.page.buttons.size(); ++i)
            EXPECT_EQ (getDialogButtonRole (c.page, i), c.expected[(size_t) i]) << c.name << " button " << i;
    }
}

TEST (DialogPageSpec, FieldHeightAndLengthFallBackWhenNotPositive)
{
    struct Case
    {
        int height, maxLength;
        bool multiLine;
        int expectedHeight, expectedLength;
    };

    // Non-positive values fall back: height becomes 28 for a single-line field and 84 for a
    // multi-line one, and the length becomes 512 in both. Positive values, even 1, pass through
    // unchanged, as in 40 and 24 for the third case.
    for (const auto& c : { Case{ 0, 0, false, 28, 512 }, Case{ -3, -1, true, 84, 512 }, Case{ 40, 24, true, 40, 24 },
                           Case{ 1, 1, false, 1, 1 } })
    {
        DialogFieldSpec field;
        field.height = c.height;
        field.maxLength = c.maxLength;
        field.multiLine = c.multiLine;
        EXPECT_EQ (getDialogFieldHeight (field), c.expectedHeight) << c.height;
        EXPECT_EQ (getDialogFieldMaxLength (field), c.expectedLength) << c.maxLength;
    }
}

TEST (DialogPageSpec, CopiesAreDeepAndSelfAssignmentKeepsEverything)
{
    // Counts calls to the copied tab callback, which shows that the copy holds a working function
    // that was not emptied along with the source.
    int tabCalls = 0;
    DialogPageSpec page;
    page.title = "Save";
    page.segments.add ({ "accent", true });
    page.fields.add ({ "name", "Preset name", "Pad" });
    page.addButton ({ "OK", 1, true });
    page.tabs = { "A", "B" };
    page.onTabChanged = [&tabCalls] (int) { ++tabCalls; };
    page.contentFactory = [] { return std::make_unique<juce::Component>(); };

    // The copy is taken before the source changes. Each change below must leave the copy as it
    // was: the field's initial text, the one primary button and the callback.
    auto copy = page;
    page.fields.getReference (0).initialText = "changed";
    page.buttons.clear();
    page.onTabChanged = nullptr;

    EXPECT_EQ (copy.fields[0].initialText, "Pad");
    ASSERT_EQ (copy.buttons.size(), 1);
    EXPECT_TRUE (copy.buttons[0].primary);
    ASSERT_TRUE (copy.onTabChanged);
    copy.onTabChanged (1);
    EXPECT_EQ (tabCalls, 1);

    // Self-assignment goes through a reference. The title, segments, tabs and content factory must
    // all survive it.
    auto& alias = copy;
    copy = alias;
    EXPECT_EQ (copy.title, "Save");
    EXPECT_EQ (copy.segments.size(), 1);
    EXPECT_EQ (copy.tabs.size(), 2);
    // A factory that still makes a component shows that the std::function survived the
    // self-assignment.
    EXPECT_NE (copy.contentFactory(), nullptr);
}
