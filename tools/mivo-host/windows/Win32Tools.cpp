#include "XTools.h"

#include <windows.h>

// The window tools of the Windows build, for its tests under Wine: the windows, the screen and a screenshot
// through Win32. Scripted input needs the X tools, which a Windows program cannot run.

void requireDisplay (const juce::String&) {}

void runXTool (const juce::StringArray& command)
{
    throw HostError (command[0] + " is not available to the Windows build: scripted input needs the Linux build");
}

namespace
{
juce::Image readScreenArea (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    const auto screen = GetDC (nullptr);
    const auto memory = CreateCompatibleDC (screen);
    const auto bitmap = CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    const auto previous = SelectObject (memory, bitmap);
    const auto copied = BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(),
                                SRCCOPY | CAPTUREBLT);

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof (format.bmiHeader);
    format.bmiHeader.biWidth = area.getWidth();
    format.bmiHeader.biHeight = -area.getHeight(); // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<juce::uint32> pixels ((size_t) (area.getWidth() * area.getHeight()));
    const auto rows = GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.data(), &format, DIB_RGB_COLORS);

    SelectObject (memory, previous);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    if (! copied || rows != area.getHeight())
        throw HostError ("cannot read the screen");

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            data.setPixelColour (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * area.getWidth() + x)]));

    return image;
}

bool isOneColour (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;

    return true;
}
}

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    // Under Wine a window that has just shown may reach the screen a little later, more so on a busy machine: an
    // area of one flat colour is read again for up to three seconds before it is taken as what the screen shows.
    auto image = readScreenArea (area);

    for (int attempt = 0; attempt < 30 && isOneColour (image); ++attempt)
    {
        runMessageLoopFor (0.1);
        image = readScreenArea (area);
    }

    return image;
}

namespace
{
HWND windowOf (juce::ComponentPeer& peer)
{
    return static_cast<HWND> (peer.getNativeHandle());
}

bool hasVisibleGrandchild (HWND window)
{
    for (auto child = GetWindow (window, GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
        for (auto inner = GetWindow (child, GW_CHILD); inner != nullptr; inner = GetWindow (inner, GW_HWNDNEXT))
            if (IsWindowVisible (inner))
                return true;

    return false;
}
}

bool isWindowShowing (juce::ComponentPeer& peer)
{
    return IsWindowVisible (windowOf (peer)) != FALSE;
}

bool isEmbeddedWindowShowing (juce::ComponentPeer& peer)
{
    // As on X: the host's embedding window is a child of the peer's window, the editor's own a child of that.
    return hasVisibleGrandchild (windowOf (peer));
}

// A top-level window of Windows keeps the size it is given: there is no type to set.
void markAsDialog (juce::ComponentPeer&) {}
