#include "Processor/Mivo1AudioProcessor.h"

#include "Processor/ParameterLayout.h"

Mivo1AudioProcessor::Mivo1AudioProcessor (EditorFactory editorFactoryToUse)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , editorFactory (editorFactoryToUse)
    , parameters (*this, &undoManager, "PARAMETERS", createParameterLayout())
    , patchControl (parameters, undoManager, engine, patchModel, audioBlock, hostNotifier, *this)
{
    patchControl.forceLoadFactoryPreset (0);

    for (auto* id : ParameterIds::all)
        parameters.addParameterListener (id, this);

    // A phrase must exist before the first block: that of the Default preset just loaded.
    patchControl.makeFirstPhrase();

    startTimer (25);
}

Mivo1AudioProcessor::~Mivo1AudioProcessor()
{
    // A host may let go of the instance on a thread of its own while the message thread runs the timer or the
    // asynchronous update: both stop under the message thread's lock, which waits for such a call to end.
    const juce::MessageManagerLock messageThreadLock;
    stopTimer();
    cancelPendingUpdate();

    for (auto* id : ParameterIds::all)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
void Mivo1AudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    audioBlock.prepare (newSampleRate, maximumExpectedSamplesPerBlock);
}

void Mivo1AudioProcessor::releaseResources()
{
    audioBlock.markStateChanged();
}

void Mivo1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    if (! audioBlock.startBlock (buffer))
        return;

    patchControl.applyOnAudioThread();
    audioBlock.render (buffer, midi, getPlayHead());
}

void Mivo1AudioProcessor::reset()
{
    audioBlock.requestHeldNoteReset();
    audioBlock.markStateChanged();
}

juce::AudioProcessorEditor* Mivo1AudioProcessor::createEditor()
{
    if (editorFactory != nullptr)
        return editorFactory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

const juce::String Mivo1AudioProcessor::getProgramName (int index)
{
    return getFactoryPresetName (clampPresetIndex (index));
}

bool Mivo1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
// The deferred work runs as soon as it is asked for, and from the timer for what waits on the host going quiet.
void Mivo1AudioProcessor::timerCallback()
{
    patchControl.runDeferredWork();
}

void Mivo1AudioProcessor::handleAsyncUpdate()
{
    patchControl.runDeferredWork();
}

void Mivo1AudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    patchControl.parameterChanged (parameterID, newValue);
}
