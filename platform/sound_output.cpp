#include "platform/sound_output.hpp"

#ifndef KEYLARK_NO_SOUND
#include <alsa/asoundlib.h>
#include <malloc.h>
#endif

#include <array>
#include <chrono>
#include <cstdarg>

#include "loader/library_on_demand.hpp"
#include "platform/tone_synth.hpp"

namespace keylark {

#ifdef KEYLARK_NO_SOUND

namespace {

// Built without a tone output: no device ever opens.
void runSound(SoundOutput& sound) { sound.state = SoundState::Unavailable; }

}  // namespace

#else

namespace {

// ALSA is opened on the audio thread, not linked: the loader maps and binds
// nothing of it before the first frame, and the thread opens it while the
// learner reads the start-up screen (see loader/library_on_demand.hpp; the
// package names libasound2 in cmake/Packaging.cmake).
struct AlsaFunctions {
    decltype(&snd_lib_error_set_handler) libErrorSetHandler;
    decltype(&snd_pcm_open) pcmOpen;
    decltype(&snd_pcm_nonblock) pcmNonblock;
    decltype(&snd_pcm_set_params) pcmSetParams;
    decltype(&snd_pcm_writei) pcmWritei;
    decltype(&snd_pcm_recover) pcmRecover;
    decltype(&snd_pcm_drop) pcmDrop;
    decltype(&snd_pcm_prepare) pcmPrepare;
    decltype(&snd_pcm_close) pcmClose;
    decltype(&snd_config_update_free_global) configUpdateFreeGlobal;
};

AlsaFunctions alsa;

const LibraryFunction alsaTable[] = {
    {"snd_lib_error_set_handler", functionSlot(alsa.libErrorSetHandler)},
    {"snd_pcm_open", functionSlot(alsa.pcmOpen)},
    {"snd_pcm_nonblock", functionSlot(alsa.pcmNonblock)},
    {"snd_pcm_set_params", functionSlot(alsa.pcmSetParams)},
    {"snd_pcm_writei", functionSlot(alsa.pcmWritei)},
    {"snd_pcm_recover", functionSlot(alsa.pcmRecover)},
    {"snd_pcm_drop", functionSlot(alsa.pcmDrop)},
    {"snd_pcm_prepare", functionSlot(alsa.pcmPrepare)},
    {"snd_pcm_close", functionSlot(alsa.pcmClose)},
    {"snd_config_update_free_global", functionSlot(alsa.configUpdateFreeGlobal)},
};

#ifndef KEYLARK_ALSA_LIBRARY
#define KEYLARK_ALSA_LIBRARY "libasound.so.2"
#endif

LibraryOnDemand alsaLibrary{KEYLARK_ALSA_LIBRARY, alsaTable, {}, {}};

constexpr unsigned sampleRate = 48'000;
// About 5 ms a write, and at most 20 ms queued in the device: short enough
// that a tone starts and stops when the note player says.
constexpr snd_pcm_uframes_t framesPerWrite = 240;
constexpr unsigned deviceLatencyMicros = 20'000;

// ALSA prints its complaints on standard error, which is the learner's
// screen; the program says nothing and goes on without a tone device.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Opens the device; none without ALSA or without the device.
snd_pcm_t* openDevice(const std::string& device) {
    if (!openLibrary(alsaLibrary).empty()) return nullptr;
    alsa.libErrorSetHandler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    if (alsa.pcmOpen(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        // No device: give back the memory of ALSA's parsed configuration,
        // and the pages it took to the system (the thread's own heap keeps
        // them otherwise, 130 KiB of them).
        alsa.configUpdateFreeGlobal();
        malloc_trim(0);
        return nullptr;
    }
    if (alsa.pcmNonblock(pcm, 0) < 0 ||
        alsa.pcmSetParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sampleRate, 1,
                          deviceLatencyMicros) < 0) {
        alsa.pcmClose(pcm);
        return nullptr;
    }
    return pcm;
}

// Writes one buffer, recovering from an underrun; false when the device is
// gone for good.
bool writeSamples(snd_pcm_t* pcm, std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        snd_pcm_sframes_t written = alsa.pcmWritei(pcm, samples.data(), samples.size());
        if (written < 0) {
            if (alsa.pcmRecover(pcm, static_cast<int>(written), 1) < 0) return false;
            continue;
        }
        samples = samples.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Some devices (a file or the null device) take samples as fast as they
// come instead of at their rate. The thread keeps at most this far ahead of
// the real time a tone has sounded, so it neither spins nor runs ahead.
constexpr auto mostAhead = std::chrono::microseconds(deviceLatencyMicros + 5'000);

// The audio thread: sleeps while silent, and while a tone is wanted keeps
// the device fed with its square wave.
void runSound(SoundOutput& sound) {
    snd_pcm_t* pcm = openDevice(sound.device);
    if (!pcm) {
        sound.state = SoundState::Unavailable;
        return;
    }
    sound.state = SoundState::Ready;
    ToneSynth synth;
    synth.sampleRate = sampleRate;
    std::array<std::int16_t, framesPerWrite> samples{};
    bool sounding = false;
    std::chrono::steady_clock::time_point toneStart;
    std::uint64_t framesSounded = 0;
    int toneHz = 0;  // what the last buffer sounded
    for (;;) {
        {
            std::unique_lock lock(sound.mutex);
            if (!sounding) sound.wake.wait(lock, [&] { return sound.quit || sound.wantedHz != 0; });
            if (sounding) {
                auto played = std::chrono::microseconds(framesSounded * 1'000'000 / sampleRate);
                auto ahead = toneStart + played - std::chrono::steady_clock::now();
                if (ahead > mostAhead)
                    sound.wake.wait_for(lock, ahead - mostAhead,
                                        [&] { return sound.quit || sound.cut || sound.wantedHz != toneHz; });
            }
            if (sound.cut || sound.quit || sound.wantedHz == 0) {
                // The tone has ended: what the device still holds is cut off.
                alsa.pcmDrop(pcm);
                alsa.pcmPrepare(pcm);
                sound.cut = false;
                sounding = false;
                setToneFrequency(synth, 0);
                if (sound.quit) break;
                continue;
            }
            toneHz = sound.wantedHz;
        }
        if (!sounding) {
            toneStart = std::chrono::steady_clock::now();
            framesSounded = 0;
        }
        setToneFrequency(synth, toneHz);
        renderTone(synth, samples);
        framesSounded += samples.size();
        sounding = true;
        if (!writeSamples(pcm, samples)) {
            sound.state = SoundState::Unavailable;
            break;
        }
    }
    alsa.pcmClose(pcm);
    alsa.configUpdateFreeGlobal();
}

}  // namespace

#endif

void startSoundOutput(SoundOutput& sound) { sound.thread = std::thread(runSound, std::ref(sound)); }

void setSoundTone(SoundOutput& sound, int toneHz) {
    {
        std::lock_guard lock(sound.mutex);
        if (toneHz == 0 && sound.wantedHz != 0) sound.cut = true;
        sound.wantedHz = toneHz;
    }
    sound.wake.notify_one();
}

void stopSoundOutput(SoundOutput& sound) {
    {
        std::lock_guard lock(sound.mutex);
        sound.quit = true;
        sound.wantedHz = 0;
    }
    sound.wake.notify_one();
    if (sound.thread.joinable()) sound.thread.join();
}

}  // namespace keylark
