/*
 * Draws the app's buttons, popup menus, combo boxes, scrollbars and sliders in a flat theme style.
 * Button painting reads each button's ButtonStyle through getButtonStyle. drawButtonBackground
 * fills and outlines the button unless the style is chromeless. drawButtonText picks the text and
 * icon colours, then draws the icon centred or beside the text. It falls back to plain centred
 * text when there is no icon or the icon cannot be drawn. Linear and rotary sliders draw a 2 px
 * track with an accent part; other slider kinds go to LookAndFeel_V4, and drawChip draws a filled,
 * outlined text tag at a given opacity.
 */
#include "Controls/CustomLookAndFeel.h"

#include "Controls/ButtonStyle.h"
#include "Controls/IconSet.h"
#include "Controls/MonoFont.h"
#include "Controls/TextBounds.h"
#include "Controls/ThemePalette.h"

namespace
{
// A button counts as toggled only when clicking toggles it, so a toggle state set on a plain push
// button does not change its colours.
bool isToggled (const juce::Button& button)
{
    return button.getClickingTogglesState() && button.getToggleState();
}

ButtonColours getColoursOf (const juce::Button& button, const ButtonStyle& style, bool highlighted, bool pressed)
{
    return getButtonColours (style.role, button.isEnabled(), highlighted, pressed, isToggled (button));
}

// The stroke is 2 px with butt caps. The final true starts the arc as a new subpath, so it is not
// joined to anything before it.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Icons and text sit in the button less 3 px at the top and bottom; a labelled chromeless button's content
// reaches its left and right edges, every other one keeps 3 px there too.
juce::Rectangle<float> getContentArea (const juce::Button& button, bool labelledChromeless)
{
    // Example: a 40 x 20 button gives x 3, y 3 and 34 x 14. Drawn labelled chromeless, it gives x
    // 0, y 3 and 40 x 14. Sizes below the insets clamp to zero.
    const auto x = labelledChromeless ? 0.0f : 3.0f;
    const auto width = juce::jmax ((float) button.getWidth() - 2.0f * x, 0.0f);
    const auto height = juce::jmax ((float) button.getHeight() - 6.0f, 0.0f);
    return { x, 3.0f, width, height };
}

bool isLabelledChromeless (const ButtonStyle& style, const juce::String& text)
{
    // True only for a chromeless button with both an icon and visible text that is not forced to
    // show the icon alone.
    return style.chromeless && style.icon.isNotEmpty() && text.isNotEmpty() && ! style.iconOnly;
}

struct ContentColours
{
    juce::Colour text;
    juce::Colour icon;
};

// Precedence is disabled, then pressed, then hot, then resting. The caller passes the hot and
// resting colours for its kind of chromeless button.
juce::Colour getChromelessTextColour (bool enabled, bool highlighted, bool pressed, juce::Colour hot,
                                      juce::Colour resting)
{
    return ! enabled     ? ThemeColours::textDim
           : pressed     ? ControlColours::chromelessPressedText
           : highlighted ? hot
                         : resting;
}

juce::Colour getIconColour (const juce::Button& button, const ButtonStyle& style, bool highlighted, bool pressed)
{
    // A chromeless button with iconFollowsTextColour reads its resting icon colour from the
    // button's own colour id; every other button uses the theme text colour.
    const auto restingIconColour = style.chromeless && style.iconFollowsTextColour
                                       ? button.findColour (juce::TextButton::textColourOffId)
                                       : ThemeColours::text;
    // On any button the icon turns accent when toggled or pressed, but on hover only when
    // chromeless; a framed button's icon keeps its resting colour under the mouse.
    return ! button.isEnabled()              ? ThemeColours::textDim
           : isToggled (button) || pressed   ? ThemeColours::accent
           : highlighted && style.chromeless ? ThemeColours::accent
                                             : restingIconColour;
}

// A labelled chromeless button draws its icon in its text's colour.
ContentColours getContentColours (const juce::Button& button, const ButtonStyle& style, bool labelledChromeless,
                                  bool highlighted, bool pressed)
{
    const auto enabled = button.isEnabled();

    if (labelledChromeless)
    {
        const auto text = getChromelessTextColour (
            enabled, highlighted, pressed, ControlColours::labelledChromelessHotText, ControlColours::brightText);
        return { text, text };
    }

    // Otherwise a chromeless button uses the chromeless text colours and a framed one its role
    // colours. In both cases the icon gets its own colour from getIconColour.
    const auto text = style.chromeless
                          ? getChromelessTextColour (enabled, highlighted, pressed, ControlColours::chromelessHotText,
                                                     ControlColours::chromelessText)
                          : getColoursOf (button, style, highlighted, pressed).text;
    return { text, getIconColour (button, style, highlighted, pressed) };
}

bool drawCentredIcon (juce::Graphics& g, const juce::String& icon, juce::Rectangle<float> area, float side,
                      juce::Colour colour)
{
    // Centres a square of the given side in the area. A side larger than the area spreads past it
    // by equal amounts on each side.
    const juce::Rectangle<float> iconArea (area.getX() + (area.getWidth() - side) / 2.0f,
                                           area.getY() + (area.getHeight() - side) / 2.0f, side, side);
    return drawIcon (g, icon, iconArea, colour);
}

struct IconAndTextPlaces
{
    juce::Rectangle<float> icon;
    juce::Rectangle<int> text;
};

// The icon and the text side by side, the pair centred or against the right edge. A labelled chromeless
// button's text takes its own width; any other's takes the room the icon leaves.
IconAndTextPlaces placeIconAndText (const ButtonStyle& style, juce::Rectangle<float> area, float side, float textWidth,
                                    bool labelledChromeless)
{
    const auto x0 = area.getX();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto spacing = style.iconSpacing;
    // Example: area x 3, width 100, side 12, spacing 4, text 50 px wide, centred, icon first.
    // textBox is 84 and used is 50, so total is 66 and start is 3 + 50 - 33 = 20. The icon goes at
    // 20 and the text at 36. The 8 px floor keeps the text box from collapsing.
    const auto textBox = labelledChromeless ? juce::jmax (textWidth, 8.0f) : juce::jmax (w - side - spacing, 8.0f);
    const auto used = labelledChromeless ? textWidth : juce::jmin (textBox, textWidth);
    const auto total = side + spacing + used;
    const auto start = style.contentRightAlign ? x0 + w - total : x0 + w / 2.0f - total / 2.0f;
    // An icon after the text follows the text itself, not the wider box the text may use.
    const auto iconX = style.iconBeforeText ? start : start + used + spacing;
    const auto textX = style.iconBeforeText ? start + side + spacing : start;

    // The text box's y is the fixed 3 px top inset of getContentArea rather than area.getY(); the
    // two agree only while that inset stays 3 px.
    return { { iconX, area.getY() + h / 2.0f - side / 2.0f, side, side },
             { juce::roundToInt (textX), 3, juce::roundToInt (textBox), juce::roundToInt (h) } };
}

// A labelled chromeless text that fits is drawn as it is; any other is fitted to its box.
void drawTextBesideIcon (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float textWidth,
                         bool labelledChromeless)
{
    // Half a pixel of slack absorbs rounding of the box width, and drawText with false adds no
    // ellipsis. drawFittedText allows one line, and its minimum horizontal scale of 1.0 means the
    // text is never squeezed.
    if (labelledChromeless && textWidth <= (float) area.getWidth() + 0.5f)
        g.drawText (text, area, juce::Justification::centredLeft, false);
    else
        g.drawFittedText (text, area, juce::Justification::centredLeft, 1, 1.0f);
}

// Draws the icon, alone or beside the text; false when the button has none or it could not be drawn, which
// leaves the text to be drawn on its own.
bool drawIconContent (juce::Graphics& g, const juce::String& text, const ButtonStyle& style,
                      juce::Rectangle<float> area, const juce::Font& font, juce::Colour iconColour,
                      bool labelledChromeless)
{
    const auto& icon = style.icon;
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    // With no icon the caller draws the text alone, centred over the whole button.
    if (icon.isEmpty())
        return false;

    // For an icon-only or textless button, the side is the icon size capped by the area's smaller
    // dimension and never below 2. Example: a 34 x 14 area with icon size 12 gives 12, and a 10 x
    // 8 area gives 8.
    if (style.iconOnly || text.isEmpty())
        return drawCentredIcon (g, icon, area, juce::jmin (juce::jmax (juce::jmin (w, h), 2.0f), style.iconSize),
                                iconColour);

    // Beside text the icon keeps 3 px above and below inside the area. Example: area height 14 and
    // icon size 12 give side 8.
    const auto side = juce::jmin (juce::jmax (h - 6.0f, 2.0f), style.iconSize);

    // No room for both: the icon alone says more than a clipped word.
    if (side + style.iconSpacing >= w)
        return drawCentredIcon (g, icon, area, juce::jmax (juce::jmin (w, h, style.iconSize), 2.0f), iconColour);

    // Measures the text's natural width, so placeIconAndText can size a labelled chromeless box to
    // it and shrink the other layout to it.
    const auto textWidth = getStringWidth (font, text);
    const auto places = placeIconAndText (style, area, side, textWidth, labelledChromeless);

    // If the icon fails, nothing has been drawn yet and false is returned, so the caller draws the
    // text alone, centred.
    if (! drawIcon (g, icon, places.icon, iconColour))
        return false;

    drawTextBesideIcon (g, text, places.text, textWidth, labelledChromeless);
    return true;
}
}

