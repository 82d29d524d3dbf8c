#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "platform/sound_output.hpp"
#include "platform/tone_synth.hpp"
#include "fakes/recorded_sound.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark {
namespace {

using fakes::measuredHz;
using fakes::readSamples;
using fakes::TempFolder;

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
    for (std::size_t at = 0; at < inParts.size(); at += 240) renderTone(pieces, std::span(inParts).subspan(at, 240));
    EXPECT_EQ(once, inParts);
}

TEST(ToneSynth, SilenceIsSilent) {
    ToneSynth synth;
    std::vector<std::int16_t> samples(480, 1);
    renderTone(synth, samples);
    EXPECT_EQ(samples, std::vector<std::int16_t>(480, 0));
}

// Points ALSA at a configuration in folder that has one device, name: a
// file plugin over the null device, so the samples played land in output.
void useFileDevice(const TempFolder& folder, const std::string& name, const std::filesystem::path& output) {
    std::filesystem::path conf = folder.write("asound.conf",
                                              "pcm." + name + " { type file slave.pcm \"keylarknull\" file \"" +
                                                  output.string() +
                                                  "\" format \"raw\" }\npcm.keylarknull { type null }\n");
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
}

// Waits while the audio thread opens the device. A failure guard, not a
// timing: the state settles as soon as the open succeeds or fails.
void waitWhileOpening(const SoundOutput& sound) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sound.state == SoundState::Opening && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The real ALSA path, on a device the test describes.
TEST(SoundOutput, PlaysTheToneThroughAlsa) {
#ifdef KEYLARK_NO_SOUND
    GTEST_SKIP() << "built without a tone output";
#endif
    TempFolder folder;
    auto raw = folder.path / "out.raw";
    useFileDevice(folder, "keylarktest", raw);

    SoundOutput sound;
    sound.device = "keylarktest";
    startSoundOutput(sound);
    waitWhileOpening(sound);
    ASSERT_EQ(sound.state, SoundState::Ready);
    // A tenth of a second of tone is awaited as it lands in the file; the
    // deadline only guards against a device that never plays.
    const auto start = std::chrono::steady_clock::now();
    setSoundTone(sound, 800);
    const auto deadline = start + std::chrono::seconds(10);
    const auto bytesPlayed = [&raw] {
        std::error_code none;
        const std::uintmax_t size = std::filesystem::file_size(raw, none);
        return none ? 0 : size;
    };
    while (bytesPlayed() < 4800 * sizeof(std::int16_t) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    setSoundTone(sound, 0);
    stopSoundOutput(sound);
    const double secondsSounded = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<std::int16_t> samples = readSamples(raw, std::size_t{100} * 48'000);
    ASSERT_GE(samples.size(), 4800u);
    EXPECT_NEAR(measuredHz(samples, 48'000), 800, 1.0);
    // The null device takes samples as fast as they come; the output keeps to
    // the tone's real time instead, never more than its 25 ms of latency and
    // one write ahead, however slowly this test ran.
    EXPECT_LE(static_cast<double>(samples.size()), secondsSounded * 48'000 + 1'200 + 240);
}

TEST(SoundOutput, MissingDeviceIsUnavailable) {
    SoundOutput sound;
    sound.device = "hw:97,0";
    startSoundOutput(sound);
    waitWhileOpening(sound);
    EXPECT_EQ(sound.state, SoundState::Unavailable);
    setSoundTone(sound, 800);  // must neither block nor fail
    stopSoundOutput(sound);
}

// A device whose opening waits: the file plugin writes to a FIFO that nobody
// reads yet, and opening a FIFO for writing waits for a reader. Starting the
// output and setting tones must return while the device is still opening.
// Should a call wait for the opening, a reader comes after 10 s and the
// opening finishes, and the state after the calls shows it.
TEST(SoundOutput, SlowDeviceHoldsUpNoCall) {
#ifdef KEYLARK_NO_SOUND
    GTEST_SKIP() << "built without a tone output";
#endif
    TempFolder folder;
    auto fifo = folder.path / "tone.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    useFileDevice(folder, "keylarkslow", fifo);

    std::promise<void> callsReturned;
    int reader = -1;
    std::thread release([&reader, &fifo, returned = callsReturned.get_future()] {
        returned.wait_for(std::chrono::seconds(10));
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    });
    SoundOutput sound;
    sound.device = "keylarkslow";
    startSoundOutput(sound);
    setSoundTone(sound, 800);
    setSoundTone(sound, 0);
    EXPECT_EQ(sound.state, SoundState::Opening);
    callsReturned.set_value();
    release.join();

    // With a reader the opening finishes, and the output is ready.
    waitWhileOpening(sound);
    EXPECT_EQ(sound.state, SoundState::Ready);
    stopSoundOutput(sound);
    ::close(reader);
}

}  // namespace
}  // namespace keylark
