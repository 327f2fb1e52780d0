#include "Processor/Engine/SynthVoiceLanes.h"

#include "Processor/Engine/CutoffScale.h"

#include <cstdint>
#include <cstring>

namespace
{
// GCC's and Clang's vector types of 16 bytes: four lanes to an SSE register, the baseline of every x86-64
// processor, so the Linux and Windows builds need no other instruction set.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
using Float2 = float __attribute__ ((vector_size (8)));
using Double2 = double __attribute__ ((vector_size (16)));

template <typename Result, typename Operand, typename Operation>
Result eachGroup (const Operand& a, const Operand& b, Operation operation) noexcept
{
    Result result;

    for (size_t g = 0; g < std::size (result.v); ++g)
        result.v[g] = operation (a.v[g], b.v[g]);

    return result;
}

// Which lanes a condition holds in: -1 there, 0 elsewhere, four lanes to a register.
template <int groups>
struct LaneMask
{
    Int4 v[(size_t) groups];

    static LaneMask fromBits (unsigned bits) noexcept
    {
        LaneMask mask;

        for (int g = 0; g < groups; ++g)
        {
            const auto b = (std::int32_t) ((bits >> (4 * g)) & 15u);
            mask.v[g] = (Int4{ b, b, b, b } & Int4{ 1, 2, 4, 8 }) != 0;
        }

        return mask;
    }

    // Bit k is set where lane k holds.
    unsigned bits() const noexcept
    {
        unsigned result = 0;

        for (int g = 0; g < groups; ++g)
            result |= (unsigned) __builtin_ia32_movmskps ((Float4) v[g]) << (4 * g);

        return result;
    }

    friend LaneMask operator& (LaneMask a, LaneMask b) noexcept
    {
        return eachGroup<LaneMask> (a, b, [] (Int4 x, Int4 y) { return x & y; });
    }

    friend LaneMask operator| (LaneMask a, LaneMask b) noexcept
    {
        return eachGroup<LaneMask> (a, b, [] (Int4 x, Int4 y) { return x | y; });
    }

    friend LaneMask andNot (LaneMask a, LaneMask b) noexcept
    {
        return eachGroup<LaneMask> (a, b, [] (Int4 x, Int4 y) { return x & ~y; });
    }
};

// One float per lane, four lanes to a register. The arithmetic is the plain single-precision arithmetic of each
// lane; a float stands for the same value in every lane.
template <int groups>
struct LaneFloats
{
    using Mask = LaneMask<groups>;

    Float4 v[(size_t) groups];

    LaneFloats() = default;

    LaneFloats (float x) noexcept
    {
        for (auto& group : v)
            group = Float4{ x, x, x, x };
    }

    float operator[] (int lane) const noexcept { return v[lane / 4][lane % 4]; }
    void set (int lane, float x) noexcept { v[lane / 4][lane % 4] = x; }

    friend LaneFloats operator+ (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<LaneFloats> (a, b, [] (Float4 x, Float4 y) { return x + y; });
    }

    friend LaneFloats operator- (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<LaneFloats> (a, b, [] (Float4 x, Float4 y) { return x - y; });
    }

    friend LaneFloats operator* (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<LaneFloats> (a, b, [] (Float4 x, Float4 y) { return x * y; });
    }

    friend LaneFloats operator/ (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<LaneFloats> (a, b, [] (Float4 x, Float4 y) { return x / y; });
    }

    friend Mask operator<(LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<Mask> (a, b, [] (Float4 x, Float4 y) { return x < y; });
    }

    friend Mask operator> (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<Mask> (a, b, [] (Float4 x, Float4 y) { return x > y; });
    }

    friend Mask operator>= (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<Mask> (a, b, [] (Float4 x, Float4 y) { return x >= y; });
    }

    friend Mask operator== (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<Mask> (a, b, [] (Float4 x, Float4 y) { return x == y; });
    }

    friend Mask operator!= (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<Mask> (a, b, [] (Float4 x, Float4 y) { return x != y; });
    }

