/*
 * Turns the text of an editor session into EditorAction records. parseActions hands each line to
 * parseAction, which splits it into words with an ActionReader and finds the verb in the verbs
 * table. A reader function per kind then fills the action's points, button, count, words, text,
 * area, value, comparison and seconds. Every broken rule throws HostError quoting the whole
 * action, and reader.end refuses any word left over. actionLanguageHelp is the user-facing
 * description of this language and must be kept in step with these rules.
 */
#include "EditorActions.h"

const char* const actionLanguageHelp =
    "Actions, in order, once the editor shows (P is X,Y from the editor's top-left corner, or @X,Y on the screen;\n"
    "BUTTON is left, middle or right, left if left out):\n"
    "  move P | click P [BUTTON] | double-click P [BUTTON] | down P [BUTTON] | up P [BUTTON]\n"
    "  drag P P [BUTTON]        press at the first point, move in steps, release at the second\n"
    "  scroll P up|down [N]     N wheel steps (1)\n"
    "  key KEY...               press and release keys, xdotool names such as ctrl+z, Return, a\n"
    "  keydown KEY | keyup KEY  hold or let go of a key, for example shift around a click\n"
    "  type TEXT                type the rest of the line\n"
    "  wait SECONDS             let the session run\n"
    "  shot NAME                screenshot of the editor to NAME.png in the --shots folder\n"
    "  await SHOT NAME X,Y,W,H SECONDS\n"
    "                           until the area (X,Y from the editor's top-left corner) looks other than in the\n"
    "                           earlier shot SHOT, then shot NAME; fails when SECONDS pass first\n"
    "  await-like SHOT NAME X,Y,W,H SECONDS\n"
    "                           the same, until the area looks as in SHOT again\n"
    "  await-param NAME=VALUE SECONDS\n"
    "                           until the parameter the host sees is VALUE (normalised, within 0.0005), or below\n"
    "                           it with NAME<VALUE, above it with NAME>VALUE; fails when SECONDS pass first\n"
    "  await-program N SECONDS  until the host sees program N and the plug-in has told it the program's values\n"
    "  await-state NAME=TEXT SECONDS\n"
    "                           until the plug-in's state has the attribute NAME=TEXT (TEXT may hold spaces;\n"
    "                           none for an attribute that is absent or empty)\n"
    "  await-file PATH SECONDS | await-no-file PATH SECONDS\n"
    "                           until the file is there, or is gone (PATH may hold spaces)\n"
    "  set NAME=VALUE           the host sets a parameter (normalised 0..1)\n"
    "  program N                the host chooses a program\n";

// Example: "10,20" gives (10, 20). "10.5,3", "1,2,3" and "20000,0" give nothing, because each of
// exactly two parts must be whole and at most 10000 in size.
std::optional<juce::Point<int>> readPoint (const juce::String& text)
{
    const auto xy = juce::StringArray::fromTokens (text, ",", "");
    const auto x = xy.size() == 2 ? readNumber (xy[0]) : std::nullopt;
    const auto y = xy.size() == 2 ? readNumber (xy[1]) : std::nullopt;
    const auto fits = [] (auto v) { return v && *v == std::floor (*v) && std::abs (*v) <= 10000.0; };

    if (! fits (x) || ! fits (y))
        return {};

    return juce::Point<int>{ (int) *x, (int) *y };
}

