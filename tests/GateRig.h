#pragma once

#include "GateOracle.h"
#include "KWProcessor.h"

#include <algorithm>
#include <memory>
#include <vector>

/** A processor driven the way a host drives it: a play head that reports the transport the
    test sets, blocks of audio and MIDI, and the model set from a plain pattern description. */
struct GateRig
{
    /** Reports whatever the test put into info. */
    struct Host : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    /** standalone: built as the standalone program builds it, counting its own position. */
    GateRig (int numChannels, double sampleRate, int preparedBlockSize, bool standalone = false)
        : processor (makeProcessor (standalone)), hostSampleRate (sampleRate)
    {
        if (numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (mono);
        }

        processor->setPlayHead (&host);
        processor->prepareToPlay (sampleRate, preparedBlockSize);
    }

    /** Puts a pattern and its settings into the model the way the editor and MIDI learn do. */
    void apply (const GatePattern& p)
    {
        auto& first = processor->firstSequencer;
        auto& second = processor->secondSequencer;

        for (int step = 0; step < 64; ++step)
        {
            first.steps[(size_t) step]->setValue (p.levels[0][(size_t) step]);
            second.steps[(size_t) step]->setValue (p.levels[1][(size_t) step]);
            first.densitySteps[(size_t) step]->setDensity (p.densities[0][(size_t) step]);
            second.densitySteps[(size_t) step]->setDensity (p.densities[1][(size_t) step]);
        }

        first.setRange ((int) p.rangeStart, (int) p.rangeEnd);
        second.setRange ((int) p.rangeStart, (int) p.rangeEnd);
        first.setMotion (p.motion);
        second.setMotion (p.motion);
        first.setShuffle (p.shuffle);
        second.setShuffle (p.shuffle);
        first.setQuantization (p.noteValue);

        auto& volume = *processor->volume;
        volume.setSmoother (p.smoother);
        volume.setDryWet (p.dryWet);
        volume.setStereoMode (p.stereo);
        volume.setByPassActive (p.effectOn);

        host.info.setBpm (p.bpm);
    }

    /** Runs one block through the processor: in holds the input and receives the output. */
    void process (juce::AudioBuffer<float>& audio, std::int64_t position, bool playing)
    {
        host.info.setIsPlaying (playing);
        host.info.setTimeInSamples (position);

        if (reportLikeVst3Wrapper)
        {
            // JUCE's VST3 wrapper reports a negative position as time 0; only the host's
            // quarter-note position, worked out from the samples, still says where it is.
            host.info.setTimeInSamples (std::max ((std::int64_t) 0, position));
            host.info.setPpqPosition ((double) position / hostSampleRate * host.info.getBpm().orFallback (120.0) / 60.0);
        }

        processor->processBlock (audio, midi);
    }

    static std::unique_ptr<KWProcessor> makeProcessor (bool standalone)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_Undefined);
        auto p = std::make_unique<KWProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

    std::unique_ptr<KWProcessor> processor;
    const double hostSampleRate;
    bool reportLikeVst3Wrapper = false;
    Host host;
    juce::MidiBuffer midi;
};
