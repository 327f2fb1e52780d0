// One thread renders blocks and changes the configuration while another regenerates and publishes phrases, as
// the audio and message threads do, and makes a library's phrases for a new bar length; the blocks also play the
// library's phrases and, offline or now and then, make their own. Built with ThreadSanitizer, which reports any
// data race; the checks below catch a lost regeneration and a slot that mixes two configurations.

#include "PhraseSettings.h"
#include "Processor/Engine/PhraseEngine.h"
#include "Processor/Engine/PhraseLibrary.h"

#include "PhraseFingerprint.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{
// Each configuration allows one pad and has its own step length, so every event tells which configuration
// made its phrase, and a phrase made of two configurations shows as a pad off its step grid.
struct Variant
{
    int division, pad, stepLength;
};

constexpr Variant variants[] = { { 1, 5, 48 }, { 2, 7, 24 }, { 3, 9, 12 } };
constexpr int numBlocks = 20000;
constexpr int blockSize = 512;
constexpr double sampleRate = 32768.0;
constexpr double bpm = 3840.0; // one block = one quarter note = 48 ticks

int failures = 0;

void fail (const char* what, int block)
{
    if (++failures <= 10)
        std::fprintf (stderr, "block %d: %s\n", block, what);
}

PhraseConfig settingsOf (const Variant& variant)
{
    return phraseSettings (variant.division, 1.0f, 0.35f, 0.0f, 3, PadMask (1) << variant.pad, 0);
}

void configure (PhraseEngine& engine, const Variant& variant)
{
    engine.configure (settingsOf (variant));
}

const Variant* variantOfPad (int pad)
{
    for (const auto& variant : variants)
        if (variant.pad == pad)
            return &variant;

    return nullptr;
}

void checkBlock (const EngineEvent* events, int count, int block, bool retriggered)
{
    for (int i = 0; i < count; ++i)
    {
        const auto* variant = variantOfPad (events[i].pad);

        if (variant == nullptr || events[i].pad != events[0].pad)
        {
            fail ("events of one block come from more than one phrase", block);
            return;
        }

        // Offsets of steps on the 12-tick grid are exact: 128 samples per 12 ticks.
        const auto tick = (long long) block * 48 + events[i].sampleOffset * 48 / blockSize;

        if (! retriggered && (events[i].sampleOffset % 128 != 0 || tick % variant->stepLength != 0))
            fail ("a step off the grid of its phrase's configuration", block);
    }
}
}

int main()
{
    {
        auto slot = std::make_unique<PhraseSlot>();
        generatePhrase (*slot, pinnedConfig());

        if (fingerprint (*slot) != pinnedFingerprint)
            fail ("this build generates a different phrase", -1);
    }

    PhraseLibrary library ({ settingsOf (variants[2]) });
    library.prepare (ticksPerBarOf (4, 4));
    auto engine = std::make_unique<PhraseEngine>();
    engine->setLibrary (&library);
    engine->prepare (sampleRate);
    configure (*engine, variants[0]);
    engine->applyPendingRegeneration();

    std::atomic<bool> audioDone{ false };
    int lastVariant = 0;

    std::thread audio (
        [&]
        {
            EngineEvent events[PhraseEngine::maxEventsPerBlock];

            for (int block = 0; block < numBlocks; ++block)
            {
                // Stretches of a steady configuration, in which phrases get published, alternate with stretches
                // that change it every block, in which generations are overtaken by newer configurations.
                const bool churn = (block / 400) % 2 == 1;
                lastVariant = churn ? block % 3 : (block / 40) % 3;
                configure (*engine, variants[lastVariant]);

                const bool retrigger = block % 11 == 0;

                if (retrigger)
                    engine->requestRetrigger (block % blockSize);

                if (block % 997 == 0)
                    engine->resetPlayback();

                engine->setOffline ((block / 1000) % 2 == 1);

                const int numerator = (block / 37) % 2 == 0 ? 4 : 3;
                const int count = engine->renderBlockEvents (blockSize, true, false, bpm, numerator, 4, block, events,
                                                             PhraseEngine::maxEventsPerBlock);
                checkBlock (events, count, block, retrigger);
                std::this_thread::sleep_for (std::chrono::microseconds (20)); // an audio block's pace, roughly
            }

            audioDone = true;
        });

    int published = 0;
    std::uint32_t readCount = 0;

    for (int turn = 0; ! audioDone; ++turn)
    {
        published += engine->applyPendingRegeneration() ? 1 : 0;
        engine->isPublishedNonEmpty();

        // A change of the whole patch publishes the phrase of its own settings ahead of the blocks.
        if (turn % 3 == 0)
            engine->publishPhraseFor (settingsOf (variants[(turn / 3) % 3]));

        if (turn == 50)
            library.prepare (ticksPerBarOf (3, 4));

        // Drain the played pads as the pad grid does.
        auto& ring = engine->getPlayedPads();
        const auto written = ring.getWriteCount();

        if (written - readCount > (std::uint32_t) PlayedPadRing::size)
            readCount = written - PlayedPadRing::size;

        for (; readCount != written; ++readCount)
        {
            const int pad = ring.getEntry (readCount);

            if (pad != -1 && variantOfPad (pad) == nullptr)
                fail ("the ring holds a pad no phrase plays", -1);
        }
    }

    audio.join();
    EngineEvent events[PhraseEngine::maxEventsPerBlock];

    // A phrase published after the last block waits for a block that reads the configuration after it, as a host's
    // next block does: one more block of the same configuration and bar.
    const int lastNumerator = ((numBlocks - 1) / 37) % 2 == 0 ? 4 : 3;
    configure (*engine, variants[lastVariant]);
    engine->renderBlockEvents (blockSize, true, false, bpm, lastNumerator, 4, numBlocks - 1, events,
                               PhraseEngine::maxEventsPerBlock);

    // Every change must end in a published phrase of the last configuration.
    for (int attempt = 0; attempt < 10 && engine->getPendingRegenerations() != 0; ++attempt)
        engine->applyPendingRegeneration();

    if (engine->getPendingRegenerations() != 0)
        fail ("the pending regenerations were never cleared", numBlocks);

    const int count = engine->renderBlockEvents (blockSize, true, false, bpm, 3, 4, numBlocks, events,
                                                 PhraseEngine::maxEventsPerBlock);

    if (count == 0 || events[0].pad != variants[lastVariant].pad)
        fail ("the last configuration's phrase was not published", numBlocks);

    if (published < 10)
        fail ("too few phrases were published to test anything", numBlocks);

    std::printf ("%d blocks rendered, %d phrases published, %d failures\n", numBlocks, published, failures);
    return failures == 0 ? 0 : 1;
}