namespace
{
// As ActionRunner.cpp names it, with which this file may share one unit of compilation.
using Kind = EditorAction::Kind;

struct Verb
{
    const char* word;
    EditorAction::Kind kind;
};

// Verbs are matched by whole word, so "await" and "await-like" never shadow one another whatever
// their order.
const Verb verbs[] = {
    { "move", EditorAction::Kind::move },
    { "click", EditorAction::Kind::click },
    { "double-click", EditorAction::Kind::doubleClick },
    { "down", EditorAction::Kind::press },
    { "up", EditorAction::Kind::release },
    { "drag", EditorAction::Kind::drag },
    { "scroll", EditorAction::Kind::scroll },
    { "key", EditorAction::Kind::key },
    { "keydown", EditorAction::Kind::keyDown },
    { "keyup", EditorAction::Kind::keyUp },
    { "type", EditorAction::Kind::type },
    { "wait", EditorAction::Kind::wait },
    { "shot", EditorAction::Kind::shot },
    { "await", EditorAction::Kind::awaitChange },
    { "await-like", EditorAction::Kind::awaitLike },
    { "await-param", EditorAction::Kind::awaitParameter },
    { "await-program", EditorAction::Kind::awaitProgram },
    { "await-state", EditorAction::Kind::awaitState },
    { "await-file", EditorAction::Kind::awaitFile },
    { "await-no-file", EditorAction::Kind::awaitNoFile },
    { "set", EditorAction::Kind::setParameter },
    { "program", EditorAction::Kind::setProgram },
};

// Reads the words of one action, failing with the whole action in the message.
class ActionReader
{
public:
    // Words split on spaces and tabs, and removeEmptyStrings drops the gaps that runs of them
    // leave. The raw line is kept for messages and for texts taken as written.
    explicit ActionReader (const juce::String& lineToRead)
        : line (lineToRead)
        , words (juce::StringArray::fromTokens (lineToRead, " \t", ""))
    {
        words.removeEmptyStrings();
    }

    [[noreturn]] void fail (const juce::String& rule) const
    {
        throw HostError ("action \"" + line.trim() + "\": " + rule);
    }

    bool hasMore() const { return next < words.size(); }

    // Each call consumes one word and fails naming what was expected when none is left.
    juce::String word (const char* what)
    {
        if (! hasMore())
            fail (juce::String ("needs ") + what);

        return words[next++];
    }

    ActionPoint point()
    {
        const auto text = word ("a point X,Y or @X,Y");
        // A leading '@' marks screen coordinates; the rest must still pass readPoint.
        const auto onScreen = text.startsWithChar ('@');
        const auto position = readPoint (text.substring (onScreen ? 1 : 0));

        if (! position)
            fail ("a point must be X,Y or @X,Y in whole pixels from -10000 to 10000: " + text);

        return { *position, onScreen };
    }

    // The button is optional: absent gives 1, and left, middle and right give 1, 2 and 3. Scroll
    // uses the same field for 4 and 5.
    int button()
    {
        if (! hasMore())
            return 1;

        const auto name = words[next++];
        const auto index = juce::StringArray{ "left", "middle", "right" }.indexOf (name);

        if (index < 0)
            fail ("a button must be left, middle or right: " + name);

        return index + 1;
    }