CustomLookAndFeel::CustomLookAndFeel()
{
    // These colour ids are read by JUCE's own drawing, for example the window background and the
    // combo box label and popup menus, so they come from the theme here.
    setColour (juce::ResizableWindow::backgroundColourId, ThemeColours::background);
    setColour (juce::ComboBox::backgroundColourId, ThemeColours::surface);
    setColour (juce::ComboBox::outlineColourId, ThemeColours::outline);
    setColour (juce::ComboBox::textColourId, ControlColours::brightText);
    setColour (juce::ComboBox::arrowColourId, ThemeColours::accent);
    setColour (juce::PopupMenu::backgroundColourId, ThemeColours::surface);
    setColour (juce::PopupMenu::textColourId, ThemeColours::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::outline);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::accent);
}

juce::MouseCursor CustomLookAndFeel::getMouseCursorFor (juce::Component& component)
{
    // Horizontal styles get a left-right cursor, and vertical and drag-rotary styles an up-down
    // one. Every other style, a disabled slider and any non-slider component get the V4 choice.
    if (auto* slider = dynamic_cast<juce::Slider*> (&component); slider != nullptr && slider->isEnabled())
    {
        switch (slider->getSliderStyle())
        {
            case juce::Slider::LinearHorizontal:
            case juce::Slider::LinearBar:
                return juce::MouseCursor::LeftRightResizeCursor;

            case juce::Slider::LinearVertical:
            case juce::Slider::RotaryHorizontalDrag:
            case juce::Slider::RotaryVerticalDrag:
            case juce::Slider::RotaryHorizontalVerticalDrag:
                return juce::MouseCursor::UpDownResizeCursor;

            case juce::Slider::LinearBarVertical:
            case juce::Slider::Rotary:
            case juce::Slider::IncDecButtons:
            case juce::Slider::TwoValueHorizontal:
            case juce::Slider::TwoValueVertical:
            case juce::Slider::ThreeValueHorizontal:
            case juce::Slider::ThreeValueVertical:
                break;
        }
    }

    return juce::LookAndFeel_V4::getMouseCursorFor (component);
}

void CustomLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool isMouseOver, bool isMouseDown)
{
    g.setColour (ControlColours::scrollBarTrack);
    g.fillRect (x, y, width, height);

    // The track always fills the bar. The thumb is skipped when it is empty or spans the whole
    // length; pressed takes precedence over hover for its colour.
    if (thumbSize <= 0 || thumbSize >= (isScrollbarVertical ? height : width))
        return;

    const auto& palette = getThemePalette();
    const auto colour = isMouseDown   ? palette.scrollThumbPressed
                        : isMouseOver ? palette.scrollThumbHot
                                      : palette.scrollThumb;
    g.setColour (colour);

    if (isScrollbarVertical)
        g.fillRect (x, thumbStartPosition, width, thumbSize);
    else
        g.fillRect (thumbStartPosition, y, thumbSize, height);
}

void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour argument is ignored: colours come from the style's role and the button's state.
    const auto style = getButtonStyle (button);
    const auto buttonColours = getColoursOf (button, style, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (style.chromeless)
        return;

    // Inset by 1 px so the 1 px border lies inside the bounds. A button smaller than 2 px gets an
    // empty rectangle.
    const juce::Rectangle<float> area (1.0f, 1.0f, (float) juce::jmax (button.getWidth() - 2, 0),
                                       (float) juce::jmax (button.getHeight() - 2, 0));

    // A fully transparent fill is skipped and only the border is drawn.
    if (buttonColours.fill.getAlpha() >= 1)
    {
        g.setColour (buttonColours.fill);
        g.fillRect (area);
    }

    g.setColour (buttonColours.border);
    g.drawRect (area, 1.0f);
}

void CustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    const auto text = button.getButtonText();
    const auto style = getButtonStyle (button);

    if (text.isEmpty() && style.icon.isEmpty())
        return;

    const auto labelledChromeless = isLabelledChromeless (style, text);
    const auto contentColours =
        getContentColours (button, style, labelledChromeless, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    const auto font = getMonoFont (style.fontSize, false);
    g.setFont (font);
    // Set before drawIconContent, so text drawn beside an icon uses this colour and the icon takes
    // its own.
    g.setColour (contentColours.text);

    if (drawIconContent (g, text, style, getContentArea (button, labelledChromeless), font, contentColours.icon,
                         labelledChromeless))
        return;

    // The fallback centres over the full bounds rather than the inset content area, and adds an
    // ellipsis when the text is too long.
    g.drawText (text, button.getLocalBounds(), juce::Justification::centred, true);
}

void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (ThemeColours::surface);
    g.setColour (ThemeColours::outline);
    g.drawRect (0, 0, width, height, 1);
}

void CustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool, bool, const juce::String& text,
                                           const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        // The separator is a 1 px line, inset 5 px each side, at the vertical middle. Example: a 9
        // px high area gives middle round(4.0) = 4.
        const auto middle = juce::jmin (juce::roundToInt ((float) area.getHeight() / 2.0f - 0.5f), area.getHeight());
        g.setColour (ThemeColours::outline);
        g.fillRect (area.getX() + 5, area.getY() + middle, juce::jmax (area.getWidth() - 10, 0),
                    juce::jmin (area.getHeight() - middle, 1));
        return;
    }

    const juce::Rectangle<int> row (area.getX() + 1, area.getY(), juce::jmax (area.getWidth() - 2, 0),
                                    juce::jmax (area.getHeight(), 0));

    // Only an active, highlighted item gets a filled row and accent text. An inactive item keeps
    // the inactive colour even under the mouse. Shortcut text, icon and text colour arguments are
    // ignored.
    if (isHighlighted && isActive)
    {
        g.setColour (ThemeColours::outline);
        g.fillRect (row);
        g.setColour (ThemeColours::accent);
    }
    else
    {
        g.setColour (isActive ? ThemeColours::text : ControlColours::inactiveMenuText);
    }

    g.setFont (getMonoFont (14.0f, false));
    // Text is inset 10 px from each side of the row and truncated with an ellipsis when too long.
    g.drawText (text, row.getX() + 10, row.getY(), juce::jmax (row.getWidth() - 20, 0), row.getHeight(),
                juce::Justification::centredLeft, true);
}

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                      int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto enabled = box.isEnabled();

    g.setColour (enabled ? ThemeColours::outline : ControlColours::disabledComboOutline);
    g.drawRect (1, 1, juce::jmax (width - 2, 0), juce::jmax (height - 2, 0), 1);

    // The arrow is a chevron spanning the middle 40% of the button width, 5 px deep, with its top
    // 2 px above mid-height. Example: button x 100 and width 20 give points at x 106, 110 and 114.
    const auto bx = (float) buttonX;
    const auto bw = (float) buttonW;
    const auto cy = (float) buttonY + (float) buttonH / 2.0f - 2.0f;

    juce::Path arrow;
    arrow.startNewSubPath (bx + 0.3f * bw, cy);
    arrow.lineTo (bx + 0.5f * bw, cy + 5.0f);
    arrow.lineTo (bx + bw - 0.3f * bw, cy);

    g.setColour (enabled ? ControlColours::comboArrow : ThemeColours::textDim);
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getMonoFont (13.0f, false);
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Only the plain linear styles are drawn here; bars, two-value and three-value sliders keep
    // the V4 look.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const auto enabled = slider.isEnabled();
    const auto track = enabled ? ControlColours::sliderTrack : ControlColours::disabledSliderTrack;
    const auto fill = enabled ? ThemeColours::accent : ThemeColours::textDim;
    const auto left = (float) x;
    const auto top = (float) y;
    const auto w = (float) juce::jmax (width, 0);
    const auto h = (float) juce::jmax (height, 0);

    if (style == juce::Slider::LinearHorizontal)
    {
        // Example: y 12 and height 18 put the 2 px track at y 20. The accent part runs from the
        // left edge to the thumb position, clamped to the track.
        const auto c = (float) (y + juce::jmax (height, 0) / 2 - 1);
        const auto p = sliderPos < left ? left : juce::jmin (left + w, sliderPos);

        g.setColour (track);
        g.fillRect (left, c, w, 2.0f);

        if (p > left)
        {
            g.setColour (fill);
            g.fillRect (left, c, p - left, 2.0f);
        }
    }
    else
    {
        const auto c = (float) (x + juce::jmax (width, 0) / 2 - 1);
        // JUCE puts a vertical slider's minimum at the bottom, so the accent part runs from the
        // clamped thumb position down to the bottom edge.
        const auto p = sliderPos < top ? top : juce::jmin (top + h, sliderPos);

        g.setColour (track);
        g.fillRect (c, top, 2.0f, h);

        if (top + h > p)
        {
            g.setColour (fill);
            g.fillRect (c, p, 2.0f, top + h - p);
        }
    }
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // The knob is inset 4 px each side, but its height gets 4 px back. Example: a 40 x 40 area at
    // 0,0 gives w 32, h 36, centre 20, 22 and radius 15.
    const auto w = (float) juce::jmax (width - 8, 0);
    const auto h = (float) juce::jmax (height - 8, 0) + 4.0f;
    const juce::Point<float> centre ((float) x + 4.0f + w / 2.0f, (float) y + 4.0f + h / 2.0f);
    const auto radius = juce::jmin (w, h) / 2.0f - 1.0f;

    strokeArc (g, centre, radius, rotaryStartAngle, rotaryEndAngle, ControlColours::rotaryTrack);

    // The value arc appears only while enabled, sweeping from the start angle in proportion to the
    // position; a disabled knob shows only its track.
    if (slider.isEnabled())
        strokeArc (g, centre, radius, rotaryStartAngle,
                   rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle),
                   ThemeColours::accent);
}

void drawChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool selected,
               const juce::Font& font, float opacity)
{
    // Opacity is clamped to 0..1 and multiplies the alpha of the fill, border and text alike.
    const auto o = juce::jlimit (0.0f, 1.0f, opacity);
    const auto faded = [o] (juce::Colour colour) { return colour.withMultipliedAlpha (o); };

    g.setColour (faded (selected ? ControlColours::selectedChipFill : ControlColours::chipFill));
    g.fillRect (area);

    g.setColour (faded (selected ? ThemeColours::accent : ThemeColours::outline));
    g.drawRect (area, 1);

    g.setColour (faded (selected ? ThemeColours::accent : ControlColours::chipText));
    g.setFont (font);
    // The text may shrink horizontally to 90% before it is cut, and stays on one line.
    g.drawFittedText (text, area, juce::Justification::centred, 1, 0.9f);
}
