#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/sound_platform.hpp"
#include "platform/tone_synth.hpp"
#include "fakes/recorded_sound.hpp"

namespace keylark {
namespace {

using fakes::measuredHz;
using fakes::readSamples;

TEST(ToneSynth, SquareWaveHasTheQueuedFrequency) {
    struct Case {
        int toneHz;
    };
    for (Case c : {Case{800}, Case{392}, Case{1661}, Case{262}}) {
        SCOPED_TRACE(c.toneHz);
        ToneSynth synth;
        setToneFrequency(synth, c.toneHz);
        std::vector<std::int16_t> samples(synth.sampleRate);  // one second
        renderTone(synth, samples);
        EXPECT_NEAR(measuredHz(samples, synth.sampleRate), c.toneHz, 0.5);
    }
}

TEST(ToneSynth, WaveContinuesAcrossBuffersWithoutAGap) {
    ToneSynth whole, pieces;
    setToneFrequency(whole, 800);
    setToneFrequency(pieces, 800);
    std::vector<std::int16_t> once(4800), inParts(4800);
    renderTone(whole, once);
    for (std::size_t at = 0; at < inParts.size(); at += 240)
        renderTone(pieces, std::span(inParts).subspan(at, 240));
    EXPECT_EQ(once, inParts);
}

TEST(ToneSynth, SilenceIsSilent) {
    ToneSynth synth;
    std::vector<std::int16_t> samples(480, 1);
    renderTone(synth, samples);
    EXPECT_EQ(samples, std::vector<std::int16_t>(480, 0));
}

// The real ALSA path, on a device the test describes: a file plugin over the
// null device, so the samples the program plays land in a file.
TEST(SoundOutput, PlaysTheToneThroughAlsa) {
#ifdef KEYLARK_NO_SOUND
    GTEST_SKIP() << "built without a tone output";
#endif
    auto dir = std::filesystem::temp_directory_path() / ("keylark-alsa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto raw = dir / "out.raw";
    {
        std::ofstream conf(dir / "asound.conf");
        conf << "pcm.keylarktest { type file slave.pcm \"keylarknull\" file \"" << raw.string()
             << "\" format \"raw\" }\npcm.keylarknull { type null }\n";
    }
    ::setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);

    SoundOutput sound;
    sound.device = "keylarktest";
    startSoundOutput(sound);
    for (int i = 0; i < 500 && sound.state == SoundState::Opening; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(sound.state, SoundState::Ready);
    setSoundTone(sound, 800);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    setSoundTone(sound, 0);
    stopSoundOutput(sound);

    std::vector<std::int16_t> samples = readSamples(raw, 10 * 48'000);
    ASSERT_GT(samples.size(), 4800u);
    // The null device takes samples as fast as they come; the output keeps to
    // the tone's real time instead of running ahead for the whole tenth.
    EXPECT_LT(samples.size(), 48'000u);
    EXPECT_NEAR(measuredHz(samples, 48'000), 800, 1.0);
    std::filesystem::remove_all(dir);
}

TEST(SoundOutput, MissingDeviceIsUnavailableAtOnce) {
    SoundOutput sound;
    sound.device = "hw:97,0";
    startSoundOutput(sound);
    for (int i = 0; i < 500 && sound.state == SoundState::Opening; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sound.state, SoundState::Unavailable);
    setSoundTone(sound, 800);  // must neither block nor fail
    stopSoundOutput(sound);
}

}  // namespace
}  // namespace keylark
