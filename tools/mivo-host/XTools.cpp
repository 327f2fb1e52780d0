#include "XTools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (tool.isRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            tool.kill();
            throw HostError (command[0] + " did not finish within 30 s: " + command.joinIntoString (" "));
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    const auto output = tool.readAllProcessOutput().trim();

    if (tool.getExitCode() != 0)
        throw HostError (command.joinIntoString (" ") +
                         " failed: " + juce::StringArray::fromLines (output).joinIntoString (" / "));
}

void grabScreenArea (juce::Rectangle<int> area, const juce::File& file)
{
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" +
                          juce::String (area.getX()) + "+" + juce::String (area.getY());

    runXTool ({ "import", "-silent", "-window", "root", "-crop", geometry, "+repage", file.getFullPathName() });

    if (! file.existsAsFile())
        throw HostError ("import wrote no screenshot to " + file.getFullPathName());
}

namespace
{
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

        if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
            return {};

        std::vector<::Window> result (list, list + count);
        XFree (list);
        return result;
    }

    bool isViewable (::Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    ::Display* display;
};

// One connection of the host's own beside JUCE's, for what JUCE does not offer.
const DisplayConnection& sharedConnection()
{
    static const DisplayConnection connection;
    return connection;
}
}

void markAsDialog (juce::ComponentPeer& peer)
{
    const auto& connection = sharedConnection();
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    const auto property = XInternAtom (connection.display, "_NET_WM_WINDOW_TYPE", False);
    const auto dialog = XInternAtom (connection.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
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

    for (auto host : connection.children (top))
        for (auto embedded : connection.children (host))
            if (connection.isViewable (embedded))
                return true;

    return false;
}
