/*
 * Tests KWPresetsFile, which keeps presets as children of a PresetsParent ValueTree in one XML
 * file shared by every instance and process using the same folder. load reads the file into an
 * instance's copy. save merges only what that copy changed since it last saw the file into the
 * file as it is now, writes the result and refreshes the copy, so instances saving in turn never
 * wipe each other's presets. A file that cannot be fully parsed is never taken for fewer presets:
 * the copy is left alone, and the damaged bytes are kept beside the new file. Names beyond ASCII
 * are stored under escaped element names.
 */
#include "KWPresetsFile.h"
#include "PresetsTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <iterator>
#include <string>
#include <thread>

namespace
{
    using TempFolder = PresetsTestFolder;

    juce::ValueTree emptyPresets() { return juce::ValueTree (KWIdentifiers::presetsParent); }

    /** Adds (or overwrites, as a save does) a preset with one pattern value. */
    void putPreset (juce::ValueTree& presets, const juce::String& name, int value)
    {
        // getOrCreateChildWithName makes a repeated name overwrite the existing child in place,
        // keeping its position, as a save over a preset does.
        auto child = presets.getOrCreateChildWithName (name, nullptr);
        child.setProperty (KWIdentifiers::quickPresetComboSelected, 1, nullptr);
        child.setProperty ("SequencerSlidersTag0Index0", value, nullptr);
    }

    // Element type names in child order; the comparisons below depend on that order.
    juce::StringArray names (const juce::ValueTree& presets)
    {
        juce::StringArray result;

        for (const auto& child : presets)
            result.add (child.getType().toString());

        return result;
    }

    juce::StringArray namesInFile (const KWPresetsFile& store)
    {
        return names (store.read());
    }

    juce::Array<juce::File> filesIn (const juce::File& folder)
    {
        // Non-recursive, so it counts only files beside the presets file, such as kept damaged
        // copies or leftover temporary files.
        return folder.findChildFiles (juce::File::findFiles, false, "*");
    }
}

TEST (PresetsFile, WritesTheDefaultXmlTextFormatUnderPresetsParent)
{
    TempFolder temp;
    // A folder two levels down that does not exist yet, which save must create.
    KWPresetsFile store (temp.folder.getChildFile ("not").getChildFile ("yet"));
    auto presets = emptyPresets();
    putPreset (presets, "Groove", 3);

    ASSERT_TRUE (store.save (presets));

    EXPECT_EQ (store.getFile().getFileName(), "Morvane_Presets.xml");
    const auto text = store.getFile().loadFileAsString();
    // Expected layout: the XML header, a blank line and CRLF line endings, with the root carrying
    // a presetsFileId attribute and children indented by two spaces.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PresetsParent presetsFileId=\""));
    EXPECT_TRUE (text.contains ("\">\r\n  <Groove "));
    EXPECT_TRUE (text.contains ("quickPresetComboSelected=\"1\""));
    EXPECT_TRUE (text.trimEnd().endsWith ("</PresetsParent>"));
}

TEST (PresetsFile, LoadTakesAnyRootNameAndKeepsTheCopyWhenTheFileIsMissing)
{
    TempFolder temp;
    KWPresetsFile store (temp.folder);
    auto presets = emptyPresets();
    putPreset (presets, "FromTheProject", 1);

    // With no file, load reports missing and leaves the copy from the project as it was.
    EXPECT_EQ (store.load (presets), KWPresetsFile::Status::missing);
    EXPECT_EQ (names (presets), juce::StringArray ("FromTheProject"));

    temp.folder.createDirectory();
    store.getFile().replaceWithText ("<?xml version=\"1.0\"?>\n<Whatever mark=\"7\"><A x=\"1\"/><B x=\"2\"/></Whatever>\n");

    // A readable file replaces the copy, root properties included, and the root is renamed to
    // PresetsParent whatever the file called it.
    EXPECT_EQ (store.load (presets), KWPresetsFile::Status::readable);
    EXPECT_EQ (presets.getType(), KWIdentifiers::presetsParent);
    EXPECT_EQ (names (presets), juce::StringArray ("A", "B"));
    EXPECT_EQ ((int) presets["mark"], 7);
}

