/*
 * Draws the reflection image stretched over its bounds at half opacity. The drawing is cached as
 * an image between repaints.
 */
#include "KWGlassReflection.h"

#include "KWResources.h"

KWGlassReflection::KWGlassReflection()
{
    setBufferedToImage (true);
}

void KWGlassReflection::paint (juce::Graphics& g)
{
    KWResources::getInstance().glassReflectionM_svg->drawWithin (g, getLocalBounds().toFloat(),
                                                                juce::RectanglePlacement::stretchToFit, 0.5f);
}
