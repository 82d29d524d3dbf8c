/*
 * Aligns the keys typed in a run with the lines asked for, sums up the slips, and renders the
 * result as terminal text, as JSON or as one sentence. reviewRun builds the RunReview, and the
 * three renderers only read it, so it has to run first. Within it, each line is aligned and
 * counted before the slip groups, the most slipped keys and the slowest key pairs are derived from
 * those lines and counts. For the terminal, each aligned line becomes a row of one-column cells,
 * is broken into pieces that fit the width, and is drawn as asked, typed and mark rows.
 */
#include "progress/review_text.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "progress/report_keyboard.hpp"
#include "progress/run_export.hpp"

namespace keylark {
namespace {

// The color of each kind's keys and marks; the marks' shapes tell the kinds
// apart without it.
constexpr const char* substitutionColor = "1;31";
constexpr const char* extraColor = "1;34";
constexpr const char* missedColor = "1;35";
constexpr const char* swapColor = "1;36";
// Unlike the other colors, this one goes on the asked character, since an untyped column has no
// key to paint.
constexpr const char* untypedColor = "90";

// Both labels have to be exactly labelColumns wide (2 blanks, 5 letters, 1 blank = 8), because the
// marks row starts with that many blanks and its marks must stand under the keys they belong to.
constexpr std::string_view askedLabel = "  asked ";
constexpr std::string_view typedLabel = "  typed ";
constexpr int labelColumns = 8;

// Only a count of exactly 1 takes the singular, so zero reads "0 lines".
std::string plural(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string slipsText(std::int64_t count) { return count == 0 ? "no slips" : plural(count, "slip", "slips"); }

// "(the drill counted 13 errors)" with a blank before it, where the drill's
// count differs from the slips; nothing where it does not.
std::string drillCountText(std::int64_t drillErrors, std::int64_t slips) {
    if (drillErrors == slips) return "";
    return " (the drill counted " + plural(drillErrors, "error", "errors") + ")";
}

// How a character of the line or a key is shown in one column.
std::string cellText(char character, bool slipped, const ReportStyle& style) {
    // A blank that was part of a slip would be invisible, so UTF-8 gives it a visible sign; in
    // ASCII it stays a blank and only the mark below shows the slip.
    if (character == ' ' && slipped && style.utf8) return "␣";
    // Read as unsigned so that a byte above 127 is not negative where char is signed; it falls
    // outside 32 to 126 and shows as '?', which keeps every cell one column wide.
    const int code = static_cast<unsigned char>(character);
    return code >= 32 && code <= 126 ? std::string(1, character) : std::string("?");
}

// Fills the side of a column that has no character: the asked side of an extra key, the typed side
// of a missed one.
std::string gapText(const ReportStyle& style) { return style.utf8 ? "·" : " "; }

// One column of a line as the review draws it.
struct Column {
    // Strings rather than single chars, because "␣" and "·" take several bytes in UTF-8. Widths
    // are therefore counted in Column entries, not in bytes.
    std::string asked;
    std::string typed;
    std::string mark;
    // Null for a column without a slip, whose typed key and mark are then drawn unpainted.
    const char* color = nullptr;  // of the typed key and the mark
    bool untyped = false;
    bool swapStart = false;  // the first of a swapped pair, kept with the second
};

// Turns each aligned pair into one cell column, in the order of the alignment. The marks chosen
// here also steer later steps: a mark other than a blank makes appendPieces draw the marks row and
// keeps pieceStarts from breaking after that column.
std::vector<Column> columnsOf(const ReviewedLine& reviewed, const ReportStyle& style) {
    const std::string& asked = reviewed.line.asked;
    // Call these two helpers only for kinds that have the index in question: an extra key has no
    // asked character and a missed or untyped one no typed key, and a negative index cast to
    // size_t would read far outside the text.
    const auto askedAt = [&](const AlignedPair& pair, bool slipped) {
        return cellText(asked[static_cast<std::size_t>(pair.asked)], slipped, style);
    };
    const auto typedAt = [&](const AlignedPair& pair, bool slipped) {
        return cellText(reviewed.line.typed[static_cast<std::size_t>(pair.typed)].character, slipped, style);
    };
    std::vector<Column> columns;
    const std::vector<AlignedPair>& pairs = reviewed.alignment.pairs;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const AlignedPair& pair = pairs[p];
        switch (pair.kind) {
        case PairKind::Right: columns.push_back({askedAt(pair, false), typedAt(pair, false), " "}); break;
        case PairKind::Substitution:
            columns.push_back({askedAt(pair, true), typedAt(pair, true), "^", substitutionColor});
            break;
        case PairKind::Extra: columns.push_back({gapText(style), typedAt(pair, true), "+", extraColor}); break;
        case PairKind::Missed: columns.push_back({askedAt(pair, true), gapText(style), "-", missedColor}); break;
        case PairKind::Swap:
            // The two columns of a swap come together, the first then the second.
            columns.push_back({askedAt(pair, true), typedAt(pair, true), "<", swapColor, false, true});
            // Steps past the second half of the swap, so that the loop does not meet it again and
            // draw it as the start of another swap. The bound is checked before that half is read.
            if (++p < pairs.size())
                columns.push_back({askedAt(pairs[p], true), typedAt(pairs[p], true), ">", swapColor});
            break;
        // The blank mark keeps the untyped rest of a line from counting as a slip; the untyped
        // flag is what sets it apart from keys typed right.
        case PairKind::Untyped: columns.push_back({askedAt(pair, false), " ", " ", nullptr, true}); break;
        }
    }
    return columns;
}

// Where the pieces of a line begin, each at most width columns: a piece
// ends after a blank of the line where one falls in its second half, and a
// swapped pair stays together.
std::vector<std::size_t> pieceStarts(const std::vector<Column>& columns, std::size_t width) {
    // There is at least one start, so an empty line still gives one piece. Width must be at least
    // 1, or the loop below would not advance. Each new start lies before the end of the columns,
    // so the unsigned subtraction in the loop condition cannot wrap.
    std::vector<std::size_t> starts{0};
    for (std::size_t start = 0; columns.size() - start > width;) {
        std::size_t end = start + width;
        // Searches backwards, so the last suitable blank wins and the piece is as long as
        // possible. With start 0 and width 72, at runs from 72 down to 37, which looks at columns
        // 71 to 36; a blank at column 65 makes the next piece start at 66. Without a suitable
        // blank the piece is cut at the full width.
        for (std::size_t at = end; at > start + width / 2; --at) {
            // Only a blank typed correctly will do. The mark rules out a slipped blank and also
            // the gap over an extra key, which in ASCII is a blank on the asked side too.
            if (columns[at - 1].asked == " " && !columns[at - 1].untyped && columns[at - 1].mark == " ") {
                end = at;
                break;
            }
        }
        // Moves the first half of a swap to the next piece with its partner. A piece that holds
        // nothing but that half is left alone, since shortening it to zero columns would repeat
        // the same start without end.
        if (columns[end - 1].swapStart && end - 1 > start) --end;
        starts.push_back(end);
        start = end;
    }
    return starts;
}

// Takes its own copy of the line because trailing blanks are stripped from it. A line that ends in
// a color reset keeps the blanks before the reset, since its last character is then 'm'.
void appendLine(std::string& text, std::string line) {
    while (line.ends_with(' ')) line.pop_back();
    text += line;
    text += '\n';
}

void appendPieces(std::string& text, const std::vector<Column>& columns, int width, const ReportStyle& style) {
    // Columns left beside the label, for example 72 of 80. The minimum of 1 keeps pieceStarts
    // advancing however narrow the width is.
    const std::size_t room = static_cast<std::size_t>(std::max(1, width - labelColumns));
    const std::vector<std::size_t> starts = pieceStarts(columns, room);
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t end = s + 1 < starts.size() ? starts[s + 1] : columns.size();
        std::string asked(askedLabel);
        std::string typed(typedLabel);
        std::string marks(labelColumns, ' ');
        bool marked = false;
        for (std::size_t c = starts[s]; c < end; ++c) {
            const Column& column = columns[c];
            // Each cell is painted by itself with its own reset, so no color runs on past a
            // piece's end or into the next label.
            asked += column.untyped ? painted(column.asked, untypedColor, style) : column.asked;
            typed += column.color ? painted(column.typed, column.color, style) : column.typed;
            marks += column.color ? painted(column.mark, column.color, style) : column.mark;
            marked = marked || column.mark != " ";
        }
        appendLine(text, asked);
        appendLine(text, typed);
        // The marks row is left out for a piece without slips, so a clean stretch takes two lines
        // rather than three.
        if (marked) appendLine(text, marks);
    }
}

// The number is the one shown to the reader, counted from 1. The slips come from the alignment,
// and the drill's own error count is added only where it differs.
std::string lineHeading(std::size_t number, const ReviewedLine& reviewed) {
    const std::int64_t slips = static_cast<std::int64_t>(reviewed.alignment.slips.size());
    std::string heading = "Line " + std::to_string(number) + ": " + slipsText(slips) +
        drillCountText(reviewed.drillErrors, slips);
    // The size is made signed before subtracting, so the check for more than zero works on a true
    // difference. With 40 characters asked and typing stopped at 25, the heading says 15
    // characters were not typed.
    const auto untyped = static_cast<std::int64_t>(reviewed.line.asked.size()) - reviewed.alignment.untypedFrom;
    if (reviewed.alignment.endedEarly && untyped > 0)
        heading += "; ended early, " + plural(untyped, "character", "characters") + " not typed";
    return heading;
}

// The kinds as the review names them, in its order.
struct KindRow {
    SlipKind kind;
    const char* name;
};
// The order here is the order of the printed rows. The names have to stay within 12 characters to
// keep a blank before the count, as kindLines pads them to 13.
constexpr KindRow kindRows[] = {
    {SlipKind::Substitution, "wrong keys"},
    {SlipKind::Extra, "extra keys"},
    {SlipKind::Missed, "missed keys"},
    {SlipKind::Swap, "swapped keys"},
};

std::int64_t kindCount(const SlipCounts& counts, SlipKind kind) {
    switch (kind) {
    case SlipKind::Substitution: return counts.substitutions;
    case SlipKind::Extra: return counts.extraKeys;
    case SlipKind::Missed: return counts.missedKeys;
    case SlipKind::Swap: return counts.swaps;
    }
    // Reached only by a value outside the enumeration. With no default case in the switch, a
    // compiler can warn when a new kind is not handled.
    return 0;
}

// Texts joined by ", " as far as they fit in room columns, "..." ("…" in
// UTF-8) after them when some are left out.
std::string joinedToFit(const std::vector<std::string>& texts, int room, const ReportStyle& style) {
    const std::string more = style.utf8 ? ", …" : ", ...";
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string next = (joined.empty() ? "" : ", ") + texts[i];
        // While more texts follow, room is kept for the "left out" mark too, so it can be added
        // later without passing the limit. Three ASCII texts of 13 columns in 30: the first needs
        // 13 + 5 = 18 and fits, the second 13 + 15 + 5 = 33 and does not, giving the first and ",
        // ...". With only two texts the second needs 28 and fits.
        const int needed = textColumns(joined) + textColumns(next) + (i + 1 < texts.size() ? textColumns(more) : 0);
        // When not even the first text fits, the result is empty rather than a lone mark, and
        // kindLines then leaves out the gap before the groups as well.
        if (needed > room) return joined.empty() ? joined : joined + more;
        joined += next;
    }
    return joined;
}

