/*
 * Shows a dialog page as a card over its parent's other children, which stay disabled until it
 * closes. showPage and updatePage copy a DialogPageSpec and rebuild the text fields, buttons and
 * optional content from it. resized then calls planCard, which measures every part and shrinks the
 * message to fit, and places each part from top to bottom. A button click, Return, Escape or a
 * backdrop click ends in closeWithResult, which gathers the field text by name, hides and clears
 * everything, restores siblings and focus, and only then calls the result callback; dismiss closes
 * without calling it.
 */
#include "Controls/EmbeddedModal.h"

#include "Controls/MonoFont.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

#include <cmath>

namespace
{
// A text button that only the left mouse button operates; other buttons neither press nor click it.
class LeftOnlyTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseDown (const juce::MouseEvent& event) override
    {
        // Records whether the gesture began with the left button; drag and release are passed on
        // only for such a gesture, so TextButton never sees half of a right-click.
        leftButtonPressed = event.mods.isLeftButtonDown();

        if (leftButtonPressed)
            juce::TextButton::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        // A drag continues only while the left button that began the press is still held.
        if (leftButtonPressed && event.mods.isLeftButtonDown())
            juce::TextButton::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! leftButtonPressed)
            return;

        // Cleared first: the click may close the dialog and delete this button.
        leftButtonPressed = false;
        juce::TextButton::mouseUp (event);
    }

private:
    bool leftButtonPressed = false;
};

// Built once on first use and shared by every modal; each later call returns the same font.
const juce::Font& titleFont()
{
    static const auto font = getMonoFont (14.0f, true);
    return font;
}

const juce::Font& bodyFont()
{
    static const auto font = getMonoFont (12.0f, false);
    return font;
}

juce::AttributedString makeWrappedText()
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    return text;
}

// Gives the height of the text word-wrapped at the width, rounded up to whole pixels. Empty text
// or a width below 1 gives 0, which planCard reads as the part being absent.
int measureTextHeight (const juce::Font& font, const juce::String& text, int width)
{
    if (text.isEmpty() || width < 1)
        return 0;

    auto attributed = makeWrappedText();
    attributed.append (text, font, getThemePalette().textSecondary);

    juce::TextLayout layout;
    layout.createLayout (attributed, static_cast<float> (width));
    return static_cast<int> (std::ceil (layout.getHeight()));
}

// Width of the text set as one line of glyphs, to the nearest pixel.
int getTextWidth (const juce::Font& font, const juce::String& text)
{
    return juce::roundToInt (getStringWidth (font, text));
}

void setUpLabel (juce::Label& label, juce::Colour colour)
{
    label.setEditable (false, false, false);
    // The labels let clicks pass through, so a press on a label reaches the component beneath it.
    label.setInterceptsMouseClicks (false, false);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, colour);
}

void setFontIfDifferent (juce::Label& label, const juce::Font& font)
{
    // Sets the font only when it differs, so the repeated layout passes leave an unchanged label
    // alone.
    if (label.getFont() != font)
        label.setFont (font);
}

void setUpFieldText (juce::TextEditor& field, const DialogFieldSpec& fieldSpec, const juce::String& text)
{
    field.setFont (bodyFont());
    // setFont only affects text added later, so applyFontToAllText is also needed for the text
    // already in the field.
    field.applyFontToAllText (bodyFont());
    field.setBorder (juce::BorderSize<int> (0));
    field.setIndents (8, 0);
    field.setJustification (fieldSpec.multiLine ? juce::Justification::topLeft : juce::Justification::centredLeft);
    field.setTextToShowWhenEmpty (fieldSpec.placeholder, getThemePalette().fieldPlaceholder);
    // false: filling the field sends no text-change notification.
    field.setText (text, false);
}

void setUpFieldEditing (juce::TextEditor& field, const DialogFieldSpec& fieldSpec)
{
    if (fieldSpec.multiLine)
    {
        field.setMultiLine (true, true);
        field.setReturnKeyStartsNewLine (true);
        field.setScrollbarsShown (true);
    }

    // An empty set of allowed characters accepts any character; only the length is capped, at 512
    // unless the field asks for another limit.
    field.setInputRestrictions (getDialogFieldMaxLength (fieldSpec), {});
    // A single-line editable field selects all on focus, so typing replaces its value.
    field.setSelectAllWhenFocused (! fieldSpec.multiLine && ! fieldSpec.readOnly);
    field.setPopupMenuEnabled (false);
    field.setReadOnly (fieldSpec.readOnly);
    field.setCaretVisible (! fieldSpec.readOnly);
    // The field consumes Escape and Return and reports them through onEscapeKey and onReturnKey,
    // set in connectFieldKeys, so the keys do not also reach the modal's keyPressed.
    field.setEscapeAndReturnKeysConsumed (true);
}

