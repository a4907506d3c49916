/*
 * Draws the tempo track from the slider's value rather than from sliderPos. The band runs from
 * 0.44 of the height downward, with a height of h minus 0.88 of the passed height.
 */
#include "KWTempoSliderLAF.h"

void KWTempoSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int height,
                                         float, float, float,
                                         juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth();
    const auto h = (float) slider.getHeight();
    const auto ty = 0.44f * (float) height;
    const auto th = juce::jmax (0.0f, h - 0.88f * (float) height);
    const auto radius = 0.02f * w;
    // The fill length is the value's proportion times the width: 0.25 of 200 px is 50.
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue()) * w;

    // Restores the clip after the track shape narrows it, so later drawing is unaffected.
    juce::Graphics::ScopedSaveState save (g);

    juce::Path track;
    track.addRoundedRectangle (0.0f, ty, w, th, radius);
    g.reduceClipRegion (track);

    g.setColour (juce::Colour (KWColours::panelBackground));
    g.fillRect (p, ty, juce::jmax (0.0f, w - p), th);

    g.setColour (juce::Colour (KWColours::accent));
    g.fillRoundedRectangle (0.0f, ty, juce::jmax (0.0f, p), th, radius);
}

int KWTempoSliderLAF::getSliderThumbRadius (juce::Slider&)
{
    // A zero radius leaves no inset at either end for a thumb.
    return 0;
}
