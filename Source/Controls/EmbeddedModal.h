#pragma once

#include "Controls/DialogPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// How a dialog page closed: the pressed button id and each field's text by field name (any case).
using DialogResultCallback = std::function<void (int buttonId, const juce::StringPairArray& values)>;

// The in-editor dialog host: covers its parent, dims it, draws one page on a centred card and keeps
// every other child of the parent disabled while the page shows, so it is modal without a nested loop.
class EmbeddedModal : public juce::Component
{
public:
    EmbeddedModal();
    ~EmbeddedModal() override;

    void showPage (const DialogPageSpec& newPage, DialogResultCallback callback);
    void updatePage (const DialogPageSpec& newPage, DialogResultCallback callback);

    void closeWithResult (int buttonId);
    void cancel();
    void dismiss();

    // The page showing, or the one shown last.
    const DialogPageSpec& getPage() const noexcept { return page; }

    int getDefaultButtonId() const;
    int getCancelButtonId() const;
    juce::StringPairArray collectFieldValues() const;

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

    // Takes the page and its callback and builds its fields, buttons and content.

    void applyPage (const DialogPageSpec& newPage, DialogResultCallback callback);

    void applyPageTexts();
    void rebuildFields();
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