void setUpFieldColours (juce::TextEditor& field, const DialogFieldSpec& fieldSpec)
{
    const auto& palette = getThemePalette();
    field.setColour (juce::TextEditor::backgroundColourId, palette.fieldBackground);
    field.setColour (juce::TextEditor::textColourId, fieldSpec.readOnly ? palette.textSecondary : palette.textPrimary);
    field.setColour (juce::TextEditor::outlineColourId, palette.border);
    field.setColour (juce::TextEditor::focusedOutlineColourId, palette.fieldFocusedOutline);
}

template <typename Callback, typename... Args>
void callCopyOf (const Callback& callback, Args... args)
{
    // A copy, so the callback may replace the member it came from while it runs.
    if (auto copy = callback)
        copy (args...);
}
}

EmbeddedModal::EmbeddedModal()
{
    const auto& palette = getThemePalette();
    setUpLabel (titleLabel, palette.textPrimary);
    setUpLabel (messageLabel, palette.textSecondary);
    setUpLabel (footerLabel, palette.textSecondary);

    // false: the viewport shows messageLabel without owning it, because the label belongs to this
    // modal.
    messageViewport.setViewedComponent (&messageLabel, false);
    messageViewport.setScrollBarsShown (true, false);
    messageViewport.setScrollBarThickness (6);
    messageViewport.setColour (juce::ScrollBar::thumbColourId, palette.messageScrollThumb);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageViewport);
    addAndMakeVisible (footerLabel);
    // Stays hidden until layOutFooter finds footer text.
    footerLabel.setVisible (false);

    setInterceptsMouseClicks (true, true);
    // The modal starts hidden and stays so until showPage.
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (false);
}

EmbeddedModal::~EmbeddedModal() = default;

void EmbeddedModal::showPage (const DialogPageSpec& newPage, DialogResultCallback callback)
{
    // Showing a page over an open one drops the old page without calling its result callback.
    if (isVisible())
        dismiss();

    // Remembered so hideAndClear can hand focus back when the page closes.
    previouslyFocused = juce::Component::getCurrentlyFocusedComponent();
    // A fresh page starts from each field's initialText; only updatePage carries typed text
    // across.
    rememberedValues.clear();
    applyPage (newPage, std::move (callback));

    setVisible (true);
    toFront (true);

    // Any sibling states still recorded are put back before new ones are taken, so disableSiblings
    // records each sibling's own state and not a disabled state left by this modal.
    restoreSiblings();
    disableSiblings();

    // Called directly because showing does not change the modal's size and so triggers no layout,
    // yet the new page's parts still need placing.
    resized();

    // Focus goes to the first field that can be typed in; otherwise the modal takes it, so its
    // keyPressed receives Escape, Return and Tab.
    const auto firstEditable = std::find_if (textFields.begin(), textFields.end(),
                                             [] (const juce::TextEditor* field) { return ! field->isReadOnly(); });

    if (firstEditable != textFields.end())
        (*firstEditable)->grabKeyboardFocus();
    else
        grabKeyboardFocus();

    // Listeners are told last, after the page is laid out and focused.
    callCopyOf (onVisibilityChanged, true);
}

void EmbeddedModal::applyPage (const DialogPageSpec& newPage, DialogResultCallback callback)
{
    // The old tab rectangles no longer match the new page's tabs, so they are cleared until
    // resized lays them out again.
    tabBounds.clear();
    page = newPage;
    resultCallback = std::move (callback);
    applyPageTexts();

    rebuildFields();
    rebuildButtons();
    rebuildContent();
}

void EmbeddedModal::updatePage (const DialogPageSpec& newPage, DialogResultCallback callback)
{
    // Typed text is saved by field name before the fields are rebuilt, so getStartingText can put
    // it back into a field of the same name on the new page.
    for (int i = 0; i < textFields.size() && i < page.fields.size(); ++i)
        rememberedValues.set (page.fields.getReference (i).name, textFields[i]->getText());

    applyPage (newPage, std::move (callback));

    resized();
    repaint();

    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // When focus is not on one of the modal's direct children, for example because the focused
    // field was just rebuilt, the modal takes focus so keys still reach keyPressed.
    if (focused == nullptr || focused->getParentComponent() != this)
        grabKeyboardFocus();
}

