#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <stdexcept>
#include <vector>

// A failure the tool reports as one line and a non-zero exit.
struct HostError : std::runtime_error
{
    explicit HostError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};

class Arguments;

// One option of a command: "--name VALUE", or a flag when it takes no value.
struct OptionSpec
{
    juce::String name, value, help;

    bool isFlag() const { return value.isEmpty(); }
};

// What a command takes, as the usage text shows it and as its arguments are checked.
struct CommandSpec
{
    juce::String name;
    juce::StringArray positionals;
    juce::String summary;
    std::vector<OptionSpec> options;
    int (*run) (const Arguments&);
    juce::String details = {};

    juce::String usage() const;
};

// The command line after the command's name: its positional words and "--name value" options (repeatable).
// Options the command does not take and a wrong number of positional words are refused here.
class Arguments
{
public:
    Arguments (const juce::StringArray& words, const CommandSpec& command);

    juce::String positional (int index) const { return positionals[index]; }
    bool has (const juce::String& name) const { return values.containsKey (name); }
    juce::String get (const juce::String& name, const juce::String& fallback = {}) const;
    juce::StringArray getAll (const juce::String& name) const;

    // A number within [low, high]; the message names the option and the rule it broke.
    double getNumber (const juce::String& name, double fallback, double low, double high) const;
    int getInt (const juce::String& name, int fallback, int low, int high) const;

private:
    juce::StringArray positionals;
    juce::StringPairArray values;
    juce::StringArray options, optionValues;
};

// A whole text read as a number, or nothing when it is not one.
std::optional<double> readNumber (const juce::String& text);

// Numbers of the command line and of its compound fields, each checked against its range.
double parseNumber (const juce::String& text, const juce::String& what, double low, double high);
int parseInt (const juce::String& text, const juce::String& what, int low, int high);
