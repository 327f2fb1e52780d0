/*
 * Draws the editor's title block and turns presses on three regions (the logo, the site link and
 * the update badge) into callbacks. Every call to getLayout rebuilds the geometry from the
 * component's height and the ink bounds of the two text lines, so painting and hit testing always
 * use the same rectangles. The mouse handlers keep a hover flag and a pressed flag for each
 * region. mouseDown arms at most one press, mouseMove drops it, and mouseUp fires a callback only
 * for a region that is still pressed, still under the pointer and was not dragged. The badge is
 * tested before the link and the logo, and a Timer toggles blinkOn while the badge shows.
 */
#include "Controls/PluginHeader.h"

#include "Controls/EmbeddedResources.h"
#include "Controls/MonoFont.h"
#include "Controls/ThemePalette.h"
#include "Resources/Version.h"

namespace
{
// Bounds the upward walk from the executable's folder: at most twelve folders are checked, even
// when the filesystem root is never reached.
constexpr int maxLogoSearchFolders = 12;
// How far a press must move to be a drag rather than a click, as JUCE measures it.
constexpr int minimumDragDistance = 4;

// The fallback used when no logo is embedded. It looks for Source/Resources/header_logo.png under
// the executable's folder, then under each parent in turn, and returns an invalid image when no
// folder has it.
juce::Image findLogoBesideThePlugin()
{
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    for (int i = 0; i < maxLogoSearchFolders; ++i)
    {
        const auto candidate =
            folder.getChildFile ("Source").getChildFile ("Resources").getChildFile ("header_logo.png");

        if (candidate.existsAsFile())
            return juce::ImageCache::getFromFile (candidate);

        const auto parent = folder.getParentDirectory();

        // At the root, getParentDirectory gives back the same folder, so the walk ends there
        // instead of testing the root again.
        if (parent == folder)
            break;

        folder = parent;
    }

    return {};
}

// Where the glyphs put ink. The font's line box would add its ascent and descent to every line, and the header's
// two lines would not fit its height.
juce::Rectangle<float> getInkBounds (const juce::GlyphArrangement& glyphs)
{
    // The bounds of the glyph outlines cover only painted pixels; a text with no glyphs gives an
    // empty rectangle.
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

// The baseline sits at y = 0, so ink above the baseline has a negative Y, and drawTextAt and
// getLayout rely on that offset.
juce::GlyphArrangement layOutLine (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs;
}
}

// The text members and versionText are set by their default initialisers before this body runs;
// the logo is decoded last.
PluginHeader::PluginHeader()
    : nameFont (getMonoFont (32.0f, true))
    , siteFont (getMonoFont (10.0f, false))
{
    loadLogo();
}

// The embedded resource is tried first and the file search second. When neither gives a valid
// image, the current logoImage is kept and nothing is repainted.
void PluginHeader::loadLogo()
{
    int size = 0;
    const auto* data = getNamedResource ("header_logo_png", size);
    // The logo is large: decoded once for the editors that open one after another, not at every opening.
    auto image = data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();

    if (! image.isValid())
        image = findLogoBesideThePlugin();

    if (image.isValid())
    {
        logoImage = image;
        repaint();
    }
}

// The UTF-8 bytes are read with their exact size and trimmed, so a trailing newline in the
// resource is dropped. Text that is empty or that does not start with the build's version number
// gives way to MivoVersion::text.
juce::String PluginHeader::readVersionText()
{
    int size = 0;

    if (const auto* data = getNamedResource ("version_txt", size); data != nullptr)
    {
        const auto text = juce::String::fromUTF8 (data, size).trim();

        if (text.isNotEmpty() && text.startsWith (MivoVersion::number))
            return text;
    }

    return MivoVersion::text;
}

juce::Rectangle<float> PluginHeader::measureText (const juce::Font& font, const juce::String& text) const
{
    return getInkBounds (layOutLine (font, text));
}

// The line is laid out at the origin and then shifted so that the top-left of its ink lands on x,
// y. For example, ink at (1, -23) with x = 40 and y = 10 moves every glyph by (39, 33).
void PluginHeader::drawTextAt (juce::Graphics& g, const juce::Font& font, const juce::String& text, float x,
                               float y) const
{
    auto glyphs = layOutLine (font, text);

    // An empty text has no ink box to align, so nothing is drawn.
    if (glyphs.getNumGlyphs() == 0)
        return;

    const auto box = getInkBounds (glyphs);
    glyphs.moveRangeOfGlyphs (0, -1, x - box.getX(), y - box.getY());
    glyphs.draw (g);
}

// Stacks the name ink, a 6 px gap and the site ink, and centres the block vertically. For example,
// with h = 48, a name 23 high and a site 8 high, top = (48 - 37) / 2 = 5.5 and siteTop = 5.5 + 23
// + 6 = 34.5. When the header is shorter than the block, top is negative.
PluginHeader::Layout PluginHeader::getLayout() const
{
    Layout layout;
    const auto h = static_cast<float> (getHeight());
    layout.name = measureText (nameFont, productName);
    layout.site = measureText (siteFont, siteText);
    // The text starts 8 px to the right of the square logo, whose side is the height. Without a
    // logo, or at zero height, it starts at 0.
    layout.textX = logoImage.isValid() && h > 0.0f ? h + 8.0f : 0.0f;
    layout.top = (h - (layout.site.getHeight() + layout.name.getHeight() + 6.0f)) * 0.5f;
    layout.siteTop = layout.top + layout.name.getHeight() + 6.0f;
    return layout;
}

// A square with the header's height as its side, narrowed to the width when the header is narrower
// than it is tall; empty when there is no logo.
juce::Rectangle<float> PluginHeader::getLogoBounds() const
{
    if (! logoImage.isValid())
        return {};

    const auto h = static_cast<float> (getHeight());
    return { 0.0f, 0.0f, juce::jmin (static_cast<float> (getWidth()), h), h };
}

// The site text's ink grown by 6 px on the left and right and by 2 px above and below, then
// clamped to the component. When the clamp leaves no area, the result is empty.
juce::Rectangle<float> PluginHeader::getSiteLinkBounds() const
{
    const auto layout = getLayout();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto left = juce::jmax (layout.textX - 6.0f, 0.0f);
    const auto right = juce::jmin (w, layout.textX + juce::jmax (layout.site.getWidth(), 0.0f) + 6.0f);
    const auto top = juce::jmax (layout.siteTop - 2.0f, 0.0f);
    const auto bottom = juce::jmin (h, layout.siteTop - 2.0f + juce::jmax (layout.site.getHeight() + 4.0f, 0.0f));

    if (right < left || bottom < top)
        return {};

    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
}

// A 3 by 3 dot placed 8 px past the end of the site text and centred on the site's ink height. For
// example, with textX = 56 and a site 80 wide, x = 144.
juce::Rectangle<float> PluginHeader::getBadgeBounds() const
{
    if (! updateAvailable)
        return {};

    const auto layout = getLayout();
    const auto x = juce::jmax (layout.site.getWidth(), 0.0f) + layout.textX + 8.0f;
    const auto y = layout.siteTop + (layout.site.getHeight() - 3.0f) * 0.5f;

    // When the dot would cross the right edge, it is not drawn at all rather than clipped.
    if (x + 3.0f > static_cast<float> (getWidth()))
        return {};

    return { x, y, 3.0f, 3.0f };
}

// A 16 by 16 square centred on the dot (6.5 + 1.5 = 8 px on each side), then clamped to the
// component.
juce::Rectangle<float> PluginHeader::getBadgeHitBounds() const
{
    const auto badge = getBadgeBounds();

    if (badge.isEmpty())
        return {};

    const auto layout = getLayout();
    const auto minLeft = layout.textX + juce::jmax (layout.site.getWidth(), 0.0f) + 2.0f;
    auto left = badge.getX() - 6.5f;
    auto right = left + 16.0f;
    const auto top = badge.getY() - 6.5f;
    const auto bottom = top + 16.0f;

    // The left edge is pulled to 2 px past the end of the site text so the text itself stays a
    // link. For example, with the text ending at 136, the dot is at 144, left would be 137.5 and
    // becomes 138, and right stays 153.5. The remaining overlap with the link's 6 px margin goes
    // to the badge, because hit tests check the badge first.
    if (left < minLeft)
    {
        left = minLeft;
        right = juce::jmax (right, left);
    }

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    left = juce::jmax (left, 0.0f);
    right = juce::jmin (right, w);
    const auto cutTop = juce::jmax (top, 0.0f);
    const auto cutBottom = juce::jmin (bottom, h);

    if (right < left || cutBottom < cutTop)
        return {};

    return juce::Rectangle<float>::leftTopRightBottom (left, cutTop, right, cutBottom);
}

bool PluginHeader::isOverUpdateBadge (juce::Point<float> position) const
{
    return updateAvailable && isEnabled() && getBadgeHitBounds().contains (position);
}

// Updates the tooltip and the hover flags on every move, and repaints only when a flag actually
// changed.
void PluginHeader::mouseMove (const juce::MouseEvent& e)
{
    const auto badge = isOverUpdateBadge (e.position);
    const auto link = ! badge && getSiteLinkBounds().contains (e.position);
    const auto logo = ! badge && getLogoBounds().contains (e.position);

    if (badge)
        setTooltip ("An update is ready.");
    else if (link)
        setTooltip ("Open " + siteText + ".");
    else if (logo)
        setTooltip ("Open the menu.");
    else
        setTooltip ({});

    // A press survives a move only while the same region is still under the pointer and the left
    // button is still down; otherwise it is dropped and that region's click cannot fire on
    // release.
    const auto leftDown = e.mods.isLeftButtonDown();
    const auto newLinkPressed = linkPressed && link && leftDown;
    const auto newLogoPressed = logoPressed && logo && leftDown;
    const auto newBadgePressed = badgePressed && badge && leftDown;

    const auto changed = newLinkPressed != linkPressed || newLogoPressed != logoPressed ||
                         newBadgePressed != badgePressed || link != linkHovered || logo != logoHovered ||
                         badge != badgeHovered;

    linkPressed = newLinkPressed;
    logoPressed = newLogoPressed;
    badgePressed = newBadgePressed;
    linkHovered = link;
    logoHovered = logo;
    badgeHovered = badge;

    if (changed)
        repaint();
}

void PluginHeader::mouseExit (const juce::MouseEvent&)
{
    clearHover();
}

// The early return keeps a mouse exit over empty space from clearing the tooltip and repainting
// for nothing.
void PluginHeader::clearHover()
{
    if (! (linkHovered || linkPressed || logoHovered || logoPressed || badgeHovered || badgePressed))
        return;

    setTooltip ({});
    linkHovered = linkPressed = logoHovered = logoPressed = badgeHovered = badgePressed = false;
    repaint();
}

juce::MouseCursor PluginHeader::getMouseCursor()
{
    return linkHovered || logoHovered || badgeHovered ? juce::MouseCursor::PointingHandCursor
                                                      : juce::MouseCursor::NormalCursor;
}

// A left press marks at most one region as pressed, in the order badge, link, logo. Any other
// button cancels a press already held.
void PluginHeader::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (e.mods.isLeftButtonDown())
    {
        const auto badge = isOverUpdateBadge (e.position);
        const auto link = ! badge && getSiteLinkBounds().contains (e.position);
        const auto logo = ! badge && ! link && getLogoBounds().contains (e.position);

        if (badge != badgePressed || link != linkPressed || logo != logoPressed)
        {
            badgePressed = badge;
            linkPressed = link;
            logoPressed = logo;
            repaint();
        }
    }
    else if (linkPressed || logoPressed || badgePressed)
    {
        linkPressed = logoPressed = badgePressed = false;
        repaint();
    }
}

