/*
 * Tests the user preset files: how names become file names, and how presets are written, renamed,
 * scanned, moved over from the older folder and parsed. Each writer must leave other files intact.
 * The helpers build paths under the app data folder, write raw preset text, read back a file's id
 * and list the files in the preset folder. writeUserPresetFile and renameUserPresetFile find a
 * preset's file by its id and replace it through a .tmp sibling, while scanUserPresets lists
 * readable files sorted by name. parsePresetXml turns one preset element into data that applyPatch
 * loads.
 */
#include "AppDataTestFolder.h"
#include "ParameterValues.h"
#include "TestPrinting.h"

#include "Processor/Mivo1AudioProcessor.h"
#include "Processor/ParameterLayout.h"
#include "Processor/UserPresets.h"

using ParameterValues::realValue;

namespace
{
// The folder that presets are written to; getUserPresetFolder must return it.
juce::File presetFolder()
{
    return getAppDataFolder().getChildFile ("Presets").getChildFile ("User");
}

// The older folder whose presets are moved into presetFolder.
juce::File legacyFolder()
{
    return getAppDataFolder().getChildFile ("User Presets");
}

juce::File writePresetText (const juce::File& folder, const juce::String& fileName, const juce::String& text)
{
    // Creates the folder first, so tests can place files before any preset code runs. Failures are
    // recorded as test failures instead of aborting the test.
    EXPECT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (fileName);
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

juce::String fileId (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    // An empty id marks a file that does not parse.
    return xml != nullptr ? xml->getStringAttribute ("id") : juce::String();
}

juce::StringArray presetFileNames()
{
    juce::StringArray names;

    // Lists only files directly in the folder, with names sorted case-sensitively, so the order is
    // stable for comparison.
    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

std::optional<UserPresetData> parse (const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    // A case whose text does not parse fails here, so a false result below always comes from
    // parsePresetXml.
    EXPECT_NE (xml, nullptr) << text;
    return xml != nullptr ? parsePresetXml (*xml) : std::nullopt;
}

// A minimal loadable preset; attributes and "P" entries are spliced in by the cases.
juce::String presetText (const juce::String& attributes, const juce::String& params)
{
    // id and name are always set, so only the spliced attributes and entries decide each case.
    return "<Mivo1Preset id=\"p1\" name=\"One\" " + attributes + "><Params>" + params + "</Params></Mivo1Preset>";
}

}

using UserPresetFiles = AppDataTest;

//==============================================================================
TEST (UserPresetFileNames, KeepLettersDigitsBlanksDashesAndUnderscoresButNoDeviceName)
{
    // Characters other than letters, digits, blanks, dashes and underscores become '_'. The result
    // is trimmed, cut to 48 characters, and an empty or blank name becomes Preset. A dot also
    // turns into '_', so CON.txt no longer names a device.
    const struct
    {
        juce::String name, fileName;
    } cases[] = {
        { "  My/Preset?  ", "My_Preset_" },
        { "", "Preset" },
        { "   \t ", "Preset" },
        { "Deep-Space_2 mix", "Deep-Space_2 mix" },
        { "a.b:c\\d*e", "a_b_c_d_e" },
        { juce::String::repeatedString ("abcdefghij", 6),
          juce::String::repeatedString ("abcdefghij", 6).substring (0, 48) },
        // Outside the basic plane a character is two UTF-16 units, neither of them a letter.
        { juce::String (juce::CharPointer_UTF8 ("a\xf0\x9f\x98\x80"
                                                "b")),
          "a__b" },
        // A name Windows gives to a device gets an '_', also with blanks, which Windows takes as part of the
        // device name before the extension; the length stays 48.
        { "CON", "CON_" },
        { "con", "con_" },
        { "  Nul ", "Nul_" },
        { "AUX", "AUX_" },
        { "prn", "prn_" },
        { "COM1", "COM1_" },
        { "Lpt9", "Lpt9_" },
        { "CON" + juce::String::repeatedString (" ", 45) + "x", "CON_" + juce::String::repeatedString (" ", 44) },
        // Every other name keeps the file name it always had.
        { "CON.txt", "CON_txt" },
        { "nul.mivopreset", "nul_mivopreset" },
        { "CON.", "CON_" },
        { "CON 1", "CON 1" },
        { "CONSOLE", "CONSOLE" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "LPT", "LPT" },
        { "Night.", "Night_" },
        { "Night ", "Night" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (makePresetFileName (c.name), c.fileName) << c.name;
}

//==============================================================================
TEST_F (UserPresetFiles, WriteScanAndLoadIntoAFreshProcessor)
{
    // Row 13 plus edits to every kind of preset data, so the loaded copy can be compared field by
    // field.
    Mivo1AudioProcessor source;
    source.getPatchControl().forceLoadFactoryPreset (13);
    source.getPatchControl().setParameterValue (ParameterIds::density, 0.37f);
    source.getPatchControl().setParameterValue (ParameterIds::decay, 1.2f);
    source.getPatchModel().setAboveGridMask (0x1234567);
    source.getPatchModel().setBelowGridMask (0xabcdef1);
    source.getPatchModel().setGridDirection (1);
    source.getPatchModel().setScaleIndex (5);
    source.getPatchModel().setSeed (4711);

    juce::File written;
    ASSERT_TRUE (writeUserPresetFile (source.getPatchControl().capturePatch(), "3f2a", "  My/Preset?  ", written));
    EXPECT_EQ (written, presetFolder().getChildFile ("My_Preset_.mivopreset"));
    // The folder holds only the final file, so the .tmp used during the write is gone.
    EXPECT_EQ (presetFileNames(), (juce::StringArray{ "My_Preset_.mivopreset" })) << "no temporary file is left";

    const auto list = scanUserPresets();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].id, "3f2a");
    // The list keeps the name as typed; only the file name is cleaned.
    EXPECT_EQ (list[0].name, "  My/Preset?  ");
    EXPECT_EQ (list[0].file, written);
    EXPECT_EQ (list[0].scale, 5);

    const auto preset = readUserPresetFile (written);
    ASSERT_TRUE (preset.has_value());
    EXPECT_EQ (preset->userPresetName, "  My/Preset?  ");
    EXPECT_EQ (preset->userPresetId, "3f2a");

    Mivo1AudioProcessor target;
    // applyPatch on a fresh processor must set everything the file holds.
    target.getPatchControl().applyPatch (*preset);

    for (auto* parameterId : ParameterIds::all)
        EXPECT_FLOAT_EQ (realValue (target, parameterId), realValue (source, parameterId)) << parameterId;

    EXPECT_EQ (target.getPatchModel().getCurrentPresetIndex(), 13);
    EXPECT_EQ (target.getPatchModel().getAboveGridMask(), 0x1234567u);
    EXPECT_EQ (target.getPatchModel().getBelowGridMask(), 0xabcdef1u);
    EXPECT_EQ (target.getPatchModel().getGridDirection(), 1);
    EXPECT_EQ (target.getPatchModel().getScaleIndex(), 5);
    EXPECT_EQ (target.getPatchModel().getSeed(), 4711);
}

TEST_F (UserPresetFiles, FileFormat)
{
    Mivo1AudioProcessor processor;
    processor.getPatchControl().forceLoadFactoryPreset (5);
    juce::File written;
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-5", "Drifter", written));

    const auto text = written.loadFileAsString();
    // Unlike the state blob, the file uses CRLF line breaks and has a blank line after the
    // declaration.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Mivo1Preset"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray attributes;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));

    // grid and gridBelow are row 5's factory masks written in decimal, unlike the state's hex
    // gridBits. factory.drift, scale 2 and seed 67867967 also belong to row 5.
    const auto above = getFactoryPresetAboveMask (5), below = getFactoryPresetBelowMask (5);
    EXPECT_EQ (attributes,
               (juce::StringArray{ "id=id-5", "name=Drifter", "factoryId=factory.drift", "grid=" + juce::String (above),
                                   "gridBelow=" + juce::String (below), "direction=0", "scale=2", "seed=67867967" }));

    // Params stores values as floats. The seed 67867967 lies between 2^26 and 2^27, where floats
    // are 8 apart, so its entry reads 67867968 while the seed attribute stays exact.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* params = xml->getChildByName ("Params");
    ASSERT_NE (params, nullptr);

    juce::StringArray entries;

    // Collects tag, id and v of each Params child in file order, which is the preset parameters'
    // order with preset last.
    for (auto* p : params->getChildIterator())
        entries.add (p->getTagName() + " " + p->getStringAttribute ("id") + "=" + p->getStringAttribute ("v"));

    // Whole numbers get one decimal, other values their double digits without trailing zeros, large ones the
    // scientific form.
    EXPECT_EQ (entries,
               (juce::StringArray{ "P division=1.0", "P divisionModifier=0.0", "P density=0.5200000405311584",
                                   "P leap=0.4000000059604645", "P rhythm=0.4200000166893005", "P oscillator=0.0",
                                   "P cutoff=0.4000000059604645", "P decay=0.9000000357627869",
                                   "P volume=0.7800000309944153", "P seed=6.7867968e7", "P preset=5.0" }));
}

//==============================================================================
TEST_F (UserPresetFiles, NeverOverwritesAnotherPresetsFile)
{
    Mivo1AudioProcessor processor;
    juce::File first, second, again;

    // Two names that map to one file name.
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "A/B", first));
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-2", "A?B", second));
    EXPECT_EQ (first.getFileName(), "A_B.mivopreset");
    // Both names sanitize to A_B, and that file belongs to id-1, so the second preset takes the
    // next free suffix " 2".
    EXPECT_EQ (second.getFileName(), "A_B 2.mivopreset");
    EXPECT_EQ (fileId (first), "id-1");
    EXPECT_EQ (fileId (second), "id-2");