TEST (PresetsFile, ASavedCopyThatNeverSawTheFileAddsToItAndOverwritesNamesakesInPlace)
{
    TempFolder temp;
    KWPresetsFile first (temp.folder), second (temp.folder);

    auto a = emptyPresets();
    putPreset (a, "Keep", 1);
    putPreset (a, "Shared", 1);
    a.getChildWithName ("Shared").setProperty ("newName", "shown name", nullptr);
    ASSERT_TRUE (first.save (a));

    // The second instance's copy came from a project and its file was never read.
    auto b = emptyPresets();
    putPreset (b, "Shared", 2);
    putPreset (b, "Mine", 5);
    // b never loaded, so each of its presets counts as its own change: Shared is overwritten with
    // 2, and Mine is added after the file's presets.
    ASSERT_TRUE (second.save (b));

    const auto file = second.read();
    EXPECT_EQ (names (file), juce::StringArray ("Keep", "Shared", "Mine"));
    EXPECT_EQ ((int) file.getChildWithName ("Shared")["SequencerSlidersTag0Index0"], 2);
    // Properties that b never set, such as newName, are kept from the file's Shared.
    EXPECT_EQ (file.getChildWithName ("Shared")["newName"].toString(), "shown name");
    EXPECT_TRUE (b.isEquivalentTo (file)) << "the copy is refreshed from the file";
}

TEST (PresetsFile, TwoInstancesSavingInTurnKeepEveryPreset)
{
    TempFolder temp;
    KWPresetsFile first (temp.folder), second (temp.folder);
    auto a = emptyPresets(), b = emptyPresets();
    first.load (a);
    second.load (b);

    // Saves alternate, so each save must keep the other instance's presets written since its copy
    // last read the file.
    for (int i = 0; i < 5; ++i)
    {
        putPreset (a, "First_" + juce::String (i), i);
        ASSERT_TRUE (first.save (a));
        putPreset (b, "Second_" + juce::String (i), i);
        ASSERT_TRUE (second.save (b));
    }

    const auto inFile = namesInFile (first);
    EXPECT_EQ (inFile.size(), 10);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (inFile.contains ("First_" + juce::String (i)));
        EXPECT_TRUE (inFile.contains ("Second_" + juce::String (i)));
    }

    // After its last save, b was refreshed to the file's names and order.
    EXPECT_EQ (names (b), inFile);
}

TEST (PresetsFile, DeletesRenamesAndOverwritesApplyOnlyWhatChanged)
{
    TempFolder temp;
    KWPresetsFile first (temp.folder), second (temp.folder);
    auto a = emptyPresets(), b = emptyPresets();

    putPreset (a, "One", 1);
    putPreset (a, "Two", 2);
    putPreset (a, "Three", 3);
    ASSERT_TRUE (first.save (a));
    // b now holds One, Two and Three as the file had them.
    second.load (b);

    // The first instance deletes Two; the second, still showing Two, renames One.
    a.removeChild (a.getChildWithName ("Two"), nullptr);
    ASSERT_TRUE (first.save (a));
    b.getChildWithName ("One").setProperty ("newName", "Intro", nullptr);
    // Two is unchanged in b since its load, so it counts as deleted elsewhere and is not written
    // back; only the rename of One is applied.
    ASSERT_TRUE (second.save (b));

    auto file = second.read();
    EXPECT_EQ (names (file), juce::StringArray ("One", "Three")) << "a deletion elsewhere is not undone";
    EXPECT_EQ (file.getChildWithName ("One")["newName"].toString(), "Intro");

    // The first overwrites Three; the second, whose Three is stale, renames it.
    putPreset (a, "Three", 33);
    ASSERT_TRUE (first.save (a));
    b.getChildWithName ("Three").setProperty ("newName", "Outro", nullptr);
    // b changed only newName on its stale Three, so the file keeps first's value 33 and gains the
    // rename.
    ASSERT_TRUE (second.save (b));

    file = first.read();
    EXPECT_EQ ((int) file.getChildWithName ("Three")["SequencerSlidersTag0Index0"], 33);
    EXPECT_EQ (file.getChildWithName ("Three")["newName"].toString(), "Outro");
    EXPECT_EQ (file.getChildWithName ("One")["newName"].toString(), "Intro");

    // A preset the second instance changed after another removed it is kept.
    a.removeChild (a.getChildWithName ("One"), nullptr);
    ASSERT_TRUE (first.save (a));
    putPreset (b, "One", 11);
    // b changed One after first deleted it, so b's save writes One back.
    ASSERT_TRUE (second.save (b));
    EXPECT_TRUE (namesInFile (first).contains ("One"));
}

