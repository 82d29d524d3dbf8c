/*
 * Rewrites one panel figure at a time over its old text, with the caller's widths remembering how
 * many cells each field last filled.
 */
#include "drill/status_panel.hpp"

#include "console/number_text.hpp"
#include "drill/drill_state.hpp"
#include "drill/screen_places.hpp"

namespace keylark {

namespace {

ScreenPlace fieldPlace(PanelField field) {
    switch (field) {
    case PanelField::Keystrokes: return keystrokesPlace;
    case PanelField::Errors: return errorsPlace;
    case PanelField::Accuracy: return accuracyPlace;
    case PanelField::WordsPerMinute: break;
    }
    return wordsPerMinutePlace;
}

// The widest words-per-minute text that stops short of column 80.
constexpr std::size_t widestWordsPerMinute = screenColumns - wordsPerMinutePlace.column;
constexpr float heldWordsPerMinute = 9999.99f;

}  // namespace

void writePanelField(Console& console, PanelWidths& widths, const DrillColors& colors, PanelField field,
                     std::string_view text) {
    TextScreen& screen = console.screen;
    std::size_t& shownWidth = widths[static_cast<std::size_t>(field)];
    std::string shown(text);
    if (shown.size() < shownWidth) shown.resize(shownWidth, ' ');
    // The unpadded width is kept: a text of 5 after one of 7 gets 2 blanks and leaves 5 here, so
    // later writes don't go on padding.
    shownWidth = text.size();
    setColors(screen, colors.reverseColors);
    moveTo(screen, fieldPlace(field));
    writeField(screen, shown, true);
}

std::string wordsPerMinuteText(float wordsPerMinute) {
    std::string text = formatField(decimalTemplate, wordsPerMinute);
    // Testing the length rather than the value also catches 9999.996, which rounds up to 10000.00;
    // zero and negative values pass as formatted.
    if (wordsPerMinute > 0 && text.size() > widestWordsPerMinute)
        return formatField(decimalTemplate, heldWordsPerMinute);
    return text;
}

}  // namespace keylark
