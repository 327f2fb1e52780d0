/*
 * Checks the words after a command's name against its CommandSpec, reads them back as typed
 * values, and builds the usage text a command prints. The Arguments constructor walks the words
 * once. It fills the positionals in order and records every option twice: in a map that keeps the
 * last value, for has and get, and in two parallel lists that keep every value in order, for
 * getAll. Numbers pass through readNumber, which accepts only a whole trimmed text, and then
 * through parseNumber or parseInt, which throw HostError naming the field and its range.
 */
#include "CommandLine.h"

namespace
{
// Whole limits print without a fraction, so a rule reads "from 0 to 3600" and not with decimals.
// The 1e15 bound keeps the int64 cast in range. A limit such as 0.1 falls through to juce::String
// (double).
juce::String formatLimit (double value)
{
    return value == std::floor (value) && std::abs (value) < 1e15 ? juce::String ((juce::int64) value)
                                                                  : juce::String (value);
}

juce::String rangeRule (const juce::String& what, const char* kind, double low, double high)
{
    return what + " must be " + kind + " from " + formatLimit (low) + " to " + formatLimit (high);
}

// The words of a text in lines of at most the given width, each line indented.
juce::String wrap (const juce::String& text, const juce::String& indent, int width)
{
    juce::String wrapped, line;

    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        // A line breaks only when it already holds a word, so a word longer than the width still
        // gets a line of its own. Example at width 104: a line of 100 characters plus a 5-letter
        // word gives 100 + 1 + 5 = 106, which is over the width, so the line is written out first.
        if (line.isNotEmpty() && line.length() + 1 + word.length() > width)
        {
            wrapped << indent << line << "\n";
            line.clear();
        }

        line << (line.isEmpty() ? "" : " ") << word;
    }

    // The last line is always added, so an empty text still yields the indent and a newline.
    return wrapped + indent + line + "\n";
}

juce::String helpHint (const CommandSpec& command)
{
    return " (mivo-host " + command.name + " --help lists what it takes)";
}
}

juce::String CommandSpec::usage() const
{
    auto text = "  mivo-host " + name;

    for (const auto& word : positionals)
        text << " " << word;

    text << " [options]\n" << wrap (summary, "      ", 104);

    for (const auto& option : options)
    {
        // Flags show only their name, and other options show their placeholder, as in "--timeout
        // SECONDS". Padding to 26 lines the help texts up in one column.
        auto left = "--" + option.name + (option.isFlag() ? juce::String() : " " + option.value);
        text << "        " << left.paddedRight (' ', 26) << " " << option.help << "\n";
    }

    // details is appended as it stands, so it must carry its own line breaks.
    return text + details;
}

Arguments::Arguments (const juce::StringArray& words, const CommandSpec& command)
{
    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];

        // Any word not starting with "--" counts as positional, a negative number or "-x"
        // included. Only as many as the spec lists are accepted.
        if (! word.startsWith ("--"))
        {
            if (positionals.size() >= command.positionals.size())
                throw HostError ("unexpected argument " + word + helpHint (command));

            positionals.add (word);
            continue;
        }

        const auto name = word.substring (2);
        const auto spec = std::find_if (command.options.begin(), command.options.end(),
                                        [&] (const auto& option) { return option.name == name; });

        if (spec == command.options.end())
            throw HostError ("unknown option " + word + " for " + command.name + helpHint (command));

        // A flag is stored as "1" so that has() and get() see it like any other option.
        juce::String value = "1";

        if (! spec->isFlag())
        {
            if (i + 1 >= words.size())
                throw HostError ("option " + word + " needs a value: " + word + " " + spec->value);

            // The next word is taken as the value whatever it looks like, even when it starts with
            // "--".
            value = words[++i];
        }

        options.add (name);
        optionValues.add (value);
        // set keeps only the last value of a repeated option, while options and optionValues keep
        // each one for getAll.
        values.set (name, value);
    }

    // The first absent positional is named. For example, drag-source with no words fails with
    // "missing FILE".
    if (positionals.size() < command.positionals.size())
        throw HostError ("missing " + command.positionals[positionals.size()] + helpHint (command));
}

juce::String Arguments::get (const juce::String& name, const juce::String& fallback) const
{
    return has (name) ? values[name] : fallback;
}

juce::StringArray Arguments::getAll (const juce::String& name) const
{
    juce::StringArray all;

    for (int i = 0; i < options.size(); ++i)
        if (options[i] == name)
            all.add (optionValues[i]);

    return all;
}

double Arguments::getNumber (const juce::String& name, double fallback, double low, double high) const
{
    // The fallback is returned unchecked; only a value actually given is range-checked.
    return has (name) ? parseNumber (get (name), "--" + name, low, high) : fallback;
}

int Arguments::getInt (const juce::String& name, int fallback, int low, int high) const
{
    return has (name) ? parseInt (get (name), "--" + name, low, high) : fallback;
}

std::optional<double> readNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    // The whole trimmed text must be consumed by strtod. "12abc" fails because end stops at 'a',
    // and an empty text fails.
    if (trimmed.isEmpty() || end == start || *end != 0)
        return {};

    return value;
}

double parseNumber (const juce::String& text, const juce::String& what, double low, double high)
{
    const auto value = readNumber (text);

    // Written as a negated range test so that NaN, which compares false with everything, is
    // refused too.
    if (! value || ! (*value >= low && *value <= high))
        throw HostError (rangeRule (what, "a number", low, high) + ": " + text);

    return *value;
}

int parseInt (const juce::String& text, const juce::String& what, int low, int high)
{
    const auto value = readNumber (text);

    // "2.5" fails the floor test, while "1e3" passes as 1000. The cast happens only after the
    // range check, so it always fits an int.
    if (! value || *value != std::floor (*value) || ! (*value >= low && *value <= high))
        throw HostError (rangeRule (what, "a whole number", low, high) + ": " + text);

    return (int) *value;
}
