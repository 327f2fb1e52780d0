/*
 * Builds fonts from two typefaces embedded in the program's resources, regular and bold. They are
 * created once, on the first getMonoFont call, by the function-local static. When a resource
 * cannot be found, its pointer stays null and the font is asked for by family name instead.
 */
#include "Controls/MonoFont.h"

#include "Controls/EmbeddedResources.h"

namespace
{
juce::Typeface::Ptr createEmbeddedTypeface (const char* resourceName)
{
    int size = 0;

    if (const auto* data = getNamedResource (resourceName, size))
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));

    // A null pointer tells makeMonoFont to use the family-name fallback.
    return {};
}

struct MonoTypefaces
{
    juce::Typeface::Ptr regular = createEmbeddedTypeface ("JetBrainsMonoRegular_ttf");
    juce::Typeface::Ptr bold = createEmbeddedTypeface ("JetBrainsMonoBold_ttf");
};
}

juce::Font makeMonoFont (const juce::Typeface::Ptr& typeface, float height, bool bold)
{
    // The weight of an embedded typeface is its own; only the fallback by name asks for a style.
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);

    return juce::Font ("JetBrains Mono", height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font getMonoFont (float height, bool bold)
{
    // Built on first use; both typefaces live for the rest of the program.
    static const MonoTypefaces typefaces;
    return makeMonoFont (bold ? typefaces.bold : typefaces.regular, height, bold);
}
