#pragma once

#include "EditorActions.h"
#include "EditorWindow.h"

#include <map>

// Carries out the scripted actions on an open editor: input through xdotool, screenshots read from the screen, host
// changes through the plug-in's parameters and programs. The message loop runs all the while.
class ActionRunner
{
public:
    // Fails at once on a parameter, program or screenshot the script cannot have.
    ActionRunner (juce::AudioPluginInstance& plugin, std::vector<EditorAction> actions, const juce::File& shotsFolder);

    void runAll (const EditorWindow& window);

    // The screenshots taken so far, by name.
    juce::var getShots() const { return juce::var (shots.get()); }

private:
    void run (const EditorAction& action, const EditorWindow& window);
    // Saves the shot in the --shots folder and keeps it for the awaits that compare with it.
    void keepShot (const juce::String& name, const juce::Image& image);
    // Shoots the editor again and again until the area differs from the earlier shot (or, for awaitLike, looks as
    // in it again), or fails at the deadline.
    void awaitShot (const EditorAction& action, const EditorWindow& window);
    void awaitParameter (const EditorAction& action);
    // The program, then the program's values: the plug-in tells the host those a moment later.
    void awaitProgram (const EditorAction& action);
    void awaitState (const EditorAction& action);
    juce::String stateAttribute (const juce::String& name);

    juce::AudioPluginInstance& plugin;
    const std::vector<EditorAction> actions;
    const juce::File shotsFolder;
    juce::DynamicObject::Ptr shots{ new juce::DynamicObject() };
    std::map<juce::String, juce::Image> shotImages;
};
