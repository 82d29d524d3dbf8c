#include "console/note_player.hpp"

#include <algorithm>
#include <cctype>

#include "console/console.hpp"

namespace keylark {

// The player tick is 2048 periods of the PC timer's 1193182 Hz clock. The
// reading is split into whole 2048-second spans so that the products stay
// far inside 64 bits for any uptime.
namespace {
constexpr std::int64_t timerHz = 1'193'182;
constexpr std::int64_t spanMicros = 2048LL * 1'000'000;  // exactly timerHz ticks
}  // namespace

std::int64_t playerTicks(std::int64_t micros) {
    std::int64_t spans = micros / spanMicros;
    std::int64_t rest = micros % spanMicros;
    return spans * timerHz + rest * timerHz / spanMicros;
}

std::int64_t tickStartMicros(std::int64_t tick) {
    std::int64_t spans = tick / timerHz;
    std::int64_t rest = tick % timerHz;
    return spans * spanMicros + (rest * spanMicros + timerHz - 1) / timerHz;
}

int noteFrequency(int note) {
    static constexpr int topOctaveHz[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
    if (note < 1 || note > 84) throw FatalError(illegalFunctionCall);
    int octave = (note - 1) / 12;
    int shift = 6 - octave;
    int hz = topOctaveHz[(note - 1) % 12];
    return shift == 0 ? hz : (hz + (1 << (shift - 1))) >> shift;
}

namespace {

std::size_t queueCapacity(const NotePlayer& player) {
    return player.background ? backgroundQueueCapacity : foregroundQueueCapacity;
}

// Makes the tone output sound what the player plays, touching it only when
// that changes: a beep queued behind a beep is one unbroken tone.
//
// Without a tone device the terminal bell stands in for the beep, once at
// the start of each continuous beep (one that follows silence). The bell has
// no pitch or length, so it cannot stand in for other tones: those go
// unheard.
void switchTone(Console& console) {
    NotePlayer& player = console.player;
    int wantedHz = player.playing ? player.playing->toneHz : 0;
    if (wantedHz == player.soundingHz) return;
    ToneDevice& tone = console.devices.tone;
    if (wantedHz == 0) {
        tone.stopTone();
    } else {
        tone.startTone(wantedHz);
        bool beepStarts = wantedHz == beepToneHz && player.soundingHz == 0;
        if (beepStarts && !tone.available()) console.devices.terminal.ringBell();
    }
    player.soundingHz = wantedHz;
}

}  // namespace

void stopSound(Console& console) {
    console.player.playing.reset();
    console.player.noteQueue.clear();
    switchTone(console);
}

namespace {

// A busy wait on the program thread until done() holds, sleeping until the
// player's next change or a key. Keys typed meanwhile are kept for later
// polls. A break request stops the sound, which ends any wait for the player
// to fall silent; when breakEnds is set it ends the program instead.
template <typename Done>
void waitForPlayer(Console& console, Done done, bool breakEnds) {
    bool presented = false;
    for (;;) {
        updatePlayer(console);
        if (done()) return;
        if (!presented) {
            // The screen should not lag behind while the program is held.
            presentScreen(console);
            presented = true;
        }
        if (takeWaitingInput(console) && breakEnds) breakStop(console);
        updatePlayer(console);
        if (done()) return;
        std::int64_t now = console.devices.clock.monotonicMicros();
        std::int64_t timeout = 1'000;
        if (auto deadline = playerDeadline(console)) timeout = std::max<std::int64_t>(*deadline - now, 0);
        sleepForInput(console, timeout);
    }
}

// Queues one entry under the waiting rules of the background setting and
// starts it at once when nothing sounds.
void queueEntry(Console& console, NoteEntry entry) {
    NotePlayer& player = console.player;
    if (!player.background)
        waitForPlayer(
            console, [&] { return !player.playing && player.noteQueue.empty(); }, false);
    waitForPlayer(
        console, [&] { return player.noteQueue.size() < queueCapacity(player); }, true);
    player.noteQueue.push_back(entry);
    if (!player.playing) {
        player.playing = player.noteQueue.front();
        player.noteQueue.pop_front();
        player.playingEndTick = playerTicks(console.devices.clock.monotonicMicros()) + player.playing->ticks;
        switchTone(console);
    }
}

NoteEntry makeEntry(int ticks, int toneHz) { return {static_cast<std::uint16_t>(ticks), toneHz}; }

// Note 1-84, or a silence for 0, at the default length, tempo and
// articulation; the part of a note that does not sound is a silence entry.
void queueNote(Console& console, int note) {
    if (note < 0 || note > 84) throw FatalError(illegalFunctionCall);
    const NotePlayer& player = console.player;
    int duration = 139264 / (player.tempo * player.defaultLength);
    if (duration == 0) return;
    if (note == 0) {
        queueEntry(console, makeEntry(duration, 0));
        return;
    }
    int toneHz = noteFrequency(note);
    bool staccato = player.articulation == Articulation::Staccato;
    int sounding = staccato ? duration * 3 / 4 : duration * 7 / 8;
    int silent = staccato ? duration / 4 : duration / 8;
    queueEntry(console, makeEntry(std::max(1, sounding), toneHz));
    if (silent != 0) queueEntry(console, makeEntry(silent, 0));
}

// Reading a music command text: blanks and ';' are skipped wherever they
// stand, letters may be in either case.
struct MusicReader {
    std::string_view text;
    std::size_t position = 0;
};

void skipSeparators(MusicReader& reader) {
    while (reader.position < reader.text.size() &&
           (reader.text[reader.position] == ' ' || reader.text[reader.position] == ';'))
        ++reader.position;
}

std::optional<char> nextCommandLetter(MusicReader& reader) {
    skipSeparators(reader);
    if (reader.position == reader.text.size()) return std::nullopt;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(reader.text[reader.position++])));
}

// The required decimal argument of a command, within low-high.
int commandNumber(MusicReader& reader, int low, int high) {
    skipSeparators(reader);
    std::size_t digits = 0;
    int value = 0;
    while (reader.position < reader.text.size() &&
           std::isdigit(static_cast<unsigned char>(reader.text[reader.position]))) {
        value = std::min(value * 10 + (reader.text[reader.position] - '0'), 100'000);
        ++reader.position;
        ++digits;
    }
    if (digits == 0 || value < low || value > high) throw FatalError(illegalFunctionCall);
    return value;
}

}  // namespace

void updatePlayer(Console& console) {
    NotePlayer& player = console.player;
    if (!player.playing) return;
    std::int64_t nowTick = playerTicks(console.devices.clock.monotonicMicros());
    // Each next entry starts on the tick its predecessor ended, however late
    // this update runs.
    while (player.playing && player.playingEndTick <= nowTick) {
        if (player.noteQueue.empty()) {
            player.playing.reset();
        } else {
            player.playing = player.noteQueue.front();
            player.noteQueue.pop_front();
            player.playingEndTick += player.playing->ticks;
        }
    }
    switchTone(console);
}

std::optional<std::int64_t> playerDeadline(const Console& console) {
    if (!console.player.playing) return std::nullopt;
    return tickStartMicros(console.player.playingEndTick);
}

void beep(Console& console) { queueEntry(console, makeEntry(128, beepToneHz)); }

void playMusic(Console& console, std::string_view commands) {
    NotePlayer& player = console.player;
    MusicReader reader{commands};
    while (std::optional<char> command = nextCommandLetter(reader)) {
        switch (*command) {
        case 'M': {
            std::optional<char> mode = nextCommandLetter(reader);
            if (mode == 'B')
                player.background = true;
            else if (mode == 'F')
                player.background = false;
            else if (mode == 'S')
                player.articulation = Articulation::Staccato;
            else if (mode == 'N')
                player.articulation = Articulation::Normal;
            else
                throw FatalError(illegalFunctionCall);
            break;
        }
        case 'L': player.defaultLength = commandNumber(reader, 1, 64); break;
        case 'N': queueNote(console, commandNumber(reader, 0, 84)); break;
        default: throw FatalError(illegalFunctionCall);
        }
    }
}

void playNoteNumber(Console& console, int note) { queueNote(console, note); }

}  // namespace keylark
