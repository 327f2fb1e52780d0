#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace juce
{
// Lets failed expectations show the rectangle instead of its bytes.
inline void PrintTo (const Rectangle<int>& rect, std::ostream* out)
{
    *out << rect.toString();
}
}

// The editor's geometry as the tests expect it: tests/editor/layout.json, which the host tests click and look at
// too, so that a change of the layout is one edit there. Rectangles are [x, y, width, height].
namespace EditorLayoutExpectation
{
using Rect = juce::Rectangle<int>;

inline const juce::var& file()
{
    static const auto parsed = juce::JSON::parse (juce::File (MIVO_EDITOR_LAYOUT_JSON));
    return parsed;
}

inline Rect toRect (const juce::var& value, const juce::String& name)
{
    const auto* numbers = value.getArray();

    if (numbers == nullptr || numbers->size() != 4)
    {
        ADD_FAILURE() << name << " in " << MIVO_EDITOR_LAYOUT_JSON << " is no [x, y, width, height]";
        return {};
    }

    return { (*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3] };
}

inline Rect editorBounds()
{
    return toRect (file()["editor"], "editor");
}

// The rectangles of one object of the file, by name.
inline std::map<juce::String, Rect> section (const char* name)
{
    std::map<juce::String, Rect> rects;

    if (auto* object = file()[name].getDynamicObject())
        for (const auto& property : object->getProperties())
            rects[property.name.toString()] = toRect (property.value, juce::String (name) + "." + property.name);
    else
        ADD_FAILURE() << "no object " << name << " in " << MIVO_EDITOR_LAYOUT_JSON;

    return rects;
}
}
