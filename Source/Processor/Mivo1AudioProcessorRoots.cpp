#include "Processor/Mivo1AudioProcessor.h"

void Mivo1AudioProcessor::updateActiveRoots() {}

void Mivo1AudioProcessor::publishActiveRoots() {}

int Mivo1AudioProcessor::getActiveRoots (int*) const noexcept
{
    return 0;
}
