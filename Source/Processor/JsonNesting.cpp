/*
 * Scans the text once, counting opening brackets outside strings, and fails as soon as that count
 * passes the limit.
 */
#include "Processor/JsonNesting.h"

bool isJsonNestedWithin (const juce::String& text, int maximumDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            // A backslash escapes the next character, so an escaped quote does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if ((c == '[' || c == '{') && ++depth > maximumDepth)
        {
            // With maximumDepth 1, "[[1]]" fails at its second bracket.
            return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}