std::vector<std::string> kindLines(const RunReview& review, int columns, const ReportStyle& style) {
    std::vector<std::string> lines{painted("Slips by kind", "1", style)};
    for (const KindRow& row : kindRows) {
        // A kind without slips still gets its row, with a count of 0. Its groups come in the order
        // of review.groups, most frequent first, so the rare ones are those dropped for lack of
        // room.
        const std::int64_t count = kindCount(review.counts.slips, row.kind);
        std::vector<std::string> texts;
        for (const SlipGroup& group : review.groups)
            if (group.kind == row.kind) texts.push_back(printableName(slipGroupText(group), style));
        // The fixed part takes 2 + 13 + 6 = 21 columns, and 2 more separate it from the groups: at
        // 80 columns the groups have 57.
        std::string line = "  " + padRight(row.name, 13) + padLeft(countText(count, 6), 6);
        const std::string groups = joinedToFit(texts, columns - textColumns(line) - 2, style);
        if (!groups.empty()) line += "  " + groups;
        lines.push_back(line);
    }
    return lines;
}

// A blank reads as "space" and a key outside printable ASCII as '?', so a name is neither
// invisible nor able to act on the terminal.
std::string keyName(char character, const ReportStyle& style) { return printableName(characterName(character), style); }

std::vector<std::string> slippedKeyLines(const RunReview& review, int columns, const ReportStyle& style) {
    // No lines at all, not even a heading, when there is nothing to list; reviewText takes an
    // empty result as the sign to skip the section and the blank line before it.
    if (review.slippedMost.empty()) return {};
    std::vector<std::string> entries;
    for (const SlippedKey& key : review.slippedMost)
        entries.push_back(fitText(
            keyName(key.character, style) + "  " + std::to_string(key.slipped) + " of " + std::to_string(key.asked),
            columns - 2, style));
    std::vector<std::string> lines{painted("Keys slipped most", "1", style)};
    for (std::string& line : gridLines(entries, columns)) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> slowPairLines(const RunReview& review, int columns, const ReportStyle& style) {
    if (review.slowestPairs.empty()) return {};
    std::vector<std::string> entries;
    for (const KeyPairTime& pair : review.slowestPairs)
        entries.push_back(fitText(keyName(pair.first, style) + " " + keyName(pair.second, style) + "  " +
                                      std::to_string(pair.meanMs) + " ms, " + plural(pair.count, "time", "times"),
                                  columns - 2, style));
    std::vector<std::string> lines{painted("Slowest key pairs", "1", style)};
    for (std::string& line : gridLines(entries, columns)) lines.push_back(std::move(line));
    return lines;
}

// The marks and colors have to match those columnsOf uses. "<>" joins the two marks that a swap
// puts under its two columns.
std::vector<std::string> legendEntries(const ReportStyle& style) {
    return {painted("^", substitutionColor, style) + " wrong key", painted("+", extraColor, style) + " extra key",
            painted("-", missedColor, style) + " missed key", painted("<>", swapColor, style) + " swapped keys"};
}

// Gathers equal slips across all lines into one group each. The map finds the group of a slip;
// since it sorts by key, each entry also holds the order in which its group first appeared, for
// breaking ties later.
std::vector<SlipGroup> groupsOf(const std::vector<ReviewedLine>& lines) {
    std::map<std::tuple<SlipKind, char, char>, std::pair<std::int64_t, std::size_t>> found;
    std::size_t order = 0;
    for (const ReviewedLine& reviewed : lines) {
        for (const Slip& slip : reviewed.alignment.slips) {
            // A swap is told apart by the two asked characters, so the second is taken from the
            // line: a swap at index 0 of "the" gives 'h'. This relies on a swap having a character
            // after its asked index. slipGroupText later finds this character in the group's typed
            // field.
            const char second = slip.kind == SlipKind::Swap
                ? reviewed.line.asked[static_cast<std::size_t>(slip.asked) + 1]
                : slip.typedCharacter;
            // An existing entry is left untouched by try_emplace, so a group keeps the order
            // number of its first slip, and the number advances only for a new group.
            auto [entry, isNew] = found.try_emplace({slip.kind, slip.askedCharacter, second}, 0, order);
            if (isNew) ++order;
            ++entry->second.first;
        }
    }
    std::vector<std::pair<std::size_t, SlipGroup>> ordered;
    ordered.reserve(found.size());
    for (const auto& [key, value] : found)
        ordered.push_back({value.second, {std::get<0>(key), std::get<1>(key), std::get<2>(key), value.first}});
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        // Most frequent first, then first seen first. The order numbers are distinct, so the
        // result is the same on every run although std::sort is not stable.
        if (a.second.count != b.second.count) return a.second.count > b.second.count;
        return a.first < b.first;
    });
    std::vector<SlipGroup> groups;
    groups.reserve(ordered.size());
    for (const auto& entry : ordered) groups.push_back(entry.second);
    return groups;
}

