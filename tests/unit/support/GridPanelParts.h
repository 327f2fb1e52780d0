#pragma once

#include "Controls/GridPanel.h"
#include "Processor/Mivo1AudioProcessor.h"

// The views of the processor a pad grid reads and edits, handed over as the editor hands them.
inline GridPanel::ProcessorParts gridPartsOf (Mivo1AudioProcessor& processor)
{
    const auto views = processor.getEditorViews();
    return { views.patchModel,
             [&shape = views.patchModel] (int row, int column, bool on) { shape.setPadEnabled (row, column, on); },
             views.playDisplay };
}
