#include "platform/terminal_encoder.hpp"

#include <algorithm>
#include <utility>

#include "console/cp437.hpp"
#include "console/problem_line.hpp"

namespace keylark {

namespace {

// Whether a cell of the drill's area is on the terminal, which may be smaller.
bool insideTerminal(const TerminalEncoder& encoder, int row, int column) {
    return row >= 1 && column >= 1 && row <= areaRows && column <= areaColumns &&
        row <= encoder.capabilities.terminalRows && column <= encoder.capabilities.terminalColumns;
}

// Moves the terminal's cursor with cup, unless it already stands there.
void moveCursor(TerminalEncoder& encoder, int row, int column) {
    if (encoder.positionKnown && encoder.row == row && encoder.column == column) return;
    encoder.pending += cursorAddress(encoder.capabilities, row, column);
    encoder.positionKnown = true;
    encoder.row = row;
    encoder.column = column;
}

// Sets the attribute the shorter way: from any state with sgr0 (or sgr) and
// all the attribute needs, or, when no flag has to go, by adding the flags
// and colors that differ.
void setAttribute(TerminalEncoder& encoder, std::uint8_t attribute) {
    if (encoder.attributeKnown && encoder.attribute == attribute) return;
    const TerminalCapabilities& c = encoder.capabilities;
    const std::string& full = fullAttribute(c, attribute);
    const Rendition& wanted = c.renditions[attribute];
    bool added = false;
    if (encoder.attributeKnown) {
        const Rendition& shown = c.renditions[encoder.attribute];
        bool keepsFlags = (wanted.bold || !shown.bold) && (wanted.blink || !shown.blink) &&
            (wanted.reverse || !shown.reverse);
        if (keepsFlags) {
            const std::string* pieces[5] = {
                wanted.bold && !shown.bold ? &c.bold : nullptr,
                wanted.blink && !shown.blink ? &c.blink : nullptr,
                wanted.reverse && !shown.reverse ? &c.reverse : nullptr,
                wanted.foreground != shown.foreground ? &c.setForeground[wanted.foreground] : nullptr,
                wanted.background != shown.background ? &c.setBackground[wanted.background] : nullptr,
            };
            std::size_t length = 0;
            for (const std::string* piece : pieces)
                if (piece) length += piece->size();
            if (length <= full.size()) {
                for (const std::string* piece : pieces)
                    if (piece) encoder.pending += *piece;
                added = true;
            }
        }
    }
    if (!added) encoder.pending += full;
    encoder.attributeKnown = true;
    encoder.attribute = attribute;
}

// The glyph of a screen character, in UTF-8 or as its ASCII stand-in.
void appendGlyph(TerminalEncoder& encoder, std::uint8_t code) {
    if (encoder.capabilities.utf8)
        encoder.pending += cp437Utf8(code);
    else
        encoder.pending += cp437Ascii(code);
}

// Writes one cell at the cursor, which then stands one column further on;
// after the terminal's last column, or the area's, where it stands is not
// known (pending wrap, or the next row).
void putCell(TerminalEncoder& encoder, int row, int column, Cell cell) {
    moveCursor(encoder, row, column);
    setAttribute(encoder, cell.attribute);
    appendGlyph(encoder, cell.character);
    encoder.column = column + 1;
    if (column >= areaColumns || column >= encoder.capabilities.terminalColumns) encoder.positionKnown = false;
}

// The bottom-right cell of a terminal with automatic margins but without
// the newline glitch (xenl): writing it wraps at once and scrolls the whole
// screen. Instead the cell is written one column to the left and its left
// neighbour inserted before it, pushing it into the corner. Without a way to
// insert, or before the neighbour is known, the corner is left as it is.
void putCorner(TerminalEncoder& encoder, int row, int column, Cell cell) {
    const TerminalCapabilities& c = encoder.capabilities;
    bool canInsert = (!c.enterInsert.empty() && !c.exitInsert.empty()) || !c.insertCharacter.empty();
    if (column < 2 || !canInsert || !encoder.cornerNeighbour) return;
    Cell neighbour = *encoder.cornerNeighbour;
    putCell(encoder, row, column - 1, cell);
    moveCursor(encoder, row, column - 1);
    setAttribute(encoder, neighbour.attribute);
    if (!c.enterInsert.empty() && !c.exitInsert.empty()) {
        encoder.pending += c.enterInsert;
        appendGlyph(encoder, neighbour.character);
        encoder.pending += c.exitInsert;
    } else {
        encoder.pending += c.insertCharacter;
        appendGlyph(encoder, neighbour.character);
    }
    encoder.positionKnown = false;
}

// Shows the notice that the terminal is too small on an otherwise blank
// terminal, in the terminal's own colors and with the cursor hidden. The
// program's cells are not drawn: cut to the terminal's size, and put back in
// whatever order it wraps or scrolls them in, they would only be a muddle.
void showNotice(TerminalEncoder& encoder) {
    const TerminalCapabilities& c = encoder.capabilities;
    encoder.pending += c.attributesOff;
    encoder.pending += c.hideCursor;
    encoder.pending += c.clearScreen;
    std::vector<std::string> lines = terminalTooSmallNotice(encoder.rowsUsed, c.terminalRows, c.terminalColumns);
    int firstRow = (c.terminalRows - static_cast<int>(lines.size())) / 2 + 1;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        int column = (c.terminalColumns - static_cast<int>(lines[index].size())) / 2 + 1;
        encoder.pending += cursorAddressAnywhere(c, firstRow + static_cast<int>(index), column);
        encoder.pending += lines[index];
    }
    forgetTerminalState(encoder);
    encoder.cursorStateKnown = true;
    encoder.cursorShown = c.hideCursor.empty();
}

}  // namespace

