#include "KWEditor.h"
#include "KWProcessor.h"

KWEditor::KWEditor (KWProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setResizable (true, true);
    setResizeLimits (256, 144, 4096, 2304);
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);
    setSize (1024, 768);
}

KWEditor::~KWEditor() = default;

void KWEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1c1f));
}
