/*
 * Checks the plugin's fourteen host parameters against a fixed table, then exercises the binary
 * state chunk that getStateInformation writes and setStateInformation reads. Each test builds a
 * chunk with the StateTestUtilities helpers, hands it to a fresh KWProcessor and then inspects
 * valueTreeState and its undo manager. A readable chunk replaces the whole tree and pushes its
 * values into the parameters. Values that are missing or unusable fall back to their defaults.
 * Every chunk in the refused list must leave both the tree and the parameters exactly as they
 * were, and KWStateChunk::maxNestingDepth sets how deep an accepted document may nest.
 */
#include "KWProcessor.h"
#include "KWStateChunk.h"
#include "StateTestUtilities.h"

#include <gtest/gtest.h>

namespace
{
using StateTestUtilities::chunkFromBytes;
using StateTestUtilities::chunkFromText;
using StateTestUtilities::chunkText;
using StateTestUtilities::loadChunk;

// Picks which toolkit parameter class a table row must have, and with it which range interval is
// checked.
enum class Kind { floatParameter, intParameter, boolParameter };

// One expected parameter: its ID, its display name, its class, and its range and default in plain
// units rather than normalised 0..1 values.
struct ParameterCase
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, defaultValue;
};

// Rows are in host order. The test below compares row i with parameter index i, and
// RoundTripRestoresEveryParameter labels its failures by position in this table, so reordering
// rows breaks both.
const ParameterCase parameterTable[] = {
    { "dryWetAtt", "DryWet", Kind::floatParameter, 0, 1, 1.0f },
    { "smoothAtt", "Smoother", Kind::floatParameter, 0, 1, 0.5f },
    { "shuffleAtt", "Shuffle", Kind::floatParameter, 0, 1, 0.0f },
    { "flowModeAtt", "FlowMode", Kind::boolParameter, 0, 1, 1 },
    { "complexModeAtt", "Complexity", Kind::intParameter, 0, 2, 1 },
    { "motionAtt", "Motion", Kind::intParameter, 0, 2, 0 },
    { "qunatizationAtt", "Quantization", Kind::intParameter, 1, 12, 8 },
    { "densityCounterAtt", "densityCounter", Kind::intParameter, 0, 64, 0 },
    { "sequencerStepsCounterAtt", "sequencerSteps", Kind::intParameter, 2, 64, 32 },
    { "keyLockAtt", "KeyLock", Kind::boolParameter, 0, 1, 0 },
    { "byPassAtt", "ByPass", Kind::boolParameter, 0, 1, 1 },
    { "InfinityButtonAtt", "InfinityToggle", Kind::boolParameter, 0, 1, 0 },
    { "SplitActiveButtonAtt", "SplitActiveButton", Kind::boolParameter, 0, 1, 1 },
    { "linkSequenceActiveAtt", "linkSequenceActiveButton", Kind::boolParameter, 0, 1, 0 },
};

TEST (Parameters, FourteenInTheOrderHostsSee)
{
    KWProcessor processor;
    const auto& parameters = processor.getParameters();
    // ASSERT ends the test on a count mismatch, so parameterTable is never indexed past its end in
    // the loop.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = parameterTable[i];
        SCOPED_TRACE (expected.id);
        // A failed ASSERT returns from the whole test, so a parameter that is not ranged stops the
        // checks before the null pointer is used.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->paramID, expected.id);
        // A maximum length of 100 is far longer than any expected name, so no name is cut short.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getParameterIndex(), i);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.minimum);
        EXPECT_EQ (range.end, expected.maximum);
        EXPECT_EQ (range.skew, 1.0f);
        // Defaults and values are held normalised, so both are mapped back to plain units before
        // comparing. For example, Quantization's default of 8 on 1..12 is stored as 7/11 and
        // converts back to 8. A current value equal to the default shows that a new processor
        // starts at its defaults.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue);
        // The same object must also be reachable by ID through valueTreeState, so the host list
        // and the state tree share one parameter.
        EXPECT_EQ (processor.valueTreeState.getParameter (expected.id), parameter);

        switch (expected.kind)
        {
            // Float parameters must be continuous (interval 0) and int parameters must step by
            // whole numbers (interval 1). Bool ranges are not checked for an interval.
            case Kind::floatParameter:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                EXPECT_EQ (range.interval, 0.0f);
                break;
            case Kind::intParameter:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr);
                EXPECT_EQ (range.interval, 1.0f);
                break;
            case Kind::boolParameter:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
        }
    }
}

