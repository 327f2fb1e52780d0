#pragma once

#include "Processor/Engine/PhraseGenerator.h"

#include <cstddef>
#include <iterator>
#include <limits>

/* Every host parameter, one row each. The parameter layout, the preset order, the state's entries, the audio block's
   reads and fallbacks and mivo-host's "info" follow the table; a new parameter is its id and its row here, and its
   value in each factory preset where presets carry it (FactoryPresets.cpp). The rows' order is the host's: it numbers
   the parameters by it and saved projects hold the numbers, so a new row goes last. Plain standard C++, so that
   mivo-host reads it too. */

constexpr int maxSeed = 999999999;
// The factory presets (FactoryPresets.cpp): the choices of "preset" and the host's programs.
constexpr int numFactoryPresets = 25;

namespace ParameterIds
{
inline constexpr const char* division = "division";
// The code calls this parameter feel, as the phrase settings do; its id keeps the name hosts and saved states know.
inline constexpr const char* feel = "divisionModifier";
inline constexpr const char* density = "density";
inline constexpr const char* leap = "leap";
inline constexpr const char* rhythm = "rhythm";
inline constexpr const char* oscillator = "oscillator";
inline constexpr const char* cutoff = "cutoff";
inline constexpr const char* decay = "decay";
inline constexpr const char* seed = "seed";
inline constexpr const char* volume = "volume";
inline constexpr const char* preset = "preset";
}

enum class ParameterKind
{
    choice, // steps through its choices; its plain value is the choice's index
    real,
    integer
};

// How a value reads as text (ParameterLayout.cpp); a choice reads as its choice's name.
enum class ValueText
{
    choice,
    percent,
    cutoff,
    decay,
    volume,
    seed
};

namespace ParameterChoices
{
inline constexpr const char* division[] = { "1/2", "1/4", "1/8", "1/16" };
inline constexpr const char* feel[] = { "Straight", "Dotted", "Triplet" };
inline constexpr const char* oscillator[] = { "Sine", "Triangle", "Saw", "Square" };
}

// A plain range: interval 0 is continuous, skew 1 linear. In doubles, which hold the seed's top exactly; the floats
// the rows give keep their value.
struct PlainRange
{
    double minimum, maximum, interval, skew;
};

struct ParameterRow
{
    const char* id;
    const char* name; // what the host shows
    ParameterKind kind;
    PlainRange range; // a choice's runs over its choices' indices
    // A choice's names; null for "preset", whose choices are the factory presets' names.
    const char* const* choices;
    float defaultValue; // plain
    const char* label;
    ValueText text;
    // What the audio block plays when the value cannot be read (missing, or not a finite number): the phrase's and
    // the voice's own starting values, not the default, so a broken value never jumps to a preset's sound. NaN: the
    // block does not read the parameter.
    float fallback;
    // Whether a change of the value gives another phrase.
    bool shapesPhrase;
    // Where presets and the state keep the value among the preset values; -1 where they keep none.
    int presetPlace;

    constexpr bool isReadByAudioBlock() const noexcept { return fallback == fallback; }
};

// The makers of the rows, one for each kind.
namespace ParameterRows
{
constexpr auto notRead = std::numeric_limits<float>::quiet_NaN();
// The phrase's starting values.
constexpr PhraseConfig phraseStart{};
constexpr PlainRange unit{ 0.0f, 1.0f, 0.001f, 1.0f };

// A choice among numChoices, named by choices (null where they are named elsewhere).
constexpr ParameterRow choiceAmong (const char* id, const char* name, int numChoices, const char* const* choices,
                                    int defaultIndex, float fallback, bool shapesPhrase, int presetPlace)
{
    return { id,
             name,
             ParameterKind::choice,
             { 0.0, (double) (numChoices - 1), 1.0, 1.0 },
             choices,
             (float) defaultIndex,
             "",
             ValueText::choice,
             fallback,
             shapesPhrase,
             presetPlace };
}

template <size_t numChoices>
constexpr ParameterRow choice (const char* id, const char* name, const char* const (&choices)[numChoices],
                               int defaultIndex, float fallback, bool shapesPhrase, int presetPlace)
{
    return choiceAmong (id, name, (int) numChoices, choices, defaultIndex, fallback, shapesPhrase, presetPlace);
}

// The choices are the factory presets' names.
constexpr ParameterRow presetChoice (const char* id, const char* name, int defaultIndex, float fallback,
                                     bool shapesPhrase, int presetPlace)
{
    return choiceAmong (id, name, numFactoryPresets, nullptr, defaultIndex, fallback, shapesPhrase, presetPlace);
}

constexpr ParameterRow real (const char* id, const char* name, PlainRange range, float defaultValue, const char* label,
                             ValueText text, float fallback, bool shapesPhrase, int presetPlace)
{
    return { id,   name,     ParameterKind::real, range,      nullptr, defaultValue, label,
             text, fallback, shapesPhrase,        presetPlace };
}

constexpr ParameterRow integer (const char* id, const char* name, int minimum, int maximum, int defaultValue,
                                ValueText text, float fallback, bool shapesPhrase, int presetPlace)
{
    return { id,
             name,
             ParameterKind::integer,
             { (double) minimum, (double) maximum, 1.0, 1.0 },
             nullptr,
             (float) defaultValue,
             "",
             text,
             fallback,
             shapesPhrase,
             presetPlace };
}
}

