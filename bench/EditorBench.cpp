#include <benchmark/benchmark.h>

#include "KWEditor.h"
#include "KWProcessor.h"

#include <memory>

// Opening the plug-in window: the host waits on the message thread while the editor is built
// and painted the first time. And one repaint of the whole window, at the default size.

namespace
{
void paintInto (juce::Image& image, juce::Component& c)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}

void repaintEverything (juce::Component& c)
{
    c.repaint();

    for (auto* child : c.getChildren())
        repaintEverything (*child);
}

void KWEditor_OpenAndFirstPaint (benchmark::State& state)
{
    KWProcessor processor;
    juce::Image image (juce::Image::ARGB, 1024, 768, true);

    for (auto _ : state)
    {
        auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
        paintInto (image, *editor);

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

// The host asks for the whole window again; panels buffered to images reuse their caches.
void KWEditor_FullRepaint (benchmark::State& state)
{
    KWProcessor processor;
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    juce::Image image (juce::Image::ARGB, 1024, 768, true);
    paintInto (image, *editor);

    for (auto _ : state)
    {
        editor->repaint();
        paintInto (image, *editor);
    }
}

// Every component changed at once, so no cached image is reused: the worst repaint.
void KWEditor_FullRepaintNothingCached (benchmark::State& state)
{
    KWProcessor processor;
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    juce::Image image (juce::Image::ARGB, 1024, 768, true);

    for (auto _ : state)
    {
        repaintEverything (*editor);
        paintInto (image, *editor);
    }
}
} // namespace

BENCHMARK (KWEditor_OpenAndFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (KWEditor_FullRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (KWEditor_FullRepaintNothingCached)->Unit (benchmark::kMillisecond);
