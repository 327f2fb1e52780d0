/*
 * Two windowed commands that test file drag and drop between programs. drop-target shows a
 * DropArea in a ToolWindow and prints its screen place as JSON once it shows. It then runs the
 * message loop until files are dropped or time runs out, prints the files and optional copies, and
 * exits 0 on a drop or 1 on time-out. drag-source does the same with a DragSource, which starts a
 * system drag of one file once the mouse has dragged 5 pixels, and it reports whether that drag
 * finished. The components live on the stack of the run function, and the windows show them
 * without owning them.
 */
#include "Commands.h"
#include "EditorActions.h"
#include "HostSupport.h"
#include "XTools.h"

#include <iostream>

namespace
{
// Takes file drops from other programs, as a DAW's track does.
class DropArea : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    // An empty File means no signal file is wanted.
    explicit DropArea (const juce::File& fileWhenTaking)
        : takingFile (fileWhenTaking)
    {
    }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { setHovering (true); }
    void fileDragExit (const juce::StringArray&) override { setHovering (false); }
    // runDropTarget stops waiting as soon as this list is no longer empty.
    void filesDropped (const juce::StringArray& files, int, int) override { dropped = files; }

    // A release counts as a drop only once the dragging program has heard that this window takes it. The answer
    // to each move goes out after this call, and the next move comes only after the answer, so by the second
    // move over the window the dragging program knows.
    void fileDragMove (const juce::StringArray&, int, int) override
    {
        // Whoever awaits the file says so at its deadline when it cannot be written.
        if (++movesOver == 2 && takingFile != juce::File() && ! takingFile.replaceWithText ({}))
            std::cerr << "mivo-host: cannot write " << takingFile.getFullPathName() << std::endl;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (hovering ? juce::Colours::darkgreen : juce::Colours::darkslategrey);
        g.setColour (juce::Colours::white);
        g.drawText ("Drop files here", getLocalBounds(), juce::Justification::centred);
    }

    juce::StringArray dropped;

private:
    void setHovering (bool shouldHover)
    {
        hovering = shouldHover;
        repaint();
    }

    const juce::File takingFile;
    int movesOver = 0;
    bool hovering = false;
};

// Hands one file to the system's drag and drop when the mouse drags it out.
class DragSource : public juce::Component
{
public:
    explicit DragSource (const juce::File& fileToDrag)
        : file (fileToDrag)
    {
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // The 5-pixel threshold keeps a plain click from starting a drag. started blocks a second
        // start during the same gesture; if the call returns false, a later move tries again.
        if (started || e.getDistanceFromDragStart() < 5)
            return;

        // The completion callback sets finished, which runDragSource waits for.
        started = juce::DragAndDropContainer::performExternalDragDropOfFiles (file.getFullPathName(), false, this,
                                                                              [this] { finished = true; });
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (started ? juce::Colours::darkorange : juce::Colours::darkslateblue);
        g.setColour (juce::Colours::white);
        g.drawText ("Drag " + file.getFileName(), getLocalBounds(), juce::Justification::centred);
    }

    const juce::File file;
    bool started = false, finished = false;
};

class ToolWindow : public juce::DocumentWindow
{
public:
    ToolWindow (const juce::String& title, juce::Component& content, std::optional<juce::Point<int>> topLeft)
        : juce::DocumentWindow (title, juce::Colours::black, 0, false)
    {
        content.setSize (300, 200);
        setUsingNativeTitleBar (true);
        setResizable (false, false);
        // The content stays owned by the caller, and resizing to fit makes the window match the
        // 300 by 200 content.
        setContentNonOwned (&content, true);
        showAsDialog (*this, topLeft);
    }

    // The content is detached before the window goes, so the window never keeps a pointer to a
    // component its owner destroys.
    ~ToolWindow() override { clearContentComponent(); }

private:
    // Closing does nothing, so only a drop, a finished drag or the time-out ends the command.
    void closeButtonPressed() override {}
};

// Tells the other programs of a test where the window is, once it shows.
void announceWhenShowing (ToolWindow& window, juce::Component& content)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // The loop waits for both a native peer and for isWindowShowing to report it, failing after 10
    // s.
    while (window.getPeer() == nullptr || ! isWindowShowing (*window.getPeer()))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            throw HostError ("the window did not show within 10 s (is a window manager running?)");

        runMessageLoopFor (0.01);
    }

    runMessageLoopFor (0.2);
    auto ready = describeWindowArea (content.getScreenBounds(), window.getPeer());
    // describeWindowArea must return an object, since its dynamic object is used without a check.
    ready.getDynamicObject()->setProperty ("ready", true);
    // std::endl flushes, so a test reading stdout gets the place while the window is still open.
    std::cout << juce::JSON::toString (ready, true).toStdString() << std::endl;
}