    // Saving over a preset replaces its own file.
    processor.getPatchModel().setScaleIndex (6);
    // Same id as the second preset, so its file is found by id and rewritten instead of getting a
    // third name.
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-2", "A?B", again));
    EXPECT_EQ (again, second);
    EXPECT_EQ (presetFileNames(), (juce::StringArray{ "A_B 2.mivopreset", "A_B.mivopreset" }));
    EXPECT_EQ (scanUserPresets().size(), 2u);
}

TEST_F (UserPresetFiles, RenamedPresetKeepsItsFileAndItsFileIsNotTakenByAnother)
{
    Mivo1AudioProcessor processor;
    juce::File original, renamed, newcomer, savedAgain;

    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "Old", original));
    // Renaming rewrites the name inside the file and keeps the file name Old.mivopreset.
    ASSERT_TRUE (renameUserPresetFile ("id-1", "New", renamed));
    EXPECT_EQ (renamed, original);

    auto list = scanUserPresets();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, "New");
    EXPECT_EQ (juce::parseXML (original)->getAttributeName (1), "name") << "the name keeps its place";

    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-2", "Old", newcomer));
    // Old.mivopreset still belongs to id-1, so a new preset named Old may not take it.
    EXPECT_EQ (newcomer.getFileName(), "Old 2.mivopreset");

    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "New", savedAgain));
    EXPECT_EQ (savedAgain, original) << "saving the renamed preset goes to its own file";
    EXPECT_EQ (presetFileNames(), (juce::StringArray{ "Old 2.mivopreset", "Old.mivopreset" }));
}