// A click needs its region to be pressed since mouseDown, still under the pointer at release and
// not dragged. The pressed flags are reset before any callback runs.
void PluginHeader::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Moved, not held: JUCE's own drag test counts a press held longer than 300 ms too, and a slow click is a click.
    const auto dragged = e.getDistanceFromDragStart() >= minimumDragDistance;
    const auto badgeClick = ! dragged && badgePressed && isOverUpdateBadge (e.position);
    const auto linkClick = ! badgeClick && ! dragged && linkPressed && getSiteLinkBounds().contains (e.position);
    const auto logoClick = ! dragged && logoPressed && getLogoBounds().contains (e.position);

    if (linkPressed || logoPressed || badgePressed)
    {
        linkPressed = logoPressed = badgePressed = false;
        repaint();
    }

    // The callbacks may open a dialog over the header or delete it, so they come last.
    if (badgeClick && onUpdateClicked)
        onUpdateClicked();
    else if (linkClick)
    {
        if (openUrl)
            openUrl (siteUrl);
    }
    else if (logoClick && onMenuClicked)
        onMenuClicked();
}

// An unchanged value returns at once, so repeated calls neither restart the blink nor reset its
// phase.
void PluginHeader::setUpdateAvailable (bool available)
{
    if (available == updateAvailable)
        return;

    updateAvailable = available;
    // The blink starts in the on phase, so the badge appears at once instead of after the first
    // interval.
    blinkOn = available;

    // The blink ticks for as long as the badge shows, and pauses on its own while the header is hidden or disabled:
    // a plug-in's window can come on screen without any call to a child, so waiting for one could leave it still.
    if (available)
        startTimer (blinkIntervalMs);
    else
    {
        badgeHovered = false;
        stopTimer();
    }

    repaint();
}

