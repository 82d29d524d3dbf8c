/*
 * Writes a large lesson of made-up English text and times how soon keylark shows its begin prompt
 * and its first line over it. The lesson must be in the folder under bigLessonName before the
 * measuring starts, since measuring does not write it. Each start runs in a session of its own and
 * is ended before the next one begins. A step that fails leaves its time at notMeasured and adds a
 * line to the shared notes, so a caller gets figures back either way.
 */
#include "big_lesson.hpp"

#include <cstdint>
#include <fstream>
#include <string_view>

#include "measure.hpp"

namespace keylark::bench {

namespace {

// Failure guards only: a keylark that reads the whole file may take seconds.
constexpr Nanos bigLessonDeadline = 60 * nanosPerSecond;
// Also caps the wait for a quiet screen before Enter.
constexpr Nanos exitDeadline = 5 * nanosPerSecond;

// The longest word has 10 letters, which keeps lines within 80 characters; adding, removing or
// moving words changes the text written.
constexpr std::string_view words[] = {
    "the",    "of",     "and",        "to",      "in",      "is",      "was",     "that",      "for",    "with",
    "as",     "his",    "on",         "be",      "at",      "by",      "had",     "not",       "are",    "but",
    "from",   "or",     "have",       "an",      "they",    "which",   "one",     "you",       "were",   "her",
    "all",    "she",    "there",      "would",   "their",   "we",      "him",     "been",      "has",    "when",
    "who",    "will",   "more",       "no",      "if",      "out",     "so",      "said",      "what",   "up",
    "its",    "about",  "into",       "than",    "them",    "can",     "only",    "other",     "new",    "some",
    "could",  "time",   "these",      "two",     "may",     "then",    "do",      "first",     "any",    "my",
    "now",    "such",   "like",       "our",     "over",    "man",     "me",      "even",      "most",   "made",
    "after",  "also",   "did",        "many",    "before",  "must",    "through", "back",      "years",  "where",
    "much",   "your",   "way",        "well",    "down",    "should",  "because", "each",      "just",   "those",
    "people", "how",    "too",        "little",  "state",   "good",    "very",    "make",      "world",  "still",
    "own",    "see",    "men",        "work",    "long",    "get",     "here",    "between",   "both",   "life",
    "being",  "under",  "never",      "day",     "same",    "another", "know",    "while",     "last",   "might",
    "us",     "great",  "old",        "year",    "off",     "come",    "since",   "against",   "go",     "came",
    "right",  "used",   "take",       "three",   "himself", "few",     "house",   "use",       "during", "without",
    "again",  "place",  "around",     "however", "home",    "small",   "found",   "thought",   "went",   "say",
    "part",   "once",   "general",    "high",    "upon",    "school",  "every",   "does",      "got",    "united",
    "left",   "number", "course",     "war",     "until",   "always",  "away",    "something", "fact",   "though",
    "water",  "less",   "public",     "put",     "think",   "almost",  "hand",    "enough",    "far",    "took",
    "head",   "yet",    "government", "system",  "better",  "set",     "told",    "nothing",   "night",  "end",
};

// A small generator of its own, so that every run writes the same text.
struct WordPicker {
    // Must not be zero: the shifts and xors below would keep it zero and pick the same word
    // forever.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    std::string_view next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return words[state % std::size(words)];
    }
};

// Waits for keylark to show the begin prompt, then ends the time of the
// start-up screen; then Enter, and the time of the first line.
BigLessonStart measureStart(const std::string& binary, const std::string& folder,
                            const std::vector<std::string>& arguments, const std::string& how,
                            std::vector<std::string>& notes) {
    BigLessonStart start;
    Session session;
    startSession(session, binary, folder, arguments);
    if (!waitForScreen(session, beginPromptShown, session.spawnNs + bigLessonDeadline)) {
        notes.push_back("big lesson " + how + ": no begin prompt (" + exitText(session) + ")");
        // A deadline of now grants no further time; both figures stay notMeasured.
        waitForExit(session, monotonicNanos());
        return start;
    }
    // Taken before the wait for quiet, which may read more output and move lastReadNs.
    start.promptMs = static_cast<double>(session.lastReadNs - session.spawnNs) / nanosPerMilli;
    waitForQuiet(session, 20 * nanosPerMilli, monotonicNanos() + exitDeadline);
    // Read before the send, so the time of sending counts too.
    Nanos enterAt = monotonicNanos();
    sendBytes(session, "\r");
    if (waitForScreen(session, freshLineShown, enterAt + bigLessonDeadline))
        start.firstLineMs = static_cast<double>(session.lastReadNs - enterAt) / nanosPerMilli;
    else
        notes.push_back("big lesson " + how + ": no lesson line after Enter");
    // Sent even when no first line came, so that the session is still brought to its end.
    sendBytes(session, "\x1b");
    if (waitForScreen(session, farewellShown, monotonicNanos() + bigLessonDeadline)) sendBytes(session, "\r");
    if (!waitForExit(session, monotonicNanos() + exitDeadline))
        notes.push_back("big lesson " + how + ": keylark did not end and was killed");
    return start;
}

}  // namespace

bool writeBigLesson(const std::string& path, int mib) {
    // Widened before the shift: 2048 MiB is 2^31 bytes, too many for a 32-bit int.
    const std::uint64_t size = static_cast<std::uint64_t>(mib) << 20;
    std::ofstream out(path, std::ios::binary);
    WordPicker picker;
    std::string chunk;
    std::string line;
    std::uint64_t written = 0;
    // A file that did not open or a failed write ends the loop at once.
    while (written < size && out) {
        chunk.clear();
        while (chunk.size() < (1u << 20)) {
            line.clear();
            // Gives 30 to 70; words are added until that is reached, so a line of 69 can still
            // take a space and 10 letters, making 80.
            std::size_t length = 30 + picker.state % 41;
            while (line.size() < length) {
                if (!line.empty()) line += ' ';
                line += picker.next();
            }
            chunk += line;
            chunk += '\n';
        }
        // Chunks run slightly over 1 MiB, so the last is cut to make the size exact, perhaps in
        // mid-word and without a line feed.
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - written));
        out.write(chunk.data(), static_cast<std::streamsize>(take));
        written += take;
    }
    // Flushing first lets a failure on the last buffered bytes, such as a full disk, show in the
    // result.
    return static_cast<bool>(out.flush());
}

BigLessonFigures measureBigLesson(const std::string& binary, const std::string& folder,
                                  std::vector<std::string>& notes) {
    BigLessonFigures figures;
    // No arguments here, so keylark has to find the lesson itself; the label only marks the notes.
    figures.onDrive = measureStart(binary, folder, {}, "on drive a:", notes);
    figures.named = measureStart(binary, folder, {bigLessonName}, "named", notes);
    return figures;
}

}  // namespace keylark::bench
