#include "KWLockAndResetStepsButtons.h"

#include "KWLookAndFeel.h"
#include "KWResources.h"
#include "KWWidgetButtons.h"

KWLockAndResetStepsButtons::KWLockAndResetStepsButtons()
{
    auto& r = KWResources::getInstance();

    lockStepsButton = std::make_unique<juce::DrawableButton> ("lockStepsButton", juce::DrawableButton::ImageFitted);
    lockStepsButton->setComponentID ("Lock Steps");
    lockStepsButton->setClickingTogglesState (true);
    lockStepsButton->setToggleState (false, juce::dontSendNotification);
    setButtonImages (*lockStepsButton, r.Key_off_svg.get(), nullptr, r.Key_on_svg.get());
    addAndMakeVisible (*lockStepsButton);

    resetStepsButton = std::make_unique<juce::DrawableButton> ("resetStepsButtons", juce::DrawableButton::ImageFitted);
    resetStepsButton->setComponentID ("Reset Steps");
    setButtonImages (*resetStepsButton, r.ResetDotsOff_svg.get(), r.ResetDotsON_svg.get(), nullptr);
    addAndMakeVisible (*resetStepsButton);
}

KWLockAndResetStepsButtons::~KWLockAndResetStepsButtons() = default;

void KWLockAndResetStepsButtons::paint (juce::Graphics& g)
{
    drawBox (g, getLocalBounds(), false, false);
}

void KWLockAndResetStepsButtons::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto W = (float) w, H = (float) h;

    const int c = juce::jmin (w, (int) (0.5f * W));
    lockStepsButton->setBounds (0, 0, c, h);
    lockStepsButton->setEdgeIndent ((int) (0.40f * H));

    const int m = (int) (0.07f * H);
    resetStepsButton->setBounds (c + m - (int) (0.014f * W), m, juce::jmax (w - c - 2 * m, 0), juce::jmax (h - 2 * m, 0));
    resetStepsButton->setEdgeIndent ((int) (0.50f * H));
}
