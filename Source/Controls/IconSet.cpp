/*
 * Resolves icon names and aliases to embedded SVG text and parses them into drawables. Two
 * process-wide caches hold the results: one base drawing per table entry, built all at once on
 * first use, and recoloured copies keyed by name and colour. drawIcon goes through
 * getIconDrawable, which takes the base from getBaseIconDrawable, copies it and swaps the ink
 * colour.
 */
#include "Controls/IconSet.h"

#include "Controls/ThemePalette.h"
#include "Resources/EmbeddedData.h"

#include <array>
#include <cstring>
#include <map>

namespace
{
struct IconNames
{
    const char* canonical;
    // Unused alias slots are null, and findIcon skips them.
    std::array<const char*, 3> aliases;
};

// An entry's position is also its slot in the base-drawing cache. findIcon returns the first entry
// whose canonical name or alias matches.
constexpr IconNames iconTable[] = {
    { "x", { "close" } },
    { "lock-filled", { "lockFilled" } },
    { "lock", { "locked" } },
    { "dice-2", {} },
    { "dices", { "dice-pair" } },
    { "eraser", { "clear" } },
    { "circle-help", { "help", "circle-question-mark" } },
    { "dice", { "dice-5", "random" } },
    { "activity", { "pulse", "live" } },
    { "power", {} },
    { "settings", { "gear" } },
    { "list-music", { "listMusic" } },
    { "square-mouse-pointer", { "squareMousePointer", "inspect" } },
    { "music", { "scale" } },
    { "chevron-left", { "arrow-left", "left" } },
    { "chevron-right", { "arrow-right", "right" } },
    { "chevron-up", { "arrow-up" } },
    { "chevron-down", { "arrow-down" } },
    { "undo-2", { "undo2", "history-undo-2" } },
    { "redo-2", { "redo2", "history-redo-2" } },
    { "star", { "favorite", "favourite" } },
    { "star-filled", { "star-fill", "favorite-filled", "favourite-filled" } },
    { "search", { "find", "magnifying-glass", "magnifier" } },
    { "folder-search", { "folder-search-2", "browse" } },
    { "rotate-ccw", { "rotateCcw", "undo", "history-undo" } },
    { "rotate-cw", { "rotateCw", "redo", "history-redo" } },
    { "shuffle", {} },
    { "save", {} },
    { "copy-plus", { "copyPlus" } },
    { "save-plus", { "savePlus", "save-as", "saveAs" } },
    { "pencil", { "rename", "edit" } },
    { "trash-2", { "trash2", "trash", "delete" } },
    { "square-x", { "squareX", "square_x" } },
};

constexpr int numIcons = static_cast<int> (std::size (iconTable));

// Index of the icon that the name or alias names, ignoring case; -1 when there is none.
int findIcon (const juce::String& name)
{
    // A linear scan with case-insensitive comparisons over every entry, run on each draw as well
    // as on each lookup.
    for (int i = 0; i < numIcons; ++i)
    {
        if (name.equalsIgnoreCase (iconTable[i].canonical))
            return i;

        for (const auto* alias : iconTable[i].aliases)
            if (alias != nullptr && name.equalsIgnoreCase (alias))
                return i;
    }

    return -1;
}

const char* findSvgText (const char* canonicalName)
{
    // An exact, case-sensitive match on the canonical name. A table entry missing from the
    // embedded data yields null and so behaves as an unknown name.
    for (int i = 0; i < EmbeddedData::numIconSvgs; ++i)
        if (std::strcmp (EmbeddedData::iconSvgs[i].name, canonicalName) == 0)
            return EmbeddedData::iconSvgs[i].svg;

    return nullptr;
}
}

const char* getIconSvg (const juce::String& name)
{
    const auto index = findIcon (name);
    return index >= 0 ? findSvgText (iconTable[index].canonical) : nullptr;
}

std::unique_ptr<juce::Drawable> createIconDrawable (const juce::String& name)
{
    const auto* svg = getIconSvg (name);

    if (svg == nullptr)
        return {};

    if (const auto xml = juce::XmlDocument::parse (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

const juce::Drawable* getBaseIconDrawable (const juce::String& name)
{
    // Built once, on the first call, as a function-local static. Entries whose SVG is missing or
    // fails to parse stay null and read as unknown.
    static const auto baseDrawables = []
    {
        std::array<std::unique_ptr<juce::Drawable>, numIcons> drawables;

        for (int i = 0; i < numIcons; ++i)
            drawables[(size_t) i] = createIconDrawable (iconTable[i].canonical);

        return drawables;
    }();

    const auto index = findIcon (name);
    return index >= 0 ? baseDrawables[(size_t) index].get() : nullptr;
}

juce::String getIconCacheKey (const juce::String& name, juce::Colour colour)
{
    // Example: colour 0xff102030 and name "star" give "star|ff102030". Because the name is kept as
    // passed, "Star" and "star" cache separate copies of the same icon.
    return name + "|" + juce::String::toHexString (static_cast<int> (colour.getARGB()));
}

const juce::Drawable* getIconDrawable (const juce::String& name, juce::Colour colour)
{
    if (name.isEmpty())
        return nullptr;

    const auto* base = getBaseIconDrawable (name);

    if (base == nullptr)
        return nullptr;

    // The lock guards the map. Entries are never removed, so returned pointers stay valid while
    // later calls insert more.
    static juce::CriticalSection lock;
    static std::map<juce::String, std::unique_ptr<juce::Drawable>> recoloured;

    const auto key = getIconCacheKey (name, colour);
    const juce::ScopedLock scopedLock (lock);

    if (const auto found = recoloured.find (key); found != recoloured.end())
        return found->second.get();

    auto copy = base->createCopy();

    if (copy == nullptr)
        return nullptr;

    // The base drawings are painted in ControlColours::iconInk, and only that colour is replaced
    // with the requested one.
    copy->replaceColour (ControlColours::iconInk, colour);
    return recoloured.emplace (key, std::move (copy)).first->second.get();
}

bool drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    // An empty name or zero-sized area returns before any lookup, so it never creates a cache
    // entry.
    if (name.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return false;

    const auto* drawable = getIconDrawable (name, colour);

    if (drawable == nullptr)
        return false;

    drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    return true;
}
