#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Offscreen painting helpers for the look's pixel tests.
namespace LookTestImages
{
// A transparent ARGB image of the given size after painter has drawn into it.
inline juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    painter (g);
    return image;
}

// The pixel that filling a transparent pixel with each colour in turn leaves, rounding included.
inline juce::Colour layered (std::initializer_list<juce::Colour> fills)
{
    return paint (1, 1,
                  [&] (juce::Graphics& g)
                  {
                      for (auto colour : fills)
                      {
                          g.setColour (colour);
                          g.fillRect (0, 0, 1, 1);
                      }
                  })
        .getPixelAt (0, 0);
}

// Bounds of the pixels that pass the test (empty when none does).
inline juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

inline juce::Rectangle<int> litBounds (const juce::Image& image)
{
    return boundsWhere (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

// The most opaque pixel inside area (the colour of fully covered text or lines).
inline juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
}
