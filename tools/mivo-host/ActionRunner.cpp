/*
 * Turns each scripted editor action into either an xdotool command line or work the host does
 * itself on the message loop: screenshots, waits, parameter and program changes, and awaits that
 * look at a condition until a deadline. The constructor checks the whole script before anything
 * runs, so a bad shot name, parameter, program or missing shots folder fails before the editor is
 * touched. runAll then runs the actions in script order. keepShot files each shot and keeps its
 * image in shotImages, where later awaitShot calls find it by name. Every await goes through
 * awaitUntil, which pumps the message loop in 20 ms steps and throws HostError saying what still
 * held at the deadline.
 */
#include "ActionRunner.h"
#include "HostSupport.h"
#include "XTools.h"

namespace
{
using Kind = EditorAction::Kind;

// The base of every pointer command; the other builders append their words, so xdotool moves first
// and then acts at that point.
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
    // Twelve steps after the press. Multiplying before dividing makes the last step land exactly
    // on `to`: from (100, 50) to (160, 74) the first step is (105, 52) and the twelfth is (160,
    // 74).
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
    // Script points are turned into screen coordinates from the editor's origin, which the caller
    // reads afresh for each action.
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
            // Two clicks 80 ms apart.
            return moveThen (point (0), { "click", "--repeat", "2", "--delay", "80", button });
        case Kind::press:
            return moveThen (point (0), { "mousedown", button });
        case Kind::release:
            return moveThen (point (0), { "mouseup", button });
        case Kind::drag:
            return dragBetween (point (0), point (1), button);
        case Kind::scroll:
            // The action's button clicked `count` times, 30 ms apart.
            return moveThen (point (0), { "click", "--repeat", repeat, "--delay", "30", button });
        case Kind::key:
            return withKeys ({ "xdotool", "key", "--delay", "50" }, action.words);
        case Kind::keyDown:
            return withKeys ({ "xdotool", "keydown" }, action.words);
        case Kind::keyUp:
            return withKeys ({ "xdotool", "keyup" }, action.words);
        case Kind::type:
            // The whole text goes as one word, typed with 30 ms between keystrokes.
            return { "xdotool", "type", "--delay", "30", action.text };
        case Kind::wait:
        case Kind::shot:
        case Kind::awaitChange:
        case Kind::awaitLike:
        case Kind::awaitParameter:
        case Kind::awaitProgram:
        case Kind::awaitState:
        case Kind::awaitFile:
        case Kind::awaitNoFile:
        case Kind::setParameter:
        case Kind::setProgram:
            // The host carries these kinds out itself. They get no command, and run never sends
            // them here.
            break;
    }

    return {};
}

bool differsInArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Only pixels inside the area and both images count. An area outside either image leaves
    // nothing to compare and reads as "no difference", so awaitChange there would time out and
    // awaitLike would pass at once.
    const auto common = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    for (int y = common.getY(); y < common.getBottom(); ++y)
        for (int x = common.getX(); x < common.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

    return false;
}

bool isShotAwait (const EditorAction& action)
{
    return action.kind == Kind::awaitChange || action.kind == Kind::awaitLike;
}

bool takesShot (const EditorAction& action)
{
    return action.kind == Kind::shot || isShotAwait (action);
}

// The editor paints on this message loop; it catches up with the input before the grab.
juce::Image shootEditor (const EditorWindow& window)
{
    runMessageLoopFor (0.15);
    return grabScreenArea (window.getEditorScreenArea());
}

void checkProgram (const EditorAction& action, juce::AudioPluginInstance& plugin)
{
    // Only the upper bound is checked here. With 32 programs, a count of 32 fails with "program
    // must be from 0 to 31".
    if ((action.kind == Kind::setProgram || action.kind == Kind::awaitProgram) &&
        action.count >= plugin.getNumPrograms())
        throw HostError ("action \"" + action.source + "\": program must be from 0 to " +
                         juce::String (plugin.getNumPrograms() - 1));
}

bool compares (float value, const EditorAction& action)
{
    constexpr float tolerance = 0.0005f;

    switch (action.comparison)
    {
        case '<':
            return value < action.value;
        case '>':
            return value > action.value;
        default:
            // Any other comparison character means "equal" within the tolerance: 0.5003 matches
            // 0.5, 0.501 does not.
            return std::abs (value - action.value) <= tolerance;
    }
}

// Runs the message loop until the condition holds; at the deadline fails with what was still the case.
void awaitUntil (const EditorAction& action, const std::function<bool()>& holds,
                 const std::function<juce::String()>& stillTheCase)
{
    // The condition is looked at before the clock, so there is always at least one look, and a
    // condition that already holds returns without running the loop.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + action.seconds * 1000.0;

    while (! holds())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            throw HostError ("action \"" + action.source + "\": " + stillTheCase() + " after " +
                             juce::String (action.seconds) + " s");

        runMessageLoopFor (0.02);
    }
}

