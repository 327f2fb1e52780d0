#pragma once

#include "Controls/GridPanel.h"
#include "Processor/Mivo1AudioProcessor.h"

// The parts of the processor a pad grid reads and edits, handed over as the editor hands them.
inline GridPanel::ProcessorParts gridPartsOf (Mivo1AudioProcessor& processor)
{
    return { processor.getPatchModel(), processor.getPlaybackView(), processor.getAudioBlock() };
}
