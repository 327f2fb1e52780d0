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
        leftButtonPressed = event.mods.isLeftButtonDown();

        if (leftButtonPressed)
            juce::TextButton::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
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
    label.setInterceptsMouseClicks (false, false);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, colour);
}

void setFontIfDifferent (juce::Label& label, const juce::Font& font)
{
    if (label.getFont() != font)
        label.setFont (font);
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

    messageViewport.setViewedComponent (&messageLabel, false);
    messageViewport.setScrollBarsShown (true, false);
    messageViewport.setScrollBarThickness (6);
    messageViewport.setColour (juce::ScrollBar::thumbColourId, palette.accentPrimary.withAlpha ((juce::uint8) 140));

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageViewport);
    addAndMakeVisible (footerLabel);
    footerLabel.setVisible (false);

    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (false);
}

EmbeddedModal::~EmbeddedModal() = default;

void EmbeddedModal::showPage (const DialogPageSpec& newPage, DialogResultCallback callback)
{
    if (isVisible())
        dismiss();

    previouslyFocused = juce::Component::getCurrentlyFocusedComponent();
    rememberedValues.clear();
    applyPage (newPage, std::move (callback));

    setVisible (true);
    toFront (true);

    restoreSiblings();
    disableSiblings();

    resized();

    const auto firstEditable = std::find_if (textFields.begin(), textFields.end(),
                                             [] (const juce::TextEditor* field) { return ! field->isReadOnly(); });

    if (firstEditable != textFields.end())
        (*firstEditable)->grabKeyboardFocus();
    else
        grabKeyboardFocus();

    callCopyOf (onVisibilityChanged, true);
}

void EmbeddedModal::applyPage (const DialogPageSpec& newPage, DialogResultCallback callback)
{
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
    for (int i = 0; i < textFields.size() && i < page.fields.size(); ++i)
        rememberedValues.set (page.fields.getReference (i).name, textFields[i]->getText());

    applyPage (newPage, std::move (callback));

    resized();
    repaint();

    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || focused->getParentComponent() != this)
        grabKeyboardFocus();
}

