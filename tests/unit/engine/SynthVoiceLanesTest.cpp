#include "Processor/Engine/SynthVoiceLanes.h"

#include "EngineTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr int numVoices = SynthVoiceLanes::maxVoices;

// What can be seen of a voice from outside.
auto observe (const SynthVoice& voice)
{
    const auto shape = EngineTestAccess::getShapeState (voice);
    const auto& filter = EngineTestAccess::getFilter (voice);
    return std::make_tuple (voice.isActive(), EngineTestAccess::getEnvelopeLevel (voice),
                            EngineTestAccess::getCurrentFrequency (voice), EngineTestAccess::getTableLevel (voice),
                            shape.from, shape.to, shape.crossfadeRemaining, shape.queued,
                            EngineTestAccess::getCoefficientCutoff (filter), EngineTestAccess::getTargetCutoff (filter),
                            EngineTestAccess::getPanLeftTarget (voice), EngineTestAccess::getPanRightTarget (voice),
                            EngineTestAccess::getDetuneRatio (voice));
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// Every sample of every channel the same to the bit; reports the first that is not.
::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (bitsOf (a.getSample (c, i)) != bitsOf (b.getSample (c, i)))
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i << ": " << a.getSample (c, i)
                                                     << " against " << b.getSample (c, i);

    return ::testing::AssertionSuccess();
}

struct Settings
{
    int oscillator;
    float cutoff, decay, level;
};

struct Case
{
    double rate;
    Settings settings;
};

// A voice's place in the stereo spread: its pan gains and detune.
struct Spread
{
    float left = 1.0f, right = 1.0f, cents = 0.0f;
};

// Eight voices driven twice alike: the lanes render one set, the other set renders voice by voice.
class TwinVoices
{
public:
    explicit TwinVoices (juce::int64 seed)
        : random (seed)
    {
    }

    template <typename Operation>
    void apply (int voice, Operation operation)
    {
        operation (lanes[(size_t) voice]);
        operation (alone[(size_t) voice]);
    }

    template <typename Operation>
    void applyToAll (Operation operation)
    {
        for (int v = 0; v < numVoices; ++v)
            apply (v, operation);
    }

    // Renders the voices given, in their order, into two copies of a buffer; false at the first difference.
    ::testing::AssertionResult render (const std::vector<int>& order, int numChannels, int length, int start, int count,
                                       const std::vector<float>& gain)
    {
        juce::AudioBuffer<float> out (numChannels, length);

        // Signed zeros too: only what a voice adds may change a sample.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                out.setSample (c, i, random.nextInt (4) == 0 ? -0.0f : random.nextFloat() - 0.5f);

        auto expected = out;
        std::vector<SynthVoice*> voices;

        for (auto v : order)
        {
            voices.push_back (&lanes[(size_t) v]);
            alone[(size_t) v].render (expected, start, count, gain.data());
        }

        SynthVoiceLanes::render (voices.data(), (int) voices.size(), out, start, count, gain.data());

        if (auto same = sameBits (out, expected); ! same)
            return same << " (" << voices.size() << " voices, " << count << " samples from " << start << ")";

        for (int v = 0; v < numVoices; ++v)
            if (observe (lanes[(size_t) v]) != observe (alone[(size_t) v]))
                return ::testing::AssertionFailure() << "voice " << v << " differs after rendering";

        return ::testing::AssertionSuccess();
    }

    juce::Random random;
    std::array<SynthVoice, numVoices> lanes, alone;
};

// Mostly the case's own settings, at times anything a host might send.
Settings varied (juce::Random& random, const Settings& base)
{
    auto s = base;
    const auto pick = [&random] (std::initializer_list<float> values)
    { return *(values.begin() + random.nextInt ((int) values.size())); };

    switch (random.nextInt (5))
    {
        case 0:
            s.oscillator = random.nextInt (7) - 2;
            break;
        case 1:
            s.cutoff = pick ({ 0.0f, 1.0f, random.nextFloat(), -0.5f, 1.5f, notANumber });
            break;
        case 2:
            s.decay = pick ({ 0.02f, 2.0f, random.nextFloat() * 2.0f, 0.001f, 40.0f, notANumber });
            break;
        case 3:
            s.level = pick ({ 0.0f, 1.0f, random.nextFloat(), notANumber });
            break;
        default:
            break;
    }

    return s;
}

// The run of a block in a buffer: mostly inside it, at times reaching past either end.
struct Block
{
    int length, start, count;
};

Block randomBlock (juce::Random& random)
{
    constexpr int sizes[] = { 1, 2, 3, 5, 16, 31, 32, 33, 64, 127, 480, 512, 1024, 4096 };
    const auto count = random.nextInt (3) == 0 ? 1 + random.nextInt (2000) : sizes[random.nextInt (std::size (sizes))];

    switch (random.nextInt (12))
    {
        case 0:
            return { count, -random.nextInt (count + 1), count };
        case 1:
            return { count, random.nextInt (count + 1), count };
        default:
            return { count + 40, random.nextInt (41), count };
    }
}

std::vector<float> gainRamp (juce::Random& random, int count)
{
    std::vector<float> gain ((size_t) count, 1.0f);
    const auto from = random.nextFloat(), to = random.nextFloat();

    if (random.nextBool())
        for (int i = 0; i < count; ++i)
            gain[(size_t) i] = from + (to - from) * (float) i / (float) count;

    return gain;
}
}