TEST (StateChunk, NewInstanceWritesTheMarkedOneLineLayout)
{
    KWProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // A chunk holds four mark bytes, a four-byte length, the text and a terminating zero, so a
    // chunk of 9 bytes or fewer carries no text at all.
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The little-endian length counts the text only. A 209-byte chunk carries 200 bytes of text,
    // because 9 = 4 mark bytes + 4 length bytes + 1 terminator.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = chunkText (chunk);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // containsAnyOf tests each character separately, so neither a carriage return nor a line feed
    // may appear anywhere in the text.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // A freshly constructed processor marks its state with firstOpenState set to 1.
    EXPECT_EQ (xml->getStringAttribute ("firstOpenState"), "1");

    int paramChildren = 0;
    // Only PARAM children that carry both an id and a value are counted; there must be one for
    // each parameter.
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        paramChildren += child->hasAttribute ("id") && child->hasAttribute ("value") ? 1 : 0;
    EXPECT_EQ (paramChildren, 14);
}

TEST (StateChunk, NothingToUndoAfterConstruction)
{
    KWProcessor processor;
    // Building the initial tree must leave nothing in the undo history in either direction.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_FALSE (processor.undoManager.canRedo());
}

TEST (StateChunk, RoundTripRestoresEveryParameter)
{
    KWProcessor source;
    // Each parameter is sent to the end of its range farthest from its default, so every value
    // differs from a fresh processor's and a restore that kept defaults would fail. For example,
    // smoothAtt's default of 0.5 is not above 0.5, so it is set to 1.
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    // Parameter 0 (dryWetAtt) then gets a value inside its range, to check that an intermediate
    // float survives the text round trip.
    source.getParameters()[0]->setValueNotifyingHost (0.25f);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    KWProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // Normalised values are compared, and a failure is labelled with the table ID at the same
    // position.
    for (int i = 0; i < source.getParameters().size(); ++i)
        EXPECT_EQ (restored.getParameters()[i]->getValue(), source.getParameters()[i]->getValue())
            << parameterTable[i].id;
}

TEST (StateChunk, LoadsWhatTheToolkitWritesAndTheToolkitReadsWhatItWrites)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("firstOpenState", 1);
    auto* param = xml.createNewChildElement ("PARAM");
    param->setAttribute ("id", "motionAtt");
    param->setAttribute ("value", 2);

    juce::MemoryBlock toolkitChunk;
    // copyXmlToBinary writes the toolkit's own chunk layout, so a chunk built by the plain toolkit
    // must load as well.
    juce::AudioProcessor::copyXmlToBinary (xml, toolkitChunk);

    KWProcessor processor;
    processor.setStateInformation (toolkitChunk.getData(), (int) toolkitChunk.getSize());
    // motionAtt is an int parameter, so its raw value is the plain 2, not a normalised fraction.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("motionAtt")->load(), 2.0f);

    juce::MemoryBlock ownChunk;
    processor.getStateInformation (ownChunk);
    auto reread = juce::AudioProcessor::getXmlFromBinary (ownChunk.getData(), (int) ownChunk.getSize());
    ASSERT_NE (reread, nullptr);
    // The chunk the processor writes back must decode to a tree equivalent to the live state.
    EXPECT_TRUE (juce::ValueTree::fromXml (*reread).isEquivalentTo (processor.valueTreeState.copyState()));
}

TEST (StateChunk, MissingParameterChildTakesItsDefault)
{
    KWProcessor processor;
    // Both parameters are moved off their defaults first, so the load has something to reset.
    // Normalised 1.0 on motionAtt's 0..2 range is 2.
    processor.valueTreeState.getParameter ("dryWetAtt")->setValueNotifyingHost (0.2f);
    processor.valueTreeState.getParameter ("motionAtt")->setValueNotifyingHost (1.0f);

    loadChunk (processor, chunkFromText (R"(<PARAMETERS firstOpenState="1">)"
                                                  R"(<PARAM id="motionAtt" value="1"/></PARAMETERS>)"));

    // dryWetAtt has no PARAM child in the chunk, so it returns to its default of 1 instead of
    // keeping 0.2.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("dryWetAtt")->load(), 1.0f);
    // motionAtt takes the chunk's value of 1, down from the 2 it held before the load.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("motionAtt")->load(), 1.0f);

    // The tree now holds every parameter again, so the next chunk is complete.
    int paramChildren = 0;
    for (const auto& child : processor.valueTreeState.state)
        paramChildren += child.hasType ("PARAM") ? 1 : 0;
    EXPECT_EQ (paramChildren, 14);
}

TEST (StateChunk, DamagedParameterValueTakesItsDefault)
{
    KWProcessor processor;
    // nan and 1e999 are both unusable as float values; 1e999 lies beyond the float range.
    loadChunk (processor, chunkFromText (R"(<PARAMETERS><PARAM id="smoothAtt" value="nan"/>)"
                                                  R"(<PARAM id="shuffleAtt" value="1e999"/></PARAMETERS>)"));

    // Neither damaged value may reach its parameter as a non-finite number.
    for (auto* id : { "smoothAtt", "shuffleAtt" })
    {
        const auto value = processor.valueTreeState.getRawParameterValue (id)->load();
        EXPECT_TRUE (std::isfinite (value)) << id;
    }
    // Only smoothAtt is pinned to its default of 0.5; for shuffleAtt the test requires only a
    // finite result.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("smoothAtt")->load(), 0.5f);
}