// Lists the keys missed at least once, worst first. The index in the counts is the character's
// distance from firstKeyCode, which turns it back into the character.
std::vector<SlippedKey> slippedMostOf(const KeyCounts& keys) {
    std::vector<SlippedKey> slipped;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].missed > 0)
            slipped.push_back({static_cast<char>(firstKeyCode + static_cast<int>(i)), keys[i].asked, keys[i].missed});
    std::sort(slipped.begin(), slipped.end(), [](const SlippedKey& a, const SlippedKey& b) {
        if (a.slipped != b.slipped) return a.slipped > b.slipped;
        // Compares the shares slipped / asked by cross-multiplying, which needs neither division
        // nor rounding; the wide type keeps the products from overflowing. With equal slips the
        // key asked for less often comes first: for 3 of 20 against 3 of 50, left is 3 * 50 = 150
        // and right 3 * 20 = 60.
        const __int128 left = static_cast<__int128>(a.slipped) * b.asked;
        const __int128 right = static_cast<__int128>(b.slipped) * a.asked;
        if (left != right) return left > right;
        return a.character < b.character;
    });
    // Guarded because resize would otherwise fill a short list up with empty keys.
    if (slipped.size() > static_cast<std::size_t>(reviewedKeys)) slipped.resize(reviewedKeys);
    return slipped;
}