TEST_F (UserPresetFiles, FileThatIsNoPresetIsNotOverwritten)
{
    // A file under the chosen name that is not a preset counts as taken, so the writer picks Night
    // 2 and leaves that file's text alone.
    writePresetText (presetFolder(), "Night.mivopreset", "not a preset");

    Mivo1AudioProcessor processor;
    juce::File written;
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "Night", written));
    EXPECT_EQ (written.getFileName(), "Night 2.mivopreset");
    EXPECT_EQ (presetFolder().getChildFile ("Night.mivopreset").loadFileAsString(), "not a preset");
}

TEST_F (UserPresetFiles, FailedWriteLeavesTheOldFileIntact)
{
    Mivo1AudioProcessor processor;
    juce::File written;
    ASSERT_TRUE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "Night", written));
    const auto before = written.loadFileAsString();

    // A folder with content where the temporary file goes: it can be neither written nor removed.
    const auto blocker = written.getSiblingFile ("Night.mivopreset.tmp");
    ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());

    processor.getPatchModel().setScaleIndex (6);
    // A sentinel: a failed write must not touch the output argument.
    juce::File untouched ("/nowhere");
    EXPECT_FALSE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "Night", untouched));
    EXPECT_EQ (untouched, juce::File ("/nowhere"));
    EXPECT_EQ (written.loadFileAsString(), before);

    juce::File renamed;
    // The rename writes through the same temporary path and fails on the same blocker, leaving the
    // file's text as before.
    EXPECT_FALSE (renameUserPresetFile ("id-1", "Day", renamed));
    EXPECT_EQ (written.loadFileAsString(), before);
}