// The timer stops itself once the update is cleared. While the header is off screen or disabled it
// keeps running but does not toggle, so blinking resumes without another call.
void PluginHeader::timerCallback()
{
    if (! updateAvailable)
        stopTimer();
    else if (isOnScreen() && isEnabled())
    {
        blinkOn = ! blinkOn;
        repaint();
    }
}

// Hiding or disabling the header may bring no mouseExit, so the hover and press states are cleared
// here instead.
void PluginHeader::visibilityChanged()
{
    if (! isOnScreen())
        clearHover();
}

void PluginHeader::enablementChanged()
{
    if (! isEnabled())
        clearHover();
}

// Paints the logo, then the name, then the site, so the badge and the underline go on top; the
// badge is drawn only in the on phase of the blink.
void PluginHeader::paint (juce::Graphics& g)
{
    const auto enabled = isEnabled();
    const auto layout = getLayout();

    if (logoImage.isValid())
        paintLogo (g, enabled);

    g.setColour (enabled ? ControlColours::productName : ControlColours::disabledProductName);
    drawTextAt (g, nameFont, productName, layout.textX, layout.top);

    g.setColour (getSiteLinkColour (enabled));
    drawTextAt (g, siteFont, siteText, layout.textX, layout.siteTop);

    if (updateAvailable && blinkOn)
        paintUpdateBadge (g, enabled);

    if (enabled && (linkHovered || linkPressed))
        paintSiteLinkUnderline (g, layout);
}

