#pragma once

#include "KWPresetsFile.h"

#include <functional>

/** The user presets and the sixteen quick slots: the operations behind the presets overlay,
    the quick-presets bar and MIDI learn's quick presets.

    The presets live in the shared presets file and in the "PresetsParent" child of the
    processor's state tree, which mirrors the file and travels in the host state chunk. A
    preset is addressed by its index among the children of "PresetsParent", a quick slot by
    its number 0..15; a preset's slot value ("quickPresetComboSelected") is its slot + 2, or 1
    when it sits on none.

    The model is reached through the hooks given to the constructor, so this class knows
    nothing of sequencers or mix settings. Message thread only. */
class KWUserPresets
{
public:
    /** What the presets need of the rest of the model. */
    struct Model
    {
        /** The state tree whose "PresetsParent" child holds the presets. */
        std::function<juce::ValueTree()> getStateTree;

        /** Writes the current pattern and settings into a preset element. */
        std::function<void (juce::ValueTree& preset)> writePreset;

        /** Applies a preset element to the pattern and settings. */
        std::function<void (const juce::ValueTree& preset)> applyPreset;

        /** Announces a quick-slot change to the listeners (slot, change code: 0 the slot holds
            a preset, 1 the slot is empty again, 2 the preset just saved or loaded sits on the
            slot, 3 every slot is empty). */
        std::function<void (int quickIndex, int change)> announce;

        /** Whether applying the preset element would leave the pattern and settings as they
            are. */
        std::function<bool (const juce::ValueTree& preset)> holdsPreset;
    };

    /** The number of quick slots. */
    static constexpr int numQuickSlots = 16;

    /** The presets file is in presetsFolder (the user's application-data folder unless a test
        gives another). Reads nothing yet: see loadPresetsFile. */
    explicit KWUserPresets (Model model, const juce::File& presetsFolder = KWPresetsFile::getDefaultFolder());

    /** The "PresetsParent" child of the state tree, created without undo when missing. */
    juce::ValueTree getPresetsTree();

    /** Reads the presets file into "PresetsParent", then announces the quick slots. A missing
        or unreadable file leaves the presets as they are. */
    void loadPresetsFile();

    /** Writes what changed in "PresetsParent" into the presets file (see KWPresetsFile::save),
        which also brings in what other instances saved meanwhile; then announces every slot. */
    void savePresetsFile();

    /** Stores the current pattern and settings as the preset name with the given slot value
        (0 for none), overwriting a preset of that name in its place; then announces the
        preset's slot (change 2), writes the file and announces every slot again. An empty
        name, or one that is not a valid XML name, saves nothing and announces nothing. A name
        in any script is stored under KWPresetsFile::getElementName. */
    void savePreset (const juce::String& name, int quickValue);

    /** Applies the preset at index, as the presets file holds it now, and announces its slot
        (change 2). When there is no such preset at all nothing changes. */
    void loadPreset (int index);

    /** Removes the preset at index (announcing its slot as emptied first when it has one),
        writes the file and announces every slot again. */
    void deletePreset (int index);

    /** The slot value of the preset at index; 0 when the preset or the value is missing. */
    int getQuickPresetOfPreset (int index);

    /** The index of the last preset on the slot; 0 when no preset is on it. */
    int getPresetIndexForQuickPreset (int slot);

    /** Takes the slot value away from every preset that has it, then gives it to the preset at
        index. Changes the presets in memory only. */
    void assignQuickPreset (int index, int slotValue);

    /** assignQuickPreset, applied to the presets file too (so the slot is taken from a preset
        another instance put on it), then announces every slot again. */
    void assignQuickPresetAndSave (int index, int slotValue);

    /** Loads the preset on the slot (the first preset when none is on it). */
    void loadQuickPreset (int slot);

    /** Saves the current settings as a new preset on the slot and announces it. The preset is
        named "QuickPreset_<slot + 1>", or, when a preset of that name exists already (in this
        copy or in the file), "QuickPreset_<slot + 1>_2", "_3" and so on: it never overwrites one. */
    void addQuickPreset (int slot);

    /** The name addQuickPreset gives a new preset on the slot, among the presets held now. */
    juce::String getUnusedQuickPresetName (int slot);

    /** Announces the slot as empty; changes nothing else. */
    void removeQuickPreset (int slot);

    /** Announces that every slot is empty, then the slot of every preset in order. */
    void updateQuickPresetsButtonsSates();

    /** After a restore: the slot of the first preset that holds the pattern and settings as
        they now are becomes the current one, as if that preset had just been loaded (change
        2); no slot when no preset on a slot holds them. Nothing records which preset was
        loaded last, so a restart finds it this way. */
    void showQuickPresetHeld();

    /** The slot of the preset last saved or loaded; negative for none. */
    int getCurrentQuickPreset() const noexcept { return currentQuickPreset; }

private:
    void announce (int quickIndex, int change);

    Model model;
    KWPresetsFile file;
    int currentQuickPreset = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWUserPresets)
};
