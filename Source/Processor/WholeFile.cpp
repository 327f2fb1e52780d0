#include "Processor/WholeFile.h"

namespace
{
// A full disk may take part of the bytes without any error, so only what reads back counts.
bool writeAndCheck (const juce::File& file, const juce::MemoryBlock& content)
{
    {
        juce::FileOutputStream out (file);

        // A file left by an earlier attempt opens at its end; it is started again from nothing.
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
            return false;

        if (! out.write (content.getData(), content.getSize()))
            return false;

        out.flush();

        if (! out.getStatus().wasOk())
            return false;
    }

    juce::MemoryBlock written;
    return file.loadFileAsData (written) && written == content;
}
}

bool replaceWholeFile (const juce::File& target, const juce::MemoryBlock& content)
{
    const auto temp = target.getSiblingFile (target.getFileName() + ".tmp");

    if (writeAndCheck (temp, content) && temp.replaceFileIn (target))
        return true;

    temp.deleteFile();
    return false;
}

bool replaceWholeFile (const juce::File& target, const juce::String& text)
{
    return replaceWholeFile (target, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