TEST_F (UserPresetFiles, FailedReplaceRemovesTheTemporaryFile)
{
    // The temporary file is written, but nothing can be moved over a folder with content.
    const auto target = presetFolder().getChildFile ("Night.mivopreset");
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());

    EXPECT_FALSE (replaceFileViaTemp (juce::XmlElement ("Mivo1Preset"), target));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    // The only entry left is the target folder itself, so the .tmp file written on the way was
    // removed after the failed move.
    EXPECT_EQ (presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (UserPresetFiles, WriteFailsForAnEmptyNameOrAnUncreatableFolder)
{
    Mivo1AudioProcessor processor;
    juce::File written;
    // An empty name fails, even though makePresetFileName would turn it into Preset.
    EXPECT_FALSE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "", written));

    // After blockVendorFolder the preset folder cannot be created, so the write fails.
    blockVendorFolder();
    EXPECT_FALSE (writeUserPresetFile (processor.getPatchControl().capturePatch(), "id-1", "Night", written));
}

//==============================================================================
TEST_F (UserPresetFiles, ScanListsOnlyReadablePresetsSortedByNameIgnoringCase)
{
    // Only files with the .mivopreset extension, a well-formed Mivo1Preset root in any case, and
    // both an id and a name are listed. A processing instruction or a DOCTYPE makes a file
    // unreadable.
    const auto folder = presetFolder();
    writePresetText (folder, "b.mivopreset", R"(<Mivo1Preset id="2" name="beta" scale="12"/>)");
    writePresetText (folder, "a.mivopreset", R"(<mivo1preset id="1" name="Alpha" scale="-3"/>)");
    writePresetText (folder, "c.mivopreset", R"(<Mivo1Preset id="3" name="Gamma" scale="abc"><Params/></Mivo1Preset>)");
    writePresetText (folder, "noname.mivopreset", R"(<Mivo1Preset id="4"/>)");
    writePresetText (folder, "noid.mivopreset", R"(<Mivo1Preset name="Delta"/>)");
    writePresetText (folder, "other.mivopreset", R"(<OtherPreset id="5" name="Epsilon"/>)");
    writePresetText (folder, "broken.mivopreset", R"(<<Mivo1Preset id="6" name="Zeta"/>)");
    writePresetText (folder, "text.txt", R"(<Mivo1Preset id="7" name="Eta"/>)");
    writePresetText (folder, "instruction.mivopreset", R"(<Mivo1Preset id="8" name="Theta"><?pi?>x</Mivo1Preset>)");
    writePresetText (folder, "doctype.mivopreset",
                     R"(<!DOCTYPE p [<!ENTITY e "Iota">]><Mivo1Preset id="9" name="&e;"><Params/></Mivo1Preset>)");

    const auto list = scanUserPresets();
    // Sorted without case: Alpha, beta, Gamma. Scale 12 is cut to 7, and -3 or abc read as 0.
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].name, "Alpha");
    EXPECT_EQ (list[0].scale, 0);
    EXPECT_EQ (list[1].name, "beta");
    EXPECT_EQ (list[1].scale, 7);
    EXPECT_EQ (list[2].name, "Gamma");
    EXPECT_EQ (list[2].scale, 0);

    // Listed, but without "Params" it does not load.
    EXPECT_FALSE (readUserPresetFile (list[1].file).has_value());
    EXPECT_TRUE (readUserPresetFile (list[2].file).has_value());
}

TEST_F (UserPresetFiles, ScanOfAMissingFolderIsEmptyAndCreatesNothing)
{
    // Scanning a folder that does not exist returns an empty list and must not create the vendor
    // folder.
    EXPECT_TRUE (scanUserPresets().empty());
    EXPECT_FALSE (vendorFolder().exists());
}

