#pragma once

#include "KWPanelButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class KWManager;

/** The small overlay under the header in which the user of the standalone program types a
    tempo. */
class KWTempoPanel : public juce::Component
{
public:
    explicit KWTempoPanel (KWManager& manager);
    ~KWTempoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Gives the tempo field the keyboard focus back when the overlay has slid into place. */
    void visibilityChanged() override;

    /** The lowest and highest tempo the play head is given; a number outside is clamped. */
    static constexpr double minimumTempo = 10.0;
    static constexpr double maximumTempo = 900.0;

    /** Reads a typed tempo: zero, negative or absurd tempos never reach the play head, which
        divides by the tempo; text that holds no number is no tempo at all. */
    static std::optional<double> tempoFromText (const juce::String& text);

private:
    KWManager& manager;
    KWPanelButtonLAF panelButtonLAF;

public:
    /** The tempo field; the editor fills it with the current tempo each time the overlay opens. */
    juce::TextEditor tempoEditor;
    juce::TextButton setButton { "Set" };

private:
    void applyTempo();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWTempoPanel)
};
