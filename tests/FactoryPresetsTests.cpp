/*
 * Checks that KWFactoryPresets hands out parsed presets as ValueTrees by position and yields
 * nothing for bad indices or unparsable text. fixtureText imitates the real resource's shape so
 * that selection can be tested without the compiled-in data. getInstance is checked for returning
 * one shared object.
 */
#include "KWFactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
    /** The shape of the compiled-in resource: root "PRESETS", three-digit names up to 25, then
        two-digit names; each preset marked with its position. */
    juce::String fixtureText()
    {
        juce::XmlElement root ("PRESETS");

        for (int i = 0; i < KWFactoryPresets::numPresets; ++i)
        {
            // paddedLeft gives "001" for i = 0 and "025" for i = 24, then "26" for i = 25.
            auto name = "PRESET_" + juce::String (i + 1).paddedLeft ('0', i < 25 ? 3 : 2);
            auto* preset = root.createNewChildElement (name);
            preset->setAttribute ("position", i);
        }

        return root.toString();
    }
}

TEST (FactoryPresets, SelectsByPositionAndOnlyZeroToThirtyNine)
{
    const KWFactoryPresets presets (fixtureText());
    ASSERT_EQ (presets.getNumPresets(), 40);

    EXPECT_TRUE (presets.getPreset (11).hasType ("PRESET_012"));
    EXPECT_TRUE (presets.getPreset (25).hasType ("PRESET_26"));
    EXPECT_EQ ((int) presets.getPreset (39)["position"], 39);

    for (int index : { -1, 40, 41, 1000 })
        EXPECT_FALSE (presets.getPreset (index).isValid()) << index;
}

TEST (FactoryPresets, TextThatDoesNotParseGivesNoPresets)
{
    // Dropping the last 20 characters cuts into the closing root tag, so parsing fails.
    const KWFactoryPresets presets (fixtureText().dropLastCharacters (20));
    EXPECT_EQ (presets.getNumPresets(), 0);
    EXPECT_FALSE (presets.getPreset (11).isValid());
}

TEST (FactoryPresets, TheCompiledInPresetsAreParsedOncePerProcess)
{
    const auto& presets = KWFactoryPresets::getInstance();
    EXPECT_EQ (&presets, &KWFactoryPresets::getInstance());

    if (presets.getNumPresets() == 0)
        GTEST_SKIP() << "no factory presets resource in this build";

    EXPECT_EQ (presets.getNumPresets(), KWFactoryPresets::numPresets);
    EXPECT_TRUE (presets.getPreset (0).hasType ("PRESET_001"));
    EXPECT_TRUE (presets.getPreset (11).hasType ("PRESET_012"));
    EXPECT_TRUE (presets.getPreset (39).hasType ("PRESET_40"));

    // Every caller shares the one tree.
    EXPECT_EQ (presets.getPreset (11), KWFactoryPresets::getInstance().getPreset (11));
}