    juce::String key()
    {
        const auto name = word ("a key");

        // Only letters, digits, _ and + are accepted, so "ctrl+z" passes and "Page Down" never
        // reaches here as one key.
        if (! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_+"))
            fail ("a key is a key name such as ctrl+z, Return or a: " + name);

        return name;
    }

    // Everything after the verb, as written.
    juce::String takeRestOfLine()
    {
        next = words.size();
        // The verb's length is cut from the trimmed line, so inner spacing stays as typed. For
        // example, "type  a  b" gives "a  b". All words then count as taken.
        return line.trimStart().substring (words[0].length()).trimStart();
    }

    // Everything between the verb and the last word, as written, for a text that may hold spaces.
    juce::String takeAllButLastWord (const char* what)
    {
        // At least a verb, one word of text and the seconds are required.
        if (words.size() < 3)
            fail (juce::String ("needs ") + what + " and seconds");

        const auto last = words[words.size() - 1];
        const auto rest = takeRestOfLine();
        next = words.size() - 1;
        // Example: "await-file /tmp/a b.txt 5" gives rest "/tmp/a b.txt 5". Dropping the length of
        // "5" and trimming leaves "/tmp/a b.txt", and next points at "5" for readSeconds.
        return rest.dropLastCharacters (last.length()).trimEnd();
    }

    void end() const
    {
        if (hasMore())
            fail ("unexpected " + words[next]);
    }

private:
    const juce::String line;
    juce::StringArray words;
    int next = 0;
};

EditorAction::Kind findKind (ActionReader& reader)
{
    const auto word = reader.word ("a verb");

    for (const auto& verb : verbs)
        if (word == verb.word)
            return verb.kind;

    // fail never returns, so no value is needed after the loop.
    reader.fail ("unknown action " + word);
}

void readPointAndButton (ActionReader& reader, EditorAction& action, int points)
{
    for (int i = 0; i < points; ++i)
        action.points.push_back (reader.point());

    action.button = reader.button();
}

void readScroll (ActionReader& reader, EditorAction& action)
{
    action.points.push_back (reader.point());
    const auto direction = reader.word ("up or down");

    if (direction != "up" && direction != "down")
        reader.fail ("scroll goes up or down: " + direction);

    // up is stored as button 4 and down as 5. The step count is 1 to 100, and 1 when left out.
    action.button = direction == "up" ? 4 : 5;
    action.count = reader.hasMore() ? parseInt (reader.word ("a count"), "scroll steps", 1, 100) : 1;
}

void readKeys (ActionReader& reader, EditorAction& action, bool several)
{
    action.words.add (reader.key());

    // key takes one or more names. keydown and keyup take exactly one, and end() refuses any
    // extra.
    while (several && reader.hasMore())
        action.words.add (reader.key());
}

void readText (ActionReader& reader, EditorAction& action)
{
    action.text = reader.takeRestOfLine();

    if (action.text.isEmpty())
        reader.fail ("needs a text");
}

void readSeconds (ActionReader& reader, EditorAction& action, const char* what)
{
    auto text = reader.word ("seconds");
    // A trailing 's' is allowed, so "2.5s" reads as 2.5. The range is 0 to 3600, and the message
    // names the verb.
    action.seconds = parseNumber (text.endsWithChar ('s') ? text.dropLastCharacters (1) : text,
                                  juce::String (what) + " seconds", 0.0, 3600.0);
}

juce::String readName (ActionReader& reader)
{
    const auto name = reader.word ("a name");

    // These names become file names of shots, so only letters, digits, - and _ pass.
    if (! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"))
        reader.fail ("a shot name is letters, digits, - and _: " + name);

    return name;
}

void readShotName (ActionReader& reader, EditorAction& action)
{
    action.text = readName (reader);
}

void readAwait (ActionReader& reader, EditorAction& action, const char* verb)
{
    // The earlier shot goes into words and the new shot name into text.
    action.words.add (readName (reader));
    action.text = readName (reader);

    const auto text = reader.word ("an area X,Y,W,H");
    const auto numbers = juce::StringArray::fromTokens (text, ",", "");
    // A StringArray gives an empty string past its end, so a short area fails in readPoint instead
    // of reading out of range. The size check still refuses five parts. Example: "0,0,100,50"
    // gives corner (0, 0) and size (100, 50).
    const auto corner = readPoint (numbers[0] + "," + numbers[1]);
    const auto size = readPoint (numbers[2] + "," + numbers[3]);

    if (numbers.size() != 4 || ! corner || ! size || size->x <= 0 || size->y <= 0)
        reader.fail ("an area is X,Y,W,H in whole pixels, W and H more than 0: " + text);

    action.area = { corner->x, corner->y, size->x, size->y };
    readSeconds (reader, action, verb);
}

void readParameterAwait (ActionReader& reader, EditorAction& action)
{
    const auto comparison = reader.word ("NAME=VALUE, NAME<VALUE or NAME>VALUE");
    const auto at = comparison.indexOfAnyOf ("=<>");

    // at is -1 when no operator is present and 0 when the name is empty, and both fail. Example:
    // "gain>0.5" gives name "gain", comparison '>' and value 0.5.
    if (at <= 0)
        reader.fail ("await-param needs NAME=VALUE, NAME<VALUE or NAME>VALUE: " + comparison);

    action.text = comparison.substring (0, at);
    action.comparison = (char) comparison[at];
    action.value = (float) parseNumber (comparison.substring (at + 1), "await-param value", 0.0, 1.0);
    readSeconds (reader, action, "await-param");
}

void readProgramAwait (ActionReader& reader, EditorAction& action)
{
    action.count = parseInt (reader.word ("a program"), "await-program", 0, 100000);
    readSeconds (reader, action, "await-program");
}

void readStateAwait (ActionReader& reader, EditorAction& action)
{
    // Example: "await-state preset=My Patch 4" gives name "preset", text "My Patch" and 4 seconds.
    // "mode= 5" gives an empty text, which the help uses for an absent or empty attribute.
    const auto assignment = reader.takeAllButLastWord ("NAME=TEXT");
    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false);

    if (! assignment.contains ("=") ||
        ! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") || name.isEmpty())
        reader.fail ("await-state needs NAME=TEXT, NAME letters, digits and _: " + assignment);

    action.text = name;
    action.words.add (assignment.fromFirstOccurrenceOf ("=", false, false));
    readSeconds (reader, action, "await-state");
}

void readFileAwait (ActionReader& reader, EditorAction& action, const char* verb)
{
    action.text = reader.takeAllButLastWord ("a path");
    readSeconds (reader, action, verb);
}

void readAssignment (ActionReader& reader, EditorAction& action)
{
    const auto assignment = reader.word ("NAME=VALUE");

    if (! assignment.contains ("="))
        reader.fail ("set needs NAME=VALUE: " + assignment);

    // The name is what comes before the first '=', and the value after it must lie in 0 to 1.
    action.text = assignment.upToFirstOccurrenceOf ("=", false, false);
    action.value = (float) parseNumber (assignment.fromFirstOccurrenceOf ("=", false, false), "set value", 0.0, 1.0);
}
}

EditorAction parseAction (const juce::String& line)
{
    ActionReader reader (line);
    EditorAction action;
    action.source = line.trim();
    // An empty line fails here with "needs a verb".
    action.kind = findKind (reader);

    switch (action.kind)
    {
        case Kind::move:
            action.points.push_back (reader.point());
            break;
        case Kind::click:
        case Kind::doubleClick:
        case Kind::press:
        case Kind::release:
            readPointAndButton (reader, action, 1);
            break;
        case Kind::drag:
            readPointAndButton (reader, action, 2);
            break;
        case Kind::scroll:
            readScroll (reader, action);
            break;
        case Kind::key:
            readKeys (reader, action, true);
            break;
        case Kind::keyDown:
        case Kind::keyUp:
            readKeys (reader, action, false);
            break;
        case Kind::type:
            readText (reader, action);
            break;
        case Kind::wait:
            readSeconds (reader, action, "wait");
            break;
        case Kind::shot:
            readShotName (reader, action);
            break;
        case Kind::awaitChange:
            readAwait (reader, action, "await");
            break;
        case Kind::awaitLike:
            readAwait (reader, action, "await-like");
            break;
        case Kind::awaitParameter:
            readParameterAwait (reader, action);
            break;
        case Kind::awaitProgram:
            readProgramAwait (reader, action);
            break;
        case Kind::awaitState:
            readStateAwait (reader, action);
            break;
        case Kind::awaitFile:
            readFileAwait (reader, action, "await-file");
            break;
        case Kind::awaitNoFile:
            readFileAwait (reader, action, "await-no-file");
            break;
        case Kind::setParameter:
            readAssignment (reader, action);
            break;
        case Kind::setProgram:
            action.count = parseInt (reader.word ("a program"), "program", 0, 100000);
            break;
    }

    // Checked after every kind, so, for example, "move 1,2 left" fails with "unexpected left".
    reader.end();
    return action;
}

std::vector<EditorAction> parseActions (const juce::String& fileText, const juce::StringArray& single)
{
    std::vector<EditorAction> actions;

    // File lines come first, with blank lines and lines starting with '#' skipped, and the single
    // actions follow in the order given. Single actions are not filtered, so a blank one fails.
    for (const auto& line : juce::StringArray::fromLines (fileText))
        if (line.trim().isNotEmpty() && ! line.trim().startsWithChar ('#'))
            actions.push_back (parseAction (line));

    for (const auto& line : single)
        actions.push_back (parseAction (line));

    return actions;
}