TEST (StateChunk, AnyRootReplacesTheWholeTree)
{
    KWProcessor processor;
    // The document is well formed but has an unknown root tag and no PARAM children, and it is
    // still accepted.
    loadChunk (processor, chunkFromText (R"(<SOMETHING colour="red"><a/></SOMETHING>)"));

    // The tree is replaced wholesale: the new root type, its attribute and its child are kept, and
    // firstOpenState is gone.
    EXPECT_TRUE (processor.valueTreeState.state.hasType ("SOMETHING"));
    EXPECT_EQ (processor.valueTreeState.state.getProperty ("colour").toString(), "red");
    EXPECT_FALSE (processor.valueTreeState.state.hasProperty ("firstOpenState"));
    EXPECT_TRUE (processor.valueTreeState.state.getChildWithName ("a").isValid());
    // Parameters the chunk does not name read as their defaults; dryWetAtt's default is 1.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("dryWetAtt")->load(), 1.0f);
}

TEST (StateChunk, LengthFieldBoundsTheText)
{
    const juce::String text (R"(<PARAMETERS><PARAM id="motionAtt" value="2"/></PARAMETERS>)");

    {
        // A length beyond the block is cut to the block.
        auto chunk = chunkFromText (text);
        // Word 1 covers bytes 4 to 7, the length field, which is stored little-endian whatever the
        // host's byte order.
        static_cast<juce::uint32*> (chunk.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
        KWProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("motionAtt")->load(), 2.0f);
    }
    {
        // Bytes after the counted text are not read.
        auto chunk = chunkFromText (text + "garbage<<<");
        // The length covers only the valid document, which leaves the trailing garbage outside the
        // counted text.
        static_cast<juce::uint32*> (chunk.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8());
        KWProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("motionAtt")->load(), 2.0f);
    }
}

TEST (StateChunk, RestoringKeepsTheUndoHistory)
{
    KWProcessor processor;
    processor.undoManager.beginNewTransaction();
    // One undoable change is recorded on the tree before the load.
    processor.valueTreeState.state.setProperty ("marker", 1, &processor.undoManager);
    ASSERT_TRUE (processor.undoManager.canUndo());

    loadChunk (processor, chunkFromText ("<PARAMETERS/>"));
    // Restoring a chunk must not clear the undo manager's history.
    EXPECT_TRUE (processor.undoManager.canUndo());
}

// A named chunk that setStateInformation must refuse.
struct RefusedCase
{
    const char* name;
    juce::MemoryBlock chunk;
};

// Lets googletest print a case by its name instead of dumping the chunk's bytes.
void PrintTo (const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Builds the refused chunks, most of them by damaging a valid chunk made from a single document.
std::vector<RefusedCase> refusedCases()
{
    const juce::String valid (R"(<PARAMETERS><PARAM id="motionAtt" value="2"/></PARAMETERS>)");
    // Overwrites the length field with the given value, stored little-endian.
    auto withLength = [&] (juce::uint32 length)
    {
        auto chunk = chunkFromText (valid);
        static_cast<juce::uint32*> (chunk.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return chunk;
    };
    // Cuts the whole chunk to the given byte count, header included, so small sizes damage the
    // header itself.
    auto truncated = [&] (size_t size)
    {
        auto chunk = chunkFromText (valid);
        chunk.setSize (size);
        return chunk;
    };
    // Changes the fourth mark byte, so the mark no longer matches.
    auto otherMark = [&]
    {
        auto chunk = chunkFromText (valid);
        static_cast<char*> (chunk.getData())[3] = 0x20;
        return chunk;
    };
    // Builds depth nested a elements with no header, handed to chunkFromBytes as raw bytes.
    auto nesting = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return chunkFromBytes (text.data(), text.size());
    };
    // Builds a raw block with one byte per listed value, for inputs whose header and text are
    // spelled out byte by byte.
    auto bytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
            block.append (&v, 1);
        return block;
    };

    // EightBytes has a header and no text, and OnlyMarkAndLength promises one byte of text that is
    // absent. Lengths of zero or with the top bit set are refused, as are text that is cut off,
    // not UTF-8 or not XML, document type declarations, unknown entities, and nesting one level
    // past the limit or far past it.
    return {
        { "Empty", {} },
        { "EightBytes", truncated (8) },
        { "OnlyMarkAndLength", bytes ({ 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0 }) },
        { "OtherMark", otherMark() },
        { "LengthZero", withLength (0) },
        { "LengthNegative", withLength (0x80000000u) },
        { "LengthMinusOne", withLength (0xffffffffu) },
        { "TruncatedXml", truncated (30) },
        { "TruncatedInMultiByteCharacter", chunkFromBytes ("<PARAMETERS a=\"\xc3", 16) },
        { "InvalidUtf8", bytes ({ 0x56, 0x43, 0x32, 0x21, 6, 0, 0, 0, 0xff, 0xfe, 0xc0, 0x80, 0xf8, 0x88, 0 }) },
        { "NotXml", chunkFromText ("hello world") },
        { "TextBeforeRoot", chunkFromText ("x<PARAMETERS/>") },
        { "UnclosedRoot", chunkFromText ("<PARAMETERS><PARAM id=\"motionAtt\" value=\"2\"/>") },
        { "UnclosedQuote", chunkFromText ("<PARAMETERS a=\"1/>") },
        { "DocumentType", chunkFromText (R"(<!DOCTYPE r [<!ENTITY e "x&e;">]><PARAMETERS a="&e;"/>)") },
        { "ExternalEntity", chunkFromText (R"(<!DOCTYPE r SYSTEM "/etc/passwd"><PARAMETERS a="&e;"/>)") },
        { "CutOffCharacterReference", chunkFromText ("<PARAMETERS>&#x") },
        { "InstructionBeforeText", chunkFromText ("<PARAMETERS><a/><?pi x?>text</PARAMETERS>") },
        { "UnknownEntity", chunkFromText ("<PARAMETERS a=\"&nbsp;\"/>") },
        { "DeepNesting", nesting (KWStateChunk::maxNestingDepth + 1) },
        { "VeryDeepNesting", nesting (100000) },
    };
}