bool terminalTooSmall(const TerminalEncoder& encoder) {
    if (encoder.cutToTerminal) return false;
    return encoder.capabilities.terminalRows < encoder.rowsUsed || encoder.capabilities.terminalColumns < areaColumns;
}

std::vector<std::string> terminalTooSmallNotice(int neededRows, int terminalRows, int terminalColumns) {
    std::string needs = "keylark needs " + std::to_string(areaColumns) + "x" + std::to_string(neededRows) + ";";
    std::string size = "this terminal is " + std::to_string(terminalColumns) + "x" + std::to_string(terminalRows);
    // The last column is never written: on some terminals that wraps or
    // scrolls at once.
    std::size_t room = static_cast<std::size_t>(std::max(terminalColumns - 1, 1));
    std::vector<std::string> lines;
    if (needs.size() + 1 + size.size() <= room)
        lines = {needs + " " + size};
    else
        lines = {needs, size};
    if (terminalRows < static_cast<int>(lines.size())) lines.resize(1);
    for (std::string& line : lines)
        if (line.size() > room) line.resize(room);
    return lines;
}

void startTerminal(TerminalEncoder& encoder) {
    const TerminalCapabilities& c = encoder.capabilities;
    encoder.pending += c.keypadOn;
    if (terminalTooSmall(encoder)) {
        showNotice(encoder);
        return;
    }
    encoder.pending += c.attributesOff;
    encoder.pending += c.hideCursor;
    encoder.pending += c.clearScreen;
    forgetTerminalState(encoder);
    // A terminal that cannot hide its cursor always shows it.
    encoder.cursorStateKnown = true;
    encoder.cursorShown = c.hideCursor.empty();
}

bool resizeTerminal(TerminalEncoder& encoder, int terminalRows, int terminalColumns) {
    TerminalCapabilities& c = encoder.capabilities;
    if (terminalRows > 0) c.terminalRows = terminalRows;
    if (terminalColumns > 0) c.terminalColumns = terminalColumns;
    encoder.pending.clear();
    if (terminalTooSmall(encoder)) {
        showNotice(encoder);
        return false;
    }
    encoder.pending += c.attributesOff;
    encoder.pending += c.clearScreen;
    forgetTerminalState(encoder);
    return true;
}

bool useRows(TerminalEncoder& encoder, int rows) {
    if (rows == encoder.rowsUsed) return false;
    bool wasTooSmall = terminalTooSmall(encoder);
    encoder.rowsUsed = rows;
    if (terminalTooSmall(encoder)) {
        showNotice(encoder);
        return false;
    }
    if (!wasTooSmall) return false;
    encoder.pending += encoder.capabilities.attributesOff;
    encoder.pending += encoder.capabilities.clearScreen;
    forgetTerminalState(encoder);
    return true;
}

void parkCursor(TerminalEncoder& encoder) {
    int row = std::min(areaRows, encoder.capabilities.terminalRows);
    encoder.pending += cursorAddressAnywhere(encoder.capabilities, row, 1);
    encoder.positionKnown = false;
}

bool showLastScreenCut(TerminalEncoder& encoder) {
    if (!terminalTooSmall(encoder)) return false;
    const TerminalCapabilities& c = encoder.capabilities;
    encoder.pending += c.attributesOff;
    encoder.pending += c.clearScreen;
    forgetTerminalState(encoder);
    encoder.cutToTerminal = true;
    const int rows = std::min(encoder.rowsUsed, c.terminalRows);
    for (int row = 1; row <= rows; ++row) {
        // A copy: drawing keeps what it draws in programCells.
        const std::array<Cell, areaColumns> cells = encoder.programCells[row - 1];
        drawCells(encoder, row, 1, cells);
    }
    encoder.pending += c.attributesOff;
    encoder.attributeKnown = false;
    encoder.cursorStateKnown = false;
    placeTerminalCursor(encoder, encoder.cursorWanted, std::min(encoder.cursorRow, c.terminalRows),
                        std::min(encoder.cursorColumn, c.terminalColumns));
    finishFrame(encoder);
    return true;
}