void EmbeddedModal::closeWithResult (int buttonId)
{
    // A closed modal ignores further closes, so a second click or key during teardown reports
    // nothing.
    if (! isVisible())
        return;

    // The values and the callback are taken before hideAndClear deletes the fields. The member is
    // nulled, so a callback that shows another page installs its own callback without it being
    // overwritten.
    const auto values = collectFieldValues();
    auto callback = std::move (resultCallback);
    resultCallback = nullptr;

    hideAndClear();

    // The callback runs only after the modal is hidden and the siblings and focus are restored.
    if (callback)
        callback (buttonId, values);

    callCopyOf (onVisibilityChanged, false);
}

void EmbeddedModal::cancel()
{
    closeWithResult (getCancelButtonId());
}

void EmbeddedModal::dismiss()
{
    if (! isVisible())
        return;

    // Differs from closeWithResult only in dropping the callback without running it.
    resultCallback = nullptr;
    hideAndClear();
    callCopyOf (onVisibilityChanged, false);
}

int EmbeddedModal::getDefaultButtonId() const
{
    return getEffectiveDefaultButtonId (page);
}

int EmbeddedModal::getCancelButtonId() const
{
    return getEffectiveCancelButtonId (page);
}

juce::StringPairArray EmbeddedModal::collectFieldValues() const
{
    // true: keys ignore case. Two fields whose names differ only in case, or are the same, leave
    // only the later field's text.
    juce::StringPairArray values (true);

    for (int i = 0; i < page.fields.size(); ++i)
    {
        // An OwnedArray returns nullptr past its end, so a field without an editor reports an
        // empty string.
        const auto* field = textFields[i];
        values.set (page.fields.getReference (i).name, field != nullptr ? field->getText() : juce::String());
    }

    return values;
}

void EmbeddedModal::setOnVisibilityChanged (std::function<void (bool)> callback)
{
    onVisibilityChanged = std::move (callback);
}

void EmbeddedModal::applyPageTexts()
{
    titleLabel.setText (page.title, juce::dontSendNotification);
    messageLabel.setText (page.message, juce::dontSendNotification);
    footerLabel.setText (page.footer, juce::dontSendNotification);
}

void EmbeddedModal::rebuildFields()
{
    // Deleting the old editors also removes them from this component.
    textFields.clear();

    for (const auto& fieldSpec : page.fields)
    {
        auto* field = textFields.add (std::make_unique<juce::TextEditor>());
        setUpFieldText (*field, fieldSpec, getStartingText (fieldSpec));
        setUpFieldEditing (*field, fieldSpec);
        setUpFieldColours (*field, fieldSpec);

        // After the colours: setting the character recolours the text already in the field.
        if (fieldSpec.password)
            field->setPasswordCharacter ('*');

        connectFieldKeys (*field, fieldSpec);
        addAndMakeVisible (field);
    }
}

juce::String EmbeddedModal::getStartingText (const DialogFieldSpec& fieldSpec) const
{
    // What was typed into a field of the same name before comes back, unless the field only shows a value.
    const auto remembered = rememberedValues.getAllKeys().contains (fieldSpec.name, true);
    // Example: a field named key that held abc before updatePage starts with abc on the new page.
    // A read-only field with that name shows its initialText instead. The name lookup ignores
    // case.
    return (! fieldSpec.readOnly && remembered) ? rememberedValues[fieldSpec.name] : fieldSpec.initialText;
}

void EmbeddedModal::connectFieldKeys (juce::TextEditor& field, const DialogFieldSpec& fieldSpec)
{
    // Single-line fields only; in a multi-line field Return starts a new line.
    if (! fieldSpec.multiLine)
        field.onReturnKey = [this]
        {
            // The flag is read when the key is pressed, so it follows the current page, including
            // one installed later by updatePage.
            if (page.returnAccepts)
                closeWithResult (getDefaultButtonId());
        };

    field.onEscapeKey = [this]
    {
        if (page.escapeCancels)
            cancel();
    };
}