// Averages the time between two neighboring keys over all lines, counting only keys typed right
// one after the other. Slips and pauses are kept out because they would measure hesitation or
// correction rather than the reach from key to key.
std::vector<KeyPairTime> slowestPairsOf(const std::vector<ReviewedLine>& lines) {
    // (first, second) -> total milliseconds and count.
    std::map<std::pair<char, char>, std::pair<std::int64_t, std::int64_t>> pairs;
    for (const ReviewedLine& reviewed : lines) {
        // Starts anew for each line, so the time from the end of one line to the start of the next
        // is not counted. It points into the line's alignment, which must not change during the
        // loop.
        const AlignedPair* before = nullptr;
        for (const AlignedPair& pair : reviewed.alignment.pairs) {
            const bool right = pair.kind == PairKind::Right;
            // The indexes have to follow each other on both sides; two right pairs that are
            // neighbors in the alignment alone are not enough.
            if (right && before && before->asked + 1 == pair.asked && before->typed + 1 == pair.typed) {
                const TypedKey& key = reviewed.line.typed[static_cast<std::size_t>(pair.typed)];
                // Only the interval that contains the pause is dropped. The key still becomes the
                // one before, so the time from it to the next key counts.
                if (!key.afterPause) {
                    const TypedKey& last = reviewed.line.typed[static_cast<std::size_t>(before->typed)];
                    auto& entry = pairs[{last.character, key.character}];
                    entry.first += key.atMs - last.atMs;
                    ++entry.second;
                }
            }
            // Any pair that is not right breaks the chain: the key after a slip is not timed, and
            // timing resumes with the one after that.
            before = right ? &pair : nullptr;
        }
    }
    // Once some pair reaches the minimum count, rarer ones are dropped, as a single slow stroke
    // could otherwise top the list. In a run too short for that, all pairs stay, so the list is
    // not empty for want of repeats.
    const bool anyFrequent = std::any_of(pairs.begin(), pairs.end(),
                                         [](const auto& entry) { return entry.second.second >= timedPairMinimum; });
    std::vector<KeyPairTime> timed;
    for (const auto& [characters, total] : pairs) {
        if (anyFrequent && total.second < timedPairMinimum) continue;
        // Adding half the count rounds to the nearest millisecond: 500 ms over 3 times gives (500
        // + 1) / 3 = 167, where plain division gives 166. The count is at least 1, since an entry
        // is made only when a time is added.
        const std::int64_t mean = (total.first + total.second / 2) / total.second;
        timed.push_back({characters.first, characters.second, mean, total.second});
    }
    std::sort(timed.begin(), timed.end(), [](const KeyPairTime& a, const KeyPairTime& b) {
        // Slowest first, then the mean backed by more times, then the characters. No two entries
        // share both characters, so the order is fully determined.
        if (a.meanMs != b.meanMs) return a.meanMs > b.meanMs;
        if (a.count != b.count) return a.count > b.count;
        return std::pair(a.first, a.second) < std::pair(b.first, b.second);
    });
    if (timed.size() > static_cast<std::size_t>(reviewedPairs)) timed.resize(reviewedPairs);
    return timed;
}