void PluginHeader::paintLogo (juce::Graphics& g, bool enabled) const
{
    // Pressed, the logo shrinks a little about its centre.
    const auto h = static_cast<float> (getHeight());
    // For example, with h = 48 the side becomes 47.28 and the gap 0.36 on each side.
    const auto side = logoPressed ? h * 0.985f : h;
    const auto gap = (h - side) * 0.5f;
    const juce::Rectangle<float> logoArea (gap, gap, side, side);
    const juce::RectanglePlacement placement (juce::RectanglePlacement::centred);

    // Restores the opacity and the resampling quality once the logo is drawn, so the text painted
    // afterwards is not faded.
    juce::Graphics::ScopedSaveState outerState (g);

    if (! enabled)
        g.setOpacity (ControlColours::disabledPictureStrength);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (! g.isClipEmpty())
        g.drawImage (logoImage, logoArea, placement);

    if (enabled && (logoHovered || logoPressed))
        paintLogoTint (g, logoArea, placement);
}

void PluginHeader::paintLogoTint (juce::Graphics& g, juce::Rectangle<float> logoArea,
                                  juce::RectanglePlacement placement) const
{
    // Clipped to the logo's own pixels, so only the logo takes the tint and not the square around it.
    juce::Graphics::ScopedSaveState tintState (g);
    // The transform is the same one drawImage used for this placement, so the mask lines up with
    // the drawn logo.
    g.reduceClipRegion (logoImage, placement.getTransformToFit (logoImage.getBounds().toFloat(), logoArea));

    if (! g.isClipEmpty())
    {
        g.setColour (logoPressed ? ControlColours::logoTintPressed : ControlColours::logoTint);
        g.fillRect (logoArea);
    }
}

// Disabled comes first, then pressed, then hovered, then the plain colour.
juce::Colour PluginHeader::getSiteLinkColour (bool enabled) const
{
    if (! enabled)
        return ControlColours::disabledSiteLink;

    if (linkPressed)
        return ControlColours::siteLinkPressed;

    return linkHovered ? ControlColours::siteLinkHot : ControlColours::siteLink;
}

void PluginHeader::paintUpdateBadge (juce::Graphics& g, bool enabled) const
{
    if (const auto badge = getBadgeBounds(); ! badge.isEmpty())
    {
        g.setColour (enabled ? ControlColours::updateBadge : ControlColours::disabledUpdateBadge);
        g.fillEllipse (badge);
    }
}

// Drawn along the bottom of the site's ink, across the full ink width, and thicker while the link
// is pressed.
void PluginHeader::paintSiteLinkUnderline (juce::Graphics& g, const Layout& layout) const
{
    const auto y = layout.siteTop + layout.site.getHeight();
    g.setColour (getSiteLinkColour (isEnabled()));
    g.drawLine (layout.textX, y, layout.textX + layout.site.getWidth(), y, linkPressed ? 1.5f : 1.0f);
}
