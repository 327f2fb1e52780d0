/*
 * Tests MidiDragButton, an icon-only button that starts an external file drag of a MIDI phrase
 * once a left-button press has moved far enough. The fixture replaces both hooks:
 * phraseFileProvider counts its calls and returns providedFile, and startFileDrag records the
 * files and the end callback and returns dragAccepted. Tests thus decide whether a usable file
 * exists and whether a drag is taken, then send synthetic mouse events straight to the button to
 * check the start distance, one drag per press, retries and the delayed deletion of the file.
 */
#include "Controls/MidiDragButton.h"
#include "Controls/ButtonStyle.h"

#include "RequestTestSupport.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

using SyntheticMouse::at;
using SyntheticMouse::leftButton;

namespace
{
struct MidiDragButtonTest : ::testing::Test
{
    // A real temporary .mid file, given content in SetUp so the provider hands over one that
    // exists.
    juce::TemporaryFile phraseFile{ ".mid" };
    MidiDragButton button{ 12.0f };
    int providerCalls = 0;
    juce::File providedFile = phraseFile.getFile();
    bool dragAccepted = true;
    juce::Array<juce::StringArray> draggedFiles;
    std::vector<std::function<void()>> dragEndings;

    void SetUp() override
    {
        ASSERT_TRUE (phraseFile.getFile().replaceWithText ("MThd"));
        button.phraseFileProvider = [this]
        {
            ++providerCalls;
            return providedFile;
        };
        button.startFileDrag = [this] (const juce::StringArray& files, std::function<void()> onDragEnded)
        {
            draggedFiles.add (files);
            dragEndings.push_back (std::move (onDragEnded));
            // Returning false tells the button the drag was refused.
            return dragAccepted;
        };
    }

    void press (juce::Point<float> where = { 10.0f, 10.0f }) { button.mouseDown (at (button, where, leftButton)); }

    void dragTo (juce::Point<float> to, juce::Point<float> from = { 10.0f, 10.0f },
                 juce::ModifierKeys mods = leftButton)
    {
        button.mouseDrag (SyntheticMouse::event (button, to, mods, from, true));
    }

    void release (juce::Point<float> where = { 10.0f, 10.0f }) { button.mouseUp (at (button, where, leftButton)); }
};
}

TEST_F (MidiDragButtonTest, IsAChromelessIconButtonWhoseHelpTextItsOwnerSets)
{
    EXPECT_EQ (button.getWidth(), 20);
    EXPECT_EQ (button.getHeight(), 20);
    EXPECT_TRUE (button.getButtonText().isEmpty());
    const auto style = getButtonStyle (button);
    EXPECT_EQ (style.icon, "square-mouse-pointer");
    EXPECT_TRUE (style.iconOnly);
    EXPECT_TRUE (style.chromeless);
    EXPECT_EQ (style.iconSize, 12.0f);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xd9ffffffu);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff5cdcffu);
    // The help text tells whether there is a phrase to drag, which only the editor knows (EditorComponentTest).
    EXPECT_TRUE (button.getTooltip().isEmpty());
    EXPECT_EQ (button.getTitle(), "Export MIDI");
}

TEST_F (MidiDragButtonTest, APlainClickDoesNothing)
{
    press();
    release();

    EXPECT_EQ (providerCalls, 0);
    EXPECT_TRUE (draggedFiles.isEmpty());
}

TEST_F (MidiDragButtonTest, StartsOnlyBeyondThreePixelsRoundedToTheNearest)
{
    // Distance from the press at (10, 10) is rounded to the nearest pixel and must exceed 3: 3.0,
    // 2.5 and 3.49 stay, 3.5 rounds to 4 and starts, (2, 3) is √13 ≈ 3.6 and starts, and 4 to the
    // left starts.
    const std::pair<juce::Point<float>, bool> cases[] = {
        { { 13.0f, 10.0f }, false },  { { 12.5f, 10.0f }, false }, // 2.5 rounds to 2
        { { 10.0f, 13.49f }, false }, { { 13.5f, 10.0f }, true },  // 3.5 rounds to 4
        { { 12.0f, 13.0f }, true },                                // hypotenuse 3.6
        { { 6.0f, 10.0f }, true },
    };

    for (const auto& [to, starts] : cases)
    {
        draggedFiles.clear();
        press();
        dragTo (to);
        release();
        EXPECT_EQ (draggedFiles.size(), starts ? 1 : 0) << to.toString();
    }
}