void EmbeddedModal::rebuildButtons()
{
    dialogButtons.clear();

    for (int i = 0; i < page.buttons.size(); ++i)
    {
        const auto& buttonSpec = page.buttons.getReference (i);
        // Each button ignores presses that do not start with the left mouse button.
        auto* button = dialogButtons.add (std::make_unique<LeftOnlyTextButton> (buttonSpec.text));
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

        ButtonStyle style;
        // The role depends on the button's index within the page, so it is worked out per
        // position.
        style.role = getDialogButtonRole (page, i);
        setButtonStyle (*button, style);

        // The id is captured by value. The click deletes this button through closeWithResult,
        // which is why LeftOnlyTextButton clears its flag before passing the release on.
        button->onClick = [this, id = buttonSpec.id] { closeWithResult (id); };
        addAndMakeVisible (button);
    }
}

void EmbeddedModal::rebuildContent()
{
    // The old content is deleted before the factory runs, so at most one content component exists.
    // A factory that returns nullptr leaves the page without content.
    contentComponent.reset();

    if (page.contentFactory)
        contentComponent = page.contentFactory();

    if (contentComponent != nullptr)
        addAndMakeVisible (*contentComponent);
}

void EmbeddedModal::hideAndClear()
{
    // Hidden first, then every part built from the page is deleted and the layout state cleared,
    // so paint draws no stale tabs or rich text.
    setVisible (false);
    contentComponent.reset();
    textFields.clear();
    dialogButtons.clear();
    footerLabel.setVisible (false);
    tabBounds.clear();
    // Cleared so the next showPage starts from initial texts.
    rememberedValues.clear();
    richMessageBounds = {};
    drawRichMessage = false;

    restoreSiblings();

    // The earlier focus owner gets focus back only if it is still showing.
    if (auto* focused = previouslyFocused.get(); focused != nullptr && focused->isShowing())
        focused->grabKeyboardFocus();

    previouslyFocused = nullptr;
}

void EmbeddedModal::restoreSiblings()
{
    // Safe pointers: a sibling deleted while the page showed is simply skipped.
    for (auto& sibling : siblingStates)
        if (auto* component = sibling.component.getComponent())
            component->setEnabled (sibling.wasEnabled);

    siblingStates.clear();
}

void EmbeddedModal::disableSiblings()
{
    // With no parent nothing is disabled; the modal must already be a child of its parent for
    // showPage to lock the siblings.
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    for (int i = 0; i < parent->getNumChildComponents(); ++i)
    {
        auto* child = parent->getChildComponent (i);

        if (child == this)
            continue;

        // Each sibling's enabled state is recorded before it is disabled, so a sibling that was
        // already disabled stays disabled on restore.
        siblingStates.push_back ({ child, child->isEnabled() });
        child->setEnabled (false);
    }
}

