#pragma once

#include "Controls/DialogPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** How a dialog page closed: the pressed button id and each field's text by field name (any case). */
using DialogResultCallback = std::function<void (int buttonId, const juce::StringPairArray& values)>;

/** The in-editor dialog host: covers its parent, dims it, draws one page on a centred card and keeps
    every other child of the parent disabled while the page shows, so it is modal without a nested loop.
*/
class EmbeddedModal : public juce::Component
{
public:
    /** Starts hidden; showPage makes it cover its parent. */
    EmbeddedModal();
    ~EmbeddedModal() override;

    /** Shows a page, dismissing one that shows; the callback hears how it closed. */
    void showPage (const DialogPageSpec& newPage, DialogResultCallback callback);
    /** Replaces the page that shows, keeping what the user typed into fields of the same name. */
    void updatePage (const DialogPageSpec& newPage, DialogResultCallback callback);

    /** Hides the page and reports the button id and the fields' texts; nothing while hidden. */
    void closeWithResult (int buttonId);
    /** Closes as Escape does, with the page's cancel id. */
    void cancel();
    /** Hides the page without reporting anything. */
    void dismiss();

    /** The page showing, or the one shown last. */
    const DialogPageSpec& getPage() const noexcept { return page; }

    /** The id Return closes the page with. */
    int getDefaultButtonId() const;
    /** The id Escape and the backdrop close the page with. */
    int getCancelButtonId() const;
    /** Each field's text by its name (any case). */
    juce::StringPairArray collectFieldValues() const;

    /** Called with true when a page shows and false when it goes away. */
    void setOnVisibilityChanged (std::function<void (bool)> callback);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    struct SiblingState
    {
        juce::Component::SafePointer<juce::Component> component;
        bool wasEnabled = true;
    };

    // Takes the page and its callback, shows its texts and builds its fields, buttons and content.
    void applyPage (const DialogPageSpec& newPage, DialogResultCallback callback);

    void applyPageTexts();
    void rebuildFields();
    juce::String getStartingText (const DialogFieldSpec& fieldSpec) const;
    void connectFieldKeys (juce::TextEditor& field, const DialogFieldSpec& fieldSpec);
    void rebuildButtons();
    void rebuildContent();
    void hideAndClear();
    void restoreSiblings();
    void disableSiblings();
    void moveFocus (bool forward);
    int findTabAt (juce::Point<int> position) const;

    // The steps of resized: the card for the page, then each of its parts in place, from the top.
    struct CardLayout;
    CardLayout planCard();
    int layOutHeader (const CardLayout& card);
    int layOutMessage (const CardLayout& card, int y);
    int layOutFields (const CardLayout& card, int y);
    int layOutContent (const CardLayout& card, int y);
    void layOutFooter (const CardLayout& card, int y);
    void layOutButtons (const CardLayout& card);

    DialogPageSpec page;
    DialogResultCallback resultCallback;
    std::function<void (bool)> onVisibilityChanged;
    juce::OwnedArray<juce::TextEditor> textFields;
    juce::OwnedArray<juce::TextButton> dialogButtons;
    juce::Label titleLabel, messageLabel, footerLabel;
    juce::Viewport messageViewport;
    juce::TextLayout richMessageLayout;
    juce::Rectangle<int> richMessageBounds;
    bool drawRichMessage = false;
    juce::StringPairArray rememberedValues{ true };
    std::unique_ptr<juce::Component> contentComponent;
    juce::Rectangle<int> cardBounds, headerBounds;
    juce::Array<juce::Rectangle<int>> tabBounds;
    std::vector<SiblingState> siblingStates;
    juce::WeakReference<juce::Component> previouslyFocused;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedModal)
};