TEST_F (MidiDragButtonTest, HandsTheOneProvidedFileToTheDragOncePerPress)
{
    press();
    dragTo ({ 20.0f, 10.0f });
    dragTo ({ 30.0f, 10.0f });

    // The second move in the same press starts nothing, and the provider is asked once.
    ASSERT_EQ (draggedFiles.size(), 1);
    EXPECT_EQ (draggedFiles[0], juce::StringArray (phraseFile.getFile().getFullPathName()));
    EXPECT_EQ (providerCalls, 1);

    release();
    press();
    dragTo ({ 20.0f, 10.0f });
    EXPECT_EQ (draggedFiles.size(), 2) << "a new press allows the next drag";
}

TEST_F (MidiDragButtonTest, NoDragWhenDisabledOrWithoutTheLeftButton)
{
    press();
    // A right-button drag starts nothing, nor does a left drag once the button is disabled.
    dragTo ({ 20.0f, 10.0f }, { 10.0f, 10.0f }, SyntheticMouse::rightButton);
    button.setEnabled (false);
    dragTo ({ 20.0f, 10.0f });

    EXPECT_EQ (providerCalls, 0);
    EXPECT_TRUE (draggedFiles.isEmpty());
}

TEST_F (MidiDragButtonTest, WithoutAUsableFileEveryMoveAsksTheProviderAgain)
{
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::File missing = folder.getChildFile ("mivo-no-such-phrase.mid");
    ASSERT_FALSE (missing.exists());

    // An empty file, a missing file and a folder are all unusable: each move asks again and no
    // drag starts.
    for (const auto& file : { juce::File(), missing, folder })
    {
        providerCalls = 0;
        providedFile = file;
        press();
        dragTo ({ 20.0f, 10.0f });
        dragTo ({ 25.0f, 10.0f });
        release();

        EXPECT_EQ (providerCalls, 2) << file.getFullPathName();
        EXPECT_TRUE (draggedFiles.isEmpty()) << file.getFullPathName();
    }

    // Without a provider, a move starts nothing.
    button.phraseFileProvider = nullptr;
    press();
    dragTo ({ 20.0f, 10.0f });
    EXPECT_TRUE (draggedFiles.isEmpty());
}

TEST_F (MidiDragButtonTest, ARefusedDragIsTriedAgainInTheSamePress)
{
    // The refused first try leaves the press free to drag; the accepted second try uses it up, so
    // the third move adds nothing.
    dragAccepted = false;
    press();
    dragTo ({ 20.0f, 10.0f });
    dragAccepted = true;
    dragTo ({ 25.0f, 10.0f });
    dragTo ({ 30.0f, 10.0f });

    EXPECT_EQ (draggedFiles.size(), 2);
    EXPECT_EQ (providerCalls, 2);
}

TEST_F (MidiDragButtonTest, TheFileOutlivesTheEndOfTheDrag)
{
    press();
    dragTo ({ 20.0f, 10.0f });
    release();
    ASSERT_EQ (dragEndings.size(), 1u);

    // Ending the drag schedules deletion only after fileDeletionDelayMs (300000 ms, five minutes),
    // so the file is still there after 30 ms of messages.
    dragEndings[0]();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    EXPECT_TRUE (phraseFile.getFile().existsAsFile());
    EXPECT_EQ (MidiDragButton::fileDeletionDelayMs, 300000);
}

TEST_F (MidiDragButtonTest, DelayedDeletionRemovesTheFileAndIgnoresOneAlreadyGone)
{
    const auto path = phraseFile.getFile().getFullPathName();

    // Two pending deletions of one path: the first removes the file and the second must cope with
    // it gone; the wait is capped at 5 s.
    MidiDragButton::deleteFileAfterDelay (path, 10);
    MidiDragButton::deleteFileAfterDelay (path, 20);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! juce::File (path).exists(); }, 5000));
}
