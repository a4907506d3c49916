/*
 * Checks the compiled-in factory presets XML against what the preset loader relies on, using only
 * the resource bytes and JUCE's XML and ValueTree parsers. Each test parses the text again through
 * resourceText and parsedResource, so no state passes between tests. The expected table is indexed
 * by child position, so the first test's count and name checks must hold before the per-preset
 * checks mean anything. Later tests also assume 40 children. Step attributes are looked up by keys
 * that stepKey builds, covering two sequences of 64 steps each.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <juce_data_structures/juce_data_structures.h>

// The factory presets ship as one XML text that the preset loader applies by position; these
// tests pin what that loader relies on: order, names, the per-preset settings and the fixed
// values, and well-formed step data for both sequences.

namespace
{
    juce::String resourceText()
    {
        // Decodes exactly xmlSize bytes as UTF-8, so the text does not depend on a terminating
        // zero.
        return juce::String::fromUTF8 (BinaryData::GATE_FACTORY_PRESETS_xml, BinaryData::GATE_FACTORY_PRESETS_xmlSize);
    }

    std::unique_ptr<juce::XmlElement> parsedResource()
    {
        // Yields null when the text is not well-formed XML, which is why each test asserts
        // non-null before reading children.
        return juce::parseXML (resourceText());
    }

    // Expected values for one preset. The integers are compared as their decimal text, so 0 must
    // appear in the XML as "0".
    struct Row
    {
        const char* name;
        int densityCounter;
        int flowMode;
        // Held as text because the attribute is compared character for character.
        // "0.85999995470047" matches only that exact spelling, not another rounding of the same
        // number.
        const char* dryWet;
        // Expected SplitActiveButtonAtt. The stereo test also uses it to choose which presets must
        // differ between the two sequences.
        int stereo;
    };

    // Row i describes the child at position i. Names have three digits up to PRESET_025 at index
    // 24 and two digits from PRESET_26 at index 25, the same boundary that the disintegration
    // checks use.
    const Row table[] = {
        { "PRESET_001", 0, 1, "1.0", 1 }, { "PRESET_002", 0, 1, "1.0", 1 }, { "PRESET_003", 0, 1, "1.0", 1 },
        { "PRESET_004", 0, 1, "1.0", 0 }, { "PRESET_005", 0, 1, "1.0", 0 }, { "PRESET_006", 0, 1, "1.0", 0 },
        { "PRESET_007", 0, 0, "1.0", 0 }, { "PRESET_008", 0, 0, "1.0", 0 }, { "PRESET_009", 0, 0, "1.0", 1 },
        { "PRESET_010", 0, 0, "1.0", 1 }, { "PRESET_011", 0, 1, "1.0", 1 }, { "PRESET_012", 0, 1, "1.0", 1 },
        { "PRESET_013", 3, 1, "1.0", 0 }, { "PRESET_014", 3, 1, "0.85999995470047", 0 },
        { "PRESET_015", 0, 0, "0.9099999666213989", 1 }, { "PRESET_016", 0, 0, "0.9099999666213989", 1 },
        { "PRESET_017", 0, 0, "0.9099999666213989", 1 }, { "PRESET_018", 0, 1, "0.85999995470047", 0 },
        { "PRESET_019", 0, 1, "0.85999995470047", 1 }, { "PRESET_020", 4, 0, "1.0", 1 },
        { "PRESET_021", 0, 1, "0.85999995470047", 1 }, { "PRESET_022", 0, 0, "1.0", 1 },
        { "PRESET_023", 0, 0, "1.0", 1 }, { "PRESET_024", 0, 1, "1.0", 1 }, { "PRESET_025", 0, 1, "1.0", 1 },
        { "PRESET_26", 0, 1, "1.0", 1 }, { "PRESET_27", 3, 0, "1.0", 1 }, { "PRESET_28", 3, 0, "1.0", 1 },
        { "PRESET_29", 3, 0, "1.0", 0 }, { "PRESET_30", 3, 0, "1.0", 0 }, { "PRESET_31", 3, 0, "1.0", 1 },
        { "PRESET_32", 3, 0, "1.0", 1 }, { "PRESET_33", 0, 0, "1.0", 0 },
        { "PRESET_34", 3, 0, "0.6599999666213989", 0 }, { "PRESET_35", 3, 0, "1.0", 1 },
        { "PRESET_36", 4, 0, "0.7599999904632568", 0 }, { "PRESET_37", 4, 1, "0.85999995470047", 0 },
        { "PRESET_38", 0, 1, "0.85999995470047", 0 }, { "PRESET_39", 0, 0, "1.0", 1 },
        { "PRESET_40", 6, 1, "0.9099999666213989", 1 },
    };

    juce::String stepKey (const char* prefix, int step, int sequence)
    {
        // Builds keys such as "SequencerSlidersTag5Index1" for step 5 of sequence 1.
        return prefix + juce::String (step) + "Index" + juce::String (sequence);
    }
}

TEST (FactoryPresetsResource, FortyPresetsInOrderWithTheirNames)
{
    auto xml = parsedResource();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PRESETS");
    // Asserted rather than expected, so the loop below never asks for a child that isn't there.
    ASSERT_EQ (xml->getNumChildElements(), 40);

    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (xml->getChildElement (i)->getTagName(), table[i].name) << "position " << i;
}

TEST (FactoryPresetsResource, SettingsOfEveryPresetMatchTheTable)
{
    auto xml = parsedResource();
    ASSERT_NE (xml, nullptr);

    for (int i = 0; i < 40; ++i)
    {
        const auto& row = table[i];
        auto* preset = xml->getChildElement (i);
        ASSERT_NE (preset, nullptr);
        SCOPED_TRACE (row.name);

        // A missing attribute reads as an empty string, so it fails these comparisons instead of
        // passing silently.
        EXPECT_EQ (preset->getStringAttribute ("densityCounterAtt"), juce::String (row.densityCounter));
        EXPECT_EQ (preset->getStringAttribute ("flowModeAtt"), juce::String (row.flowMode));
        EXPECT_EQ (preset->getStringAttribute ("dryWetAtt"), row.dryWet);
        EXPECT_EQ (preset->getStringAttribute ("SplitActiveButtonAtt"), juce::String (row.stereo));

        // The same in every preset.
        EXPECT_EQ (preset->getStringAttribute ("loopStartTag"), "0");
        EXPECT_EQ (preset->getStringAttribute ("loopEndTag"), "31");
        EXPECT_EQ (preset->getStringAttribute ("sequencerStepsCounterAtt"), "32");
        EXPECT_EQ (preset->getStringAttribute ("qunatizationAtt"), "7");
        EXPECT_EQ (preset->getStringAttribute ("motionAtt"), "0");
        EXPECT_EQ (preset->getStringAttribute ("InfinityButtonAtt"), "0");
        EXPECT_EQ (preset->getStringAttribute ("shuffleAtt"), "0.0");
        EXPECT_EQ (preset->getStringAttribute ("smoothAtt"), "0.5");
        EXPECT_EQ (preset->getStringAttribute ("byPassAtt"), "1");
        EXPECT_EQ (preset->getStringAttribute ("quickCombo"), "1");
        // Only presence is required here; the values of these two keys are left free.
        EXPECT_TRUE (preset->hasAttribute ("complexModeAtt"));
        EXPECT_TRUE (preset->hasAttribute ("InfinityCounterAtt"));

        // Only the later presets carry the disintegration mode, always off.
        const bool late = i >= 25;
        // For example, PRESET_025 at index 24 must have neither key and PRESET_26 at index 25 must
        // have both.
        EXPECT_EQ (preset->hasAttribute ("disintegrationStateTag"), late);
        EXPECT_EQ (preset->hasAttribute ("flowModeTag"), late);

        if (late)
        {
            EXPECT_EQ (preset->getStringAttribute ("disintegrationStateTag"), "0");
        }

        // Keys a loader must treat as missing.
        for (auto* absent : { "keyLockAtt", "linkSequenceActiveAtt", "DisintegrationStepperTag", "InfinityStepperTag" })
            EXPECT_FALSE (preset->hasAttribute (absent)) << absent;
    }
}

TEST (FactoryPresetsResource, EveryStepOfBothSequencesHasLevelLockAndDensity)
{
    auto xml = parsedResource();
    ASSERT_NE (xml, nullptr);

    for (int i = 0; i < 40; ++i)
    {
        auto* preset = xml->getChildElement (i);
        SCOPED_TRACE (preset->getTagName());
        // Counts open steps over both sequences, but only among steps 0 to 31, the range that
        // loopStartTag and loopEndTag give every preset.
        int openSteps = 0;

        for (int sequence = 0; sequence < 2; ++sequence)
        {
            for (int step = 0; step < 64; ++step)
            {
                const auto level = stepKey ("SequencerSlidersTag", step, sequence);
                const auto lock = stepKey ("SequencerLockSlidersTag", step, sequence);
                const auto density = stepKey ("SequencerDensityTag", step, sequence);

                ASSERT_TRUE (preset->hasAttribute (level) && preset->hasAttribute (lock) && preset->hasAttribute (density));

                // The default of -1.0 makes a level that won't parse fail the lower bound.
                const auto value = preset->getDoubleAttribute (level, -1.0);
                EXPECT_GE (value, 0.0) << level;
                EXPECT_LE (value, 1.0) << level;
                EXPECT_EQ (preset->getStringAttribute (lock), "0") << lock;

                const auto d = preset->getStringAttribute (density);
                // Density is checked as text, so "2.0" would fail even though it parses to 2.
                EXPECT_TRUE (d == "1" || d == "2" || d == "3" || d == "4") << density << " = " << d;

                // A step counts as open when its level is above zero, whatever its density. More
                // than 4 means at least five of the 64 steps counted.
                if (step < 32 && value > 0.0)
                    ++openSteps;
            }
        }

        // A pattern that never opens would be a silent preset.
        EXPECT_GT (openSteps, 4);
    }
}

TEST (FactoryPresetsResource, StereoPresetsGateTheSidesDifferently)
{
    auto xml = parsedResource();
    ASSERT_NE (xml, nullptr);

    for (int i = 0; i < 40; ++i)
    {
        if (table[i].stereo == 0)
            continue;

        auto* preset = xml->getChildElement (i);
        bool differs = false;

        // Stops at the first of steps 0 to 31 whose level or density text differs between sequence
        // 0 and sequence 1; one difference is enough.
        for (int step = 0; step < 32 && ! differs; ++step)
            differs = preset->getStringAttribute (stepKey ("SequencerSlidersTag", step, 0))
                          != preset->getStringAttribute (stepKey ("SequencerSlidersTag", step, 1))
                   || preset->getStringAttribute (stepKey ("SequencerDensityTag", step, 0))
                          != preset->getStringAttribute (stepKey ("SequencerDensityTag", step, 1));

        EXPECT_TRUE (differs) << preset->getTagName();
    }
}

TEST (FactoryPresetsResource, IsInTheToolkitsDefaultTextFormat)
{
    const auto text = resourceText();
    // The declaration must be followed by an empty line, and every line must end in CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PRESETS>\r\n"));

    // Written back with the default format, the document comes out byte for byte the same.
    auto xml = parsedResource();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->toString() == text);
}

TEST (FactoryPresetsResource, BecomesAValueTreeWithOneChildPerPreset)
{
    auto tree = juce::ValueTree::fromXml (resourceText());
    ASSERT_TRUE (tree.isValid());
    ASSERT_EQ (tree.getNumChildren(), 40);

    const auto twelfth = tree.getChild (11);
    EXPECT_EQ (twelfth.getType().toString(), "PRESET_012");
    // Properties come back as var and are cast, so "1.0" compares as the number 1.0 and "1" as the
    // integer 1.
    EXPECT_EQ ((double) twelfth.getProperty ("dryWetAtt"), 1.0);
    EXPECT_EQ ((int) twelfth.getProperty ("SplitActiveButtonAtt"), 1);
    EXPECT_EQ ((int) twelfth.getProperty ("flowModeAtt"), 1);
    EXPECT_EQ ((int) twelfth.getProperty ("densityCounterAtt"), 0);
    EXPECT_EQ ((int) twelfth.getProperty ("qunatizationAtt") + 1, 8) << "a sixteenth once the loader adds one";
}
