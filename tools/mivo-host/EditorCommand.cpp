/*
 * Carries out the "editor" command, which plays the song in real time while a scripted session
 * runs against the plug-in's editor. runEditor reads the settings, the session plan and the action
 * script first, then loads the plug-in and builds a RealtimePlayer over the parameters named by
 * --automate. It then applies the starting state and waits for the plug-in to settle before
 * building the ActionRunner. With the audio running, runSessions opens an EditorWindow as often as
 * planned and hands each window to the runner. The report gathers the window's place, the
 * screenshot, the shot and block counts, and what the host reads afterwards, and is printed as
 * JSON.
 */
#include "ActionRunner.h"
#include "Commands.h"
#include "HostSupport.h"
#include "RealtimePlayer.h"
#include "XTools.h"

namespace
{
std::vector<EditorAction> readActions (const Arguments& args)
{
    // The file's actions come before the single --action ones; without --actions the text is
    // empty, so only the single ones remain.
    const auto fileText = args.has ("actions") ? readFile (args.get ("actions")).toString() : juce::String();
    return parseActions (fileText, args.getAll ("action"));
}

juce::File outputFile (const Arguments& args, const juce::String& name)
{
    // A relative path is taken from the working directory, and an absent option gives the default
    // juce::File(), which callers treat as nothing asked for.
    return args.has (name) ? juce::File::getCurrentWorkingDirectory().getChildFile (args.get (name)) : juce::File();
}

juce::File shotsFolder (const Arguments& args)
{
    const auto folder = outputFile (args, "shots");

    // This runs before the audio starts or the editor opens, so a folder that cannot be made ends
    // the run early.
    if (folder != juce::File() && ! folder.createDirectory())
        throw HostError ("cannot make the folder " + folder.getFullPathName());

    return folder;
}

juce::Array<juce::AudioProcessorParameter*> findAutomated (juce::AudioPluginInstance& plugin, const Arguments& args)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;

    // findParameter throws for an unknown name, so a misspelled --automate stops the run before
    // any playback.
    for (const auto& name : args.getAll ("automate"))
        parameters.add (findParameter (plugin, name));

    return parameters;
}

juce::var describeParameters (juce::AudioPluginInstance& plugin)
{
    auto* parameters = new juce::DynamicObject();

    // Only the plug-in's own parameters are listed, keyed by name; when two share a name, the
    // later one replaces the earlier.
    for (auto* parameter : plugin.getParameters())
    {
        if (! isOwnParameter (*parameter))
            continue;

        auto* entry = new juce::DynamicObject();

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            entry->setProperty ("id", hosted->getParameterID());

        entry->setProperty ("value", parameter->getValue());
        entry->setProperty ("text", parameter->getCurrentValueAsText());
        parameters->setProperty (parameter->getName (256), juce::var (entry));
    }

    return juce::var (parameters);
}

// How often and how long the editor opens, and what is kept of it.
struct SessionPlan
{
    // Checked to lie between 1 and 1000, with 1 when --opens is absent.
    int opens = 1;
    double seconds = 1.0;
    juce::File screenshot;
    std::optional<juce::Point<int>> topLeft;

    SessionPlan (const Arguments& args, const Timeline& timeline)
        : opens (args.getInt ("opens", 1, 1, 1000))
        , seconds ((double) timeline.toSamples (args.get ("length", "1s"), "--length") / timeline.sampleRate)
        , screenshot (outputFile (args, "screenshot"))
        , topLeft (parseWindowPosition (args))
    {
    }
};