// Fixture type through which GetParam hands each RefusedCase to the test.
class RefusedChunkTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P (RefusedChunkTest, LeavesTreeAndParametersAsTheyWere)
{
    KWProcessor processor;
    // Normalised 0.5 on motionAtt's 0..2 range puts it at 1, away from its default of 0, so a
    // refused load that reset parameters would be visible.
    processor.valueTreeState.getParameter ("motionAtt")->setValueNotifyingHost (0.5f);
    const auto before = processor.valueTreeState.copyState();

    const auto& chunk = GetParam().chunk;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // Both the tree and motionAtt must read exactly as they did before the call.
    EXPECT_TRUE (processor.valueTreeState.copyState().isEquivalentTo (before));
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("motionAtt")->load(), 1.0f);
}

// Each case is named after its name field, so a failure reports, for example,
// BadInput/RefusedChunkTest.LeavesTreeAndParametersAsTheyWere/TruncatedXml.
INSTANTIATE_TEST_SUITE_P (BadInput, RefusedChunkTest, ::testing::ValuesIn (refusedCases()),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (StateChunk, DamagedUtf8IsReadAsFarAsItGoes)
{
    // Lead bytes without their continuation bytes, at the end of a value and of the text.
    const char text[] = "<PARAMETERS a=\"x\xe2\x82\" b=\"\xff\xff\"><!-- \xf0 --></PARAMETERS>\xf0";
    KWProcessor processor;
    // sizeof counts the array's terminating zero, so one byte is taken off to keep that zero out
    // of the chunk.
    loadChunk (processor, chunkFromBytes (text, sizeof (text) - 1));

    EXPECT_TRUE (processor.valueTreeState.state.hasType ("PARAMETERS"));
    // Only the readable start of the damaged value is required; the test does not check what
    // stands in place of the cut bytes.
    EXPECT_TRUE (processor.valueTreeState.state.getProperty ("a").toString().startsWith ("x"));
    EXPECT_TRUE (processor.valueTreeState.state.hasProperty ("b"));
}

TEST (StateChunk, NestingUpToTheLimitLoads)
{
    juce::String text ("<PARAMETERS>");
    // The loop starts at 1, so it opens maxNestingDepth - 1 a elements inside PARAMETERS and the
    // total depth is exactly the limit. Each attribute mixes a named entity with hex and decimal
    // character references.
    for (int i = 1; i < KWStateChunk::maxNestingDepth; ++i)
        text << "<a x='&amp;&#x41;&#66;'>";
    // A comment and a CDATA section inside each element must be accepted as well.
    for (int i = 1; i < KWStateChunk::maxNestingDepth; ++i)
        text << "<!-- c --><![CDATA[<b>]]></a>";
    text << "</PARAMETERS>";

    KWProcessor processor;
    loadChunk (processor, chunkFromText (text));
    // getChildWithName returns the outermost a, whose attribute must have its references resolved.
    auto a = processor.valueTreeState.state.getChildWithName ("a");
    ASSERT_TRUE (a.isValid());
    EXPECT_EQ (a.getProperty ("x").toString(), "&AB");
}
} // namespace
