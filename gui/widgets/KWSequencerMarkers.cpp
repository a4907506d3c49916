/*
 * Places 22 beat dots across the row, one step wide each and a beat apart. Spacing comes from the
 * first sequencer's length, which arrives through its listener callback. The triplet mode is read
 * from its quantization at construction.
 */
#include "KWSequencerMarkers.h"

#include "KWManager.h"
#include "KWStepLayout.h"

KWSequencerMarkers::KWSequencerMarkers (KWManager* managerToUse)
    : manager (managerToUse),
      numSteps (managerToUse->firstSequencer->sequencerLength.load())
{
    manager->firstSequencer->addListener (this);
    tripletMode = isTriplet (manager->firstSequencer->quantization.load());

    for (int i = 0; i < numMarkPoints; ++i)
    {
        markPoints.push_back (std::make_unique<MarkPoint>());
        addAndMakeVisible (*markPoints.back());
    }
}

KWSequencerMarkers::~KWSequencerMarkers()
{
    manager->firstSequencer->removeListener (this);
}

bool KWSequencerMarkers::isTriplet (KWNoteLength noteLength)
{
    // Takes the note value's name by its enum index and looks for a "T" in it.
    return quantizationNames[(int) noteLength].contains ("T");
}

void KWSequencerMarkers::resized()
{
    // jmax keeps a zero length from dividing by zero.
    const float stepWidth = (float) getWidth() / (float) juce::jmax (1, numSteps);
    const int stepsPerBeat = tripletMode ? 3 : 4;
    const int beatsPerMajor = tripletMode ? 3 : 2;
    float x = 0.0f;

    for (int i = 0; i < numMarkPoints; ++i)
    {
        auto& dot = *markPoints[(size_t) i];
        // Example: 64 steps over 640 px gives dots every 40 px, with dots 0, 2, 4 … major. With 22
        // dots at 4 steps each, dots from step 64 onward lie at or past the right edge.
        dot.major = i % beatsPerMajor == 0;
        dot.setBounds (stepColumn (x, stepWidth, getHeight()));
        dot.repaint();
        x += (float) stepsPerBeat * stepWidth;
    }
}

void KWSequencerMarkers::sequencerLengthChanged (int length)
{
    numSteps = length;
    resized();
}