// Opens the editor, runs the script and keeps the editor open for the planned time, as often as planned. The
// report gets where the editor was on the screen the first time and the last screenshot.
void runSessions (juce::AudioPluginInstance& plugin, ActionRunner& runner, const SessionPlan& plan,
                  juce::DynamicObject& report)
{
    for (int i = 0; i < plan.opens; ++i)
    {
        // Timed from before the window is built, so opening and waiting for the first paint count
        // toward plan.seconds.
        const auto opened = juce::Time::getMillisecondCounterHiRes();
        // Each window lives for one pass of the loop, so its destructor closes the editor before
        // the next one opens.
        EditorWindow window (plugin, plan.topLeft);
        window.waitUntilShowing();

        if (i == 0)
            report.setProperty ("editor", window.describe());

        runner.runAll (window);
        // The window stays open for the rest of the planned time; for example, 1 s with 0.3 s
        // spent opening and acting leaves 0.7 s.
        runMessageLoopFor (plan.seconds - (juce::Time::getMillisecondCounterHiRes() - opened) / 1000.0);

        // The screenshot is taken only in the last pass, while that window is still on screen.
        if (i == plan.opens - 1 && plan.screenshot != juce::File())
        {
            writeScreenshot (grabScreenArea (window.getEditorScreenArea()), plan.screenshot);
            report.setProperty ("screenshot", plan.screenshot.getFullPathName());
        }
    }

    // What the closed editor left for the message thread.
    runMessageLoopFor (0.1);
}

// Called after the audio has stopped, so it shows the values the session left behind.
void describeWhatTheHostSees (juce::AudioPluginInstance& plugin, juce::DynamicObject& report)
{
    report.setProperty ("program", plugin.getCurrentProgram());
    report.setProperty ("programName", plugin.getProgramName (plugin.getCurrentProgram()));
    report.setProperty ("parameters", describeParameters (plugin));
}

int runEditor (const Arguments& args)
{
    const auto settings = PlaybackSettings::fromArguments (args);
    const SessionPlan plan (args, settings.timeline);
    auto actions = readActions (args);
    // The arguments are parsed and the actions read before this check and before loading, so bad
    // input fails without opening anything.
    requireDisplay ("editor");

    auto plugin = loadPlugin (args.positional (0), settings.timeline.sampleRate, settings.getMaxBlockSize());
    RealtimePlayer audio (*plugin, settings, findAutomated (*plugin, args));
    applyStartingState (*plugin, args);
    // The starting state's changes reach the host before the runner and the audio begin.
    waitUntilPluginIsQuiet (*plugin);
    ActionRunner runner (*plugin, std::move (actions), shotsFolder (args));

    juce::DynamicObject::Ptr report (new juce::DynamicObject());
    audio.start();
    runSessions (*plugin, runner, plan, *report);
    // Stopped before the state is saved and read back, so neither runs while blocks are still
    // being processed.
    audio.stop();

    if (args.has ("state-out"))
        writeFile (args.get ("state-out"), getComponentState (*plugin));

    report->setProperty ("opens", plan.opens);
    report->setProperty ("blocks", audio.getBlockCount());
    report->setProperty ("shots", runner.getShots());
    describeWhatTheHostSees (*plugin, *report);
    printJson (juce::var (report.get()));
    return 0;
}

std::vector<OptionSpec> editorOptions()
{
    std::vector<OptionSpec> options{
        { "length", "TIME", "how long the editor stays open each time, at least (1s)" },
        { "action", "ACTION", "one action of the script below (repeatable)" },
        { "actions", "FILE", "actions one a line (# comments), run before the --action ones" },
        { "shots", "FOLDER", "where the shot actions save their PNG files" },
        { "screenshot", "FILE.png", "a screenshot of the editor just before it closes the last time" },
        { "at", "X,Y", "where the window's top-left corner goes on the screen (centred)" },
        { "opens", "N", "open and close the editor this often in one run, 1 to 1000 (1)" },
        { "automate", "NAME", "the audio thread sweeps this parameter all the while (repeatable)" },
    };

    // The shared playback and starting-state options follow the editor's own, and --state-out
    // comes last.
    options.insert (options.end(), PlaybackSettings::options().begin(), PlaybackSettings::options().end());
    options.insert (options.end(), startingStateOptions().begin(), startingStateOptions().end());
    options.push_back ({ "state-out", "FILE", "save the plug-in state at the end" });
    return options;
}
}

const CommandSpec editorCommand{
    "editor",
    { "BUNDLE.vst3" },
    "Opens the plug-in's editor in a window of its own while the song plays in real time, runs the actions, and "
    "prints the editor's place, the parameters and the program the host sees afterwards, as JSON.",
    editorOptions(),
    runEditor,
    actionLanguageHelp,
};