    // a where the mask holds, else b.
    friend LaneFloats select (Mask mask, LaneFloats a, LaneFloats b) noexcept
    {
        LaneFloats result;

        for (int g = 0; g < groups; ++g)
            result.v[g] = (Float4) (((Int4) a.v[g] & mask.v[g]) | ((Int4) b.v[g] & ~mask.v[g]));

        return result;
    }

    // The lanes where the mask holds, 0 in the others.
    friend LaneFloats keep (Mask mask, LaneFloats a) noexcept
    {
        LaneFloats result;

        for (int g = 0; g < groups; ++g)
            result.v[g] = (Float4) ((Int4) a.v[g] & mask.v[g]);

        return result;
    }

    // The lanes where the mask does not hold, 0 in the others.
    friend LaneFloats keepUnless (Mask mask, LaneFloats a) noexcept
    {
        LaneFloats result;

        for (int g = 0; g < groups; ++g)
            result.v[g] = (Float4) ((Int4) a.v[g] & ~mask.v[g]);

        return result;
    }

    // b < a ? b : a, as juce::jmin (a, b).
    friend LaneFloats minimum (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<LaneFloats> (a, b, [] (Float4 x, Float4 y) { return y < x ? y : x; });
    }

    // a > b ? a : b.
    friend LaneFloats maximum (LaneFloats a, LaneFloats b) noexcept
    {
        return eachGroup<LaneFloats> (a, b, [] (Float4 x, Float4 y) { return x > y ? x : y; });
    }

    friend LaneFloats absolute (LaneFloats a) noexcept
    {
        LaneFloats result;

        for (int g = 0; g < groups; ++g)
            result.v[g] = (Float4) ((Int4) a.v[g] & 0x7fffffff);

        return result;
    }

    friend Mask isFinite (LaneFloats a) noexcept
    {
        Mask result;

        for (int g = 0; g < groups; ++g)
            result.v[g] = ((Int4) a.v[g] & 0x7f800000) != 0x7f800000;

        return result;
    }

    friend Mask isNaN (LaneFloats a) noexcept
    {
        return eachGroup<Mask> (a, a, [] (Float4 x, Float4 y) { return x != y; });
    }
};

// Calls the function with the index of every set bit, lowest first.
template <typename Function>
void forEachLane (unsigned bits, Function function) noexcept
{
    for (; bits != 0; bits &= bits - 1)
        function (__builtin_ctz (bits));
}
}

//==============================================================================
// The state of one render of up to 4 × groups voices, one voice per lane. Lanes beyond the voices given repeat the
// first voice and are never written back. A voice that is not sounding keeps its state as it is: its lane runs on
// with a silent input, and its result is thrown away.
template <int groups>
class SynthVoiceLanes::Lanes
{
public:
    static constexpr int numLanes = 4 * groups;
    static constexpr int runLength = 32;

    Lanes (SynthVoice* const* voices, int numVoices) noexcept;

    void render (float* const* channels, int numChannels, int begin, int end, int startSample,
                 const float* gain) noexcept;

    // Writes the lanes still sounding back into their voices.
    void store() noexcept;

private:
    using Floats = LaneFloats<groups>;
    using Mask = LaneMask<groups>;

    // Which ramps run in the lane, and whether it sounds.
    void markLane (int lane, bool rendering, bool active) noexcept;
    void loadOscillator (int lane, bool active) noexcept;
    // Returns whether the lane is in its release.
    bool loadEnvelope (int lane, bool active) noexcept;
    void loadTableLevel (int lane) noexcept;
    void loadFilter (int lane) noexcept;
    void loadFilterSettings (int lane) noexcept;
    void loadOutput (int lane, bool rendering) noexcept;
    void storeLane (int lane, bool active) noexcept;
    void setStep (int lane, double step) noexcept { phaseStep[lane / 2][lane % 2] = step; }

    Mask advanceEnvelope() noexcept;
    void advancePhase() noexcept;
    Floats readTables (const Int4* offsets) const noexcept;
    Floats oscillator (unsigned& crossfadesEnded) noexcept;
    Floats filter (Floats x, Mask& failed) noexcept;
    Floats renderSample (float gain) noexcept;
    void mixSample (float* const* channels, int numChannels, int index, Floats sample) noexcept;
    void mixSteadyStereo (float* const* channels, int start, const Floats* samples, int count) const noexcept;
    static void addInOrder (float& out, const Floats& contributions, int count) noexcept;