// These names and those of pairKindName are values in the JSON, so changing one changes the format
// for its readers. They are written between quotes without escaping and must stay plain words.
std::string_view slipKindName(SlipKind kind) {
    switch (kind) {
    case SlipKind::Substitution: return "substitution";
    case SlipKind::Extra: return "extra";
    case SlipKind::Missed: return "missed";
    case SlipKind::Swap: return "swap";
    }
    return "";
}

std::string_view pairKindName(PairKind kind) {
    switch (kind) {
    case PairKind::Right: return "right";
    case PairKind::Substitution: return "substitution";
    case PairKind::Extra: return "extra";
    case PairKind::Missed: return "missed";
    case PairKind::Swap: return "swap";
    case PairKind::Untyped: return "untyped";
    }
    return "";
}

// The view has an explicit length of one, so the character needs no terminator after it;
// jsonString does the quoting.
std::string jsonCharacter(char character) { return jsonString(std::string_view(&character, 1)); }

// A JSON array of the items, each written by write.
template <typename Items, typename Write>
std::string jsonArray(const Items& items, Write write) {
    // No items give "[]". The comma goes before each item but the first, so none trails at the
    // end.
    std::string array = "[";
    bool first = true;
    for (const auto& item : items) {
        if (!first) array += ',';
        first = false;
        array += write(item);
    }
    return array + "]";
}