// Opening the presets overlay reads the file again. A file that holds what the copy holds leaves
// the copy untouched, so that nothing listening to the state tree takes the read for a change:
// the copy may hold numbers where the file has their text, and a file written elsewhere may list
// a preset's properties in another order. What the copy saves next still applies only its own
// changes, never its numbers over what another instance saved meanwhile.
TEST (PresetsFile, AReadOfWhatTheCopyHoldsLeavesItUntouched)
{
    // Counts every kind of change a ValueTree listener can see, so any rewrite of the copy shows
    // up.
    struct TreeEvents : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++count; }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++count; }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { ++count; }
        int count = 0;
    };

    TempFolder temp;
    KWPresetsFile first (temp.folder), second (temp.folder);
    auto a = emptyPresets();
    putPreset (a, "Groove", 3);
    putPreset (a, "Swing", 4);
    ASSERT_TRUE (first.save (a));
    // putPreset stores ints, while values read back from the file are text, so the copy and a
    // fresh read differ in type but not in content.
    ASSERT_TRUE (a.getChild (0)["SequencerSlidersTag0Index0"].isInt()) << "the copy holds its numbers";

    // The same presets with every element's properties in reverse order.
    const auto reversedText = [&]
    {
        // Each element's attributes are gathered from last to first into a StringPairArray, which
        // keeps insertion order; re-adding them in that key order reverses their order in the
        // text.
        auto xml = first.read().createXml();

        for (auto* preset : xml->getChildIterator())
        {
            juce::StringPairArray properties;

            for (int i = preset->getNumAttributes(); --i >= 0;)
                properties.set (preset->getAttributeName (i), preset->getAttributeValue (i));

            preset->removeAllAttributes();

            for (auto& key : properties.getAllKeys())
                preset->setAttribute (key, properties[key]);
        }

        return xml->toString();
    }();

    TreeEvents events;
    a.addListener (&events);
    const auto before = a.createCopy();

    for (const bool reordered : { false, true })
    {
        SCOPED_TRACE (reordered ? "properties in another order" : "as saved");

        if (reordered)
        {
            ASSERT_TRUE (first.getFile().replaceWithText (reversedText));
            // Confirms the reversal reached the file, so the second pass tests something different
            // from the first.
            ASSERT_TRUE (first.getFile().loadFileAsString().contains ("<Groove SequencerSlidersTag0Index0=\"3\" quickPresetComboSelected"));
        }

        // Both passes expect a readable file and not one listener event.
        EXPECT_EQ (first.load (a), KWPresetsFile::Status::readable);
        EXPECT_EQ (events.count, 0);
        EXPECT_TRUE (a.isEquivalentTo (before));
    }

    a.removeListener (&events);

    auto b = emptyPresets();
    second.load (b);
    putPreset (b, "Groove", 7);
    // Meanwhile another instance saves Groove with 7.
    ASSERT_TRUE (second.save (b));

    putPreset (a, "Other", 5);
    // first's Groove still holds the int 3 it had when the file held "3", so it is no change and
    // must not overwrite 7; only Other is added.
    ASSERT_TRUE (first.save (a));

    const auto file = first.read();
    EXPECT_EQ (names (file), juce::StringArray ("Groove", "Swing", "Other"));
    EXPECT_EQ ((int) file.getChildWithName ("Groove")["SequencerSlidersTag0Index0"], 7) << "another instance's save stays";
    // The copy is refreshed from the merged file.
    EXPECT_EQ ((int) a.getChildWithName ("Groove")["SequencerSlidersTag0Index0"], 7);
}

TEST (PresetsFile, AFileChangeReachesPresetsTheCopyDoesNotHold)
{
    TempFolder temp;
    KWPresetsFile first (temp.folder), second (temp.folder);
    auto a = emptyPresets(), b = emptyPresets();
    first.load (a);
    second.load (b);

    putPreset (a, "Elsewhere", 1);
    a.getChildWithName ("Elsewhere").setProperty (KWIdentifiers::quickPresetComboSelected, 4, nullptr);
    ASSERT_TRUE (first.save (a));

    putPreset (b, "Here", 1);
    // The callback passed to save edits the file tree before it is written, and it reaches
    // Elsewhere, which b does not hold, so Elsewhere ends as 1 instead of first's 4.
    ASSERT_TRUE (second.save (b, [] (juce::ValueTree& file)
    {
        for (auto child : file)
            child.setProperty (KWIdentifiers::quickPresetComboSelected,
                               child.hasType ("Here") ? 4 : 1, nullptr);
    }));

    const auto file = first.read();
    EXPECT_EQ ((int) file.getChildWithName ("Elsewhere")[KWIdentifiers::quickPresetComboSelected], 1);
    EXPECT_EQ ((int) file.getChildWithName ("Here")[KWIdentifiers::quickPresetComboSelected], 4);
}