    [[gnu::noinline]] void chooseTableLevels (unsigned lanes, Floats increment) noexcept;
    [[gnu::noinline]] void recalculateCoefficients (unsigned lanes) noexcept;
    [[gnu::noinline]] void finishSample (unsigned crossfadesEnded, unsigned failed, unsigned stopped) noexcept;

    SynthVoice* voice[(size_t) numLanes];
    int numVoices;
    unsigned sounding = 0;
    Mask soundingMask;
    // The lanes whose ramp runs in this render; the others hold their target.
    unsigned frequencyRamps = 0, cutoffRamps = 0, levelRamps = 0, velocityRamps = 0, panLeftRamps = 0,
             panRightRamps = 0;
    unsigned crossfading = 0;
    bool oneRate = true;
    // Whether a lane may still be in its attack or release; once none is, none will be in this render.
    bool shaping = true;

    Floats phase, frequency, detuneRatio, frequencyLimit;
    Double2 phaseStep[(size_t) (2 * groups)], sampleRate[(size_t) (2 * groups)];
    // The table level's range of phase increments: above the upper limit or at or below the lower one, it is
    // chosen anew.
    Floats upperLimit, lowerLimit;
    const float* segments = Wavetables::get().getSegments();
    // Where the segments of each lane's shapes at its table level start.
    Int4 fromTable[(size_t) groups], toTable[(size_t) groups];
    Floats crossfadeRemaining;

    Floats envelopeLevel, attackPosition, attackLength, attackStartLevel, releasePosition, releaseLength,
        releaseStartLevel, decayCoefficient;
    Mask releasing;

    Floats cutoff, filterEnvelope, filterEnvelopeCoefficient, smoothedCutoff, coefficientCutoff, recalcCounter, g, h,
        s1, s2, smoothingCoefficient, topCutoff;

    Floats level, velocity, panLeft, panRight;
    Mask panActive;
    unsigned pannedLanes = 0;
};