void awaitFile (const EditorAction& action, bool present)
{
    // Relative names are taken from the current working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (action.text);
    awaitUntil (
        action, [&] { return file.exists() == present; },
        [&] {
            return present ? "no file " + file.getFullPathName()
                           : "the file " + file.getFullPathName() + " was still there";
        });
}
}

ActionRunner::ActionRunner (juce::AudioPluginInstance& pluginToDrive, std::vector<EditorAction> actionsToRun,
                            const juce::File& folder)
    : plugin (pluginToDrive)
    , actions (std::move (actionsToRun))
    , shotsFolder (folder)
{
    // Shot names in script order, so an await can compare only with a shot taken before it. An
    // await's own result is filed too, under its text, and later awaits may use it.
    juce::StringArray shotNames;

    for (const auto& action : actions)
    {
        if (isShotAwait (action) && ! shotNames.contains (action.words[0]))
            throw HostError ("action \"" + action.source + "\": no shot " + action.words[0] + " is taken before it");

        if (takesShot (action))
            shotNames.add (action.text);

        // Looked up here only so that a wrong name fails before the run; the result is dropped.
        if (action.kind == Kind::setParameter || action.kind == Kind::awaitParameter)
            findParameter (plugin, action.text);

        checkProgram (action, plugin);

        // A default-constructed File stands for "no --shots given".
        if (takesShot (action) && shotsFolder == juce::File())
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
            keepShot (action.text, shootEditor (window));
            return;
        case Kind::awaitChange:
        case Kind::awaitLike:
            awaitShot (action, window);
            return;
        case Kind::awaitParameter:
            awaitParameter (action);
            return;
        case Kind::awaitProgram:
            awaitProgram (action);
            return;
        case Kind::awaitState:
            awaitState (action);
            return;
        case Kind::awaitFile:
        case Kind::awaitNoFile:
            awaitFile (action, action.kind == Kind::awaitFile);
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
            // The editor's position is read for each action, so input follows the window if it has
            // moved.
            runXTool (xdotoolCommand (action, window.getEditorScreenArea().getPosition()));
            return;
    }
}

void ActionRunner::keepShot (const juce::String& name, const juce::Image& image)
{
    const auto file = shotsFolder.getChildFile (name + ".png");
    writeScreenshot (image, file);
    // A later shot of the same name replaces the earlier one, both in the map and in the report.
    shotImages[name] = image;
    shots->setProperty (name, file.getFullPathName());
}

void ActionRunner::awaitShot (const EditorAction& action, const EditorWindow& window)
{
    const auto& earlier = action.words[0];
    // A copy taken once, before the loop; the constructor has made sure the name exists, so at()
    // finds it.
    const auto before = shotImages.at (earlier);
    const auto wantsChange = action.kind == Kind::awaitChange;
    juce::Image latest;

    awaitUntil (
        action,
        [&]
        {
            // Each look takes a fresh shot after 0.15 s of message loop. When the loop ends,
            // `latest` is the shot that met the condition, and that one is kept under the action's
            // text.
            latest = shootEditor (window);
            return differsInArea (before, latest, action.area) == wantsChange;
        },
        [&]
        {
            return juce::String (wantsChange ? "the area still looked as in "
                                             : "the area still looked other than in ") +
                   earlier;
        });
    keepShot (action.text, latest);
}

void ActionRunner::awaitParameter (const EditorAction& action)
{
    auto* parameter = findParameter (plugin, action.text);
    awaitUntil (
        action, [&] { return compares (parameter->getValue(), action); },
        [&]
        {
            // Going through unsigned char keeps a comparison character with its high bit set from
            // turning negative. A failure reads, for example, "Cutoff was still 0.2, not >0.5".
            return action.text + " was still " + juce::String (parameter->getValue()) + ", not " +
                   juce::String::charToString ((juce::juce_wchar) (unsigned char) action.comparison) +
                   juce::String (action.value);
        });
}

void ActionRunner::awaitProgram (const EditorAction& action)
{
    awaitUntil (
        action, [&] { return plugin.getCurrentProgram() == action.count; },
        [&] { return "the program was still " + juce::String (plugin.getCurrentProgram()); });
    // Reaching the program is not enough: waits until the plug-in has also finished telling the
    // host the program's values.
    waitUntilPluginIsQuiet (plugin);
}

void ActionRunner::awaitState (const EditorAction& action)
{
    const auto& expected = action.words[0];
    awaitUntil (
        action, [&] { return stateAttribute (action.text) == expected; },
        [&] { return "the state's " + action.text + " was still \"" + stateAttribute (action.text) + "\""; });
}

juce::String ActionRunner::stateAttribute (const juce::String& name)
{
    // The state is read and parsed afresh on every look. State that is not XML yields an empty
    // string, so an await for an empty value passes on it.
    const auto state = getComponentState (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? xml->getStringAttribute (name) : juce::String();
}
