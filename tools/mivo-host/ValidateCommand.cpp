/*
 * Runs a fixed series of host checks on one bundle and prints each result plus an overall pass
 * flag as JSON; the exit code is 1 when any check fails. The checks are the bus layout, processing
 * across prepare, release and reset, six sample rates with an irregular cycle of block sizes, a
 * nine-step sweep of each of the plug-in's own parameters, and repeated loading. playChord drives
 * every audio check, and findBadSample scans each block it renders. An empty string from either
 * means nothing was wrong.
 */
#include "Commands.h"
#include "HostSupport.h"

namespace
{
// Collects one JSON entry per check in the order added; allPassed stays false once any check
// fails.
struct Report
{
    juce::Array<juce::var> checks;
    bool allPassed = true;

    void add (const juce::String& name, bool passed, const juce::String& detail = {})
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("check", name);
        entry->setProperty ("passed", passed);
        // An entry has a "detail" key only when a reason was given, so passing checks carry just
        // their name and result.
        if (detail.isNotEmpty())
            entry->setProperty ("detail", detail);
        checks.add (juce::var (entry));
        allPassed = allPassed && passed;
    }
};

// Sound that a host may send to the output: finite and within full scale.
juce::String findBadSample (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            // Exactly ±1.0 still passes; only NaN, infinities and anything beyond full scale is
            // reported.
            if (! std::isfinite (x) || std::abs (x) > 1.0f)
                return "sample " + juce::String (i) + " of channel " + juce::String (c) + " is " + juce::String (x);
        }

    return {};
}

// Plays a held chord through blocks of the given sizes; returns the first bad sample found, if any.
juce::String playChord (juce::AudioPluginInstance& plugin, const std::vector<int>& blockSizes, int totalSamples)
{
    // 4096 is the largest block any check asks for, and resizing with avoidReallocating keeps
    // later, smaller blocks in this allocation.
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), 4096);
    juce::MidiBuffer midi;
    int done = 0;

    for (size_t i = 0; done < totalSamples; ++i)
    {
        // Block sizes cycle through the list and the last block is cut to what remains; for
        // example, 256-sample blocks over 24000 samples give 93 full blocks and a final 192.
        const auto length = juce::jmin (blockSizes[i % blockSizes.size()], totalSamples - done);
        midi.clear();

        // The notes start at sample 0 of the first block and are never released, so the chord
        // holds for the whole run.
        if (done == 0)
            for (auto note : { 48, 55, 60, 64, 67, 72, 79, 84, 91 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

        buffer.setSize (buffer.getNumChannels(), length, false, false, true);
        buffer.clear();
        plugin.processBlock (buffer, midi);

        // Stops at the first bad block, so the detail names only the first fault.
        if (auto bad = findBadSample (buffer); bad.isNotEmpty())
            return bad;

        done += length;
        pumpMessages();
    }

    return {};
}

int runValidate (const Arguments& args)
{
    const auto bundle = args.positional (0);
    const auto repeats = args.getInt ("repeat", 5, 1, 1000);
    Report report;

    {
        auto plugin = loadPlugin (bundle, 44100.0, 512);
        report.add ("no input bus", plugin->getBusCount (true) == 0);
        report.add ("mono output accepted", setOutputChannels (*plugin, 1));
        report.add ("stereo output accepted", setOutputChannels (*plugin, 2));

        for (auto channels : { 3, 4, 6 })
            report.add (juce::String (channels) + " output channels refused", ! setOutputChannels (*plugin, channels));

        // Puts the layout back to stereo before playing, whatever the refused attempts left
        // behind.
        setOutputChannels (*plugin, 2);

        plugin->prepareToPlay (44100.0, 512);
        auto bad = playChord (*plugin, { 512 }, 44100);
        plugin->releaseResources();
        plugin->prepareToPlay (48000.0, 256);
        bad += playChord (*plugin, { 256 }, 24000);
        plugin->reset();
        bad += playChord (*plugin, { 256 }, 24000);
        plugin->releaseResources();
        // The three results are appended, so the string stays empty only if all three runs were
        // clean.
        report.add ("process across prepare, release and reset", bad.isEmpty(), bad);
    }

    for (auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        auto plugin = loadPlugin (bundle, rate, 4096);
        plugin->prepareToPlay (rate, 4096);
        // One second of sound at each rate, at least one block of every size in the cycle.
        const auto bad = playChord (*plugin, { 1, 4096, 64, 7, 512, 333, 2048, 1, 128 }, (int) rate);
        plugin->releaseResources();
        report.add ("sample rate " + juce::String (rate) + " with varying blocks", bad.isEmpty(), bad);
    }

    {
        auto plugin = loadPlugin (bundle, 48000.0, 512);
        plugin->prepareToPlay (48000.0, 512);

        for (auto* parameter : plugin->getParameters())
        {
            if (! isOwnParameter (*parameter))
                continue;

            const auto original = parameter->getValue();
            juce::String bad;

            // Sets the values 0, 0.125, … 1 in turn, playing 4096 samples at each, and stops at
            // the first fault.
            for (int step = 0; step <= 8 && bad.isEmpty(); ++step)
            {
                parameter->setValueNotifyingHost ((float) step / 8.0f);
                bad = playChord (*plugin, { 512 }, 4096);
            }

            // The next parameter's sweep then starts from the plug-in's earlier settings, not this
            // parameter's last step.
            parameter->setValueNotifyingHost (original);
            report.add ("sweep " + parameter->getName (256), bad.isEmpty(), bad);
        }

        plugin->releaseResources();
    }

    {
        juce::String bad;

        for (int i = 0; i < repeats && bad.isEmpty(); ++i)
        {
            // A fresh instance each time, destroyed at the end of the iteration.
            auto plugin = loadPlugin (bundle, 44100.0, 512);
            plugin->prepareToPlay (44100.0, 512);
            bad = playChord (*plugin, { 512 }, 2048);
            plugin->releaseResources();
        }

        report.add ("load and unload " + juce::String (repeats) + " times", bad.isEmpty(), bad);
    }

    const juce::DynamicObject::Ptr result (new juce::DynamicObject());
    result->setProperty ("passed", report.allPassed);
    result->setProperty ("checks", report.checks);
    printJson (juce::var (result.get()));
    return report.allPassed ? 0 : 1;
}
}

const CommandSpec validateCommand{
    "validate",
    { "BUNDLE.vst3" },
    "Runs a host's checks on the plug-in (buses, rates, block sizes, parameter sweeps, reloading) as JSON; exits 1 "
    "when one fails.",
    {
        { "repeat", "N", "how often to load and unload it, 1 to 1000 (5)" },
    },
    runValidate,
};
