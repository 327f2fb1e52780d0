/*
 * X11 support for the window commands: checking that a display opens, running an external X client
 * while the message loop continues, and one Xlib connection of the host's own. That connection
 * reads screen areas, sets a window's type and checks visibility. A screen grab clips the area to
 * the screen, reads it from the root window and turns each pixel into a JUCE colour through the
 * screen's colour masks.
 */
#include "XTools.h"
#include "HostSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Opens the display named in DISPLAY only to test it, and closes it again.
void requireDisplay (const juce::String& command)
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (name.isEmpty())
        throw HostError (command + " needs an X display: DISPLAY is not set");

    // JUCE's windows would crash on a display that cannot be opened.
    auto* display = XOpenDisplay (name.toRawUTF8());

    if (display == nullptr)
        throw HostError (command + " needs an X display: cannot open " + name);

    XCloseDisplay (display);
}

void runXTool (const juce::StringArray& command)
{
    juce::ChildProcess tool;

    if (! tool.start (command))
        throw HostError ("cannot run " + command[0] + " (tools/setup.sh installs it)");

    // The tool gets 30 s; the message loop runs in 2 ms turns meanwhile, and a tool still running
    // after that is killed.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (tool.isRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            tool.kill();
            throw HostError (command[0] + " did not finish within 30 s: " + command.joinIntoString (" "));
        }

        runMessageLoop (2);
    }

    // The tool's output is read once it has ended and goes into the error message, its lines
    // joined with " / ".
    const auto output = tool.readAllProcessOutput().trim();

    if (tool.getExitCode() != 0)
        throw HostError (command.joinIntoString (" ") +
                         " failed: " + juce::StringArray::fromLines (output).joinIntoString (" / "));
}

namespace
{
// Opens the display that DISPLAY names, throws if it cannot, and closes it on destruction.
struct DisplayConnection
{
    DisplayConnection()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            throw HostError ("cannot open the X display");
    }

    ~DisplayConnection() { XCloseDisplay (display); }

    std::vector<::Window> children (::Window window) const
    {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;

        // XQueryTree returns zero on failure, which yields no children.
        if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
            return {};

        std::vector<::Window> result (list, list + count);
        XFree (list);
        return result;
    }

    juce::Rectangle<int> screenBounds() const
    {
        const auto screen = DefaultScreen (display);
        return { DisplayWidth (display, screen), DisplayHeight (display, screen) };
    }

    bool isViewable (::Window window) const
    {
        XWindowAttributes attributes{};
        // IsViewable means the window and all its ancestors are mapped.
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    ::Display* display;
};

// One connection of the host's own beside JUCE's, for what JUCE does not offer.
const DisplayConnection& sharedConnection()
{
    // Opened on the first call and closed at exit; if opening throws, the next call tries again.
    static const DisplayConnection connection;
    return connection;
}
}

namespace
{
struct ImageDeleter
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};

// One of the pixel's colour channels, which the mask picks out, as 0 to 255.
juce::uint8 channelOf (unsigned long pixel, unsigned long mask)
{
    int shift = 0;

    // Finds the mask's lowest set bit, so the mask must be non-zero, which toImage checks first.
    // With mask 0xF800, shift is 11, the maximum is 31, and a value of 16 becomes 16*255/31 = 131.
    while (((mask >> shift) & 1) == 0)
        ++shift;

    return (juce::uint8) (((pixel & mask) >> shift) * 255 / (mask >> shift));
}

juce::Image toImage (XImage& pixels)
{
    if (pixels.red_mask == 0 || pixels.green_mask == 0 || pixels.blue_mask == 0)
        throw HostError ("the screen has no true colours to read");

    juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto pixel = XGetPixel (&pixels, x, y);
            data.setPixelColour (x, y,
                                 juce::Colour (channelOf (pixel, pixels.red_mask), channelOf (pixel, pixels.green_mask),
                                               channelOf (pixel, pixels.blue_mask)));
        }
    }

    return image;
}
}

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    // The root window's contents hold every client's windows; the part of the area beyond the screen is left out.
    const auto& connection = sharedConnection();
    // An area at x = -50 that is 200 wide yields an image 150 wide starting at x = 0.
    const auto onScreen = area.getIntersection (connection.screenBounds());

    if (onScreen.isEmpty())
        throw HostError ("the area to grab lies off the screen");

    std::unique_ptr<XImage, ImageDeleter> pixels (
        XGetImage (connection.display, DefaultRootWindow (connection.display), onScreen.getX(), onScreen.getY(),
                   (unsigned int) onScreen.getWidth(), (unsigned int) onScreen.getHeight(), AllPlanes, ZPixmap));

    if (pixels == nullptr)
        throw HostError ("cannot read the screen");

    return toImage (*pixels);
}

void markAsDialog (juce::ComponentPeer& peer)
{
    const auto& connection = sharedConnection();
    // On X11 the peer's native handle is the window's id.
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    const auto property = XInternAtom (connection.display, "_NET_WM_WINDOW_TYPE", False);
    const auto dialog = XInternAtom (connection.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Replaces the property with a single 32-bit atom; XSync makes sure the server has it before
    // the window is made visible.
    XChangeProperty (connection.display, window, property, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&dialog), 1);
    XSync (connection.display, False);
}

namespace
{
::Window windowOf (juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}
}

bool isWindowShowing (juce::ComponentPeer& peer)
{
    const auto& connection = sharedConnection();
    return connection.isViewable (windowOf (peer));
}

bool isEmbeddedWindowShowing (juce::ComponentPeer& peer)
{
    // The host's embedding window is a child of the peer's window; the editor's own window is a child of that.
    const auto& connection = sharedConnection();
    const auto top = windowOf (peer);

    // Looks two levels down and returns true at the first viewable grandchild.
    for (auto host : connection.children (top))
        for (auto embedded : connection.children (host))
            if (connection.isViewable (embedded))
                return true;

    return false;
}
