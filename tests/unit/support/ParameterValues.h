#pragma once

#include "Processor/Mivo1AudioProcessor.h"

#include <gtest/gtest.h>

// Parameters read and set in their own ranges (a choice index, seconds, the seed), as a host or a preset does.
namespace ParameterValues
{
inline juce::RangedAudioParameter& parameterOf (Mivo1AudioProcessor& processor, const char* id)
{
    auto* found = processor.getParameterTree().getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

inline float realValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline void setRealValue (juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

inline float realValue (Mivo1AudioProcessor& processor, const char* id)
{
    return realValue (parameterOf (processor, id));
}

inline void setRealValue (Mivo1AudioProcessor& processor, const char* id, float value)
{
    setRealValue (parameterOf (processor, id), value);
}
}