std::string lineJson(const ReviewedLine& reviewed) {
    const LineRecord& line = reviewed.line;
    // Indexes of the typed keys that came after a pause, rather than a flag for every key: a pause
    // before the fourth key alone gives [3]. They index the same keys as times_ms.
    std::vector<std::size_t> paused;
    for (std::size_t i = 0; i < line.typed.size(); ++i)
        if (line.typed[i].afterPause) paused.push_back(i);
    std::string json = "{\"asked\":" + jsonString(line.asked) + ",\"typed\":" + jsonString(typedText(line));
    json += ",\"ended_early\":" + std::string(line.endedEarly ? "true" : "false");
    json += ",\"untyped_from\":" + std::to_string(reviewed.alignment.untypedFrom);
    json += ",\"drill_errors\":" + std::to_string(reviewed.drillErrors);
    json += ",\"times_ms\":" + jsonArray(line.typed, [](const TypedKey& key) { return std::to_string(key.atMs); });
    json += ",\"paused_before\":" + jsonArray(paused, [](std::size_t i) { return std::to_string(i); });
    json += ",\"columns\":" + jsonArray(reviewed.alignment.pairs, [](const AlignedPair& pair) {
                std::string column = "{\"kind\":\"" + std::string(pairKindName(pair.kind)) + "\"";
                // A side the column does not have is left out, so a reader must test for the field
                // rather than expect a negative number.
                if (pair.asked >= 0) column += ",\"asked\":" + std::to_string(pair.asked);
                if (pair.typed >= 0) column += ",\"typed\":" + std::to_string(pair.typed);
                return column + "}";
            });
    json += ",\"slips\":" + jsonArray(reviewed.alignment.slips, [](const Slip& slip) {
                std::string text = "{\"kind\":\"" + std::string(slipKindName(slip.kind)) + "\"";
                // Unlike in the columns, both indexes are written whatever their value; only a
                // character that is zero is left out.
                text += ",\"asked_index\":" + std::to_string(slip.asked) +
                    ",\"typed_index\":" + std::to_string(slip.typed);
                if (slip.askedCharacter) text += ",\"asked\":" + jsonCharacter(slip.askedCharacter);
                if (slip.typedCharacter) text += ",\"typed\":" + jsonCharacter(slip.typedCharacter);
                return text + "}";
            });
    return json + "}";
}

}  // namespace

