/*
 * Parses every embedded image into a drawable exactly once, in the private constructor that the
 * function-local static in getInstance runs on first use. One X-macro list drives three things:
 * the member declarations, their loading, and a table of stringised names paired with member
 * pointers. Index-based lookups therefore follow list order. A separate 40-entry member-pointer
 * array maps factory preset numbers to their pictures. Out-of-range indices give nullptr rather
 * than reading past either array.
 */
#include "KWResources.h"

#include <BinaryData.h>

namespace
{
    std::unique_ptr<juce::Drawable> makeDrawable (const char* data, int size)
    {
        // The byte count from the embedded resource is passed alongside its data pointer.
        if (auto drawable = juce::Drawable::createFromImageData (data, (size_t) size))
            return drawable;

        // Every image is part of the build and checked by the tests; should one ever fail to
        // parse, an empty drawable keeps the code that draws it from dereferencing null.
        jassertfalse;
        return std::make_unique<juce::DrawableComposite>();
    }

    using Member = std::unique_ptr<juce::Drawable> KWResources::*;

    struct Entry
    {
        const char* name;
        Member member;
    };

   // #name stringises the identifier, so each table row's name and member refer to the same image.
   #define KW_RESOURCE_ENTRY(name) Entry { #name, &KWResources::name },
    const Entry entries[] = { KW_RESOURCE_DRAWABLES (KW_RESOURCE_ENTRY) };
   #undef KW_RESOURCE_ENTRY

    // Index 0 maps to preset_01_svg and index 39 to preset_40_svg.
    const Member factoryPresetImages[] =
    {
        &KWResources::preset_01_svg, &KWResources::preset_02_svg, &KWResources::preset_03_svg, &KWResources::preset_04_svg,
        &KWResources::preset_05_svg, &KWResources::preset_06_svg, &KWResources::preset_07_svg, &KWResources::preset_08_svg,
        &KWResources::preset_09_svg, &KWResources::preset_10_svg, &KWResources::preset_11_svg, &KWResources::preset_12_svg,
        &KWResources::preset_13_svg, &KWResources::preset_14_svg, &KWResources::preset_15_svg, &KWResources::preset_16_svg,
        &KWResources::preset_17_svg, &KWResources::preset_18_svg, &KWResources::preset_19_svg, &KWResources::preset_20_svg,
        &KWResources::preset_21_svg, &KWResources::preset_22_svg, &KWResources::preset_23_svg, &KWResources::preset_24_svg,
        &KWResources::preset_25_svg, &KWResources::preset_26_svg, &KWResources::preset_27_svg, &KWResources::preset_28_svg,
        &KWResources::preset_29_svg, &KWResources::preset_30_svg, &KWResources::preset_31_svg, &KWResources::preset_32_svg,
        &KWResources::preset_33_svg, &KWResources::preset_34_svg, &KWResources::preset_35_svg, &KWResources::preset_36_svg,
        &KWResources::preset_37_svg, &KWResources::preset_38_svg, &KWResources::preset_39_svg, &KWResources::preset_40_svg
    };
}

KWResources::KWResources()
{
   #define KW_RESOURCE_LOAD(name) name = makeDrawable (BinaryData::name, BinaryData::name ## Size);
    KW_RESOURCE_DRAWABLES (KW_RESOURCE_LOAD)
   #undef KW_RESOURCE_LOAD
}

KWResources& KWResources::getInstance()
{
    // A function-local static is initialised once even under concurrent first calls, as the
    // language guarantees.
    static KWResources instance;
    return instance;
}

juce::Drawable* KWResources::getFactoryPresetImage (int index) const
{
    // Negative indices and any index of 40 or more return nullptr.
    if (! juce::isPositiveAndBelow (index, (int) std::size (factoryPresetImages)))
        return nullptr;

    // Applies the member pointer to this holder to reach its owned drawable.
    return (this->*factoryPresetImages[index]).get();
}

int KWResources::getNumDrawables() noexcept
{
    // The count is fixed at compile time by the macro list.
    return (int) std::size (entries);
}

const char* KWResources::getDrawableName (int index) const noexcept
{
    // The returned name is a string literal with static storage, so callers may keep it.
    return juce::isPositiveAndBelow (index, getNumDrawables()) ? entries[index].name : nullptr;
}

juce::Drawable* KWResources::getDrawable (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumDrawables()) ? (this->*entries[index].member).get() : nullptr;
}
