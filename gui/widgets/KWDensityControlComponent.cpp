#include "KWDensityControlComponent.h"

#include "KWLookAndFeel.h"
#include "KWResources.h"
#include "KWWidgetButtons.h"

KWDensityControlComponent::KWDensityControlComponent()
{
    auto& r = KWResources::getInstance();
    densityLaf.compact = false;

    resetButton = std::make_unique<juce::DrawableButton> ("resetButton", juce::DrawableButton::ImageFitted);
    setButtonImages (*resetButton, r.ResetDensityOff_svg.get(), r.ResetDensityOn_svg.get(), nullptr);
    addAndMakeVisible (*resetButton);

    randomDensityButton = std::make_unique<juce::DrawableButton> ("randomDensityButton", juce::DrawableButton::ImageFitted);
    randomDensityButton->setComponentID ("Density_Random");
    setButtonImages (*randomDensityButton, r.denstiyIcon_svg.get(), r.denstiyIconOn_svg.get(), nullptr);
    addAndMakeVisible (*randomDensityButton);

    densitySlider = std::make_unique<KWValueBoxSlider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    densitySlider->setComponentID ("Density_Counter");
    densitySlider->setRange (0.0, (double) maximum, 1.0);
    densitySlider->setValue (0.0, juce::sendNotificationAsync);
    densitySlider->setSliderSnapsToMousePosition (false);
    densitySlider->setLookAndFeel (&densityLaf);
    addAndMakeVisible (*densitySlider);
}

KWDensityControlComponent::~KWDensityControlComponent()
{
    densitySlider->setLookAndFeel (nullptr);
}

void KWDensityControlComponent::setMaximum (int newMaximum)
{
    maximum = newMaximum;

    if (densitySlider->getValue() > (double) maximum)
        densitySlider->setValue ((double) maximum, juce::dontSendNotification);

    densitySlider->setRange (0.0, (double) maximum, 1.0);
}

void KWDensityControlComponent::reapplyRange()
{
    setMaximum (maximum);
}

void KWDensityControlComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto W = (float) w, H = (float) h;

    drawBox (g, getLocalBounds(), false, false);

    // The right end of the pill, behind the reset button, is grey.
    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, W, H, 0.5f * H);
    g.reduceClipRegion (pill);

    const int greyLeft = (int) (0.71f * W);
    g.setColour (juce::Colour (KWColours::secondary));
    g.fillRect (greyLeft, 0, juce::jmax (w - greyLeft, 0), h);

    const int m = (int) (0.44f * H);
    const int r = w - juce::jmin (w, (int) (0.38f * W));
    const int left = m + (int) (0.27f * W);
    const int areaWidth = juce::jmax (r - 2 * m, 0);
    const int areaHeight = juce::jmax (h - 2 * m, 0);
    const int shift = (int) (0.137f * H);

    auto& res = KWResources::getInstance();
    res.downArrow_svg->drawWithin (g, juce::Rectangle<int> (left, m + shift, areaWidth, areaHeight).toFloat(),
                                   juce::RectanglePlacement::centred, 1.0f);
    res.upArrow_svg->drawWithin (g, juce::Rectangle<int> (left, m - shift, areaWidth, areaHeight).toFloat(),
                                 juce::RectanglePlacement::centred, 1.0f);
}

void KWDensityControlComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto W = (float) w, H = (float) h;

    const int c = juce::jmin (w, (int) (0.25f * W));
    randomDensityButton->setBounds ((int) (0.05f * W), 0, c, h);
    randomDensityButton->setEdgeIndent ((int) (0.22f * H));

    const int g = juce::jmin (w - c, (int) (0.35f * W));
    const int rest = w - c - g;
    densitySlider->setBounds (c + g + rest / 2 - g / 2 - (int) (0.95f * (float) rest), 0, g, h);

    const int r = juce::jmin (rest, (int) (0.30f * W));
    const int m = (int) (0.07f * H);
    resetButton->setBounds (c + g + rest - r + m - (int) (0.014f * W), m, juce::jmax (r - 2 * m, 0), juce::jmax (h - 2 * m, 0));
    resetButton->setEdgeIndent ((int) (0.40f * H));
}