// clang-format off
inline constexpr ParameterRow parameterTable[] = {
    // maker                  id                              host name        choices or range                    default  label  value text          audio block's fallback                        shapes  place in
    //                                                                                                                                                                                           phrase  presets
    ParameterRows::choice       (ParameterIds::division,         "Division",      ParameterChoices::division,         2,                            (float) ParameterRows::phraseStart.division, true,   0),
    ParameterRows::choice       (ParameterIds::feel,             "Division Feel", ParameterChoices::feel,             0,                            (float) ParameterRows::phraseStart.feel,     true,   1),
    ParameterRows::real         (ParameterIds::density,          "Density",       ParameterRows::unit,                0.5f,    "%",   ValueText::percent, ParameterRows::phraseStart.density,          true,   2),
    ParameterRows::real         (ParameterIds::leap,             "Leap",          ParameterRows::unit,                0.0f,    "%",   ValueText::percent, ParameterRows::phraseStart.leap,             true,   3),
    ParameterRows::real         (ParameterIds::rhythm,           "Rhythm",        ParameterRows::unit,                0.0f,    "%",   ValueText::percent, ParameterRows::phraseStart.rhythm,           true,   4),
    ParameterRows::choice       (ParameterIds::oscillator,       "Oscillator",    ParameterChoices::oscillator,       0,                            1.0f,                                        false,  5),
    ParameterRows::real         (ParameterIds::cutoff,           "Cutoff",        ParameterRows::unit,                0.5f,    "",    ValueText::cutoff,  0.65f,                                       false,  6),
    ParameterRows::real         (ParameterIds::decay,            "Decay",         { 0.02f, 2.0f, 0.001f, 0.35f },     0.32f,   "",    ValueText::decay,   0.25f,                                       false,  7),
    ParameterRows::integer      (ParameterIds::seed,             "Seed",          1, maxSeed,                         1,              ValueText::seed,    ParameterRows::notRead,                      true,   9),
    ParameterRows::real         (ParameterIds::volume,           "Volume",        ParameterRows::unit,                0.7943f, "",    ValueText::volume,  0.8f,                                        false,  8),
    ParameterRows::presetChoice (ParameterIds::preset,           "Preset",        /* the factory presets */           0,                            ParameterRows::notRead,                      false, -1),
};
// clang-format on

namespace ParameterIds
{
inline constexpr int numParameters = (int) std::size (parameterTable);

// Whether two ids are the same text; pointers to different literals may not be compared at compile time.
constexpr bool sameId (const char* a, const char* b) noexcept
{
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }

    return *a == *b;
}

// Where an id stands in the table, found at compile time; -1 for any other id.
constexpr int indexOf (const char* id) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (sameId (parameterTable[i].id, id))
            return i;

    return -1;
}

constexpr bool idsAreEachUsedOnce() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (indexOf (parameterTable[i].id) != i)
            return false;

    return true;
}

static_assert (idsAreEachUsedOnce(), "one row for each id");

// A list of ids made at compile time, which reads as a plain array.
template <size_t size>
struct IdList
{
    const char* ids[size];
};

inline constexpr auto allList = []
{
    IdList<(size_t) numParameters> list{};

    for (int i = 0; i < numParameters; ++i)
        list.ids[i] = parameterTable[i].id;

    return list;
}();

// The host parameters in the order the host lists them.
inline constexpr const auto& all = allList.ids;

inline constexpr int numPresetParameters = []
{
    int count = 0;

    for (const auto& row : parameterTable)
        count += row.presetPlace >= 0 ? 1 : 0;

    return count;
}();

inline constexpr auto presetList = []
{
    IdList<(size_t) numPresetParameters> list{};

    for (const auto& row : parameterTable)
        if (row.presetPlace >= 0 && row.presetPlace < numPresetParameters)
            list.ids[row.presetPlace] = row.id;

    return list;
}();

// The parameters a preset carries, in the order presets store their values.
inline constexpr const auto& presetParameters = presetList.ids;

constexpr bool presetPlacesAreEachTakenOnce() noexcept
{
    for (const auto* id : presetParameters)
        if (id == nullptr)
            return false;

    return true;
}

static_assert (presetPlacesAreEachTakenOnce(), "the preset places run from 0 without a gap or a place twice");

inline constexpr int presetIndex = indexOf (preset);
inline constexpr int seedIndex = indexOf (seed);
// Where the seed stands among the preset parameters.
inline constexpr size_t seedValueIndex = (size_t) parameterTable[seedIndex].presetPlace;
}

static_assert (ParameterIds::presetIndex >= 0 && ParameterIds::seedIndex >= 0);