TEST_F (UserPresetFiles, PresetsInTheOlderFolderMoveOverWithoutReplacingAny)
{
    const auto legacy = legacyFolder();
    writePresetText (legacy, "A.mivopreset", R"(<Mivo1Preset id="a" name="A"/>)");
    writePresetText (legacy, "notes.txt", "keep me");
    writePresetText (presetFolder(), "Pads.mivopreset", R"(<Mivo1Preset id="newer" name="Pads"/>)");
    writePresetText (legacy, "Pads.mivopreset", R"(<Mivo1Preset id="older" name="Pads"/>)");

    // getUserPresetFolder already moves the older presets, since the first file-name check below
    // runs before any scan.
    EXPECT_EQ (getUserPresetFolder(), presetFolder());

    // Every opening of the browser scans again: the newer "Pads" keeps its file, the older one the next free name.
    for (int scan = 0; scan < 2; ++scan)
    {
        // The second pass shows that a repeated move changes nothing: Pads keeps the newer preset
        // and Pads 2 the older one.
        EXPECT_EQ (presetFileNames(), (juce::StringArray{ "A.mivopreset", "Pads 2.mivopreset", "Pads.mivopreset" }));
        EXPECT_EQ (fileId (presetFolder().getChildFile ("Pads.mivopreset")), "newer");
        EXPECT_EQ (fileId (presetFolder().getChildFile ("Pads 2.mivopreset")), "older");
        EXPECT_EQ (scanUserPresets().size(), 3u);
    }

    EXPECT_TRUE (legacy.isDirectory()) << "the text file is still there";
    EXPECT_TRUE (legacy.getChildFile ("notes.txt").existsAsFile());

    // Later copies into the older folder still move; once it is empty it goes.
    writePresetText (legacy, "C.mivopreset", R"(<Mivo1Preset id="c" name="C"/>)");
    writePresetText (legacy, "Pads.mivopreset", R"(<Mivo1Preset id="oldest" name="Pads"/>)");
    ASSERT_TRUE (legacy.getChildFile ("notes.txt").deleteFile());
    // This scan moves C and a third Pads, which takes Pads 3 because Pads and Pads 2 are used.
    // That gives five presets, and the older folder, now empty, is removed.
    EXPECT_EQ (scanUserPresets().size(), 5u);
    EXPECT_EQ (fileId (presetFolder().getChildFile ("Pads 3.mivopreset")), "oldest");
    EXPECT_FALSE (legacy.exists());
}

TEST_F (UserPresetFiles, APresetThatCannotBeMovedStaysInTheOlderFolderAndIsListedFromThere)
{
    const auto stuck = writePresetText (legacyFolder(), "Pads.mivopreset",
                                        R"(<Mivo1Preset id="older" name="Pads"><Params/></Mivo1Preset>)");
    const auto text = stuck.loadFileAsString();

    // A file where the new folder's parent belongs: nothing can be moved there.
    ASSERT_TRUE (getAppDataFolder().getChildFile ("Presets").replaceWithText ("in the way"));

    // Each scan tries the move again, fails, and still lists the preset at its old path.
    for (int scan = 0; scan < 2; ++scan)
    {
        const auto list = scanUserPresets();
        ASSERT_EQ (list.size(), 1u);
        EXPECT_EQ (list[0].name, "Pads");
        EXPECT_EQ (list[0].file, stuck);
    }

    EXPECT_EQ (stuck.loadFileAsString(), text);

    EXPECT_TRUE (readUserPresetFile (stuck).has_value());

    juce::File renamed;
    // The rename works on the file where it lies, so its path stays the same.
    ASSERT_TRUE (renameUserPresetFile ("older", "Old Pads", renamed));
    EXPECT_EQ (renamed, stuck);
    EXPECT_EQ (scanUserPresets()[0].name, "Old Pads");
}