//==============================================================================
class SynthVoiceLanesMatch : public ::testing::TestWithParam<Case>
{
};

// Notes on the voices as the bank plays them: shared settings before every block, notes that glide on their own
// voice or jump on another, releases, a stereo spread, voices that decay away, and a few resets and new rates.
TEST_P (SynthVoiceLanesMatch, EveryVoiceAndSampleAsTheVoicesRenderedAlone)
{
    const auto& c = GetParam();
    TwinVoices twins ((juce::int64) c.rate);
    auto& random = twins.random;
    std::array<bool, numVoices> keyed{};
    std::array<Spread, numVoices> spread{};
    auto settings = c.settings;

    twins.applyToAll ([&] (SynthVoice& v) { v.prepare (c.rate); });

    for (double rendered = 0.0; rendered < 4.0 * c.rate;)
    {
        if (random.nextInt (4) == 0)
            settings = varied (random, random.nextInt (3) == 0 ? c.settings : settings);

        const auto play = [&] (int v)
        {
            const auto note = random.nextInt (10) == 0 ? random.nextInt (160) - 16 : 24 + random.nextInt (84);
            const auto velocity = random.nextInt (20) == 0 ? notANumber : random.nextFloat() * 1.2f;
            const auto glide = random.nextBool();
            twins.apply (v, [&] (SynthVoice& voice) { voice.startNote (note, velocity, glide); });
            keyed[(size_t) v] = true;
        };

        // A phrase note starts on every keyed voice at once, so their filters run in step.
        if (random.nextInt (4) == 0)
            for (int v = 0; v < numVoices; ++v)
                if (keyed[(size_t) v])
                    play (v);

        for (int n = random.nextInt (4); --n >= 0;)
            play (random.nextInt (numVoices));

        if (random.nextInt (6) == 0)
        {
            const auto v = random.nextInt (numVoices);
            twins.apply (v, [] (SynthVoice& voice) { voice.release(); });
            keyed[(size_t) v] = false;
        }

        // A stereo spread that moves now and then, given to every keyed voice before each block as the bank does.
        if (random.nextInt (8) == 0)
            for (auto& pan : spread)
                pan = { random.nextFloat(), random.nextInt (30) == 0 ? notANumber : random.nextFloat(),
                        random.nextFloat() * 30.0f - 15.0f };

        for (int v = 0; v < numVoices; ++v)
            if (keyed[(size_t) v])
                twins.apply (v,
                             [&] (SynthVoice& voice)
                             {
                                 const auto& pan = spread[(size_t) v];
                                 voice.setPan (pan.left, pan.right);
                                 voice.setDetune (pan.cents);
                             });

        if (random.nextInt (60) == 0)
        {
            const auto v = random.nextInt (numVoices);
            twins.apply (v, [] (SynthVoice& voice) { voice.reset(); });
            keyed[(size_t) v] = false;
        }

        // A new rate for every voice, or for one alone, whose lane then runs at a rate of its own.
        if (random.nextInt (150) == 0)
        {
            const auto rate = random.nextBool() ? c.rate : 44100.0 * (1 + random.nextInt (4));
            const auto prepare = [rate] (SynthVoice& v) { v.prepare (rate); };

            if (random.nextBool())
                twins.applyToAll (prepare);
            else
                twins.apply (random.nextInt (numVoices), prepare);
        }

        twins.applyToAll ([&] (SynthVoice& v)
                          { v.setParameters (settings.oscillator, settings.cutoff, settings.decay, settings.level); });

        // As the bank renders: every voice that sounds or is keyed, in order; at times any voices in any order.
        std::vector<int> order;

        for (int v = 0; v < numVoices; ++v)
            if (twins.lanes[(size_t) v].isActive() || keyed[(size_t) v])
                order.push_back (v);

        if (random.nextInt (4) == 0)
        {
            order.resize ((size_t) numVoices);
            std::iota (order.begin(), order.end(), 0);
            std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned) random.nextInt()));
            order.resize ((size_t) random.nextInt (numVoices + 1));
        }

        const auto block = randomBlock (random);
        const auto numChannels = random.nextInt (10) == 0 ? 1 + 2 * random.nextInt (2) : 2;
        ASSERT_TRUE (
            twins.render (order, numChannels, block.length, block.start, block.count, gainRamp (random, block.count)))
            << "after " << rendered << " samples";
        rendered += block.count;
    }
}

INSTANTIATE_TEST_SUITE_P (
    RatesShapesAndEnds, SynthVoiceLanesMatch,
    ::testing::Values (Case{ 44100.0, { 0, 0.0f, 0.02f, 0.8f } }, Case{ 48000.0, { 1, 1.0f, 2.0f, 1.0f } },
                       Case{ 88200.0, { 2, 0.0f, 2.0f, 0.5f } }, Case{ 96000.0, { 3, 1.0f, 0.02f, 0.8f } },
                       Case{ 176400.0, { 2, 1.0f, 2.0f, 0.8f } }, Case{ 192000.0, { 3, 0.0f, 0.02f, 1.0f } }));
