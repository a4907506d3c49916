#include "KWSliderControlLAF.h"

void KWSliderControlLAF::drawLinearSlider (juce::Graphics& g, int x, int, int width, int,
                                           float sliderPos, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto t = (int) (0.25f * (float) h);
    const auto ty = (h - t) / 2;
    const auto radius = 0.5f * (float) t;

    g.setColour (juce::Colour (KWColours::panelBackground));
    g.fillRoundedRectangle (0.0f, (float) ty, (float) w, (float) t, radius);

    // The thumb position is stretched a pixel past both ends of the passed range, so the
    // minimum shows no green at all and the maximum fills the track's rounded end.
    const auto span = (float) (width - x);
    const auto lit = span > 0.0f ? (float) (width - x + 2) * (sliderPos - (float) x) / span + (float) x - 1.0f
                                 : 0.0f;
    const auto m = juce::jmax (0, (int) lit);

    juce::Path litPart;
    litPart.addRoundedRectangle (0.0f, (float) ty, (float) m, (float) t, radius);
    g.reduceClipRegion (litPart);

    g.setColour (juce::Colour (KWColours::accent));
    g.fillRect (0, ty, m, t);
}
