/*
 * Draws one sequencer step as a rounded box holding a level bar split into parts by density, with
 * a band when locked and an overlay when current. The setters, callable from any thread, store an
 * atomic and request component work by bit through a KWComponentUpdate, which hands the bits to
 * applyUpdate. paint reads the atomics afresh each time.
 */
#include "SliderStep.h"

SliderStep::SliderStep()
    : update ([this] (std::uint32_t bits) { applyUpdate (bits); })
{
}

SliderStep::~SliderStep() = default;

void SliderStep::setValue (float level)
{
    value.store (level);
    update.request (repaintBit);
}

void SliderStep::setLocked (bool shouldBeLocked)
{
    locked.store (shouldBeLocked);
    update.request (repaintBit);
}

void SliderStep::setInRange (bool isInRange)
{
    inRange.store (isInRange);
    update.request (repaintBit);
}

void SliderStep::setDensity (int density)
{
    // A density of 1 gives split 0 and 4 gives 3. For these splits paint draws one near-full bar,
    // a half-width bar, two parts and three parts.
    if (density > 0)
        split.store (density - 1);

    update.request (repaintBit);
}

void SliderStep::setStepVisible (bool shouldBeVisible)
{
    visibleWanted.store (shouldBeVisible);
    update.request (visibilityBit);
}

void SliderStep::setValueFromY (int y)
{
    const auto height = getHeight();

    // A higher y gives a lower level: y 25 in a step 100 high gives 0.75, and a y past either edge
    // clamps to 0 or 1. The repaint below runs even when the step is locked or not drawing.
    if (! locked.load() && drawMode && height > 0)
        value.store (juce::jlimit (0.0f, 1.0f, 1.0f - (float) y / (float) height));

    repaint();
}

void SliderStep::applyUpdate (std::uint32_t bits)
{
    if ((bits & visibilityBit) != 0)
        setVisible (visibleWanted.load());

    if ((bits & repaintBit) != 0)
        repaint();
}

void SliderStep::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void SliderStep::paint (juce::Graphics& g)
{
    constexpr float corner = 2.5f;

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto wInner = juce::jmax (0.0f, W - 1.6f);
    const auto hInner = juce::jmax (0.0f, H - 1.6f);
    const juce::Rectangle<float> box (0.8f, 0.8f, wInner, hInner);

    const bool isInRange = inRange.load();

    juce::Path clip;
    clip.addRoundedRectangle (box, corner);
    g.reduceClipRegion (clip);

    g.setColour (backgroundColour.withAlpha (isInRange ? 1.0f : 0.7f));
    g.fillRoundedRectangle (box, corner);

    const auto bar = barColour.withAlpha (isInRange ? 1.0f : 0.3f);

    // A level outside 0 … 1 is stored as given; the bar never grows past the step or below zero.
    const auto barHeight = juce::jlimit (0.0f, H, (float) (int) (H * value.load()));
    const auto dx = juce::jmin (0.0013f * wInner, 0.006f * hInner);
    const auto dy = juce::jmin (0.066f * wInner, 0.006f * hInner);
    const auto usable = juce::jmax (0.0f, W - 2.0f * dx);
    const auto top = H - barHeight + dy;
    const auto height = juce::jmax (0.0f, barHeight - 2.0f * dy);

    g.setColour (bar);

    auto fillPart = [&] (float x, float width)
    {
        if (width > 0.0f && height > 0.0f)
            g.fillRoundedRectangle ({ x, top, width, height }, corner);
    };

    const auto s = split.load();

    if (s <= 0)
    {
        fillPart (0.8f, juce::jmax (0.0f, usable - 1.5f));
    }
    else if (s == 1)
    {
        fillPart (0.8f, juce::jmin (usable, W / 2.0f));
    }
    else
    {
        // For W 40, H 100 and split 3, part is about 11.83, which gives parts of about 12.58,
        // 11.83 and 12.49 with 1.5 gaps. For split 2 the first two parts take 19.25 and 18.5 and
        // nothing is left.
        const auto part = W / (float) s - 1.5f;
        const auto a1 = juce::jmin (usable, part + 0.75f);
        const auto g1 = juce::jmin (usable - a1, 1.5f);
        const auto a2 = juce::jmin (usable - a1 - g1, part);
        const auto g2 = juce::jmin (usable - a1 - g1 - a2, 1.5f);
        const auto rest = usable - a1 - g1 - a2 - g2;

        fillPart (0.8f, a1);
        fillPart (dx + a1 + g1, a2);
        fillPart (0.8f + wInner - rest, rest); // empty for a split of 2

    }

    if (locked.load())
    {
        // The band and its margin are whole pixels (3 and 5 for H 100). The rectangle reaches past
        // the step and is cut by the rounded clip set above.
        const auto bandHeight = juce::jmin (H, (float) (int) (0.03f * H));
        const auto margin = (float) (int) (0.01f * 5.0f * H);

        g.setColour (juce::Colour (isInRange ? 0xffaeff66u : 0x4caeff66u));
        g.fillRect (juce::Rectangle<float> (-margin,
                                            H - bandHeight - margin,
                                            juce::jmax (0.0f, W + 2.0f * margin),
                                            juce::jmax (0.0f, bandHeight + 2.0f * margin)));
    }

    // Drawn last, the overlay covers the bar and the band across the whole box.
    if (current)
    {
        g.setColour (juce::Colour (0xffaaffdbu));
        g.fillRoundedRectangle (box, corner);
    }
}
