/*
 * Helpers shared by the commands that open a window: running the message loop for a while, reading
 * the --at option, showing a window as a dialog, describing its area as JSON, and saving a
 * screenshot.
 */
#include "HostSupport.h"
#include "XTools.h"

// The parts of the window tools that are the same on every system.

void runMessageLoopFor (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    // Each turn runs at most 10 ms and at least 1 ms, so a wait of 25 ms takes turns of about 10,
    // 10 and 5 ms, and a remainder below 1 ms still gets one.
    for (auto now = juce::Time::getMillisecondCounterHiRes(); now < end; now = juce::Time::getMillisecondCounterHiRes())
        runMessageLoop (juce::jlimit (1, 10, (int) (end - now)));
}

std::optional<juce::Point<int>> parseWindowPosition (const Arguments& args)
{
    if (! args.has ("at"))
        return {};

    const auto position = readPoint (args.get ("at"));

    if (! position)
        throw HostError ("--at must be X,Y in whole pixels from -10000 to 10000: " + args.get ("at"));

    return position;
}

void showAsDialog (juce::ResizableWindow& window, std::optional<juce::Point<int>> topLeft)
{
    if (topLeft)
        window.setTopLeftPosition (*topLeft);
    else
        window.centreWithSize (window.getWidth(), window.getHeight());

    // The type must be in place before the window manager sees the window for the first time.
    window.addToDesktop();
    markAsDialog (*window.getPeer());
    window.setVisible (true);
}

juce::var describeWindowArea (juce::Rectangle<int> area, const juce::ComponentPeer* peer)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("x", area.getX());
    entry->setProperty ("y", area.getY());
    entry->setProperty ("width", area.getWidth());
    entry->setProperty ("height", area.getHeight());

    // The native handle is written as a decimal string, and only when a peer is given.
    if (peer != nullptr)
        entry->setProperty ("window", juce::String ((juce::pointer_sized_uint) peer->getNativeHandle()));

    return juce::var (entry);
}

void writeScreenshot (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes after what an existing file holds, so the old file is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const auto written = stream.openedOk() && png.writeImageToStream (image, stream);
    // Flushing before checking the status lets a failed write show up as an error.
    stream.flush();

    if (! written || stream.getStatus().failed())
        throw HostError ("cannot write the screenshot " + file.getFullPathName());
}