namespace
{
// The card's measures, in pixels.
constexpr int maxCardWidth = 560;
// The least width of a card, and the least height it may grow to.
constexpr int minCardSize = 120;
// The backdrop left on each side of a card that would fill the dialog.
constexpr int backdropMargin = 16;
// From the card's sides to its column, and from its right side to the tabs.
constexpr int cardPadding = 16;
// No card is shorter than this unless the dialog itself leaves less room, in which case the
// dialog's limit wins.
constexpr int minCardHeight = 200;
// A header with a short title, or with only tabs, is still this tall.
constexpr int minHeaderHeight = 36;
// A header is this much taller than its title.
constexpr int headerPadding = 8;
constexpr int bodyTopGap = 16;
// Between the message, fields, content and footer, and between fields.
constexpr int partGap = 8;
// A scrolling message is this much narrower than the column.
constexpr int scrollBarSpace = 8;
constexpr int tabGap = 16;
// What the card keeps below its body for the buttons, and where in it they sit: this far above its bottom.
constexpr int buttonRowSpace = 60;
// The row's top sits 44 pixels above the card's bottom, so a 28-pixel row leaves 16 pixels below
// it and 16 above it within the 60 kept.
constexpr int buttonRowInset = 44;
constexpr int buttonHeight = 28;
constexpr int buttonGap = 8;
// Added to the caption's width, giving 12 pixels on each side of the text.
constexpr int buttonTextPadding = 24;
constexpr int minButtonWidth = 64;
constexpr int maxButtonWidth = 160;

// Lays the segments out at the width into the layout and returns their height.
int measureRichMessage (const juce::Array<DialogTextSegment>& segments, int width, juce::TextLayout& layout)
{
    // Each segment keeps its accent or plain colour. The result is left in the layout passed in,
    // so paint can draw it without laying it out again.
    const auto& palette = getThemePalette();
    auto rich = makeWrappedText();

    for (const auto& segment : segments)
        rich.append (segment.text, bodyFont(), segment.accent ? palette.accentText : palette.textSecondary);

    layout.createLayout (rich, static_cast<float> (width));
    return static_cast<int> (std::ceil (layout.getHeight()));
}

int getFieldsHeight (const juce::Array<DialogFieldSpec>& fields)
{
    int height = 0;

    for (int i = 0; i < fields.size(); ++i)
        height += getDialogFieldHeight (fields.getReference (i)) + (i > 0 ? partGap : 0);

    return height;
}

// The tabs end cardPadding short of the header's right side, each as wide as its text.
juce::Array<juce::Rectangle<int>> layOutTabs (const juce::StringArray& tabs, juce::Rectangle<int> header)
{
    const auto tabFont = getMonoFont (11.0f, true);
    juce::Array<int> widths;
    // Starts with the gaps between the tabs. Example: tabs 10 and 20 pixels wide total 10 + 20 +
    // 16 = 46.
    auto total = tabGap * (tabs.size() - 1);

    for (const auto& tab : tabs)
    {
        widths.add (getTextWidth (tabFont, tab));
        total += widths.getLast();
    }

    juce::Array<juce::Rectangle<int>> bounds;
    // Right-aligned: the row starts where it must begin to end cardPadding short of the header's
    // right side.
    auto x = header.getRight() - cardPadding - total;

    for (const auto width : widths)
    {
        bounds.add ({ x, header.getY(), width, header.getHeight() });
        x += width + tabGap;
    }

    return bounds;
}

int getRowWidth (const juce::Array<int>& buttonWidths)
{
    auto total = buttonGap * (buttonWidths.size() - 1);

    for (const auto width : buttonWidths)
        total += width;

    return total;
}

// Each button as wide as its caption within the limits; when the row would not fit the column, all share it.
juce::Array<int> getButtonWidths (const juce::OwnedArray<juce::TextButton>& buttons, int columnWidth)
{
    const auto buttonFont = getMonoFont (13.0f, false);
    juce::Array<int> widths;

    for (const auto* button : buttons)
        widths.add (juce::jlimit (minButtonWidth, maxButtonWidth,
                                  getTextWidth (buttonFont, button->getButtonText()) + buttonTextPadding));

    if (getRowWidth (widths) > columnWidth)
        widths.fill (juce::jmax (minButtonWidth, (columnWidth - buttonGap * (widths.size() - 1)) / widths.size()));

    return widths;
}
}

// What the page's parts need at the card's text width, and the card that holds them.
struct EmbeddedModal::CardLayout
{
    int titleHeight = 0, messageHeight = 0, footerHeight = 0, fieldsHeight = 0, contentHeight = 0;
    bool hasTabs = false, hasFields = false, hasContent = false, richMessage = false;
    int headerHeight = 0;
    int shownMessageHeight = 0;
    bool messageScrolls = false;
    juce::Rectangle<int> bounds;

    // The header is shown when there is a title or there are tabs.
    bool hasTop() const { return titleHeight > 0 || hasTabs; }
    bool hasBody() const { return messageHeight > 0 || fieldsHeight > 0 || hasContent || footerHeight > 0; }

    // The card's text column from y down, height tall.
    juce::Rectangle<int> column (int y, int height) const
    {
        return { bounds.getX() + cardPadding, y, bounds.getWidth() - 2 * cardPadding, height };
    }

    // Header, the body's parts other than the message with their gaps, and the button row.
    int getHeightBesideMessage() const
    {
        // bodyTopGap counts only when some body part exists. Example: header 36 and two
        // single-line fields with no content or footer give 36 + 16 + 64 + 60 = 176.
        auto height = headerHeight + (hasBody() ? bodyTopGap : 0) + fieldsHeight;

        if (hasContent)
            height += contentHeight + (hasFields ? partGap : 0);

        if (footerHeight > 0)
            height += footerHeight + ((messageHeight == 0 && fieldsHeight == 0 && ! hasContent) ? 0 : partGap);

        return height + buttonRowSpace;
    }

