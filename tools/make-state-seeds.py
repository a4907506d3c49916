#!/usr/bin/env python3
"""Writes the seed corpus of the state-restore fuzz target (tests/fuzz/corpus/).

Each seed is a host state chunk: the mark 56 43 32 21, the little-endian length of the XML
text, the text on one line, a zero byte. Run it again after changing the state layout."""
import os
import random
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus")
os.makedirs(out, exist_ok=True)

HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n'

PARAMETERS = [("dryWetAtt", "1.0"), ("smoothAtt", "0.5"), ("shuffleAtt", "0.0"), ("flowModeAtt", "1.0"),
              ("complexModeAtt", "1.0"), ("motionAtt", "0.0"), ("qunatizationAtt", "8.0"),
              ("densityCounterAtt", "0.0"), ("sequencerStepsCounterAtt", "32.0"), ("keyLockAtt", "0.0"),
              ("byPassAtt", "1.0"), ("InfinityButtonAtt", "0.0"), ("SplitActiveButtonAtt", "1.0"),
              ("linkSequenceActiveAtt", "0.0")]

LEARN = ["Global_Dice", "Reset_Sequence", "FlowMode", "Complexity", "Motion", "ByPass_Toggle", "ByPass_Across",
         "Infinity_Toggle", "Infinity_Counter", "Stereo_Mono", "Shuffle", "Dry_Wet", "Smoother", "Quantization",
         "Sequencer_Lenght", "key_Lock", "keyLock_Reset", "Density_Reset", "Density_Counter", "Density_Random",
         "Move_Sequence_Left", "Move_Sequence_Right", "Range_Loop_Left", "Range_Loop_Right", "Disintegration",
         "Grow", "Factory_Presets", "Midi_Out_Panel", "Link_Sequences", "Copy_Sequence_To_Right",
         "Copy_Sequence_To_Left"] + ["Quick_Preset_%d" % i for i in range(1, 17)]


def chunk(text):
    data = text if isinstance(text, bytes) else text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(data)) + data + b"\0"


def attrs(pairs):
    return "".join(' %s="%s"' % (k, v) for k, v in pairs)


def step_keys(rng, index):
    pairs = []
    for s in range(64):
        pairs += [("SequencerSlidersTag%dIndex%d" % (s, index), repr(round(rng.random(), 6))),
                  ("SequencerLockSlidersTag%dIndex%d" % (s, index), rng.choice(["0", "1"])),
                  ("SequencerDensityTag%dIndex%d" % (s, index), str(rng.randint(1, 4)))]
    return pairs


def full_state(rng):
    params = "".join('<PARAM id="%s" value="%s"/>' % p for p in PARAMETERS)
    gate = [("inputMono", "0")] + step_keys(rng, 0)
    gate += [("sequencerStepsCounterAtt", "32"), ("disintegrationStateTag", "0"), ("DisintegrationStepperTag", "4"),
             ("loopStartTag", "0"), ("loopEndTag", "31"), ("InfinityStepperTag", "1")]
    gate += step_keys(rng, 1)
    gate += [("midiOutActive1", "0"), ("midiOutActive2", "0"), ("midiOutChannel1", "0"), ("midiOutChannel2", "0"),
             ("ccOut1", "2"), ("ccOut2", "3"), ("minRange1", "0"), ("maxRange1", "127"), ("minRange2", "0"),
             ("maxRange2", "127")]
    gate += [(name, "0") for name in LEARN] + [("midiInputChannel", "0")]
    preset = step_keys(rng, 0)[:30] + [("qunatizationAtt", "7"), ("quickPresetComboSelected", "2"),
                                       ("newName", "Dotted &amp; Gated")]
    return (HEADER + '<PARAMETERS firstOpenState="1">' + params
            + "<PresetsParent><My_Preset%s/></PresetsParent>" % attrs(preset)
            + "<gateNonAutoParent%s/>" % attrs(gate)
            + '<windowsSize windowsWidth="1024" windowsHeight="768"/></PARAMETERS>')


rng = random.Random(11)
seeds = {
    "full-state": chunk(full_state(rng)),
    "new-instance": chunk(HEADER + '<PARAMETERS firstOpenState="1">'
                          + "".join('<PARAM id="%s" value="%s"/>' % p for p in PARAMETERS) + "</PARAMETERS>"),
    "missing-param": chunk('<PARAMETERS firstOpenState="1"><PARAM id="motionAtt" value="2"/></PARAMETERS>'),
    "other-root": chunk("<SOMETHING a='1'><!-- note --><b><![CDATA[x<y]]></b>text &amp; &#x41;&#66;</SOMETHING>"),
    "length-too-long": struct.pack("<II", 0x21324356, 0x7FFFFFFF) + b"<PARAMETERS/>\0",
    "bad-utf8": chunk(b"<PARAMETERS a='\xc3\x28\xff\xf0\x9f'/>"),
    "too-short": struct.pack("<II", 0x21324356, 1),
}

for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
