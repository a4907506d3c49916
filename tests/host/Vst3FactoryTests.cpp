// Reads the VST3 factory straight from the bundle's library, the way a host's scanner does
// before it creates anything: the values here are what hosts store in their plug-in caches
// and match existing projects by.

#include "HostedMorvane.h"
#include "Vst3Module.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <array>
#include <cstring>

using namespace Steinberg;

namespace
{
using ClassIdBytes = std::array<uint8, 16>;
using LogicalClassId = std::array<uint32, 4>;

/** The two classes as the class IDs were declared: four 32-bit words. */
constexpr LogicalClassId processorId  { 0xABCDEF01, 0x9182FAEB, 0x4B737776 /* Kswv */, 0x4D72766E /* Mrvn */ };
constexpr LogicalClassId controllerId { 0xABCDEF01, 0x1234ABCD, 0x4B737776 /* Kswv */, 0x4D72766E /* Mrvn */ };

/** The IDs in the Windows (COM-compatible) byte order: the first word little-endian, the
    next two 16-bit halves little-endian, the rest as written. */
constexpr ClassIdBytes processorComBytes  { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                                            'K', 's', 'w', 'v', 'M', 'r', 'v', 'n' };
constexpr ClassIdBytes controllerComBytes { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB,
                                            'K', 's', 'w', 'v', 'M', 'r', 'v', 'n' };

/** The same IDs elsewhere: the VST3 SDK stores every word big-endian. */
constexpr ClassIdBytes processorPlainBytes  { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                              'K', 's', 'w', 'v', 'M', 'r', 'v', 'n' };
constexpr ClassIdBytes controllerPlainBytes { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD,
                                              'K', 's', 'w', 'v', 'M', 'r', 'v', 'n' };

ClassIdBytes bytesOf (const TUID cid)
{
    ClassIdBytes bytes;
    std::memcpy (bytes.data(), cid, bytes.size());
    return bytes;
}

uint32 bigEndianWord (const ClassIdBytes& b, size_t at)
{
    return (uint32) b[at] << 24 | (uint32) b[at + 1] << 16 | (uint32) b[at + 2] << 8 | (uint32) b[at + 3];
}

LogicalClassId fromPlainBytes (const ClassIdBytes& b)
{
    return { bigEndianWord (b, 0), bigEndianWord (b, 4), bigEndianWord (b, 8), bigEndianWord (b, 12) };
}

LogicalClassId fromComBytes (const ClassIdBytes& b)
{
    const auto first = (uint32) b[3] << 24 | (uint32) b[2] << 16 | (uint32) b[1] << 8 | (uint32) b[0];
    const auto second = (uint32) b[5] << 24 | (uint32) b[4] << 16 | (uint32) b[7] << 8 | (uint32) b[6];
    return { first, second, bigEndianWord (b, 8), bigEndianWord (b, 12) };
}

/** The byte order this platform's hosts read class IDs in. */
LogicalClassId fromPlatformBytes (const ClassIdBytes& b)
{
   #if COM_COMPATIBLE
    return fromComBytes (b);
   #else
    return fromPlainBytes (b);
   #endif
}

struct ExpectedClass
{
    const char* category;
    LogicalClassId id;
    ClassIdBytes comBytes, plainBytes;
};

const ExpectedClass expectedClasses[] {
    { "Audio Module Class",         processorId,  processorComBytes,  processorPlainBytes },
    { "Component Controller Class", controllerId, controllerComBytes, controllerPlainBytes },
};

std::string utf8 (const char16* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)))
               .toStdString();
}
}

/** Opens the bundle's library by hand and asks it for its factory, as a host's scanner does. */
class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (module.error, "");
        factory = module.factory;
    }

    PClassInfo2 classInfo2 (int32 index)
    {
        FUnknownPtr<IPluginFactory2> factory2 (factory);
        PClassInfo2 info {};
        EXPECT_TRUE (factory2 != nullptr) << "no IPluginFactory2";

        if (factory2 != nullptr)
        {
            EXPECT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);
        }

        return info;
    }

    Vst3Module module;
    IPluginFactory* factory = nullptr;
};

TEST_F (Vst3Factory, ReturnsTheSameFactoryOnEveryCall)
{
    auto* second = module.getPluginFactory();
    EXPECT_EQ (second, factory);
    second->release();
}

TEST_F (Vst3Factory, NamesTheMaker)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Kestrelwave");
    EXPECT_GT (std::strlen (info.url), 0u);
    EXPECT_NE (std::strchr (info.email, '@'), nullptr) << info.email;
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (Vst3Factory, RegistersTheProcessorThenTheController)
{
    ASSERT_EQ (factory->countClasses(), 2);

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& expected = expectedClasses[i];

        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Morvane");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (fromPlatformBytes (bytesOf (info.cid)), expected.id);

        const auto info2 = classInfo2 (i);
        EXPECT_EQ (bytesOf (info2.cid), bytesOf (info.cid));
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "Morvane");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, "Fx");
        EXPECT_STREQ (info2.vendor, "Kestrelwave");
        EXPECT_STREQ (info2.version, "1.1.3");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.2");
    }

    // Hosts ask only for the indices countClasses gives: JUCE's factory does not check an index
    // beyond them, so the test does not ask either.
}

TEST_F (Vst3Factory, GivesTheSameClassesInUnicode)
{
    FUnknownPtr<IPluginFactory3> factory3 (factory);
    ASSERT_TRUE (factory3 != nullptr);

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        PClassInfoW info {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &info), kResultOk);
        EXPECT_EQ (fromPlatformBytes (bytesOf (info.cid)), expectedClasses[i].id);
        EXPECT_STREQ (info.category, expectedClasses[i].category);
        EXPECT_EQ (utf8 (info.name), "Morvane");
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_EQ (utf8 (info.vendor), "Kestrelwave");
        EXPECT_EQ (utf8 (info.version), "1.1.3");
        EXPECT_EQ (utf8 (info.sdkVersion), "VST 3.7.2");
    }
}

// On Windows the SDK keeps class IDs in the COM byte order; everywhere else it stores the
// same four words big-endian. Hosts on each platform read their own order, so the bytes
// differ while the ID a project refers to is the same.
TEST_F (Vst3Factory, ClassIdBytesFollowThePlatformOrder)
{
    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& expected = expectedClasses[i];
        const auto bytes = bytesOf (classInfo2 (i).cid);

       #if COM_COMPATIBLE
        EXPECT_EQ (bytes, expected.comBytes);
       #else
        EXPECT_EQ (bytes, expected.plainBytes);
       #endif

        // Both byte orders spell the one declared ID, and the SDK agrees.
        EXPECT_EQ (fromComBytes (expected.comBytes), expected.id);
        EXPECT_EQ (fromPlainBytes (expected.plainBytes), expected.id);
        EXPECT_TRUE (FUID::fromTUID (classInfo2 (i).cid) == FUID (expected.id[0], expected.id[1],
                                                                 expected.id[2], expected.id[3]));

        // The last eight bytes are the manufacturer code and the plug-in code.
        EXPECT_EQ (std::string (bytes.begin() + 8, bytes.end()), "KswvMrvn");
    }
}
