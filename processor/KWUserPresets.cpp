#include "KWUserPresets.h"

namespace
{
    constexpr int noSlotValue = 1;

    /** The first preset of that name; a name a hand-edited file repeats is saved over its
        first holder, as in memory. */
    juce::ValueTree findOrAppend (juce::ValueTree& presets, const juce::Identifier& name)
    {
        return presets.getOrCreateChildWithName (name, nullptr);
    }

    void copyProperties (const juce::ValueTree& source, juce::ValueTree& target)
    {
        for (int i = 0; i < source.getNumProperties(); ++i)
        {
            const auto name = source.getPropertyName (i);
            target.setProperty (name, source[name], nullptr);
        }
    }
}

KWUserPresets::KWUserPresets (Model modelToUse, const juce::File& presetsFolder)
    : model (std::move (modelToUse)),
      file (presetsFolder)
{
}

juce::ValueTree KWUserPresets::getPresetsTree()
{
    return model.getStateTree().getOrCreateChildWithName (KWIdentifiers::presetsParent, nullptr);
}

void KWUserPresets::loadPresetsFile()
{
    auto presets = getPresetsTree();
    file.load (presets);
    updateQuickPresetsButtonsSates();
}

void KWUserPresets::savePresetsFile()
{
    auto presets = getPresetsTree();
    file.save (presets);

    // The write also brought in what other instances changed, slots included.
    updateQuickPresetsButtonsSates();
}

void KWUserPresets::savePreset (const juce::String& name, int quickValue)
{
    if (! KWPresetsFile::isValidPresetName (name))
        return;

    // Everything this save writes, so that the file's copy of the preset gets all of it even
    // where this instance's copy already held the same value.
    juce::ValueTree written (KWPresetsFile::getElementName (name));
    written.setProperty (KWIdentifiers::quickPresetComboSelected, quickValue != 0 ? quickValue : noSlotValue, nullptr);

    if (model.writePreset)
        model.writePreset (written);

    auto presets = getPresetsTree();
    auto preset = findOrAppend (presets, written.getType());
    copyProperties (written, preset);

    currentQuickPreset = quickValue - 2;
    announce (currentQuickPreset, 2);

    file.save (presets, [&written] (juce::ValueTree& content)
    {
        auto inFile = findOrAppend (content, written.getType());
        copyProperties (written, inFile);
    });

    // Saving over a preset may have taken it off its slot, and the write brought in what other
    // instances changed: a quick button must never show a slot that no preset holds.
    updateQuickPresetsButtonsSates();
}

void KWUserPresets::loadPreset (int index)
{
    const auto preset = file.findPresetToLoad (getPresetsTree(), index);

    // An index with no preset behind it would apply a preset whose every value reads as
    // missing, wiping the pattern and muting the effect: nothing is loaded then.
    if (! preset.isValid())
        return;

    if (model.applyPreset)
        model.applyPreset (preset);

    currentQuickPreset = getQuickPresetOfPreset (index) - 2;
    announce (currentQuickPreset, 2);
}

void KWUserPresets::deletePreset (int index)
{
    if (const auto slot = getQuickPresetOfPreset (index) - 2; slot >= 0)
        announce (slot, 1);

    auto presets = getPresetsTree();
    presets.removeChild (index, nullptr);
    file.save (presets);
    updateQuickPresetsButtonsSates();
}

int KWUserPresets::getQuickPresetOfPreset (int index)
{
    return (int) getPresetsTree().getChild (index)[KWIdentifiers::quickPresetComboSelected];
}

int KWUserPresets::getPresetIndexForQuickPreset (int slot)
{
    const auto presets = getPresetsTree();

    for (int i = presets.getNumChildren(); --i >= 0;)
        if ((int) presets.getChild (i)[KWIdentifiers::quickPresetComboSelected] == slot + 2)
            return i;

    return 0;
}

void KWUserPresets::assignQuickPreset (int index, int slotValue)
{
    auto presets = getPresetsTree();

    for (auto preset : presets)
        if ((int) preset[KWIdentifiers::quickPresetComboSelected] == slotValue)
            preset.setProperty (KWIdentifiers::quickPresetComboSelected, noSlotValue, nullptr);

    auto preset = presets.getChild (index);

    if (preset.isValid())
        preset.setProperty (KWIdentifiers::quickPresetComboSelected, slotValue, nullptr);
}

void KWUserPresets::assignQuickPresetAndSave (int index, int slotValue)
{
    assignQuickPreset (index, slotValue);

    auto presets = getPresetsTree();
    const auto preset = presets.getChild (index);

    // Find the assigned preset in the merged content by its place among its namesakes.
    int rank = 0;

    for (int i = 0; i < index; ++i)
        if (presets.getChild (i).getType() == preset.getType())
            ++rank;

    file.save (presets, [&] (juce::ValueTree& content)
    {
        if (! preset.isValid())
            return;

        juce::ValueTree assigned;

        for (auto inFile : content)
            if (inFile.getType() == preset.getType() && rank-- == 0)
                assigned = inFile;

        for (auto inFile : content)
            if (inFile != assigned && (int) inFile[KWIdentifiers::quickPresetComboSelected] == slotValue)
                inFile.setProperty (KWIdentifiers::quickPresetComboSelected, noSlotValue, nullptr);

        if (assigned.isValid())
            assigned.setProperty (KWIdentifiers::quickPresetComboSelected, slotValue, nullptr);
    });

    updateQuickPresetsButtonsSates();
}

void KWUserPresets::loadQuickPreset (int slot)
{
    loadPreset (getPresetIndexForQuickPreset (slot));
}

void KWUserPresets::addQuickPreset (int slot)
{
    // Re-read first: the name must be free in the file too, or the save would be merged into
    // (and overwrite) a preset that another instance made under it.
    auto presets = getPresetsTree();
    file.load (presets);

    savePreset (getUnusedQuickPresetName (slot), slot + 2);
    announce (slot, 0);
}

juce::String KWUserPresets::getUnusedQuickPresetName (int slot)
{
    const auto presets = getPresetsTree();
    const auto base = "QuickPreset_" + juce::String (slot + 1);

    auto name = base;

    // A preset of that name may sit on another slot now (moved there in the presets overlay).
    for (int n = 2; presets.getChildWithName (KWPresetsFile::getElementName (name)).isValid(); ++n)
        name = base + "_" + juce::String (n);

    return name;
}

void KWUserPresets::removeQuickPreset (int slot)
{
    announce (slot, 1);
}

void KWUserPresets::updateQuickPresetsButtonsSates()
{
    announce (0, 3);

    const auto presets = getPresetsTree();

    for (int i = 0; i < presets.getNumChildren(); ++i)
        announce ((int) presets.getChild (i)[KWIdentifiers::quickPresetComboSelected] - 2, 0);
}

void KWUserPresets::showQuickPresetHeld()
{
    const auto presets = getPresetsTree();
    int held = -1;

    for (int i = 0; i < presets.getNumChildren() && held < 0; ++i)
    {
        const auto preset = presets.getChild (i);
        const auto slot = (int) preset[KWIdentifiers::quickPresetComboSelected] - 2;

        if (juce::isPositiveAndBelow (slot, numQuickSlots) && model.holdsPreset != nullptr && model.holdsPreset (preset))
            held = slot;
    }

    currentQuickPreset = held;
    announce (currentQuickPreset, 2);
}

void KWUserPresets::announce (int quickIndex, int change)
{
    if (model.announce)
        model.announce (quickIndex, change);
}