std::string linesAfterScreen(const TerminalCapabilities& capabilities, std::span<const std::string> lines, int firstRow,
                             int cursorRow, int cursorColumn, std::size_t& shown) {
    const int lastRow = std::min(cursorRow, capabilities.terminalRows) - 1;
    const int columns = capabilities.terminalColumns;
    std::string bytes;
    shown = 0;
    for (const std::string& line : lines) {
        const int row = firstRow + static_cast<int>(shown);
        if (row > lastRow) break;
        if (shown == 0) bytes += fullAttribute(capabilities, 0x07);
        bytes += cursorAddressAnywhere(capabilities, row, 1);
        int used = 0;
        for (std::size_t at = 0; at < line.size() && used < columns; ++used) {
            const auto byte = static_cast<std::uint8_t>(line[at]);
            if (byte < 0x80) {
                bytes += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
                ++at;
                continue;
            }
            std::size_t length = printableUtf8Length(line, at);
            if (length > 0 && capabilities.utf8)
                bytes.append(line, at, length);
            else
                bytes += '?';
            // A character that cannot be shown is one "?", with the bytes
            // that continue it.
            if (length == 0)
                while (++length < 4 && at + length < line.size() && (line[at + length] & 0xC0) == 0x80) {}
            at += length;
        }
        ++shown;
    }
    bytes += capabilities.attributesOff;
    bytes += cursorAddressAnywhere(capabilities, std::clamp(cursorRow, 1, capabilities.terminalRows),
                                   std::clamp(cursorColumn, 1, capabilities.terminalColumns));
    return bytes;
}

std::string cursorBelowDrill(const TerminalCapabilities& capabilities) {
    return cursorAddressAnywhere(capabilities, std::min(areaRows + 1, capabilities.terminalRows), 1);
}

bool resumeTerminal(TerminalEncoder& encoder, int terminalRows, int terminalColumns) {
    bool repaint = resizeTerminal(encoder, terminalRows, terminalColumns);
    encoder.pending.insert(0, encoder.capabilities.keypadOn);
    return repaint;
}

void drawCells(TerminalEncoder& encoder, int row, int column, std::span<const Cell> cells) {
    if (row >= 1 && row <= areaRows && column >= 1 && column <= areaColumns) {
        const std::size_t kept = std::min(cells.size(), static_cast<std::size_t>(areaColumns - column + 1));
        std::copy_n(cells.begin(), kept, encoder.programCells[row - 1].begin() + (column - 1));
    }
    if (terminalTooSmall(encoder)) return;
    const TerminalCapabilities& c = encoder.capabilities;
    bool cornerInArea = c.terminalRows <= areaRows && c.terminalColumns <= areaColumns;
    bool cornerScrolls = cornerInArea && c.autoMargins && !c.eatNewlineGlitch;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        int at = column + static_cast<int>(index);
        if (!insideTerminal(encoder, row, at)) return;
        bool inCornerRow = cornerInArea && row == c.terminalRows;
        if (inCornerRow && at == c.terminalColumns - 1) encoder.cornerNeighbour = cells[index];
        if (cornerScrolls && inCornerRow && at == c.terminalColumns)
            putCorner(encoder, row, at, cells[index]);
        else
            putCell(encoder, row, at, cells[index]);
    }
}

void placeTerminalCursor(TerminalEncoder& encoder, bool visible, int row, int column) {
    const TerminalCapabilities& c = encoder.capabilities;
    encoder.cursorWanted = visible;
    encoder.cursorRow = row;
    encoder.cursorColumn = column;
    if (terminalTooSmall(encoder)) return;
    if (visible) {
        if (insideTerminal(encoder, row, column)) moveCursor(encoder, row, column);
        if (!(encoder.cursorStateKnown && encoder.cursorShown)) encoder.pending += c.showCursor;
        encoder.cursorShown = true;
    } else if (!c.hideCursor.empty()) {
        if (!(encoder.cursorStateKnown && !encoder.cursorShown)) encoder.pending += c.hideCursor;
        encoder.cursorShown = false;
    }
    encoder.cursorStateKnown = true;
}

void ringTerminalBell(TerminalEncoder& encoder) { encoder.pending += encoder.capabilities.bell; }

void finishFrame(TerminalEncoder& encoder) {
    if (terminalTooSmall(encoder)) return;
    if (encoder.cursorWanted && insideTerminal(encoder, encoder.cursorRow, encoder.cursorColumn))
        moveCursor(encoder, encoder.cursorRow, encoder.cursorColumn);
}

TerminalDevice encoderTerminal(TerminalEncoder& encoder, std::function<void()> send) {
    TerminalDevice terminal;
    terminal.drawRun = [&encoder](int row, int column, std::span<const Cell> cells) {
        drawCells(encoder, row, column, cells);
    };
    terminal.placeCursor = [&encoder](bool visible, int row, int column) {
        placeTerminalCursor(encoder, visible, row, column);
    };
    terminal.flush = [&encoder, send = std::move(send)] {
        finishFrame(encoder);
        send();
    };
    terminal.useRows = [&encoder](int rows) { return useRows(encoder, rows); };
    terminal.ringBell = [&encoder, flush = terminal.flush] {
        ringTerminalBell(encoder);
        flush();
    };
    return terminal;
}

void forgetTerminalState(TerminalEncoder& encoder) {
    encoder.positionKnown = false;
    encoder.attributeKnown = false;
    encoder.cursorStateKnown = false;
    encoder.cornerNeighbour.reset();
}

}  // namespace keylark
