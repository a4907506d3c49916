#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Every image the editor draws, in holder order. Each entry becomes a member of KWResources
    named after its embedded resource, so drawing code reaches it directly. */
#define KW_RESOURCE_DRAWABLES(X) \
    X (DotsPattern_svg) \
    X (logo_svg) \
    X (metronome_svg) \
    X (settings_svg) X (settingsdown_svg) \
    X (save_svg) X (savedown_svg) \
    X (collapseinactive_svg) X (collapseactive_svg) \
    X (SEQLEFTOFF_svg) X (SEQLEFTON_svg) X (SEQRIGHTOFF_svg) X (SEQRIGHTON_svg) \
    X (Key_off_svg) X (Key_on_svg) \
    X (forward_Arrow_off_svg) X (forward_Arrow_on_svg) X (pingpong_off_svg) X (pingpong_on_svg) \
    X (Backwards_ArrowOFF_svg) X (Backwards_ArrowON_svg) \
    X (RESETOFF_svg) X (RESETON_svg) \
    X (ResetDotsON_svg) X (ResetDotsOff_svg) \
    X (WETICON_svg) \
    X (Infinity_On_svg) X (Infinity_Off_svg) \
    X (LeftArrow_OFF_svg) X (LeftArrow_ON_svg) X (RightArrow_OFF_svg) X (RightArrow_ON_svg) \
    X (ResetDensityOn_svg) X (ResetDensityOff_svg) \
    X (byPassSwitchOFF_svg) X (byPassSwitchON_svg) X (AcrossByPassOn_svg) X (AcrossByPassOff_svg) \
    X (downArrow_svg) X (upArrow_svg) \
    X (smoothIcon_svg) \
    X (complexityOneOff_svg) X (complexityOne_svg) X (complexityTwoOff_svg) X (complexityTwo_svg) \
    X (complexityThreeOff_svg) X (complexityThree_svg) \
    X (FactoryPresets_svg) X (FactoryPresetsOff_svg) \
    X (Flow_Pulse_waveOff_svg) X (Flow_Pulse_wave_svg) X (Flow_Sine_WaveOff_svg) X (Flow_Sine_Wave_svg) \
    X (flowSwitchOFF_svg) X (flowSwitchON_svg) \
    X (denstiyIcon_svg) X (denstiyIconOn_svg) \
    X (glassReflectionM_svg) \
    X (undoOff_svg) X (undoOn_svg) X (redoOff_svg) X (redoOn_svg) \
    X (remove_svg) X (removedown_svg) \
    X (close_svg) X (closeDown_svg) \
    X (removemapping_svg) \
    X (PlayV2_svg) X (StopV2_svg) \
    X (midiIcon_On_svg) X (midiIcon_Off_svg) \
    X (Grow_On_svg) X (Grow_Off_svg) X (Dis_On_svg) X (Dis_Off_svg) \
    X (pencil_Off_svg) X (pencil_On_svg) \
    X (copy_sequence_svg) X (copy_sequence_pressed_svg) \
    X (LeftArrowPage_OFF_svg) X (LeftArrowPage_ON_svg) X (RightArrowPage_OFF_svg) X (RightArrowPage_ON_svg) \
    X (KestrelwaveLogo_svg) \
    X (preset_01_svg) X (preset_02_svg) X (preset_03_svg) X (preset_04_svg) X (preset_05_svg) \
    X (preset_06_svg) X (preset_07_svg) X (preset_08_svg) X (preset_09_svg) X (preset_10_svg) \
    X (preset_11_svg) X (preset_12_svg) X (preset_13_svg) X (preset_14_svg) X (preset_15_svg) \
    X (preset_16_svg) X (preset_17_svg) X (preset_18_svg) X (preset_19_svg) X (preset_20_svg) \
    X (preset_21_svg) X (preset_22_svg) X (preset_23_svg) X (preset_24_svg) X (preset_25_svg) \
    X (preset_26_svg) X (preset_27_svg) X (preset_28_svg) X (preset_29_svg) X (preset_30_svg) \
    X (preset_31_svg) X (preset_32_svg) X (preset_33_svg) X (preset_34_svg) X (preset_35_svg) \
    X (preset_36_svg) X (preset_37_svg) X (preset_38_svg) X (preset_39_svg) X (preset_40_svg)

/**
    The drawables made from the images compiled into the program: one per image, parsed once
    per process on the first call of getInstance() and shared, read-only, by every editor of
    every plug-in instance. Nothing is loaded or rebuilt later, so opening another editor costs
    no parsing.

    Drawing code may rely on every member being non-null: an image that fails to parse is
    replaced by an empty drawable rather than left missing.

    The members are only ever drawn or copied (juce::DrawableButton copies its images), never
    changed, and only on the message thread.
*/
class KWResources
{
public:
    /** The one holder, built on the first call from whichever thread makes it. */
    static KWResources& getInstance();

   #define KW_DECLARE_RESOURCE_MEMBER(name) std::unique_ptr<juce::Drawable> name;
    KW_RESOURCE_DRAWABLES (KW_DECLARE_RESOURCE_MEMBER)
   #undef KW_DECLARE_RESOURCE_MEMBER

    /** The picture of factory preset 0..39 (preset_01_svg .. preset_40_svg), or nullptr
        outside that range. */
    juce::Drawable* getFactoryPresetImage (int index) const;

    /** Number of drawables the holder owns. */
    static int getNumDrawables() noexcept;

    /** The resource name and drawable at a position in holder order, for tools that walk them
        all (the contact sheet, tests); nullptr beyond the end. */
    const char* getDrawableName (int index) const noexcept;
    juce::Drawable* getDrawable (int index) const noexcept;

private:
    KWResources();
    ~KWResources() = default;

    JUCE_DECLARE_NON_COPYABLE (KWResources)
};
