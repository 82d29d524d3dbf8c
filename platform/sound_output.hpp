// The real tone output: square waves on the default playback device through
// ALSA, made by an audio thread so that no keystroke ever waits for sound.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace keylark {

enum class SoundState { Opening, Ready, Unavailable };

struct SoundOutput {
    std::string device = "default";
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    int wantedHz = 0;  // guarded by mutex; 0: silence
    bool cut = false;  // guarded by mutex: drop what is buffered now
    bool quit = false;  // guarded by mutex
    std::atomic<SoundState> state{SoundState::Opening};
};

// Starts the audio thread, which opens the device in the background: opening
// a slow or busy device never delays the program.
void startSoundOutput(SoundOutput& sound);
// Sounds toneHz from now on, or falls silent for 0; returns at once.
void setSoundTone(SoundOutput& sound, int toneHz);
// Silences at once, dropping what the device still holds, and ends the thread.
void stopSoundOutput(SoundOutput& sound);

}  // namespace keylark