TEST (PresetsFile, ThreadsOfOneProcessSavingAtOnceLoseNothing)
{
    TempFolder temp;
    constexpr int perThread = 25;
    std::atomic<int> failures { 0 };

    // Each thread has its own store and copy, like two instances in one process.
    auto work = [&] (juce::String prefix)
    {
        KWPresetsFile store (temp.folder);
        auto presets = emptyPresets();
        store.load (presets);

        for (int i = 0; i < perThread; ++i)
        {
            putPreset (presets, prefix + juce::String (i), i);

            if (! store.save (presets))
                ++failures;
        }
    };

    std::thread t1 (work, juce::String ("Left_")), t2 (work, juce::String ("Right_"));
    t1.join();
    t2.join();

    EXPECT_EQ (failures.load(), 0);
    KWPresetsFile reader (temp.folder);
    // All 25 names from each thread must reach the file.
    EXPECT_EQ (namesInFile (reader).size(), 2 * perThread);
}

TEST (PresetsFile, AReaderNeverSeesAHalfWrittenFile)
{
    TempFolder temp;
    KWPresetsFile writer (temp.folder);
    auto presets = emptyPresets();

    for (int i = 0; i < 40; ++i)
        putPreset (presets, "Preset_" + juce::String (i), i);

    ASSERT_TRUE (writer.save (presets));

    std::atomic<bool> done { false };
    std::atomic<int> unreadable { 0 };

    // Polls the file through a separate store while the main thread keeps saving; any read that is
    // not readable counts as a failure.
    std::thread reader ([&]
    {
        KWPresetsFile store (temp.folder);

        while (! done)
        {
            auto status = KWPresetsFile::Status::missing;
            store.read (&status);

            if (status != KWPresetsFile::Status::readable)
                ++unreadable;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        // Overwrites the 40 existing names in turn, so each save rewrites a file of about the same
        // size.
        putPreset (presets, "Preset_" + juce::String (i % 40), i);
        writer.save (presets);
    }

    done = true;
    reader.join();

    EXPECT_EQ (unreadable.load(), 0);
    EXPECT_EQ (filesIn (temp.folder).size(), 1) << "no temporary file is left behind";
}

TEST (PresetsFile, ATruncatedFileIsNeverLostNorTakenForFewerPresets)
{
    TempFolder temp;
    KWPresetsFile store (temp.folder);
    auto original = emptyPresets();

    putPreset (original, "Alpha", 1);
    putPreset (original, "Beta", 2);
    original.getChildWithName ("Beta").setProperty ("newName", "B & more <odd> \"text\"", nullptr);
    putPreset (original, "Gamma", 3);
    ASSERT_TRUE (store.save (original));

    juce::MemoryBlock full;
    ASSERT_TRUE (store.getFile().loadFileAsData (full));
    const auto unreadableFile = temp.folder.getChildFile (KWPresetsFile::unreadableFileName);

    // Tries every prefix of the saved file, from empty up to one byte short of the whole.
    for (size_t length = 0; length < full.getSize(); ++length)
    {
        SCOPED_TRACE ("length " + std::to_string (length));
        // (replaceWithData deletes the file when given nothing to write.)
        ASSERT_TRUE (length == 0 ? store.getFile().deleteFile() && store.getFile().create().wasOk()
                                 : store.getFile().replaceWithData (full.getData(), length));

        // Reading: the copy in memory stays as it was unless the whole document is there.
        auto presets = original.createCopy();
        // Whatever was cut, load must not report missing nor change the copy.
        const auto status = store.load (presets);

        EXPECT_NE (status, KWPresetsFile::Status::missing);
        EXPECT_TRUE (presets.isEquivalentTo (original));

        // Writing: the damaged content is kept beside the new file before anything is written.
        putPreset (presets, "Delta", 4);
        ASSERT_TRUE (store.save (presets));

        // A non-empty, unreadable cut must have been kept byte for byte under unreadableFileName;
        // it is deleted so the next round checks a fresh copy and the folder count stays at one.
        if (status != KWPresetsFile::Status::readable && length > 0)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (unreadableFile.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (full.getData(), length));
            unreadableFile.deleteFile();
        }

        // The merge still yields all four presets in order, since the copy kept the three that the
        // cut file lost.
        EXPECT_EQ (namesInFile (store), juce::StringArray ("Alpha", "Beta", "Gamma", "Delta"));
        EXPECT_EQ (filesIn (temp.folder).size(), 1);
    }
}

TEST (PresetsFile, AWholeDocumentIsReadWhateverFollowsItsRoot)
{
    TempFolder temp;
    KWPresetsFile store (temp.folder);
    temp.folder.createDirectory();

    // The first child's attribute value contains />, so a plain text search for that sequence
    // would find a false element end.
    const juce::String body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PresetsParent>\r\n"
                              "  <One quickPresetComboSelected=\"1\" a=\"x/>y\"/>\r\n  <Two/>\r\n";

    // After the root's end tag, whitespace, comments and processing instructions are allowed. A
    // cut or missing end tag, an unfinished comment or plain text after the root make the file
    // unreadable.
    const std::pair<juce::String, KWPresetsFile::Status> cases[] {
        { body + "</PresetsParent>",                                  KWPresetsFile::Status::readable },
        { body + "</PresetsParent >",                                 KWPresetsFile::Status::readable },
        { body + "</PresetsParent>\r\n<!-- kept by hand -->\r\n",     KWPresetsFile::Status::readable },
        { body + "</PresetsParent><?editor done?>\n\n",              KWPresetsFile::Status::readable },
        { "<!-- before -->" + body + "</PresetsParent>",              KWPresetsFile::Status::readable },
        { body + "</PresetsPar",                                      KWPresetsFile::Status::unreadable },
        { body + "</PresetsParent",                                   KWPresetsFile::Status::unreadable },
        { body,                                                       KWPresetsFile::Status::unreadable },
        { body + "</PresetsParent>\r\n<!-- cut",                      KWPresetsFile::Status::unreadable },
        { body + "</PresetsParent>trailing words",                    KWPresetsFile::Status::unreadable },
    };

    for (const auto& [text, expected] : cases)
    {
        ASSERT_TRUE (store.getFile().replaceWithText (text));
        auto status = KWPresetsFile::Status::missing;
        const auto content = store.read (&status);

        EXPECT_EQ (status, expected) << text;

        if (expected == KWPresetsFile::Status::readable)
        {
            EXPECT_EQ (names (content), juce::StringArray ("One", "Two")) << text;
        }
    }

    // A readable file is merged into, never moved aside.
    ASSERT_TRUE (store.getFile().replaceWithText (body + "</PresetsParent>\r\n<!-- note -->\r\n"));
    auto presets = emptyPresets();
    ASSERT_EQ (store.load (presets), KWPresetsFile::Status::readable);
    putPreset (presets, "Three", 3);
    ASSERT_TRUE (store.save (presets));
    // Still one file: the readable file was merged into and not moved aside.
    EXPECT_EQ (filesIn (temp.folder).size(), 1);
    EXPECT_EQ (namesInFile (store), juce::StringArray ("One", "Two", "Three"));
}

TEST (PresetsFile, PresetsAnInstanceHoldsSurviveTheFileBeingReplacedAfterDamage)
{
    TempFolder temp;
    KWPresetsFile storeA (temp.folder), storeB (temp.folder);
    auto a = emptyPresets();

    for (int i = 0; i < 5; ++i)
    {
        putPreset (a, "P" + juce::String (i), i);
        ASSERT_TRUE (storeA.save (a));
    }

    // Something else cuts the file short: P3 and P4 are gone from it.
    const auto text = storeA.getFile().loadFileAsString();
    // Keeps the text only up to the first <P3, so the root is left unclosed and the file is
    // unreadable.
    ASSERT_TRUE (storeA.getFile().replaceWithText (text.upToFirstOccurrenceOf ("<P3", false, false)));

    // B finds it unreadable, moves it aside and starts a new file with its own preset.
    auto b = emptyPresets();
    EXPECT_EQ (storeB.load (b), KWPresetsFile::Status::unreadable);
    putPreset (b, "New", 9);
    // B's save writes a file that holds only its own preset.
    ASSERT_TRUE (storeB.save (b));
    EXPECT_EQ (namesInFile (storeB), juce::StringArray ("New"));

    // A still holds P0..P4: the new file lacks them because the old one was damaged, not
    // because anyone deleted them.
    putPreset (a, "Other", 7);
    ASSERT_TRUE (storeA.save (a));
    // A's copy was refreshed from the file before the damage, so P0..P4 are written back after New
    // and are not taken as deleted.
    EXPECT_EQ (namesInFile (storeA), juce::StringArray ("New", "P0", "P1", "P2", "P3", "P4", "Other"));
    EXPECT_EQ (names (a), namesInFile (storeA));
    EXPECT_EQ ((int) storeA.read().getChildWithName ("P4")["SequencerSlidersTag0Index0"], 4);

    // From then on the two share one file again, and a deletion is a deletion.
    storeB.load (b);
    b.removeChild (b.indexOf (b.getChildWithName ("P1")), nullptr);
    ASSERT_TRUE (storeB.save (b));
    putPreset (a, "Last", 8);
    ASSERT_TRUE (storeA.save (a));
    // P1, removed by B after both had seen it, stays removed when A saves.
    EXPECT_EQ (namesInFile (storeA), juce::StringArray ("New", "P0", "P2", "P3", "P4", "Other", "Last"));
}

TEST (PresetsFile, NamesInAnyScriptAreStoredUnderElementNamesEveryLocaleReads)
{
    struct Case { const char* name; const char* element; };

    // ASCII letters, digits and underscores stay as they are. Each character beyond ASCII becomes
    // _xHHHH_ with its code point in hex, five digits where needed. An underscore that would start
    // such an escape becomes _x005F_, so decoding is unambiguous.
    const Case cases[] {
        { "Groove_1",                           "Groove_1" },
        { "QuickPreset_3",                      "QuickPreset_3" },
        { "Bass_xtreme",                        "Bass_xtreme" },
        { "Caf\xc3\xa9",                        "Caf_x00E9_" },
        { "M\xc3\xbcnchen",                     "M_x00FC_nchen" },
        { "\xd0\x91\xd0\xb0\xd1\x81",            "_x0411__x0430__x0441_" },      // Cyrillic
        { "\xe9\x9f\xb3\xe6\xa5\xbd",            "_x97F3__x697D_" },             // CJK
        { "Beat\xf0\x9f\x98\x80",               "Beat_x1F600_" },               // emoji
        { "Pad_x00E9_",                         "Pad_x005F_x00E9_" },           // looks like an escape
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        // Each name in the table must be valid before it is encoded.
        ASSERT_TRUE (KWPresetsFile::isValidPresetName (name)) << c.name;

        const auto element = KWPresetsFile::getElementName (name);
        EXPECT_EQ (element.toString(), c.element) << c.name;
        // Decoding the element name, directly or from a tree of that type, gives back the original
        // name.
        EXPECT_EQ (KWPresetsFile::decodeElementName (element.toString()), name) << c.name;
        EXPECT_EQ (KWPresetsFile::getPresetName (juce::ValueTree (element)), name) << c.name;
    }

    // Saved and read back in the C locale, where the XML reader takes no letter beyond ASCII
    // in a name.
    TempFolder temp;
    KWPresetsFile store (temp.folder);
    auto presets = emptyPresets();

    for (const auto& c : cases)
        putPreset (presets, KWPresetsFile::getElementName (juce::String::fromUTF8 (c.name)).toString(), 1);

    ASSERT_TRUE (store.save (presets));

    // The current locale is saved first and restored straight after the read, so no other check
    // runs in the C locale.
    const auto* locale = std::setlocale (LC_ALL, nullptr);
    const std::string previousLocale (locale != nullptr ? locale : "C");
    std::setlocale (LC_ALL, "C");

    auto status = KWPresetsFile::Status::missing;
    const auto content = store.read (&status);
    std::setlocale (LC_ALL, previousLocale.c_str());

    ASSERT_EQ (status, KWPresetsFile::Status::readable);
    // Every preset must survive the C-locale read, in saved order.
    ASSERT_EQ (content.getNumChildren(), (int) std::size (cases));

    for (int i = 0; i < content.getNumChildren(); ++i)
        EXPECT_EQ (KWPresetsFile::getPresetName (content.getChild (i)), juce::String::fromUTF8 (cases[i].name));

    // A file an earlier build wrote with the raw names is read, in every locale, under the
    // element names a save uses now, so that saving a name again overwrites its preset.
    ASSERT_TRUE (store.getFile().replaceWithText (juce::String::fromUTF8 (
        "<PresetsParent><Caf\xc3\xa9 v=\"1\"/><\xe5\xa4\x9c\xe3\x81\xae\xe9\x9f\xb3 v=\"2\"></\xe5\xa4\x9c\xe3\x81\xae\xe9\x9f\xb3>"
        "<Pad_x00E9_/></PresetsParent>")));

    // An old file with raw names is tried in C and C.UTF-8, whichever exist here. Each read turns
    // raw names into the escaped element names, while the ASCII name Pad_x00E9_ is kept as it
    // stands.
    for (const auto* localeName : { "C", "C.UTF-8" })
    {
        if (std::setlocale (LC_ALL, localeName) == nullptr)
            continue; // a system without that locale

        const auto old = store.read (&status);
        std::setlocale (LC_ALL, previousLocale.c_str());

        ASSERT_EQ (status, KWPresetsFile::Status::readable) << localeName;
        EXPECT_EQ (names (old), juce::StringArray ("Caf_x00E9_", "_x591C__x306E__x97F3_", "Pad_x00E9_")) << localeName;
        // The second element's attribute survives the renaming of both its start and end tags.
        EXPECT_EQ ((int) old.getChild (1)["v"], 2) << localeName;
    }
}

TEST (PresetsFile, ElementNamesBeyondAsciiAreRenamedInTheTextAndNothingElse)
{
    struct Case { const char* text; const char* expected; };

    // Only element names in start and end tags are rewritten, and such names may also hold colons,
    // dots, hyphens and digits. A raw name is encoded whole, including underscores that look like
    // an escape.
    const Case cases[] {
        { "<P><Caf\xc3\xa9 a=\"1\">x</Caf\xc3\xa9></P>",          "<P><Caf_x00E9_ a=\"1\">x</Caf_x00E9_></P>" },
        { "<P><\xd0\x9c\xd0\xb8\xd1\x80/><M\xc3\xbc:n.-1 b='>'/></P>", "<P><_x041C__x0438__x0440_/><M_x00FC_:n.-1 b='>'/></P>" },
        // A raw name is the preset's name itself, escape-like parts and all.
        { "<Pad_x00E9_\xc3\xa9/>",                               "<Pad_x005F_x00E9__x00E9_/>" },
        // Values, text, comments, CDATA, instructions and ASCII names are left alone.
        { "<?xml version=\"1.0\"?><!-- <\xc3\xa9> --><P a=\"<\xc3\xa9>\" b='\xc3\xa9'>\xc3\xa9<![CDATA[<\xc3\xa9>]]><?pi <\xc3\xa9>?><Pad_x00E9_/></P>",
          "<?xml version=\"1.0\"?><!-- <\xc3\xa9> --><P a=\"<\xc3\xa9>\" b='\xc3\xa9'>\xc3\xa9<![CDATA[<\xc3\xa9>]]><?pi <\xc3\xa9>?><Pad_x00E9_/></P>" },
        // Cut-off text stays cut off; its names are renamed as far as they go.
        { "<P a=\"<\xc3\xa9",                                     "<P a=\"<\xc3\xa9" },
        { "<P><!-- <\xc3\xa9>",                                    "<P><!-- <\xc3\xa9>" },
        { "<P><Caf\xc3\xa9",                                      "<P><Caf_x00E9_" },
        { "",                                                     "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KWPresetsFile::withStoredElementNames (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.expected))
            << c.text;
}

TEST (PresetsFile, EarlierUnreadableFilesAreNotOverwritten)
{
    TempFolder temp;
    KWPresetsFile store (temp.folder);
    temp.folder.createDirectory();
    auto presets = emptyPresets();

    // Each round writes a different unreadable file before saving, so three damaged files must
    // each be kept under a name of their own.
    for (int i = 0; i < 3; ++i)
    {
        store.getFile().replaceWithText ("<PresetsParent><Broken" + juce::String (i));
        putPreset (presets, "P" + juce::String (i), i);
        ASSERT_TRUE (store.save (presets));
    }

    // The presets file plus three kept damaged files.
    EXPECT_EQ (filesIn (temp.folder).size(), 4);
    // None of the broken elements reach the merged file.
    EXPECT_EQ (namesInFile (store), juce::StringArray ("P0", "P1", "P2"));
}

TEST (PresetsFile, FindsThePresetToLoadByNameInTheFileAsItIsNow)
{
    TempFolder temp;
    KWPresetsFile first (temp.folder), second (temp.folder);
    auto a = emptyPresets(), b = emptyPresets();

    putPreset (a, "One", 1);
    putPreset (a, "Two", 2);
    ASSERT_TRUE (first.save (a));
    // b now shows One at row 0 and Two at row 1.
    second.load (b);

    // Another instance removes One and re-saves Two: row 1 here is still Two, with its new content.
    a.removeChild (0, nullptr);
    putPreset (a, "Two", 22);
    ASSERT_TRUE (first.save (a));

    // Row 1 in b is Two, so the file's current Two, with value 22, is returned.
    auto preset = second.findPresetToLoad (b, 1);
    EXPECT_TRUE (preset.hasType ("Two"));
    EXPECT_EQ ((int) preset["SequencerSlidersTag0Index0"], 22);

    // Removed elsewhere: the copy shown here is what gets loaded.
    preset = second.findPresetToLoad (b, 0);
    EXPECT_TRUE (preset.hasType ("One"));
    EXPECT_EQ ((int) preset["SequencerSlidersTag0Index0"], 1);

    // A row this copy does not have is the file's preset at that position.
    auto none = emptyPresets();
    // With an empty copy, row 0 falls to the file's first preset, now Two. Row 1 is past the
    // file's end and gives an invalid tree, and so does a negative row.
    EXPECT_TRUE (second.findPresetToLoad (none, 0).hasType ("Two"));
    EXPECT_FALSE (second.findPresetToLoad (none, 1).isValid());
    EXPECT_FALSE (second.findPresetToLoad (b, -1).isValid());
}

TEST (PresetsFile, PresetNamesMustBeXmlNames)
{
    // Accepted names here start with a letter, an underscore or a character beyond ASCII, and may
    // go on with digits, dots, hyphens and colons. Empty names, spaces, slashes, ampersands,
    // quotes and a leading digit or hyphen are refused.
    const std::pair<const char*, bool> cases[] = {
        { "Groove_1", true },       { "_intro", true },       { "a.b-c", true },
        { "Caf\xc3\xa9", true },    { "", false },            { "two words", false },
        { "\xd0\x91\xd0\xb0\xd1\x81", true },                  { "\xe9\x9f\xb3\xe6\xa5\xbd", true },
        { "Beat\xf0\x9f\x98\x80", true },                     { "\xf0\x9f\x98\x80 beat", false },
        { "1st", false },           { "a/b", false },         { "R&B", false },
        { "-dash", false },         { "quote\"", false },     { "Quick:1", true },
    };

    for (const auto& [name, valid] : cases)
        EXPECT_EQ (KWPresetsFile::isValidPresetName (juce::String::fromUTF8 (name)), valid) << name;
}

#if ! JUCE_WINDOWS
// Run by PresetsFile.TwoProcessesSavingAtOnceLoseNothing in child processes of this program.
TEST (PresetsFileChildProcess, SavesItsPresets)
{
    // Both variables are set only by the parent test below; without them this test skips, so it
    // does nothing in an ordinary run.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_PRESETS_TEST_FOLDER", {});
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("MORVANE_PRESETS_TEST_PREFIX", {});

    if (folder.isEmpty() || prefix.isEmpty())
        GTEST_SKIP() << "only run as a child process";

    KWPresetsFile store { juce::File (folder) };
    auto presets = emptyPresets();
    store.load (presets);

    // 30 saves, each adding one name, racing the other child process on the same file.
    for (int i = 0; i < 30; ++i)
    {
        putPreset (presets, prefix + juce::String (i), i);
        ASSERT_TRUE (store.save (presets));
    }
}

TEST (PresetsFile, TwoProcessesSavingAtOnceLoseNothing)
{
    TempFolder temp;
    // The children are this same test program, filtered down to the child test.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const juce::StringArray command { self, "--gtest_filter=PresetsFileChildProcess.*" };

    juce::ChildProcess children[2];
    const char* prefixes[] = { "ProcessA_", "ProcessB_" };

    for (int i = 0; i < 2; ++i)
    {
        // Children inherit the environment as it is when they start.
        setenv ("MORVANE_PRESETS_TEST_FOLDER", temp.folder.getFullPathName().toRawUTF8(), 1);
        setenv ("MORVANE_PRESETS_TEST_PREFIX", prefixes[i], 1);
        ASSERT_TRUE (children[i].start (command, juce::ChildProcess::wantStdOut));
    }

    // Unset so that the child test skips if this process runs it later.
    unsetenv ("MORVANE_PRESETS_TEST_FOLDER");
    unsetenv ("MORVANE_PRESETS_TEST_PREFIX");

    for (auto& child : children)
    {
        // The child's output is read whole and shown if the child failed.
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        // A skipped child would not report one passed test, so this proves the child test actually
        // ran.
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }

    KWPresetsFile reader (temp.folder);
    // 30 names from each of the two processes.
    EXPECT_EQ (namesInFile (reader).size(), 60);
}
#endif

TEST (PresetsFile, TheDefaultFolderIsTheUsersUnlessATestSetsOne)
{
    // Without an override, the file lives in appDataFolder under its fixed name.
    EXPECT_EQ (KWPresetsFile().getFile(), appDataFolder().getChildFile ("Morvane_Presets.xml"));

    TempFolder temp;
    {
        // ScopedDefaultFolder redirects default-constructed stores while in scope; the check after
        // the block shows the default is restored.
        const KWPresetsFile::ScopedDefaultFolder scoped (temp.folder);
        EXPECT_EQ (KWPresetsFile().getFile().getParentDirectory(), temp.folder);
    }

    EXPECT_EQ (KWPresetsFile::getDefaultFolder(), appDataFolder());
}
