/*
 * Paints a beat dot centred in its bounds, sized from its height.
 */
#include "MarkPoint.h"

#include "KWLookAndFeel.h"

namespace
{
void fillCentredCircle (juce::Graphics& g, float w, float h, float diameter)
{
    g.fillEllipse ((w - diameter) / 2.0f, (h - diameter) / 2.0f, diameter, diameter);
}
} // namespace

void MarkPoint::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Major dots are a disc 40 % of the height with a white centre 7 % of it; at height 20 that is
    // 8 px and 1.4 px. Minor dots are 20 %.
    if (major)
    {
        g.setColour (juce::Colour (KWColours::panelBackground));
        fillCentredCircle (g, w, h, 0.40f * h);
        g.setColour (juce::Colour (KWColours::white));
        fillCentredCircle (g, w, h, 0.07f * h);
    }
    else
    {
        g.setColour (juce::Colour (KWColours::secondary));
        fillCentredCircle (g, w, h, 0.20f * h);
    }
}