// Runs the message loop until the condition holds or the time is up; true when it held.
template <typename Condition>
bool runUntil (double seconds, Condition condition)
{
    // Example: seconds 30 sets end 30000 ms ahead. The condition is checked before any slice, so
    // one that already holds returns true at once.
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        runMessageLoopFor (0.02);
    }

    return true;
}

juce::Array<juce::var> copyFiles (const juce::StringArray& paths, const juce::File& folder)
{
    juce::Array<juce::var> copies;

    // The folder is made before any copy, even when nothing was dropped.
    if (! folder.createDirectory())
        throw HostError ("cannot make the folder " + folder.getFullPathName());

    for (const auto& path : paths)
    {
        const juce::File source (path);
        // Copies are named by file name only, flat in the one folder.
        const auto copy = folder.getChildFile (source.getFileName());

        if (! source.copyFileTo (copy))
            throw HostError ("cannot copy " + path + " to " + copy.getFullPathName());

        copies.add (copy.getFullPathName());
    }

    return copies;
}

int runDropTarget (const Arguments& args)
{
    // Arguments are read before requireDisplay, so a bad option fails the same way with or without
    // a display.
    const auto seconds = args.getNumber ("timeout", 30.0, 0.1, 3600.0);
    const auto topLeft = parseWindowPosition (args);
    requireDisplay ("drop-target");

    const auto here = juce::File::getCurrentWorkingDirectory();
    // A relative path is resolved from the working directory.
    DropArea area (args.has ("taking-file") ? here.getChildFile (args.get ("taking-file")) : juce::File());
    ToolWindow window ("mivo-host drop target", area, topLeft);
    announceWhenShowing (window, area);
    const auto dropped = runUntil (seconds, [&] { return ! area.dropped.isEmpty(); });

    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("files", area.dropped);

    // This also runs after a time-out, making the folder and listing no copies.
    if (args.has ("copy-to"))
        result->setProperty ("copies", copyFiles (area.dropped, here.getChildFile (args.get ("copy-to"))));

    result->setProperty ("timedOut", ! dropped);
    printJson (juce::var (result.get()));
    // The JSON is printed either way, with timedOut telling the two outcomes apart.
    return dropped ? 0 : 1;
}

int runDragSource (const Arguments& args)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args.positional (0));
    const auto seconds = args.getNumber ("timeout", 30.0, 0.1, 3600.0);
    const auto topLeft = parseWindowPosition (args);

    // The file is checked before the display, so a wrong path is reported first.
    if (! file.existsAsFile())
        throw HostError ("no such file: " + file.getFullPathName());

    requireDisplay ("drag-source");

    DragSource source (file);
    ToolWindow window ("mivo-host drag source", source, topLeft);
    announceWhenShowing (window, source);
    const auto finished = runUntil (seconds, [&] { return source.finished; });

    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    // started and finished are reported apart, so a test can tell a drag that never began from one
    // that never ended.
    result->setProperty ("started", source.started);
    result->setProperty ("finished", finished);
    printJson (juce::var (result.get()));
    return finished ? 0 : 1;
}
}

// In the help texts, the range and the default in brackets are only words. The actual limits are
// the ones passed to getNumber.
const CommandSpec dropTargetCommand{
    "drop-target",
    {},
    "Opens a window that takes dropped files, until the first drop or the time-out (then exits 1). Prints a "
    "line with the window's place once it shows, then the dropped files, as JSON.",
    {
        { "timeout", "SECONDS", "how long to wait for a drop, 0.1 to 3600 (30)" },
        { "copy-to", "FOLDER", "also copy the dropped files into this folder" },
        { "taking-file", "PATH", "write an empty file here once a drag over the window would drop if let go" },
        { "at", "X,Y", "where the window's top-left corner goes on the screen (centred)" },
    },
    runDropTarget,
};

const CommandSpec dragSourceCommand{
    "drag-source",
    { "FILE" },
    "Opens a window from which a mouse drag carries the file out through the system's drag and drop, for tests of "
    "a drop target. Prints a line with the window's place once it shows, then whether the drag finished.",
    {
        { "timeout", "SECONDS", "how long to wait for the drag to finish, 0.1 to 3600 (30)" },
        { "at", "X,Y", "where the window's top-left corner goes on the screen (centred)" },
    },
    runDragSource,
};
