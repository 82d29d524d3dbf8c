#include "platform/tone_synth.hpp"

namespace keylark {

// The wave is high for the first half of each period and low for the second.
// With the phase counted in steps of toneHz per sample, one period is
// sampleRate steps, so every frequency in whole hertz is exact on average.
void renderTone(ToneSynth& synth, std::span<std::int16_t> samples) {
    if (synth.toneHz <= 0 || synth.toneHz * 2 > synth.sampleRate) {
        for (auto& sample : samples) sample = 0;
        return;
    }
    const std::uint64_t period = static_cast<std::uint64_t>(synth.sampleRate);
    const std::uint64_t step = static_cast<std::uint64_t>(synth.toneHz);
    for (auto& sample : samples) {
        sample = synth.phase < period / 2 ? synth.amplitude : static_cast<std::int16_t>(-synth.amplitude);
        synth.phase += step;
        if (synth.phase >= period) synth.phase -= period;
    }
}

void setToneFrequency(ToneSynth& synth, int toneHz) {
    if (toneHz == synth.toneHz) return;
    // Silence restarts the wave at its beginning; a change of pitch keeps the
    // position within the period so the edges stay even.
    if (synth.toneHz == 0) synth.phase = 0;
    synth.toneHz = toneHz;
}

}  // namespace keylark