//==============================================================================
TEST (UserPresetParsing, GridScaleSeedAndDirection)
{
    // grid 4 gives 5 and grid 6 gives 7, because the lowest bit is always set. A missing or
    // unreadable grid gives 1, and a missing gridBelow takes grid's value. Scale is cut to 0..7
    // and reads leading digits, so " 4x" gives 4. Seed takes any int, negative or large, with 1
    // when missing and 0 for non-numbers. Any nonzero direction is 1.
    const struct
    {
        const char* attributes;
        PadMask above, below;
        int scale, seed, direction;
    } cases[] = {
        { "grid=\"4\"", 5, 5, 0, 1, 0 },
        { "grid=\"0\" gridBelow=\"0\"", 1, 1, 0, 1, 0 },
        { "grid=\"6\" gridBelow=\"1024\"", 7, 1025, 0, 1, 0 },
        { "", 1, 1, 0, 1, 0 },
        { "grid=\"x9\"", 1, 1, 0, 1, 0 },
        { "scale=\"12\"", 1, 1, 7, 1, 0 },
        { "scale=\"-3\"", 1, 1, 0, 1, 0 },
        { "scale=\"abc\"", 1, 1, 0, 1, 0 },
        { "scale=\" 4x\"", 1, 1, 4, 1, 0 },
        { "seed=\"-5\"", 1, 1, 0, -5, 0 },
        { "seed=\"2000000000\"", 1, 1, 0, 2000000000, 0 },
        { "seed=\"abc\"", 1, 1, 0, 0, 0 },
        { "direction=\"1\"", 1, 1, 0, 1, 1 },
        { "direction=\"-2\"", 1, 1, 0, 1, 1 },
        { "direction=\"0\"", 1, 1, 0, 1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto data = parse (presetText (c.attributes, {}));
        ASSERT_TRUE (data.has_value()) << c.attributes;
        EXPECT_EQ (data->aboveMask, c.above) << c.attributes;
        EXPECT_EQ (data->belowMask, c.below) << c.attributes;
        EXPECT_EQ (data->scale, c.scale) << c.attributes;
        EXPECT_EQ (data->seed, c.seed) << c.attributes;
        EXPECT_EQ (data->direction, c.direction) << c.attributes;
    }
}

TEST (UserPresetParsing, PresetIndexFromFactoryIdOrPresetParameter)
{
    // A known factoryId wins, compared without case. Otherwise the preset entry is rounded with
    // halves to even, so 2.5 gives 2 and 3.5 gives 4, and then clamped to 0..24. nan, non-numbers
    // or no entry give 0.
    const struct
    {
        const char* attributes;
        const char* presetValue; // nullptr: no "P" for "preset"
        int expected;
    } cases[] = {
        { "factoryId=\"factory.default\"", "5", 0 },
        { "factoryId=\"FACTORY.VAULT\"", "5", 20 },
        { "factoryId=\"factory.nothing\"", "5", 5 },
        { "", "5", 5 },
        { "", "2.5", 2 },
        { "", "3.5", 4 },
        { "", "99", 24 },
        { "", "-3", 0 },
        { "", "nan", 0 },
        { "", "abc", 0 },
        { "", nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        const juce::String params =
            c.presetValue != nullptr ? "<P id=\"preset\" v=\"" + juce::String (c.presetValue) + "\"/>" : "";
        const auto data = parse (presetText (c.attributes, params));
        ASSERT_TRUE (data.has_value());
        EXPECT_EQ (data->presetIndex, c.expected)
            << c.attributes << " preset=" << (c.presetValue ? c.presetValue : "none");
    }
}

TEST (UserPresetParsing, MissingOrUnusableValuesComeFromTheFactoryPreset)
{
    // Made from "Drift" (row 5, cutoff 0.4, decay 0.9, seed 67867967); "cutoff" is missing, "decay" is not a number,
    // "leap" has no value, and "rhythm" sits under another tag name, which still counts.
    const auto data = parse (presetText ("factoryId=\"factory.drift\"", "<P id=\"density\" v=\"0.25\"/>"
                                                                        "<P id=\"decay\" v=\"inf\"/>"
                                                                        "<P id=\"leap\"/>"
                                                                        "<Q id=\"rhythm\" v=\"0.75\"/>"));
    ASSERT_TRUE (data.has_value());
    // Row 5's factory values are the fallback for entries that are missing or not finite.
    const auto factory = getFactoryPatch (5).values;

    // The values follow presetParameters order. leap with no v reads as 0, not as the factory
    // value, while cutoff (missing) and decay (infinite) take row 5's 0.4 and 0.9.
    const float expected[] = { factory[0], factory[1], 0.25f, 0.0f,       0.75f,
                               factory[5], 0.4f,       0.9f,  factory[8], 67867967.0f };

    // The loop runs over data's values, so expected needs one entry per preset parameter.
    for (size_t k = 0; k < data->values.size(); ++k)
        EXPECT_FLOAT_EQ (data->values[k], expected[k]) << ParameterIds::presetParameters[k];
}

TEST (UserPresetParsing, InvalidPresets)
{
    // Refused are another root tag, no Params child, no id and an empty name. The tag names
    // themselves compare without case.
    for (auto* text : { R"(<Other id="p1" name="One"><Params/></Other>)", R"(<Mivo1Preset id="p1" name="One"/>)",
                        R"(<Mivo1Preset name="One"><Params/></Mivo1Preset>)",
                        R"(<Mivo1Preset id="p1" name=""><Params/></Mivo1Preset>)" })
        EXPECT_FALSE (parse (text).has_value()) << text;

    EXPECT_TRUE (parse (R"(<MIVO1PRESET id="p1" name="One"><params/></MIVO1PRESET>)").has_value());
}

TEST (UserPresetSorting, ByNameIgnoringCase)
{
    // Each entry holds id, name and file. Only the name decides the order, compared without case.
    std::vector<UserPresetEntry> list{
        { "1", "delta", {} }, { "2", "Bravo", {} }, { "3", "alpha", {} }, { "4", "Charlie", {} }
    };
    sortUserPresets (list);

    juce::StringArray names;

    for (const auto& entry : list)
        names.add (entry.name);

    EXPECT_EQ (names, (juce::StringArray{ "alpha", "Bravo", "Charlie", "delta" }));
}
