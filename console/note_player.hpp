// The note player: a queue of tones that sound on the player's own clock
// while the program goes on, the beep, and the music commands that set it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace keylark {

struct Console;

// One entry of the note queue: a duration in player ticks and a tone in whole
// hertz, 0 meaning silence.
struct NoteEntry {
    std::uint16_t ticks = 0;
    int toneHz = 0;
    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

enum class Articulation { Normal, Staccato };

inline constexpr std::size_t backgroundQueueCapacity = 256;
inline constexpr std::size_t foregroundQueueCapacity = 1;

// The tone player. It runs on its own clock of player ticks (2048/1193182 s):
// each entry starts the moment the one before it ends.
struct NotePlayer {
    bool background = false;
    Articulation articulation = Articulation::Normal;
    int tempo = 120;
    int defaultLength = 4;
    std::deque<NoteEntry> noteQueue;  // waiting entries, in order
    std::optional<NoteEntry> playing;  // the entry now sounding
    std::int64_t playingEndTick = 0;  // player tick at which it ends
    int soundingHz = 0;  // what the tone output sounds, 0 when silent
};

// Player ticks elapsed for a steady-clock reading in microseconds.
std::int64_t playerTicks(std::int64_t micros);
// The steady-clock time in microseconds at which player tick `tick` begins.
std::int64_t tickStartMicros(std::int64_t tick);
// Frequency in whole hertz of note 1-84 (note 49 is C at 1047 Hz).
int noteFrequency(int note);

// The beep's tone: the one the terminal bell stands in for without a tone
// device.
inline constexpr int beepToneHz = 800;

// Queues a beepToneHz tone of 128 ticks under the waiting rules of the
// background setting.
void beep(Console& console);
// Reads a music command text ("mb ms l64"): settings and notes.
void playMusic(Console& console, std::string_view commands);
// Queues note 1-84, or a silence for 0, at the current settings.
void playNoteNumber(Console& console, int note);
// Brings the player up to date with the tick clock: ends what has sounded,
// starts what follows, switches the tone output.
void updatePlayer(Console& console);
// When the player next has something to start or end (steady clock, micros),
// so that a sleeping wait can wake for it; none when it is idle.
std::optional<std::int64_t> playerDeadline(const Console& console);
// Cuts off the sounding entry and drops every waiting one.
void stopSound(Console& console);

}  // namespace keylark
