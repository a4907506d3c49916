/*
 * Builds the forty factory-preset buttons, two page arrows and a page indicator, and keeps them in
 * step with two properties of the state tree. A click that leaves a button on loads that preset
 * through manager.state and records its index. setPage swaps which twenty buttons are visible,
 * records the page and lays the panel out again. refreshFromState reads both properties back
 * whenever the overlay opens. Once a click has armed watchParameterChanges, anyParameterChanged
 * unlights the button and records noPreset.
 */
#include "KWFactoryPresetsPanel.h"

#include "KWResources.h"

namespace
{
const juce::Identifier currentActiveFactoryPreset ("currentActiveFactoryPreset");
const juce::Identifier currentActiveFactoryPresetPage ("currentActiveFactoryPresetPage");

// All forty buttons share one radio group, so turning one on turns off any other, on either page.
constexpr int presetRadioGroup = 247;
constexpr float dimmedAlpha = 0.4f;

// Drops the fraction toward zero, so every coordinate in resized is rounded down: 0.07f * 810 =
// 56.7 gives 56.
int truncated (float value) { return (int) value; }
} // namespace

KWFactoryPresetsPanel::KWFactoryPresetsPanel (KWManager& managerToUse)
    : manager (managerToUse)
{
    rightArrowLAF.rightArrow = true;
    pageIndicatorLAF.pageIndicator = true;

    manager.addListener (this);

    auto& resources = KWResources::getInstance();

    for (int i = 0; i < numPresets; ++i)
    {
        auto button = std::make_unique<juce::DrawableButton> ("fPreset" + juce::String (i), juce::DrawableButton::ImageFitted);
        button->setImages (resources.getFactoryPresetImage (i));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (presetRadioGroup);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        button->setAlpha (dimmedAlpha);
        // The panel hears the buttons' mouse events too, so a double-click on a preset still
        // reaches mouseDoubleClick.
        button->addMouseListener (this, false);

        auto* b = button.get();
        button->onClick = [this, i] { presetClicked (i); };
        // Bright while hovered, pressed or on. The raw pointer is held by a lambda that the button
        // itself stores.
        button->onStateChange = [b]
        {
            const bool lit = b->isOver() || b->isDown() || b->getToggleState();
            b->setAlpha (lit ? 1.0f : dimmedAlpha);
        };

        addAndMakeVisible (*button);
        presetButtons.push_back (std::move (button));
    }

    leftArrowButton = std::make_unique<juce::TextButton>();
    rightArrowButton = std::make_unique<juce::TextButton>();
    leftArrowButton->setLookAndFeel (&leftArrowLAF);
    rightArrowButton->setLookAndFeel (&rightArrowLAF);
    // Each arrow leads to one fixed page, and the arrow of the page already shown does nothing.
    leftArrowButton->onClick = [this] { if (currentPage != 0) setPage (0); };
    rightArrowButton->onClick = [this] { if (currentPage != 1) setPage (1); };
    addAndMakeVisible (*leftArrowButton);
    addAndMakeVisible (*rightArrowButton);

    pageIndicator = std::make_unique<juce::TextButton>();
    pageIndicator->setLookAndFeel (&pageIndicatorLAF);
    pageIndicator->setClickingTogglesState (true);
    // The indicator's toggle state is the page: the click flips it before onClick reads it, and
    // setPage writes it back silently when the page changes from elsewhere.
    pageIndicator->onClick = [this] { setPage (pageIndicator->getToggleState() ? 1 : 0); };
    addAndMakeVisible (*pageIndicator);

    // Page 0 shows; setPage only acts on a change, so the hidden page is hidden here.
    for (int i = presetsPerPage; i < numPresets; ++i)
        presetButtons[(size_t) i]->setVisible (false);

    refreshFromState();
}

KWFactoryPresetsPanel::~KWFactoryPresetsPanel()
{
    // The listener goes first, so no parameter change reaches the panel while it is being taken
    // apart; each button then drops its look-and-feel before it is destroyed.
    manager.removeListener (this);

    pageIndicator->setLookAndFeel (nullptr);
    leftArrowButton->setLookAndFeel (nullptr);
    rightArrowButton->setLookAndFeel (nullptr);

    pageIndicator.reset();
    rightArrowButton.reset();
    leftArrowButton.reset();
    presetButtons.clear();
}

void KWFactoryPresetsPanel::presetClicked (int index)
{
    // Only a button that the click left on loads its preset.
    if (! presetButtons[(size_t) index]->getToggleState())
        return;

    // The load changes parameters, and with watching off anyParameterChanged ignores them, so the
    // new mark is not cleared at once. Watching stays on afterwards, so the next change of a
    // setting clears it.
    watchParameterChanges = false;
    manager.state.loadFactoryPreset (index);
    setActivePreset (index);
    watchParameterChanges = true;
}

void KWFactoryPresetsPanel::setActivePreset (int index)
{
    currentPreset = index;
    // No undo manager is passed, so recording the mark adds no undo step.
    manager.valueTreeState->state.setProperty (currentActiveFactoryPreset, index, nullptr);
}

