#pragma once

#include "CommandLine.h"

#include <juce_graphics/juce_graphics.h>

// A point of an action: "X,Y" from the editor's top-left corner, or "@X,Y" on the screen.
struct ActionPoint
{
    juce::Point<int> position;
    bool onScreen = false;

    juce::Point<int> toScreen (juce::Point<int> editorOrigin) const
    {
        return onScreen ? position : editorOrigin + position;
    }
};

// "X,Y" in whole pixels from -10000 to 10000, or nothing when the text is not such a point.
std::optional<juce::Point<int>> readPoint (const juce::String& text);

// One step of a scripted session with the editor, as the user or the host would take it.
struct EditorAction
{
    enum class Kind
    {
        move,
        click,
        doubleClick,
        press,
        release,
        drag,
        scroll,
        key,
        keyDown,
        keyUp,
        type,
        wait,
        shot,
        awaitChange,
        awaitLike,
        awaitParameter,
        awaitProgram,
        awaitState,
        awaitFile,
        awaitNoFile,
        setParameter,
        setProgram
    };

    Kind kind;
    juce::String source;
    std::vector<ActionPoint> points;
    int button = 1;
    int count = 1;
    double seconds = 0.0;
    juce::StringArray words;
    juce::String text;
    float value = 0.0f;
    // How an awaited parameter compares with value: '=', '<' or '>'.
    char comparison = '=';
    juce::Rectangle<int> area;
};

// One action in its written form, for example "click 40,20" or "drag 10,5 200,5"; see actionLanguageHelp.
EditorAction parseAction (const juce::String& line);

// The actions of an actions file (one a line; blank lines and lines starting with # are skipped) followed by
// those given one by one.
std::vector<EditorAction> parseActions (const juce::String& fileText, const juce::StringArray& single);

extern const char* const actionLanguageHelp;
