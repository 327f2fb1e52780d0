#include "Commands.h"

#include <iostream>

namespace
{
const char* usage = "usage: mivo-host info|state|render|validate BUNDLE.vst3 [options]";
}

int main (int argc, char** argv)
{
    juce::StringArray words;
    for (int i = 1; i < argc; ++i)
        words.add (juce::String::fromUTF8 (argv[i]));

    if (words.isEmpty())
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    const auto command = words[0];
    words.remove (0);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        const Arguments args (words);

        if (command == "info")
            return runInfo (args);
        if (command == "state")
            return runState (args);
        if (command == "render")
            return runRender (args);
        if (command == "validate")
            return runValidate (args);
        if (command == "restore")
            return runRestore (args);

        throw HostError ("unknown command " + command + "; " + usage);
    }
    catch (const HostError& error)
    {
        std::cerr << "mivo-host: " << error.what() << std::endl;
        return 2;
    }
}
