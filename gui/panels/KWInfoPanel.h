#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The about overlay: product name and version, credits, the rights notice, the maker's web
    address and logo. It slides down over the whole window; a click anywhere but on the web
    address closes it. */
class KWInfoPanel : public juce::Component
{
public:
    /** A button that draws nothing: the click area that closes the overlay. */
    class TransparentButton : public juce::Button
    {
    public:
        TransparentButton() : juce::Button ({}) {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    KWInfoPanel();
    ~KWInfoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Covers the whole panel; the editor makes its click close the overlay. */
    std::unique_ptr<TransparentButton> transparentButton;

    /** Covers the web address and logo at the bottom; opens the address. */
    std::unique_ptr<juce::HyperlinkButton> linkButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWInfoPanel)
};
