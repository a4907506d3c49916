#include "KWInputLevelMeter.h"

namespace juce
{

KWInputLevelMeter::KWInputLevelMeter (AudioDeviceManager& m)
    : manager (m), inputLevelGetter (m.getInputLevelGetter())
{
    startTimer (50);
}

KWInputLevelMeter::~KWInputLevelMeter() = default;

void KWInputLevelMeter::timerCallback()
{
    if (! isShowing())
        return;

    const auto newLevel = inputLevelGetter->getCurrentLevel();

    if (std::abs (level - newLevel) > 0.005)
    {
        level = newLevel;
        repaint();
    }
}

void KWInputLevelMeter::paint (Graphics& g)
{
    // The cube root lifts quiet signals into view.
    const auto shown = level > 0.0 ? (float) std::cbrt (level) : 0.0f;
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), shown);
}

} // namespace juce