    // Gives the message the room that the tallest card leaves it, and returns the card's height.
    int fitMessage (int maxCardHeight)
    {
        // The gap between the message and what follows counts only when both exist.
        const auto gap = (messageHeight > 0 && (hasFields || hasContent || footerHeight > 0)) ? partGap : 0;
        auto height = getHeightBesideMessage();
        // The message gets whatever the tallest card leaves, never a negative amount. Example:
        // maxCardHeight 300, 176 beside the message and a gap of 8 leave 116, so a 200-pixel plain
        // message shows 116 and scrolls.
        shownMessageHeight = juce::jmin (messageHeight, juce::jmax (0, maxCardHeight - height - gap));

        if (shownMessageHeight > 0)
            height += shownMessageHeight + gap;

        // Rich text is cut off, never scrolled.
        messageScrolls = shownMessageHeight > 0 && ! richMessage && messageHeight > shownMessageHeight;
        // Example: a title-only page measures 36 + 60 = 96 and grows to 200. On a dialog shorter
        // than that, maxCardHeight wins and the card is smaller.
        return juce::jmin (maxCardHeight, juce::jmax (minCardHeight, height));
    }
};

void EmbeddedModal::resized()
{
    // A modal that has no size yet is not laid out.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // planCard measures everything first; each layOut step then starts at the y where the previous
    // part ended.
    const auto card = planCard();
    cardBounds = card.bounds;

    setFontIfDifferent (titleLabel, titleFont());
    setFontIfDifferent (messageLabel, bodyFont());
    setFontIfDifferent (footerLabel, bodyFont());

    auto y = layOutHeader (card);
    y = layOutMessage (card, y);
    y = layOutFields (card, y);
    y = layOutContent (card, y);
    layOutFooter (card, y);
    layOutButtons (card);
}

EmbeddedModal::CardLayout EmbeddedModal::planCard()
{
    // The card's width is the dialog width less 16 on each side, kept between 120 and 560. A width
    // of 400 gives 368, 1000 gives 560, and 100 gives 120, which is wider than the dialog.
    const auto width = juce::jmin (maxCardWidth, juce::jmax (minCardSize, getWidth() - 2 * backdropMargin));
    // The tallest card allowed: the dialog height less 16 on each side, and at least 120.
    const auto maxHeight = juce::jmax (minCardSize, getHeight() - 2 * backdropMargin);
    const auto textWidth = juce::jmax (1, width - 2 * cardPadding);

    CardLayout card;
    card.richMessage = ! page.segments.isEmpty();
    // Rich segments, when present, replace the plain message; their layout is built here into the
    // member that paint draws.
    card.messageHeight = card.richMessage ? measureRichMessage (page.segments, textWidth, richMessageLayout)
                                          : measureTextHeight (bodyFont(), page.message, textWidth);
    card.titleHeight = measureTextHeight (titleFont(), page.title, textWidth);
    card.footerHeight = measureTextHeight (bodyFont(), page.footer, textWidth);
    card.fieldsHeight = getFieldsHeight (page.fields);
    card.hasTabs = ! page.tabs.isEmpty();
    // hasFields and hasContent read what rebuildFields and rebuildContent built, so the page must
    // be applied before layout. fieldsHeight reads the spec instead.
    card.hasFields = ! textFields.isEmpty();
    card.hasContent = contentComponent != nullptr;
    card.contentHeight = card.hasContent ? page.contentHeight : 0;
    // Example: a 17-pixel title gives max(36, 25) = 36. A page without a title or tabs has no
    // header at all.
    card.headerHeight = card.hasTop() ? juce::jmax (minHeaderHeight, card.titleHeight + headerPadding) : 0;

    const auto height = card.fitMessage (maxHeight);
    // Centred with integer halves: a 401-wide modal and a 368-wide card give x = 200 - 184 = 16.
    card.bounds = { getWidth() / 2 - width / 2, getHeight() / 2 - height / 2, width, height };
    return card;
}

int EmbeddedModal::layOutHeader (const CardLayout& card)
{
    headerBounds = {};
    tabBounds.clear();
    auto y = card.bounds.getY();

    if (card.hasTop())
    {
        headerBounds = card.bounds.withHeight (card.headerHeight);
        const auto title = card.column (y, card.headerHeight);
        auto titleRight = title.getRight();

        if (card.hasTabs)
        {
            tabBounds = layOutTabs (page.tabs, headerBounds);
            // The title ends where the first tab starts, so a long title is cut short instead of
            // running under the tabs.
            titleRight = tabBounds.getFirst().getX();
        }

        titleLabel.setBounds (title.withWidth (juce::jmax (0, titleRight - title.getX())));
        y += card.headerHeight;
    }

    // A header shown only for its tabs keeps the title label hidden.
    titleLabel.setVisible (card.hasTop() && card.titleHeight > 0);
    return card.hasBody() ? y + bodyTopGap : y;
}

