#include "Processor/Mivo1AudioProcessor.h"

#include "Processor/ParameterLayout.h"
#include "Processor/ShippedPresets.h"

Mivo1AudioProcessor::Mivo1AudioProcessor (EditorFactory editorFactoryToUse)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , editorFactory (editorFactoryToUse)
    , parameters (*this, &undoManager, "PARAMETERS", createParameterLayout())
    , patchControl (parameters, undoManager, engine, patchModel, patchOrder, audioBlock, hostNotifier, hostLink, *this)
{
    patchControl.forceLoadFactoryPreset (0);
    startTimer (25);
}

Mivo1AudioProcessor::~Mivo1AudioProcessor()
{
    // A host may let go of the instance on a thread of its own while the message thread runs the timer or the
    // asynchronous update: both stop under the message thread's lock, which waits for such a call to end.
    const juce::MessageManagerLock messageThreadLock;
    stopTimer();
    cancelPendingUpdate();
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

    engine.setOffline (isNonRealtime());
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
        return editorFactory (getEditorViews());

    return new juce::GenericAudioProcessorEditor (*this);
}

EditorViews Mivo1AudioProcessor::getEditorViews()
{
    // In the order of EditorViews: the patch model serves as itself and as the user preset's identity, the patch
    // control as the patch and its changes, the processor itself as the play display.
    return { *this,        parameters, patchModel, patchModel,   patchControl,
             patchControl, favourites, *this,      phraseExport, listShippedPresets() };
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

void Mivo1AudioProcessor::addListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::addListener (listener);
    hostLink.listenerAdded (listener);
}

void Mivo1AudioProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    hostLink.listenerRemoved (listener);
    juce::AudioProcessor::removeListener (listener);
}

//==============================================================================
// The deferred work runs as soon as a thread that may post asks for it, and from the timer for what the others,
// the audio thread among them, leave.
void Mivo1AudioProcessor::timerCallback()
{
    patchControl.runDeferredWork();
}

void Mivo1AudioProcessor::handleAsyncUpdate()
{
    patchControl.runDeferredWork();
}