void KWFactoryPresetsPanel::setPage (juce::uint8 page)
{
    if (page == currentPage)
        return;

    currentPage = page;

    // Page 1 shows buttons 20 to 39: for i = 5, (5 < 20) is true but page == 0 is false, so it
    // hides; for i = 25, both are false, so it shows.
    for (int i = 0; i < numPresets; ++i)
        presetButtons[(size_t) i]->setVisible ((i < presetsPerPage) == (page == 0));

    pageIndicator->setToggleState (page != 0, juce::dontSendNotification);
    manager.valueTreeState->state.setProperty (currentActiveFactoryPresetPage, (int) page, nullptr);
    // resized places only the buttons of the page now shown, so it must run after currentPage
    // changes.
    resized();
}

void KWFactoryPresetsPanel::refreshFromState()
{
    auto& root = manager.valueTreeState->state;

    // A state that records no mark yet is the first open's, which loaded preset 11: it shows
    // lit without being written, since opening an overlay changes no state.
    const int stored = root.hasProperty (currentActiveFactoryPreset) ? (int) root[currentActiveFactoryPreset] : 11;
    currentPreset = stored;

    if (juce::isPositiveAndBelow (stored, numPresets))
    {
        showPresetButton (stored);
    }
    else
    {
        // No factory preset is selected (255, or a value from elsewhere): none may stay lit.
        for (auto& button : presetButtons)
        {
            button->setToggleState (false, juce::dontSendNotification);
            button->setAlpha (dimmedAlpha);
        }
    }

    // The stored page is clamped to 0 or 1: a missing property gives 0, a stored 7 gives 1.
    // setPage then acts only if that differs from the page shown.
    setPage ((juce::uint8) juce::jlimit (0, 1, (int) root.getProperty (currentActiveFactoryPresetPage, 0)));
}

void KWFactoryPresetsPanel::showPresetButton (int index)
{
    for (int i = 0; i < numPresets; ++i)
    {
        auto& button = *presetButtons[(size_t) i];
        button.setToggleState (i == index, juce::dontSendNotification);
        // A hovered button stays bright even when it is not the selected one, as its onStateChange
        // would show it.
        button.setAlpha (i == index || button.isOver() ? 1.0f : dimmedAlpha);
    }
}

void KWFactoryPresetsPanel::anyParameterChanged()
{
    if (! watchParameterChanges)
        return;

    // The refresh may switch the page to the one recorded. The loop then unlights the button it
    // showed, and noPreset is recorded.
    refreshFromState();

    for (auto& button : presetButtons)
    {
        if (button->getToggleState())
        {
            button->setToggleState (false, juce::dontSendNotification);
            button->setAlpha (dimmedAlpha);
        }
    }

    setActivePreset (noPreset);
}

void KWFactoryPresetsPanel::mouseDoubleClick (const juce::MouseEvent&)
{
    // The editor, as the manager's listener, hides this overlay when the current panel becomes
    // noPanel.
    manager.setCurrenExtraPanel (KWExtraPanel::noPanel);
}

void KWFactoryPresetsPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0b0b));
}

void KWFactoryPresetsPanel::resized()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // With W = 800 and H = 400: x0 = 56 + 2 = 58, y0 = 28 + 2 = 30, gridWidth = 800 - 112 - 4 =
    // 684 and cellWidth = 171, gridHeight = 400 - 120 - 4 = 276 and cellHeight = 69.
    const int x0 = truncated (0.07f * W) + truncated (0.005f * H);
    const int y0 = truncated (0.07f * H) + truncated (0.005f * H);
    // The jmax calls keep the grid at zero size, never negative, when the panel is too small.
    const int gridWidth = juce::jmax (0, juce::jmax (0, getWidth() - 2 * truncated (0.07f * W)) - 2 * truncated (0.005f * H));
    const int gridHeight = juce::jmax (0, juce::jmax (0, getHeight() - 2 * truncated (0.15f * H)) - 2 * truncated (0.005f * H));
    const int cellWidth = gridWidth / 4;
    const int cellHeight = gridHeight / 4;

    // The same cells serve both pages. Button k of the page shown goes to column k % 4 and row k /
    // 4, so with the numbers above k = 5 lands at (229, 99).
    const int first = currentPage == 0 ? 0 : presetsPerPage;

    for (int k = 0; k < presetsPerPage; ++k)
    {
        auto& button = *presetButtons[(size_t) (first + k)];
        button.setBounds (x0 + (k % 4) * cellWidth, y0 + (k / 4) * cellHeight, cellWidth, cellHeight);
        button.setEdgeIndent (truncated (0.15f * H));
    }

    const int arrowY = y0 + truncated (0.051f * H);
    const int arrowWidth = juce::jmax (0, truncated (0.045f * W));
    const int arrowHeight = juce::jmax (0, truncated (0.78f * H));
    leftArrowButton->setBounds (truncated (0.039f * W), arrowY, arrowWidth, arrowHeight);
    // The right arrow mirrors the left one: it ends at 96.1% of the width.
    rightArrowButton->setBounds (truncated (0.961f * W) - arrowWidth, arrowY, arrowWidth, arrowHeight);

    // With gridWidth 684, s = 13.68, so the indicator is 34 by 13. It is centred under the grid
    // and sits on the panel's bottom edge.
    const float s = 0.02f * (float) gridWidth;
    const int indicatorWidth = truncated (2.5f * s);
    const int indicatorHeight = truncated (s);
    pageIndicator->setBounds (x0 + (gridWidth - indicatorWidth) / 2, getHeight() - indicatorHeight,
                              indicatorWidth, indicatorHeight);
}