int EmbeddedModal::layOutMessage (const CardLayout& card, int y)
{
    const auto shown = card.shownMessageHeight;
    const auto area = card.column (y, shown);
    drawRichMessage = false;

    // The viewport is hidden when there is no message, or when the message is rich and paint draws
    // it directly.
    if (shown == 0 || card.richMessage)
        messageViewport.setVisible (false);

    if (shown > 0 && ! card.richMessage)
    {
        // A scrolling message is narrowed so the scroll bar sits beside the text; the label keeps
        // the full measured height for the viewport to scroll across.
        const auto labelWidth = card.messageScrolls ? area.getWidth() - scrollBarSpace : area.getWidth();
        messageLabel.setBounds (0, 0, juce::jmax (1, labelWidth), card.messageHeight);
        messageViewport.setBounds (area);
        messageViewport.setScrollBarsShown (card.messageScrolls, false, false, false);
        // Every layout scrolls the message back to its top.
        messageViewport.setViewPosition (0, 0);
        messageViewport.setVisible (true);
    }
    else if (shown > 0)
    {
        richMessageBounds = area;
        drawRichMessage = true;
    }

    return shown > 0 ? y + shown + partGap : y;
}

int EmbeddedModal::layOutFields (const CardLayout& card, int y)
{
    for (int i = 0; i < textFields.size(); ++i)
    {
        const auto height = getDialogFieldHeight (page.fields.getReference (i));
        textFields[i]->setBounds (card.column (y, height));
        textFields[i]->setVisible (true);
        // No gap follows the last field; layOutContent and layOutFooter add their own gaps.
        y += height + (i + 1 < textFields.size() ? partGap : 0);
    }

    return y;
}

int EmbeddedModal::layOutContent (const CardLayout& card, int y)
{
    if (! card.hasContent)
        return y;

    if (card.shownMessageHeight > 0 || card.hasFields)
        y += partGap;

    // The content takes the page's contentHeight exactly as given.
    contentComponent->setBounds (card.column (y, page.contentHeight));
    return y + page.contentHeight;
}

void EmbeddedModal::layOutFooter (const CardLayout& card, int y)
{
    if (card.footerHeight == 0)
    {
        footerLabel.setVisible (false);
        return;
    }

    // The gap above the footer follows the same conditions that getHeightBesideMessage used when
    // sizing the card.
    if (card.messageHeight > 0 || card.hasFields || card.hasContent)
        y += partGap;

    footerLabel.setBounds (card.column (y, card.footerHeight));
    footerLabel.setVisible (true);
}

void EmbeddedModal::layOutButtons (const CardLayout& card)
{
    if (dialogButtons.isEmpty())
        return;

    // The row sits at a fixed inset from the card's bottom, whatever height the body reached,
    // inside the buttonRowSpace that planCard kept.
    const auto row = card.column (card.bounds.getBottom() - buttonRowInset, buttonHeight);
    const auto widths = getButtonWidths (dialogButtons, row.getWidth());
    // Right-aligned in the column; a row wider than the column starts at the column's left and
    // runs past its right.
    auto x = juce::jmax (row.getX(), row.getRight() - getRowWidth (widths));

    for (int i = 0; i < dialogButtons.size(); ++i)
    {
        dialogButtons[i]->setBounds (x, row.getY(), widths[i], buttonHeight);
        x += widths[i] + buttonGap;
    }
}