RunReview reviewRun(const std::vector<LineRecord>& lines) {
    RunReview review;
    review.lines.reserve(lines.size());
    for (const LineRecord& line : lines) {
        ReviewedLine reviewed{line, alignLine(line), drillErrors(line.asked, typedText(line))};
        // Has to come before the move below, which may leave the reviewed line without its
        // contents.
        addAlignedLine(review.counts, reviewed.line, reviewed.alignment);
        review.lines.push_back(std::move(reviewed));
    }
    // These three read what the loop has gathered, the groups and pairs from the lines and the
    // slipped keys from the counts, so they must follow it. Without lines they all come out empty.
    review.groups = groupsOf(review.lines);
    review.slippedMost = slippedMostOf(review.counts.keys);
    review.slowestPairs = slowestPairsOf(review.lines);
    return review;
}

// A single slip is worded without a number: "an extra e", but "extra e 3 times". For a swap, typed
// holds the second asked character, as groupsOf stores it.
std::string slipGroupText(const SlipGroup& group) {
    const std::string asked = characterName(group.asked);
    const std::string typed = characterName(group.typed);
    const bool once = group.count == 1;
    const std::string times = once ? "" : " " + std::to_string(group.count) + " times";
    switch (group.kind) {
    case SlipKind::Substitution: return "typed " + typed + " for " + asked + times;
    case SlipKind::Extra: return (once ? "an extra " : "extra ") + typed + times;
    case SlipKind::Missed: return (once ? "a missed " : "missed ") + asked + times;
    case SlipKind::Swap: return asked + " and " + typed + " swapped" + times;
    }
    return "";
}

std::string reviewText(const RunReview& review, std::string_view heading, const ReportStyle& style) {
    // A narrower terminal gets the narrowest layout, whose lines may then be wider than it; wider
    // ones are used in full.
    const int columns = std::max(style.width, narrowestReview);
    const AlignedCounts& counts = review.counts;
    std::string text;
    // The text is cut first and painted after: fitText turns control characters into '?', so it
    // would destroy the escape sequences of a text already painted.
    appendLine(text, painted(fitText(heading, columns, style), "1", style));
    std::string summary = plural(counts.lines, "line", "lines") + ", " + plural(counts.keystrokes, "key", "keys") +
        ": " + slipsText(counts.slips.total()) + drillCountText(counts.drillErrors, counts.slips.total());
    appendLine(text, fitText(summary, columns, style));
    if (counts.linesEndedEarly > 0)
        appendLine(
            text,
            fitText(plural(counts.linesEndedEarly, "line", "lines") + " ended early (its untyped rest is not counted)",
                    columns, style));
    for (std::string& line : gridLines(legendEntries(style), columns)) appendLine(text, line);

    for (std::size_t i = 0; i < review.lines.size(); ++i) {
        text += '\n';
        appendLine(text, painted(fitText(lineHeading(i + 1, review.lines[i]), columns, style), "1", style));
        appendPieces(text, columnsOf(review.lines[i], style), columns, style);
    }

    text += '\n';
    for (std::string& line : kindLines(review, columns, style)) appendLine(text, line);
    // Both sections are built before the loop starts, and appear in this order.
    for (const auto& section : {slippedKeyLines(review, columns, style), slowPairLines(review, columns, style)}) {
        if (section.empty()) continue;
        text += '\n';
        for (const std::string& line : section) appendLine(text, line);
    }
    return text;
}

