// A square-wave tone synthesizer: turns "sound this many hertz" into 16-bit
// samples, keeping the wave's phase across buffers so a tone that goes on
// from one buffer to the next has no click or gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace keylark {

struct ToneSynth {
    int sampleRate = 48'000;
    int toneHz = 0;  // 0: silence
    std::uint64_t phase = 0;  // position in the wave, in units of 1/sampleRate/2 periods
    std::int16_t amplitude = 6'000;
};

// Fills samples with the current tone (or silence) and advances the phase.
void renderTone(ToneSynth& synth, std::span<std::int16_t> samples);

// Changes the frequency; the new wave starts where the old one left off.
void setToneFrequency(ToneSynth& synth, int toneHz);

}  // namespace keylark
