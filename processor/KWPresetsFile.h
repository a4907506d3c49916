#pragma once

#include "KWIdentifiers.h"

#include <functional>

/** The user presets file, "Morvane_Presets.xml", that every instance of every deliverable
    shares, and the in-memory copy of it that an instance keeps (the "PresetsParent" tree).

    Several instances, in one process or in several, may hold the file open at once, so no
    write ever replaces the file with one instance's copy. Each write takes a lock shared by
    every process, reads the file again, applies just the changes this instance made to its
    copy since it last read or wrote the file, and replaces the file atomically (a temporary
    file beside it, renamed over it). The copy is then refreshed from the result, so it also
    shows what the other instances saved.

    A file that exists but cannot be read is never overwritten: before anything new is written
    it is moved aside, under the name "Morvane_Presets_unreadable.xml" (or a numbered variant),
    and the in-memory presets are kept as they were.

    Message thread only; the file is never touched from the audio thread. */
class KWPresetsFile
{
public:
    /** The name of the presets file inside its folder. */
    static constexpr const char* fileName = "Morvane_Presets.xml";

    /** What an unreadable presets file is renamed to before a new one is written. */
    static constexpr const char* unreadableFileName = "Morvane_Presets_unreadable.xml";

    /** A store on the presets file in the given folder; the folder is created on the first
        write. */
    explicit KWPresetsFile (const juce::File& folder = getDefaultFolder());

    /** The folder of stores made without one: the user's application-data folder, unless a
        ScopedDefaultFolder says otherwise. */
    static juce::File getDefaultFolder();

    /** While it exists, stores made without a folder use the given one, so that tests of whole
        processors never touch the user's presets. */
    class ScopedDefaultFolder
    {
    public:
        explicit ScopedDefaultFolder (const juce::File& folder);
        ~ScopedDefaultFolder();

    private:
        juce::File previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedDefaultFolder)
    };

    /** The presets file itself. */
    juce::File getFile() const;

    enum class Status
    {
        missing,   ///< there is no presets file
        readable,  ///< the file parsed as a complete XML document
        unreadable ///< the file exists but is not a complete XML document
    };

    /** Reads the file. The result is an invalid tree unless the status is readable; the root
        element's name does not matter. */
    juce::ValueTree read (Status* status = nullptr) const;

    /** Replaces the properties and children of presets with the file's, without undo. A
        missing or unreadable file leaves presets as they are, and so does a file that holds
        what they hold (the same text, numbers read as the text they are written as; the root
        element's name, which is not taken, does not count): the state tree then hears of no
        change. */
    Status load (juce::ValueTree& presets);

    /** Writes the changes made to presets since the last load or save into the file, then
        refreshes presets from the file's new content (which includes what other instances
        saved meanwhile).

        A change is a preset added, removed, or one of its properties set or removed; presets
        are told apart by element name (and, for names a hand-edited file repeats, by their
        rank among the presets of that name). A preset that this copy did not change and that
        another instance removed stays removed. Presets added here go after the file's own.

        fileChange, when given, runs on the merged file content before it is written; it lets
        an operation such as a quick-slot assignment apply its rule to presets this copy does
        not hold.

        When the file is missing, or unreadable (and then moved aside first), presets are
        written as they are, as a new file. A copy that last saw the file before it was
        replaced so puts back, on its next save, every preset it holds that the new file lacks:
        those were lost with the old file, not removed by anyone. Returns false when nothing could be written; the changes then
        stay in presets only. */
    bool save (juce::ValueTree& presets, const std::function<void (juce::ValueTree&)>& fileChange = {});

    /** The preset to apply for the row index of presets: that preset as the file holds it now,
        else (when another instance removed it, or the file is missing or unreadable) the copy
        in presets; for a row presets does not have, the file's preset at that position.
        Invalid when there is none anywhere. */
    juce::ValueTree findPresetToLoad (const juce::ValueTree& presets, int index) const;

    /** The name of the lock, shared by every process of the user, that guards the presets file. */
    juce::String getLockName() const;

    /** Whether a name can be a preset's name: a valid XML name, letters of any script
        included. Any other name is refused before anything is saved. */
    static bool isValidPresetName (const juce::String& name);

    /** The element name a preset of that name is stored under. An ASCII name is its own
        element name. Every character beyond ASCII is written as "_x" and its code point in
        upper-case hex, then "_" ("Café" is "Caf_x00E9_"), and so is an underscore that would
        otherwise read back as the start of such an escape: the toolkit's XML reader takes
        letters beyond ASCII in some locales only (in the C locale none, emoji in none), and a
        name it cannot read would make the presets file, and every saved project holding a
        copy of it, unreadable. */
    static juce::Identifier getElementName (const juce::String& presetName);

    /** The preset name an element name stands for (the reverse of getElementName). */
    static juce::String decodeElementName (const juce::String& elementName);

    /** The element name a save uses now for a preset element read from a presets file or a
        project. A name with characters beyond ASCII was written as it is by an earlier build
        and is the preset's name itself; any other is taken as a stored name. */
    static juce::Identifier getStoredElementName (const juce::String& elementName);

    /** XML text in which every element name holding characters beyond ASCII (a preset name as
        earlier builds wrote it) is replaced by getStoredElementName's, so that the toolkit's
        reader takes the text in every locale. Values, text, comments and everything else stay
        as they are; text without such a name comes back unchanged. */
    static juce::String withStoredElementNames (const juce::String& xmlText);

    /** The name to show for a preset element: its "newName" after a rename, else the name it
        was saved under. */
    static juce::String getPresetName (const juce::ValueTree& preset);

private:
    juce::File folder;

    /** The content the file had when this store last read or wrote it; the changes to write
        are the differences between it and the in-memory copy. Invalid when the file has not
        been read, so that everything in the copy counts as new. */
    juce::ValueTree lastFileContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWPresetsFile)
};
