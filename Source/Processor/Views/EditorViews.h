#pragma once

#include "Processor/Views/FavouritesView.h"
#include "Processor/Views/PatchChangeView.h"
#include "Processor/Views/PatchModelView.h"
#include "Processor/Views/PatchView.h"
#include "Processor/Views/PhraseFileView.h"
#include "Processor/Views/PlayDisplayView.h"
#include "Processor/Views/PresetListing.h"
#include "Processor/Views/UserPresetIdentityView.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Everything the editor sees of the processor, handed over by the processor as one bundle; the editor passes each
    of its parts the views it uses. The processor outlives the editor. */
struct EditorViews
{
    /** Only for JUCE's editor base, which is made from its processor. */
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    EditablePatchModel& patchModel;
    UserPresetIdentityView& userPresetIdentity;
    PatchView& patch;
    PatchChangeView& patchChanges;
    FavouritesView& favourites;
    PlayDisplayView& playDisplay;
    const PhraseFileView& phraseFile;
    PresetListing shippedPresets;
};
