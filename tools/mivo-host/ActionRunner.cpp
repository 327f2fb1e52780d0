#include "ActionRunner.h"
#include "HostSupport.h"
#include "XTools.h"

namespace
{
using Kind = EditorAction::Kind;

juce::StringArray moveTo (juce::Point<int> point)
{
    return { "xdotool", "mousemove", juce::String (point.x), juce::String (point.y) };
}

juce::StringArray moveThen (juce::Point<int> point, const juce::StringArray& then)
{
    auto words = moveTo (point);
    words.addArray (then);
    return words;
}

juce::StringArray withKeys (juce::StringArray words, const juce::StringArray& names)
{
    words.addArray (names);
    return words;
}

// Press, a few steps along the way with the pauses a hand would leave, release.
juce::StringArray dragBetween (juce::Point<int> from, juce::Point<int> to, const juce::String& button)
{
    constexpr int steps = 12;
    auto words = moveThen (from, { "mousedown", button, "sleep", "0.05" });

    for (int i = 1; i <= steps; ++i)
    {
        const auto point = from + (to - from) * i / steps;
        words.addArray ({ "mousemove", juce::String (point.x), juce::String (point.y), "sleep", "0.02" });
    }

    words.addArray ({ "mouseup", button });
    return words;
}

juce::StringArray xdotoolCommand (const EditorAction& action, juce::Point<int> editorOrigin)
{
    const auto point = [&] (size_t i) { return action.points[i].toScreen (editorOrigin); };
    const auto button = juce::String (action.button);
    const auto repeat = juce::String (action.count);

    switch (action.kind)
    {
        case Kind::move:
            return moveTo (point (0));
        case Kind::click:
            return moveThen (point (0), { "click", button });
        case Kind::doubleClick:
            return moveThen (point (0), { "click", "--repeat", "2", "--delay", "80", button });
        case Kind::press:
            return moveThen (point (0), { "mousedown", button });
        case Kind::release:
            return moveThen (point (0), { "mouseup", button });
        case Kind::drag:
            return dragBetween (point (0), point (1), button);
        case Kind::scroll:
            return moveThen (point (0), { "click", "--repeat", repeat, "--delay", "30", button });
        case Kind::key:
            return withKeys ({ "xdotool", "key", "--delay", "50" }, action.words);
        case Kind::keyDown:
            return withKeys ({ "xdotool", "keydown" }, action.words);
        case Kind::keyUp:
            return withKeys ({ "xdotool", "keyup" }, action.words);
        case Kind::type:
            return { "xdotool", "type", "--delay", "30", action.text };
        case Kind::wait:
        case Kind::shot:
        case Kind::awaitChange:
        case Kind::setParameter:
        case Kind::setProgram:
            break;
    }

    return {};
}

bool differsInArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const auto common = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    for (int y = common.getY(); y < common.getBottom(); ++y)
        for (int x = common.getX(); x < common.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

    return false;
}
}

ActionRunner::ActionRunner (juce::AudioPluginInstance& pluginToDrive, std::vector<EditorAction> actionsToRun,
                            const juce::File& folder)
    : plugin (pluginToDrive)
    , actions (std::move (actionsToRun))
    , shotsFolder (folder)
{
    juce::StringArray shotNames;

    for (const auto& action : actions)
    {
        if (action.kind == Kind::awaitChange && ! shotNames.contains (action.words[0]))
            throw HostError ("action \"" + action.source + "\": no shot " + action.words[0] + " is taken before it");

        if (action.kind == Kind::shot || action.kind == Kind::awaitChange)
            shotNames.add (action.text);

        if (action.kind == Kind::setParameter)
            findParameter (plugin, action.text);

        if (action.kind == Kind::setProgram && action.count >= plugin.getNumPrograms())
            throw HostError ("action \"" + action.source + "\": program must be from 0 to " +
                             juce::String (plugin.getNumPrograms() - 1));

        if ((action.kind == Kind::shot || action.kind == Kind::awaitChange) && shotsFolder == juce::File())
            throw HostError ("action \"" + action.source + "\": shots need --shots FOLDER");
    }
}

void ActionRunner::runAll (const EditorWindow& window)
{
    for (const auto& action : actions)
        run (action, window);
}

void ActionRunner::run (const EditorAction& action, const EditorWindow& window)
{
    switch (action.kind)
    {
        case Kind::wait:
            runMessageLoopFor (action.seconds);
            return;
        case Kind::shot:
            takeShot (action.text, window);
            return;
        case Kind::awaitChange:
            awaitChange (action, window);
            return;
        case Kind::setParameter:
            findParameter (plugin, action.text)->setValueNotifyingHost (action.value);
            return;
        case Kind::setProgram:
            plugin.setCurrentProgram (action.count);
            return;
        case Kind::move:
        case Kind::click:
        case Kind::doubleClick:
        case Kind::press:
        case Kind::release:
        case Kind::drag:
        case Kind::scroll:
        case Kind::key:
        case Kind::keyDown:
        case Kind::keyUp:
        case Kind::type:
            runXTool (xdotoolCommand (action, window.getEditorScreenArea().getPosition()));
            return;
    }
}

void ActionRunner::takeShot (const juce::String& name, const EditorWindow& window)
{
    // The editor paints on this message loop; it catches up with the input before the grab.
    runMessageLoopFor (0.15);
    const auto file = shotsFolder.getChildFile (name + ".png");
    grabScreenArea (window.getEditorScreenArea(), file);
    shots->setProperty (name, file.getFullPathName());
}

void ActionRunner::awaitChange (const EditorAction& action, const EditorWindow& window)
{
    const auto& earlier = action.words[0];
    const auto before = juce::ImageFileFormat::loadFrom (juce::File (shots->getProperty (earlier).toString()));
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + action.seconds * 1000.0;

    for (;;)
    {
        takeShot (action.text, window);
        const auto now = juce::ImageFileFormat::loadFrom (juce::File (shots->getProperty (action.text).toString()));

        if (differsInArea (before, now, action.area))
            return;

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            throw HostError ("action \"" + action.source + "\": the area still looked as in " + earlier + " after " +
                             juce::String (action.seconds) + " s");
    }
}