void EmbeddedModal::paint (juce::Graphics& g)
{
    const auto& palette = getThemePalette();
    // The backdrop fills the whole modal and covers the disabled siblings beneath.
    g.fillAll (palette.dialogBackdrop);

    // Until the first layout, only the backdrop is drawn.
    if (cardBounds.isEmpty())
        return;

    g.setColour (palette.dialogCard);
    g.fillRect (cardBounds);

    if (! headerBounds.isEmpty())
    {
        g.setColour (palette.dialogTabBar);
        g.fillRect (headerBounds);
    }

    g.setColour (palette.border);
    // The border is drawn after the header fill, so the header never covers it.
    g.drawRect (cardBounds, 1);

    if (! headerBounds.isEmpty())
        g.drawHorizontalLine (headerBounds.getBottom(), static_cast<float> (cardBounds.getX() + 1),
                              static_cast<float> (cardBounds.getRight() - 1));

    g.setFont (getMonoFont (11.0f, true));

    for (int i = 0; i < tabBounds.size() && i < page.tabs.size(); ++i)
    {
        // The selected tab is drawn in the primary colour and the others in the muted one.
        g.setColour (i == page.selectedTab ? palette.textPrimary : palette.textMuted);
        g.drawText (page.tabs[i], tabBounds[i], juce::Justification::centred, false);
    }

    if (drawRichMessage && ! richMessageBounds.isEmpty())
    {
        // The rich text is clipped to its area, so a message shortened by fitMessage cannot spill
        // onto the parts below. The saved state restores the clip afterwards.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (richMessageBounds);
        richMessageLayout.draw (g, richMessageBounds.toFloat());
    }
}

int EmbeddedModal::findTabAt (juce::Point<int> position) const
{
    for (int i = 0; i < tabBounds.size(); ++i)
        if (tabBounds[i].expanded (8, 0).contains (position))
            return i;

    return -1;
}

void EmbeddedModal::mouseMove (const juce::MouseEvent& event)
{
    const auto overTab = findTabAt (event.getEventRelativeTo (this).getPosition()) >= 0;
    setMouseCursor (overTab ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void EmbeddedModal::mouseDown (const juce::MouseEvent& event)
{
    // Only the left button closes the page or switches tabs.
    if (! event.mods.isLeftButtonDown())
        return;

    const auto position = event.getEventRelativeTo (this).getPosition();

    // Outside the card is the backdrop: a click there cancels only when backdropCancels allows it,
    // and otherwise does nothing.
    if (! cardBounds.contains (position))
    {
        if (backdropCancels (page))
            cancel();

        return;
    }

    const auto tab = findTabAt (position);

    // Clicks elsewhere on the card, or on the tab already selected, change nothing.
    if (tab < 0 || tab == page.selectedTab)
        return;

    // The modal's copy of the page records the new tab before the handler runs. callCopyOf is
    // needed because the handler may call updatePage, which replaces page and its onTabChanged.
    page.selectedTab = tab;
    callCopyOf (page.onTabChanged, tab);
    repaint();
}

bool EmbeddedModal::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto ctrlOrAlt = mods.isCtrlDown() || mods.isAltDown();
    // plain means no Ctrl, Alt or Shift.
    const auto plain = ! ctrlOrAlt && ! mods.isShiftDown();

    if (plain && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (page.escapeCancels)
            cancel();

        // Escape is taken even when the page disables it, so it never reaches the components
        // beneath the modal.
        return true;
    }

    if (plain && key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (page.returnAccepts)
            closeWithResult (getDefaultButtonId());

        // The same goes for Return: it is consumed even when returnAccepts is off.
        return true;
    }

    // Tab and Shift+Tab cycle focus within the card; Tab with Ctrl or Alt is left to other
    // handlers.
    if (! ctrlOrAlt && key.isKeyCode (juce::KeyPress::tabKey))
    {
        moveFocus (! mods.isShiftDown());
        return true;
    }

    return false;
}

void EmbeddedModal::moveFocus (bool forward)
{
    // Fields come first and then buttons, each in page order; hidden or disabled ones are skipped.
    juce::Array<juce::Component*> candidates;

    for (auto* field : textFields)
        if (field->isVisible() && field->isEnabled())
            candidates.add (field);

    for (auto* button : dialogButtons)
        if (button->isVisible() && button->isEnabled())
            candidates.add (button);

    // With nothing to focus, the modal keeps focus itself so its key handling still works.
    if (candidates.isEmpty())
    {
        grabKeyboardFocus();
        return;
    }

    const auto count = candidates.size();
    // When focus is on none of the candidates, indexOf gives -1, which counts as 0: forward then
    // goes to the second candidate and backward to the last. Example with three candidates and the
    // last focused: forward wraps to 0.
    const auto current = juce::jmax (0, candidates.indexOf (juce::Component::getCurrentlyFocusedComponent()));
    candidates[forward ? (current + 1) % count : (current + count - 1) % count]->grabKeyboardFocus();
}