void EmbeddedModal::closeWithResult (int buttonId)
{
    if (! isVisible())
        return;

    const auto values = collectFieldValues();
    auto callback = std::move (resultCallback);
    resultCallback = nullptr;

    hideAndClear();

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
    juce::StringPairArray values (true);

    for (int i = 0; i < page.fields.size(); ++i)
    {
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
    textFields.clear();
    const auto& palette = getThemePalette();

    for (const auto& fieldSpec : page.fields)
    {
        auto* field = textFields.add (std::make_unique<juce::TextEditor>());
        field->setFont (bodyFont());
        field->applyFontToAllText (bodyFont());
        field->setBorder (juce::BorderSize<int> (0));
        field->setIndents (8, 0);
        field->setJustification (fieldSpec.multiLine ? juce::Justification::topLeft : juce::Justification::centredLeft);
        field->setTextToShowWhenEmpty (fieldSpec.placeholder, palette.textSecondary.withAlpha ((juce::uint8) 102));

        const auto remembered = rememberedValues.getAllKeys().contains (fieldSpec.name, true);
        const auto& text =
            (! fieldSpec.readOnly && remembered) ? rememberedValues[fieldSpec.name] : fieldSpec.initialText;
        field->setText (text, false);

        if (fieldSpec.multiLine)
        {
            field->setMultiLine (true, true);
            field->setReturnKeyStartsNewLine (true);
            field->setScrollbarsShown (true);
        }

        field->setInputRestrictions (getDialogFieldMaxLength (fieldSpec), {});
        field->setSelectAllWhenFocused (! fieldSpec.multiLine && ! fieldSpec.readOnly);
        field->setPopupMenuEnabled (false);
        field->setReadOnly (fieldSpec.readOnly);
        field->setCaretVisible (! fieldSpec.readOnly);
        field->setEscapeAndReturnKeysConsumed (true);

        field->setColour (juce::TextEditor::backgroundColourId, palette.fieldBackground);
        field->setColour (juce::TextEditor::textColourId,
                          fieldSpec.readOnly ? palette.textSecondary : palette.textPrimary);
        field->setColour (juce::TextEditor::outlineColourId, palette.border);
        field->setColour (juce::TextEditor::focusedOutlineColourId,
                          palette.accentPrimary.withAlpha ((juce::uint8) 153));

        if (fieldSpec.password)
            field->setPasswordCharacter ('*');

        if (! fieldSpec.multiLine)
            field->onReturnKey = [this]
            {
                if (page.returnAccepts)
                    closeWithResult (getDefaultButtonId());
            };

        field->onEscapeKey = [this]
        {
            if (page.escapeCancels)
                cancel();
        };

        addAndMakeVisible (field);
    }
}

void EmbeddedModal::rebuildButtons()
{
    dialogButtons.clear();

    for (int i = 0; i < page.buttons.size(); ++i)
    {
        const auto& buttonSpec = page.buttons.getReference (i);
        auto* button = dialogButtons.add (std::make_unique<LeftOnlyTextButton> (buttonSpec.text));
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

        const auto role = getDialogButtonRole (page, i);

        if (role == ButtonRole::primary)
            button->getProperties().set ("buttonRole", "primary");
        else if (role == ButtonRole::destructive)
            button->getProperties().set ("buttonRole", "destructive");

        button->onClick = [this, id = buttonSpec.id] { closeWithResult (id); };
        addAndMakeVisible (button);
    }
}

void EmbeddedModal::rebuildContent()
{
    contentComponent.reset();

    if (page.contentFactory)
        contentComponent = page.contentFactory();

    if (contentComponent != nullptr)
        addAndMakeVisible (*contentComponent);
}

void EmbeddedModal::hideAndClear()
{
    setVisible (false);
    contentComponent.reset();
    textFields.clear();
    dialogButtons.clear();
    footerLabel.setVisible (false);
    tabBounds.clear();
    rememberedValues.clear();
    richMessageBounds = {};
    drawRichMessage = false;

    restoreSiblings();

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
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    for (int i = 0; i < parent->getNumChildComponents(); ++i)
    {
        auto* child = parent->getChildComponent (i);

        if (child == this)
            continue;

        siblingStates.push_back ({ child, child->isEnabled() });
        child->setEnabled (false);
    }
}

void EmbeddedModal::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    if (width < 1 || height < 1)
        return;

    const auto& palette = getThemePalette();
    const auto cardW = juce::jmin (560, juce::jmax (120, width - 32));
    const auto maxCardH = juce::jmax (120, height - 32);
    const auto textW = juce::jmax (1, cardW - 32);

    const auto hasSegments = ! page.segments.isEmpty();
    int msgH = 0;

    if (hasSegments)
    {
        auto rich = makeWrappedText();

        for (const auto& segment : page.segments)
            rich.append (segment.text, bodyFont(), segment.accent ? palette.accentText : palette.textSecondary);

        richMessageLayout.createLayout (rich, static_cast<float> (textW));
        msgH = static_cast<int> (std::ceil (richMessageLayout.getHeight()));
    }
    else
    {
        msgH = measureTextHeight (bodyFont(), page.message, textW);
    }

    const auto titleH = measureTextHeight (titleFont(), page.title, textW);
    const auto footerH = measureTextHeight (bodyFont(), page.footer, textW);

    const auto hasFields = ! textFields.isEmpty();
    int fieldsH = 0;

    for (int i = 0; i < page.fields.size(); ++i)
        fieldsH += getDialogFieldHeight (page.fields.getReference (i)) + (i > 0 ? 8 : 0);

    const auto hasContent = contentComponent != nullptr;
    const auto contentH = hasContent ? page.contentHeight : 0;

    const auto hasTop = titleH > 0 || ! page.tabs.isEmpty();
    const auto hasBody = msgH > 0 || fieldsH > 0 || hasContent || footerH > 0;
    const auto headerH = hasTop ? juce::jmax (36, titleH + 8) : 0;

    auto needed = headerH + (hasBody ? 16 : 0) + fieldsH;

    if (hasContent)
        needed += contentH + (hasFields ? 8 : 0);

    if (footerH > 0)
        needed += footerH + ((msgH == 0 && fieldsH == 0 && ! hasContent) ? 0 : 8);

    needed += 60;

    const auto gap = (msgH > 0 && (hasFields || hasContent || footerH > 0)) ? 8 : 0;
    const auto shownH = juce::jmin (msgH, juce::jmax (0, maxCardH - needed - gap));

    if (shownH > 0)
        needed += shownH + gap;

    const auto scrolls = shownH > 0 && ! hasSegments && msgH > shownH;

    const auto cardH = juce::jmin (maxCardH, juce::jmax (200, needed));
    cardBounds = { width / 2 - cardW / 2, height / 2 - cardH / 2, cardW, cardH };
    const auto cardX = cardBounds.getX();
    const auto cardY = cardBounds.getY();
    const auto columnX = cardX + 16;
    const auto columnW = cardW - 32;

    setFontIfDifferent (titleLabel, titleFont());
    setFontIfDifferent (messageLabel, bodyFont());
    setFontIfDifferent (footerLabel, bodyFont());

    headerBounds = {};
    tabBounds.clear();
    auto y = cardY;

    if (hasTop)
    {
        headerBounds = { cardX, cardY, cardW, headerH };
        auto titleW = juce::jmax (0, cardW - 32);

        if (! page.tabs.isEmpty())
        {
            const auto tabFont = getMonoFont (11.0f, true);
            juce::Array<int> widths;
            auto total = 16 * (page.tabs.size() - 1);

            for (const auto& tab : page.tabs)
            {
                widths.add (getTextWidth (tabFont, tab));
                total += widths.getLast();
            }

            auto x = cardX + cardW - 16 - total;

            for (const auto tabWidth : widths)
            {
                tabBounds.add ({ x, cardY, tabWidth, headerH });
                x += tabWidth + 16;
            }

            titleW = juce::jmax (0, tabBounds.getFirst().getX() - columnX);
        }

        titleLabel.setBounds (columnX, cardY, titleW, headerH);
        y += headerH;
    }

    titleLabel.setVisible (hasTop && titleH > 0);

    if (hasBody)
        y += 16;

    drawRichMessage = false;

    if (shownH == 0 || hasSegments)
        messageViewport.setVisible (false);

    if (shownH > 0 && ! hasSegments)
    {
        messageLabel.setBounds (0, 0, juce::jmax (1, scrolls ? columnW - 8 : columnW), msgH);
        messageViewport.setBounds (columnX, y, columnW, shownH);
        messageViewport.setScrollBarsShown (scrolls, false, false, false);
        messageViewport.setViewPosition (0, 0);
        messageViewport.setVisible (true);
    }
    else if (shownH > 0)
    {
        richMessageBounds = { columnX, y, columnW, shownH };
        drawRichMessage = true;
    }

    y += shownH;

    if (shownH > 0)
        y += 8;

    for (int i = 0; i < textFields.size(); ++i)
    {
        const auto fieldH = getDialogFieldHeight (page.fields.getReference (i));
        textFields[i]->setBounds (columnX, y, columnW, fieldH);
        textFields[i]->setVisible (true);
        y += fieldH + (i + 1 < textFields.size() ? 8 : 0);
    }

    if (hasContent)
    {
        if (shownH > 0 || hasFields)
            y += 8;

        contentComponent->setBounds (columnX, y, columnW, page.contentHeight);
        y += page.contentHeight;
    }

    if (footerH > 0)
    {
        if (msgH > 0 || hasFields || hasContent)
            y += 8;

        footerLabel.setBounds (columnX, y, columnW, footerH);
        footerLabel.setVisible (true);
    }
    else
    {
        footerLabel.setVisible (false);
    }

    if (dialogButtons.isEmpty())
        return;

    const auto buttonFont = getMonoFont (13.0f, false);
    const auto count = dialogButtons.size();
    juce::Array<int> widths;
    auto total = 8 * (count - 1);

    for (const auto* button : dialogButtons)
    {
        widths.add (juce::jlimit (64, 160, getTextWidth (buttonFont, button->getButtonText()) + 24));
        total += widths.getLast();
    }

    if (total > columnW)
    {
        const auto shared = juce::jmax (64, (columnW - 8 * count + 8) / count);
        widths.fill (shared);
        total = count * shared + 8 * (count - 1);
    }

    auto x = juce::jmax (columnX, columnX + columnW - total);
    const auto buttonY = cardY + cardH - 44;

    for (int i = 0; i < count; ++i)
    {
        dialogButtons[i]->setBounds (x, buttonY, widths[i], 28);
        x += widths[i] + 8;
    }
}

