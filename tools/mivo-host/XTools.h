#pragma once

#include "CommandLine.h"
#include "EditorActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Fails unless the command has an X display to open its window on.
void requireDisplay (const juce::String& command);

// Runs an X client (xdotool) to its end while the message loop goes on, so that the editor, whose events this loop
// delivers, handles what the tool does.
void runXTool (const juce::StringArray& command);

// Reads a screen area as the screen shows it, child windows of other clients included.
juce::Image grabScreenArea (juce::Rectangle<int> area);

// Saves a screenshot as a PNG file.
void writeScreenshot (const juce::Image& image, const juce::File& file);

// True once the peer's own window is on screen.
bool isWindowShowing (juce::ComponentPeer& peer);

// True once a window that another client placed inside the peer's window (an embedded editor) is on screen.
bool isEmbeddedWindowShowing (juce::ComponentPeer& peer);

// Shows a window as a dialog, which window managers keep at its own size, as a DAW's plug-in window, instead of
// filling the screen with it; centred, or with its top-left corner at the given point of the screen.
void showAsDialog (juce::ResizableWindow& window, std::optional<juce::Point<int>> topLeft);

// Gives a window on the desktop, not yet visible, the type that tells the window manager it is a dialog.
void markAsDialog (juce::ComponentPeer& peer);

// The window's place on the screen, as JSON for the other programs of a test; "ready" tells them it is showing.
juce::var describeWindowArea (juce::Rectangle<int> area, const juce::ComponentPeer* peer);

// The --at X,Y option of the commands that open a window.
std::optional<juce::Point<int>> parseWindowPosition (const Arguments& args);

// Runs the message loop for the given time.
void runMessageLoopFor (double seconds);