template <int groups>
SynthVoiceLanes::Lanes<groups>::Lanes (SynthVoice* const* voices, int count) noexcept
    : numVoices (count)
{
    unsigned releasingLanes = 0;

    for (int k = 0; k < numLanes; ++k)
    {
        voice[k] = voices[k < numVoices ? k : 0];
        const auto rendering = k < numVoices;
        const auto active = rendering && voice[k]->isActive();

        markLane (k, rendering, active);
        loadOscillator (k, active);
        releasingLanes |= loadEnvelope (k, active) ? 1u << k : 0;
        loadFilter (k);
        loadFilterSettings (k);
        loadOutput (k, rendering);
    }

    soundingMask = Mask::fromBits (sounding);
    releasing = Mask::fromBits (releasingLanes);
    panActive = Mask::fromBits (pannedLanes);
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::markLane (int lane, bool rendering, bool active) noexcept
{
    const auto& v = *voice[lane];
    const auto bit = 1u << lane;

    if (rendering)
    {
        levelRamps |= v.level.isSmoothing() ? bit : 0;
        velocityRamps |= v.velocity.isSmoothing() ? bit : 0;
        panLeftRamps |= v.panLeft.isSmoothing() ? bit : 0;
        panRightRamps |= v.panRight.isSmoothing() ? bit : 0;
    }

    if (active)
    {
        sounding |= bit;
        frequencyRamps |= v.frequency.isSmoothing() ? bit : 0;
        cutoffRamps |= v.filter.cutoff.isSmoothing() ? bit : 0;
        crossfading |= v.crossfadeRemaining > 0 ? bit : 0;
    }
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::loadOscillator (int lane, bool active) noexcept
{
    auto& v = *voice[lane];

    // A steady pitch has one phase step, and its table level is chosen with it.
    setStep (lane, active && ! v.frequency.isSmoothing() ? v.nextPhaseStep() : 0.0);
    loadTableLevel (lane);
    frequency.set (lane, v.frequency.getTargetValue());
    detuneRatio.set (lane, v.detuneRatio);
    frequencyLimit.set (lane, v.frequencyLimit);
    sampleRate[lane / 2][lane % 2] = v.sampleRate;
    oneRate = oneRate && v.filter.sampleRate == voice[0]->filter.sampleRate;
    phase.set (lane, v.phase);
    crossfadeRemaining.set (lane, (float) v.crossfadeRemaining);
}

template <int groups>
bool SynthVoiceLanes::Lanes<groups>::loadEnvelope (int lane, bool active) noexcept
{
    const auto& e = voice[lane]->envelope;
    envelopeLevel.set (lane, e.level);
    attackLength.set (lane, (float) e.attackLength);
    // A silent lane stays in the decay, at level 0.
    attackPosition.set (lane, (float) (active ? e.attackPosition : e.attackLength));
    attackStartLevel.set (lane, e.attackStartLevel);
    releasePosition.set (lane, (float) e.releasePosition);
    releaseLength.set (lane, (float) e.releaseLength);
    releaseStartLevel.set (lane, e.releaseStartLevel);
    decayCoefficient.set (lane, e.decayCoefficient);
    return active && e.releasing;
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::loadFilterSettings (int lane) noexcept
{
    const auto& f = voice[lane]->filter;
    filterEnvelopeCoefficient.set (lane, f.envelopeCoefficient);
    smoothingCoefficient.set (lane, f.smoothingCoefficient);
    topCutoff.set (lane, f.topCutoff);
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::loadOutput (int lane, bool rendering) noexcept
{
    const auto& v = *voice[lane];
    level.set (lane, v.level.getTargetValue());
    velocity.set (lane, v.velocity.getTargetValue());
    panLeft.set (lane, v.panLeft.getTargetValue());
    panRight.set (lane, v.panRight.getTargetValue());
    pannedLanes |= rendering && v.panActive ? 1u << lane : 0;
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::loadTableLevel (int lane) noexcept
{
    const auto& v = *voice[lane];
    const auto tableLevel = v.tableLevel;
    const auto levelIndex = juce::jlimit (0, Wavetables::numLevels - 1, tableLevel);
    const auto tableOf = [&] (int shape)
    { return Wavetables::segmentOffset (juce::jlimit (0, Wavetables::numShapes - 1, shape), levelIndex); };

    fromTable[lane / 4][lane % 4] = tableOf (v.shapeFrom);
    toTable[lane / 4][lane % 4] = tableOf (v.shape);
    // No level yet: any increment chooses one. The lowest level has no lower limit.
    upperLimit.set (lane, tableLevel < 0 ? -1.0f : v.levelLimit[(size_t) tableLevel]);
    lowerLimit.set (lane, tableLevel > 0 ? v.levelLimit[(size_t) tableLevel - 1] : -1.0f);
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::loadFilter (int lane) noexcept
{
    const auto& f = voice[lane]->filter;
    const auto active = ((sounding >> lane) & 1u) != 0;

    cutoff.set (lane, f.cutoff.getTargetValue());
    filterEnvelope.set (lane, f.envelopeLevel);
    smoothedCutoff.set (lane, f.smoothedCutoff);
    coefficientCutoff.set (lane, f.coefficientCutoff);
    recalcCounter.set (lane, (float) f.recalcCounter);
    g.set (lane, f.g);
    h.set (lane, f.h);
    // A silent lane filters silence from silence, so its state never runs into denormals.
    s1.set (lane, active ? f.s1 : 0.0f);
    s2.set (lane, active ? f.s2 : 0.0f);
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::storeLane (int lane, bool active) noexcept
{
    auto& v = *voice[lane];
    v.phase = phase[lane];
    v.crossfadeRemaining = (int) crossfadeRemaining[lane];

    auto& e = v.envelope;
    e.level = envelopeLevel[lane];
    e.attackPosition = (int) attackPosition[lane];
    e.releasePosition = (int) releasePosition[lane];
    e.releasing = ((releasing.bits() >> lane) & 1u) != 0;
    e.active = active;

    auto& f = v.filter;
    f.envelopeLevel = filterEnvelope[lane];
    f.smoothedCutoff = smoothedCutoff[lane];
    f.coefficientCutoff = coefficientCutoff[lane];
    f.recalcCounter = (int) recalcCounter[lane];
    f.g = g[lane];
    f.h = h[lane];
    f.s1 = s1[lane];
    f.s2 = s2[lane];
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::store() noexcept
{
    forEachLane (sounding, [this] (int k) { storeLane (k, true); });
}

//==============================================================================
template <int groups>
#if JUCE_GCC || JUCE_CLANG
// Everything per sample is inlined into the loop; the rare events stay calls.
[[gnu::flatten]]
#endif
void SynthVoiceLanes::Lanes<groups>::render (float* const* channels, int numChannels, int begin, int end,
                                              int startSample, const float* gain) noexcept
{
    // Steady pan gains on two channels, the common case: each run is mixed in a pass of its own.
    const auto steadyStereo =
        numChannels == 2 && (panLeftRamps | panRightRamps) == 0 && pannedLanes == (1u << numVoices) - 1;
    Floats run[(size_t) runLength] = {};

    for (int runStart = begin; runStart < end; runStart += runLength)
    {
        const auto count = juce::jmin (runLength, end - runStart);

        for (int j = 0; j < count; ++j)
        {
            const auto i = runStart + j;
            const auto sample = renderSample (gain[i - startSample]);

            if (steadyStereo)
                run[j] = sample;
            else
                mixSample (channels, numChannels, i, sample);
        }

        if (steadyStereo)
            mixSteadyStereo (channels, runStart, run, count);
    }
}

template <int groups>
LaneFloats<groups> SynthVoiceLanes::Lanes<groups>::renderSample (float gain) noexcept
{
    const auto stopped = advanceEnvelope();
    advancePhase();
    unsigned crossfadesEnded = 0;
    const auto w = oscillator (crossfadesEnded);
    const auto x = keep (soundingMask, envelopeLevel * w);
    Mask failed;
    const auto low = filter (x, failed);
    // A filter that failed gives 0 and starts again from its reset at the end of the sample.
    const auto y = keepUnless (failed, keep (soundingMask, low));

    // A silent voice still advances its level, velocity and pan ramps.
    forEachLane (levelRamps, [this] (int k) { level.set (k, voice[k]->level.getNextValue()); });
    forEachLane (velocityRamps, [this] (int k) { velocity.set (k, voice[k]->velocity.getNextValue()); });

    if (((stopped | failed).bits() | crossfadesEnded) != 0)
        finishSample (crossfadesEnded, failed.bits(), stopped.bits());

    return velocity * (y * gain * level);
}

// Returns the lanes whose voice stops on this sample.
template <int groups>
LaneMask<groups> SynthVoiceLanes::Lanes<groups>::advanceEnvelope() noexcept
{
    auto next = envelopeLevel * decayCoefficient;
    auto stop = next < 0.001f;

    if (shaping)
    {
        const auto attacking = andNot (attackPosition < attackLength, releasing);
        shaping = ((releasing | attacking) & soundingMask).bits() != 0;
        const auto releaseNext = releasePosition + 1.0f;
        const auto releaseFraction = releaseNext / releaseLength;
        const auto released = (1.0f - minimum (1.0f, releaseFraction)) * releaseStartLevel;
        const auto attackNext = attackPosition + 1.0f;
        const auto attacked = attackNext / attackLength * (1.0f - attackStartLevel) + attackStartLevel;
        const auto releaseEnds = releasing & (releaseNext >= releaseLength);

        next = select (releasing, released, select (attacking, attacked, next));
        stop = releaseEnds | andNot (stop, releasing | attacking);
        releasePosition = select (releasing, releaseNext, releasePosition);
        attackPosition = select (attacking, attackNext, attackPosition);
        releasing = andNot (releasing, releaseEnds);
    }

    envelopeLevel = keepUnless (stop, next);
    return stop & soundingMask;
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::advancePhase() noexcept
{
    // A gliding pitch steps as SynthVoice::nextPhaseStep does; a steady one keeps the step it was loaded with.
    if (const auto ramps = frequencyRamps & sounding; ramps != 0)
    {
        forEachLane (ramps, [this] (int k) { frequency.set (k, voice[k]->frequency.getNextValue()); });
        const auto f = frequency * detuneRatio;
        const auto increment = keep (isFinite (f), minimum (absolute (f), frequencyLimit));

        if (const auto reselect = ((increment > upperLimit) | (lowerLimit >= increment)).bits() & ramps; reselect != 0)
            chooseTableLevels (reselect, increment);

        for (int gi = 0; gi < groups; ++gi)
        {
            const auto inc = increment.v[gi];
            const auto low = Double2{ (double) inc[0], (double) inc[1] } / sampleRate[2 * gi];
            const auto high = Double2{ (double) inc[2], (double) inc[3] } / sampleRate[2 * gi + 1];
            phaseStep[2 * gi] = low;
            phaseStep[2 * gi + 1] = high;
        }
    }

    // The phase steps in double precision, as in the voice.
    for (int gi = 0; gi < groups; ++gi)
    {
        const auto p = phase.v[gi];
        const auto low = Double2{ (double) p[0], (double) p[1] } + phaseStep[2 * gi];
        const auto high = Double2{ (double) p[2], (double) p[3] } + phaseStep[2 * gi + 1];
        const auto next = Float4{ (float) low[0], (float) low[1], (float) high[0], (float) high[1] };
        phase.v[gi] = next - (Float4) ((Int4) Float4{ 1.0f, 1.0f, 1.0f, 1.0f } & (next >= 1.0f));
    }
}

template <int groups>
LaneFloats<groups> SynthVoiceLanes::Lanes<groups>::readTables (const Int4* offsets) const noexcept
{
    Floats result;

    for (int gi = 0; gi < groups; ++gi)
    {
        const auto x = phase.v[gi] * (float) Wavetables::tableSize;
        const auto index = __builtin_convertvector(x, Int4);
        const auto fraction = x - __builtin_convertvector(index, Float4);
        const auto at = offsets[gi] + ((index & (Wavetables::tableSize - 1)) << 1);

        const auto segment = [&] (int j)
        {
            Float2 pair;
            std::memcpy (&pair, segments + at[j], sizeof (pair));
            return pair;
        };

        const auto low = __builtin_shufflevector (segment (0), segment (1), 0, 1, 2, 3);
        const auto high = __builtin_shufflevector (segment (2), segment (3), 0, 1, 2, 3);
        const auto start = __builtin_shufflevector (low, high, 0, 2, 4, 6);
        const auto rise = __builtin_shufflevector (low, high, 1, 3, 5, 7);
        result.v[gi] = start + rise * fraction;
    }

    return result;
}

template <int groups>
LaneFloats<groups> SynthVoiceLanes::Lanes<groups>::oscillator (unsigned& crossfadesEnded) noexcept
{
    auto w = readTables (fromTable);

    if (const auto fading = crossfading & sounding; fading != 0)
    {
        const auto fadeMask = Mask::fromBits (fading);
        crossfadeRemaining = select (fadeMask, crossfadeRemaining - 1.0f, crossfadeRemaining);
        const auto b = readTables (toTable);
        const auto blend = 1.0f - crossfadeRemaining / (float) SynthVoice::crossfadeLength;
        w = select (fadeMask, w + (b - w) * blend, w);
        crossfadesEnded = (fadeMask & (crossfadeRemaining == 0.0f)).bits();
    }

    return w;
}

template <int groups>
LaneFloats<groups> SynthVoiceLanes::Lanes<groups>::filter (Floats x, Mask& failed) noexcept
{
    forEachLane (cutoffRamps & sounding, [this] (int k) { cutoff.set (k, voice[k]->filter.cutoff.getNextValue()); });

    // The envelope never falls below 0, so a level of 0 stays 0 without the voice's test for it.
    const auto decayed = filterEnvelope * filterEnvelopeCoefficient;
    filterEnvelope = keepUnless (decayed < 1.0e-4f, decayed);

    // The voice's clamp: 180 below 180, else at most the top; with a top of at least 180 it is a max of a min.
    const auto fc = maximum (minimum (topCutoff, (filterEnvelope * 3.0f + 1.0f) * cutoff), CutoffScale::lowestHz);
    smoothedCutoff = smoothedCutoff + (fc - smoothedCutoff) * smoothingCoefficient;
    smoothedCutoff = select (absolute (fc - smoothedCutoff) < 0.001f, fc, smoothedCutoff);

    const auto differs = smoothedCutoff != coefficientCutoff;
    recalcCounter = recalcCounter + keep (differs, Floats (1.0f));

    if (const auto due = (differs & (recalcCounter >= 16.0f)).bits() & sounding; due != 0)
        recalculateCoefficients (due);

    const auto low = VoiceFilter::step (x, g, h, s1, s2);

    // The voice resets its filter on a non-finite input, cutoff or output. The input and the cutoff are finite by
    // construction (a bounded envelope times a table value; a cutoff clamped to its range and smoothed from a
    // finite value), so only the output is looked at here: its difference from itself is NaN when it is not finite.
    failed = isNaN (low - low) & soundingMask;
    return low;
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::mixSample (float* const* channels, int numChannels, int index,
                                                Floats sample) noexcept
{
    if (numChannels < 1)
        return;

    forEachLane (panLeftRamps, [this] (int k) { panLeft.set (k, voice[k]->panLeft.getNextValue()); });
    forEachLane (panRightRamps, [this] (int k) { panRight.set (k, voice[k]->panRight.getNextValue()); });

    if (numChannels == 1)
    {
        addInOrder (channels[0][index], sample, numVoices);
        return;
    }

    addInOrder (channels[0][index], select (panActive, panLeft * sample, sample), numVoices);
    addInOrder (channels[1][index], select (panActive, panRight * sample, sample), numVoices);

    if (numChannels > 2)
    {
        const auto centre = select (panActive, (panRight + panLeft) * 0.5f * sample, sample);

        for (int c = 2; c < numChannels; ++c)
            addInOrder (channels[c][index], centre, numVoices);
    }
}

// Turns the run around to one row of samples per lane, then adds the rows to four samples at a time, lane after
// lane, so every sample still takes the voices in order.
template <int groups>
void SynthVoiceLanes::Lanes<groups>::mixSteadyStereo (float* const* channels, int start, const Floats* samples,
                                                      int count) const noexcept
{
    Float4 rows[(size_t) numLanes][(size_t) runLength / 4];

    for (int j = 0; j < count; j += 4)
    {
        for (int gi = 0; gi < groups; ++gi)
        {
            const auto s01 = __builtin_shufflevector (samples[j].v[gi], samples[j + 1].v[gi], 0, 4, 1, 5);
            const auto s23 = __builtin_shufflevector (samples[j + 2].v[gi], samples[j + 3].v[gi], 0, 4, 1, 5);
            const auto t01 = __builtin_shufflevector (samples[j].v[gi], samples[j + 1].v[gi], 2, 6, 3, 7);
            const auto t23 = __builtin_shufflevector (samples[j + 2].v[gi], samples[j + 3].v[gi], 2, 6, 3, 7);
            rows[4 * gi][j / 4] = __builtin_shufflevector (s01, s23, 0, 1, 4, 5);
            rows[4 * gi + 1][j / 4] = __builtin_shufflevector (s01, s23, 2, 3, 6, 7);
            rows[4 * gi + 2][j / 4] = __builtin_shufflevector (t01, t23, 0, 1, 4, 5);
            rows[4 * gi + 3][j / 4] = __builtin_shufflevector (t01, t23, 2, 3, 6, 7);
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        const auto& pan = c == 0 ? panLeft : panRight;
        Float4 gains[(size_t) numLanes];

        for (int k = 0; k < numLanes; ++k)
            gains[k] = Float4{ pan[k], pan[k], pan[k], pan[k] };

        auto* out = channels[c] + start;
        int j = 0;

        for (; j + 4 <= count; j += 4)
        {
            Float4 sum;
            std::memcpy (&sum, out + j, sizeof (sum));

            for (int k = 0; k < numVoices; ++k)
                sum += gains[k] * rows[k][j / 4];

            std::memcpy (out + j, &sum, sizeof (sum));
        }

        for (; j < count; ++j)
            for (int k = 0; k < numVoices; ++k)
                out[j] += pan[k] * rows[k][j / 4][j % 4];
    }
}

// Adds the lanes one after another, so the sum rounds as the voices' own renders did.
template <int groups>
void SynthVoiceLanes::Lanes<groups>::addInOrder (float& out, const Floats& contributions, int count) noexcept
{
    auto sum = out;

    for (int k = 0; k < count; ++k)
        sum += contributions[k];

    out = sum;
}

//==============================================================================
template <int groups>
void SynthVoiceLanes::Lanes<groups>::chooseTableLevels (unsigned lanes, Floats increment) noexcept
{
    forEachLane (lanes,
                 [&] (int k)
                 {
                     auto& v = *voice[k];
                     v.tableLevel = v.chooseTableLevel (increment[k]);
                     loadTableLevel (k);
                 });
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::recalculateCoefficients (unsigned lanes) noexcept
{
    while (lanes != 0)
    {
        const auto k = __builtin_ctz (lanes);
        auto& f = voice[k]->filter;
        f.coefficientCutoff = smoothedCutoff[k];
        f.computeCoefficients();

        // Voices whose notes started together follow the same cutoff: at one rate, their coefficients are the same.
        const auto same = (oneRate ? (smoothedCutoff == f.coefficientCutoff).bits() & lanes : 0u) | (1u << k);
        const auto mask = Mask::fromBits (same);
        coefficientCutoff = select (mask, smoothedCutoff, coefficientCutoff);
        recalcCounter = keepUnless (mask, recalcCounter);
        g = select (mask, f.g, g);
        h = select (mask, f.h, h);
        lanes &= ~same;
    }
}

template <int groups>
void SynthVoiceLanes::Lanes<groups>::finishSample (unsigned crossfadesEnded, unsigned failed, unsigned stopped) noexcept
{
    forEachLane (failed,
                 [this] (int k)
                 {
                     voice[k]->filter.reset();
                     loadFilter (k);
                 });

    forEachLane (crossfadesEnded,
                 [this] (int k)
                 {
                     auto& v = *voice[k];
                     v.shapeFrom = v.shape;

                     if (v.queuedShape >= 0 && v.queuedShape != v.shape)
                     {
                         v.shape = v.queuedShape;
                         crossfadeRemaining.set (k, (float) SynthVoice::crossfadeLength);
                     }
                     else
                     {
                         crossfading &= ~(1u << k);
                     }

                     v.queuedShape = -1;
                     loadTableLevel (k);
                 });

    forEachLane (stopped,
                 [this] (int k)
                 {
                     storeLane (k, false);
                     s1.set (k, 0.0f);
                     s2.set (k, 0.0f);
                 });

    sounding &= ~stopped;
    soundingMask = Mask::fromBits (sounding);
}

//==============================================================================
void SynthVoiceLanes::render (SynthVoice* const* voices, int numVoices, juce::AudioBuffer<float>& buffer,
                              int startSample, int numSamples, const float* gain) noexcept
{
    if (numSamples <= 0 || numVoices <= 0)
        return;

    // A voice on its own gains nothing from the lanes.
    if (numVoices == 1)
    {
        voices[0]->render (buffer, startSample, numSamples, gain);
        return;
    }

    jassert (numVoices <= maxVoices);
    numVoices = juce::jmin (numVoices, maxVoices);
    buffer.setNotClear();
    const auto begin = juce::jmax (startSample, 0);
    const auto end = (int) juce::jmin ((juce::int64) startSample + numSamples, (juce::int64) buffer.getNumSamples());

    if (begin >= end)
        return;

    if (numVoices <= 4)
        renderInLanes<1> (voices, numVoices, buffer, begin, end, startSample, gain);
    else
        renderInLanes<2> (voices, numVoices, buffer, begin, end, startSample, gain);
}

template <int groups>
void SynthVoiceLanes::renderInLanes (SynthVoice* const* voices, int numVoices, juce::AudioBuffer<float>& buffer,
                                     int begin, int end, int startSample, const float* gain) noexcept
{
    Lanes<groups> lanes (voices, numVoices);
    lanes.render (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), begin, end, startSample, gain);
    lanes.store();
}
