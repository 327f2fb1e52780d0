/*
 * Entry point of mivo-host: turns argv into words, finds the command the first word names in a
 * fixed table, and either prints usage or runs it with the remaining words parsed against its
 * spec. Help is answered before the JUCE GUI initialiser is created, and any std::exception that
 * escapes becomes one line on stderr and exit code 2.
 */
#include "Commands.h"
#include "HostSupport.h"

#include <iostream>

namespace
{
// The order here is the order usage lists the commands in.
const CommandSpec* const commands[] = { &infoCommand,       &stateCommand,     &renderCommand, &validateCommand,
                                        &restoreCommand,    &sequenceCommand,  &editorCommand, &dropTargetCommand,
                                        &dragSourceCommand, &blockCallsCommand };

const char* const notes =
    "A TIME is beats at the tempo (2), seconds (2.5s) or samples (1000smp), from 0 to 3600 s. Commands print\n"
    "JSON on stdout; a bad argument or a failure prints one line on stderr and exits 2. The window commands need\n"
    "an X display with a window manager, and xdotool for input.\n";

// With only null every command is listed; otherwise just that one, followed by the shared notes.
juce::String usage (const CommandSpec* only = nullptr)
{
    juce::String text = "usage: mivo-host COMMAND [arguments] [options]   (mivo-host COMMAND --help for one)\n\n";

    for (const auto* command : commands)
        if (only == nullptr || only == command)
            text << command->usage() << "\n";

    return text + notes;
}

// Exact name match; an unknown name throws instead of returning null.
const CommandSpec* findCommand (const juce::String& name)
{
    for (const auto* command : commands)
        if (command->name == name)
            return command;

    throw HostError ("unknown command " + name + " (mivo-host --help lists the commands)");
}

bool asksForHelp (const juce::StringArray& words)
{
    return words.contains ("--help") || words.contains ("-h");
}

int runCommand (juce::StringArray words)
{
    // No words, or help as the first word, prints the full usage and exits 0.
    if (words.isEmpty() || words[0] == "--help" || words[0] == "-h")
    {
        std::cout << usage();
        return 0;
    }

    const auto* command = findCommand (words[0]);
    words.remove (0);

    // A command with no further words, or with --help or -h anywhere after it, prints only its own
    // usage.
    if (words.isEmpty() || asksForHelp (words))
    {
        std::cout << usage (command);
        return 0;
    }

    // Kept alive for the whole run of the command.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return command->run (Arguments (words, *command));
}
}

int main (int argc, char** argv)
{
    juce::StringArray words;
    // argv[0], the program name, is skipped.
    for (int i = 1; i < argc; ++i)
        words.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return runCommand (words);
    }
    catch (const std::exception& error)
    {
        std::cerr << "mivo-host: " << error.what() << std::endl;
        return 2;
    }
}