std::string reviewJson(const RunReview& review) {
    const AlignedCounts& counts = review.counts;
    std::string json = "{\"lines\":[";
    for (std::size_t i = 0; i < review.lines.size(); ++i) {
        // Each reviewed line starts on a line of its own, which keeps a long document readable and
        // easy to compare; the breaks lie between JSON values and do not change the meaning.
        json += i == 0 ? "\n" : ",\n";
        json += lineJson(review.lines[i]);
    }
    json += "],\n\"keystrokes\":" + std::to_string(counts.keystrokes);
    json += ",\"drill_errors\":" + std::to_string(counts.drillErrors);
    json += ",\"lines_ended_early\":" + std::to_string(counts.linesEndedEarly);
    json += ",\"slips\":{\"substitutions\":" + std::to_string(counts.slips.substitutions) +
        ",\"extra_keys\":" + std::to_string(counts.slips.extraKeys) +
        ",\"missed_keys\":" + std::to_string(counts.slips.missedKeys) +
        ",\"swaps\":" + std::to_string(counts.slips.swaps) + ",\"total\":" + std::to_string(counts.slips.total()) + "}";
    // Keys that were not asked for are left out instead of being listed with zeros. The indexes
    // are kept because the character is worked out from them.
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < counts.keys.size(); ++i)
        if (counts.keys[i].asked > 0) asked.push_back(i);
    json += ",\n\"keys\":" + jsonArray(asked, [&](std::size_t i) {
                return "{\"key\":" + jsonCharacter(static_cast<char>(firstKeyCode + static_cast<int>(i))) +
                    ",\"asked\":" + std::to_string(counts.keys[i].asked) +
                    ",\"slipped\":" + std::to_string(counts.keys[i].missed) + "}";
            });
    json += ",\n\"confusions\":" + jsonArray(confusionList(counts.confusions), [](const Confusion& confusion) {
                return "{\"asked\":" + jsonCharacter(confusion.expected) +
                    ",\"typed\":" + jsonCharacter(confusion.typed) + ",\"count\":" + std::to_string(confusion.count) +
                    "}";
            });
    json += ",\n\"slowest_pairs\":" + jsonArray(review.slowestPairs, [](const KeyPairTime& pair) {
                return "{\"keys\":" + jsonString(std::string{pair.first, pair.second}) +
                    ",\"mean_ms\":" + std::to_string(pair.meanMs) + ",\"count\":" + std::to_string(pair.count) + "}";
            });
    return json + "}\n";
}

std::string slipSentence(const RunReview& review) {
    const std::int64_t total = review.counts.slips.total();
    // Part of every sentence returned, so its width counts when groups are fitted. With no slips
    // the drill's count can still show: "No slips (the drill counted 2 errors)" and the hint.
    const std::string tail = drillCountText(review.counts.drillErrors, total) + ". See: keylark --review";
    if (total == 0) return "No slips" + tail;
    const std::string count = slipsText(total);
    // As many groups as fit, "..." after them when some are left out.
    for (std::size_t shown = review.groups.size(); shown > 0; --shown) {
        // Built afresh with one group fewer each time, until it fits. The groups are sorted by
        // count, so the least frequent go first.
        std::string sentence = count + ": ";
        for (std::size_t i = 0; i < shown; ++i) sentence += (i > 0 ? ", " : "") + slipGroupText(review.groups[i]);
        if (shown < review.groups.size()) sentence += "...";
        sentence += tail;
        if (textColumns(sentence) <= slipSentenceColumns) return sentence;
    }
    // Reached when not even the most frequent group fits, or when there are no groups: the number
    // of slips and the tail alone.
    return count + tail;
}

}  // namespace keylark