void EmbeddedModal::paint (juce::Graphics& g)
{
    const auto& palette = getThemePalette();
    g.fillAll (palette.dialogBackdrop);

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
    g.drawRect (cardBounds, 1);

    if (! headerBounds.isEmpty())
        g.drawHorizontalLine (headerBounds.getBottom(), static_cast<float> (cardBounds.getX() + 1),
                              static_cast<float> (cardBounds.getRight() - 1));

    g.setFont (getMonoFont (11.0f, true));

    for (int i = 0; i < tabBounds.size() && i < page.tabs.size(); ++i)
    {
        g.setColour (i == page.selectedTab ? palette.textPrimary : palette.textMuted);
        g.drawText (page.tabs[i], tabBounds[i], juce::Justification::centred, false);
    }

    if (drawRichMessage && ! richMessageBounds.isEmpty())
    {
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
    if (! event.mods.isLeftButtonDown())
        return;

    const auto position = event.getEventRelativeTo (this).getPosition();

    if (! cardBounds.contains (position))
    {
        if (backdropCancels (page))
            cancel();

        return;
    }

    const auto tab = findTabAt (position);

    if (tab < 0 || tab == page.selectedTab)
        return;

    page.selectedTab = tab;
    callCopyOf (page.onTabChanged, tab);
    repaint();
}

bool EmbeddedModal::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto ctrlOrAlt = mods.isCtrlDown() || mods.isAltDown();
    const auto plain = ! ctrlOrAlt && ! mods.isShiftDown();

    if (plain && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (page.escapeCancels)
            cancel();

        return true;
    }

    if (plain && key.isKeyCode (juce::KeyPress::returnKey))
    {
        if (page.returnAccepts)
            closeWithResult (getDefaultButtonId());

        return true;
    }

    if (! ctrlOrAlt && key.isKeyCode (juce::KeyPress::tabKey))
    {
        moveFocus (! mods.isShiftDown());
        return true;
    }

    return false;
}

void EmbeddedModal::moveFocus (bool forward)
{
    juce::Array<juce::Component*> candidates;

    for (auto* field : textFields)
        if (field->isVisible() && field->isEnabled())
            candidates.add (field);

    for (auto* button : dialogButtons)
        if (button->isVisible() && button->isEnabled())
            candidates.add (button);

    if (candidates.isEmpty())
    {
        grabKeyboardFocus();
        return;
    }

    const auto count = candidates.size();
    const auto current = juce::jmax (0, candidates.indexOf (juce::Component::getCurrentlyFocusedComponent()));
    candidates[forward ? (current + 1) % count : (current + count - 1) % count]->grabKeyboardFocus();
}
