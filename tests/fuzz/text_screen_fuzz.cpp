// Fuzzes the screen model with any sequence of its operations and arguments
// of any value. The print position stays on the screen, only out-of-range
// colours and moves are refused, and a refused call changes nothing; line
// ends never scroll row 25; the bell rings once per code 7 written as text;
// and the renderer, run now and then and at the end, leaves the fake
// terminal showing exactly the model.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"
#include "fakes/fake_platform.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace keylark;
using fuzz::check;
using fuzz::FuzzInput;
using Row = std::array<Cell, screenColumns>;

using Cells = std::array<Row, screenRows>;

// Grids and rows are compared with memcmp: compared cell by cell, every
// byte compare would be traced by the fuzzer's instrumentation, which slows
// each run down many times over.
static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);
template <typename Grid>
bool same(const Grid& a, const Grid& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything of the model that a refused call must leave as it was.
struct ScreenState {
    Cells cells;
    ColorPair colors;
    std::uint8_t attribute;
    int row;
    int column;
    bool cursorVisible;
    bool changed;
};

bool operator==(const ScreenState& a, const ScreenState& b) {
    return same(a.cells, b.cells) && a.colors == b.colors && a.attribute == b.attribute && a.row == b.row &&
           a.column == b.column && a.cursorVisible == b.cursorVisible && a.changed == b.changed;
}

ScreenState stateOf(const TextScreen& screen) {
    return {screen.cells, screen.colors,        screen.attribute, screen.row,
            screen.column, screen.cursorVisible, screen.changed};
}

// A number from one byte: 0-239 as it stands (so that the fuzzer finds the
// limits it sees compared), 240-254 for -8 to 6, and 255 followed by any int
// in four bytes.
int argument(FuzzInput& input) {
    std::uint8_t first = input.byte();
    if (first == 255) return input.anyInt();
    return first < 240 ? first : first - 248;
}

// The attribute byte of a colour pair, bit by bit.
std::uint8_t expectedAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) | (background & 7) << 4 | (foreground & 15));
}

// Shows the model on the fake terminal and checks that it shows it all.
void render(TextScreen& screen, ShownScreen& shown, fakes::FakePlatform& fake) {
    renderScreen(screen, shown, fake.platform());
    check(same(fake.terminal.grid, screen.cells), "the terminal shows every cell of the model");
    check(fake.terminal.cursorVisible == screen.cursorVisible, "the terminal shows the cursor as the model");
    if (screen.cursorVisible)
        check(fake.terminal.cursorRow == screen.row && fake.terminal.cursorColumn == screen.column,
              "a shown cursor stands at the print position");
}

enum class Op { SetColors, MoveTo, WriteText, WriteField, WriteGlyphs, TabTo, ClearScreen, LineEnd, Render };
constexpr int opCount = 9;

}  // namespace

// Each operation is a byte (kind and end-of-line flag) and its arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    fakes::FakePlatform fake;
    TextScreen screen;
    ShownScreen shown;
    int bells = 0;
    screen.bell = [&bells] { ++bells; };
    resetScreen(screen);

    // A marker on row 25, put straight into the model: every cell a
    // different glyph, in colours of its own.
    for (int column = 0; column < screenColumns; ++column)
        screen.cells[screenRows - 1][column] = Cell{static_cast<std::uint8_t>(0x80 + column), 0x1E};

    while (!input.empty()) {
        const std::uint8_t code = input.byte();
        const Op op = static_cast<Op>(code % opCount);
        const bool endOfLine = code / opCount % 2 == 1;
        const ScreenState before = stateOf(screen);
        const int bellsBefore = bells;
        bool legal = true;
        bool mayChangeRow25 = screen.row == screenRows;
        std::string text;
        std::optional<int> row, column;
        std::optional<bool> cursor;
        int foreground = 0, background = 0;
        try {
            switch (op) {
            case Op::SetColors:
                foreground = argument(input);
                background = argument(input);
                legal = foreground >= 0 && foreground <= 31 && background >= 0 && background <= 15;
                setColors(screen, foreground, background);
                break;
            case Op::MoveTo: {
                const std::uint8_t given = input.byte();
                if (given & 1) row = argument(input);
                if (given & 2) column = argument(input);
                if (given & 4) cursor = (given & 8) != 0;
                legal = (!row || (*row >= 1 && *row <= screenRows)) &&
                        (!column || (*column >= 1 && *column <= screenColumns));
                moveTo(screen, row, column, cursor);
                break;
            }
            case Op::WriteText:
            case Op::WriteField:
            case Op::WriteGlyphs:
                text = input.text(input.byte());
                if (op != Op::WriteGlyphs) mayChangeRow25 |= text.find('\f') != std::string::npos;
                if (op == Op::WriteText) writeText(screen, text, endOfLine);
                if (op == Op::WriteField) writeField(screen, text, endOfLine);
                if (op == Op::WriteGlyphs) writeGlyphs(screen, text, endOfLine);
                break;
            case Op::TabTo:
                tabTo(screen, argument(input));
                break;
            case Op::ClearScreen:
                mayChangeRow25 = true;
                clearScreen(screen);
                break;
            case Op::LineEnd:
                lineEnd(screen);
                break;
            case Op::Render:
                render(screen, shown, fake);
                break;
            }
        } catch (const FatalError& error) {
            check(!legal, "only out-of-range colours and moves are refused");
            check(std::string(error.what()) == illegalFunctionCall, "a refusal is an illegal function call");
            check(stateOf(screen) == before, "a refused call changes nothing");
            continue;
        }
        check(legal, "out-of-range colours and moves are refused");

        check(screen.row >= 1 && screen.row <= screenRows, "the print position is on rows 1-25");
        check(screen.column >= 1 && screen.column <= screenColumns, "the print position is on columns 1-80");
        check(currentRow(screen) == screen.row, "currentRow is the row of the print position");
        if (op == Op::SetColors) {
            check(screen.colors == ColorPair{foreground, background}, "setColors sets the pair");
            check(screen.attribute == expectedAttribute(foreground, background), "setColors sets the attribute");
        } else {
            check(screen.colors == before.colors && screen.attribute == before.attribute,
                  "only setColors changes the colours");
        }
        if (op == Op::SetColors || op == Op::MoveTo)
            check(same(screen.cells, before.cells), "colours and moves leave the cells alone");
        if (op == Op::MoveTo) {
            check(screen.row == row.value_or(before.row) && screen.column == column.value_or(before.column),
                  "moveTo goes to the given row and column, keeping an omitted one");
            check(screen.cursorVisible == cursor.value_or(before.cursorVisible),
                  "moveTo shows or hides the cursor only when asked");
        } else {
            check(screen.cursorVisible == before.cursorVisible, "only moveTo shows or hides the cursor");
        }
        const int codeSevens = op == Op::WriteText || op == Op::WriteField
                                   ? static_cast<int>(std::count(text.begin(), text.end(), '\a'))
                                   : 0;
        check(bells - bellsBefore == codeSevens, "each code 7 written as text rings the bell once");
        if (!mayChangeRow25)
            check(same(screen.cells[screenRows - 1], before.cells[screenRows - 1]),
                  "row 25 changes only by writing on it or clearing the screen");
        if (shown.valid && !same(screen.cells, shown.cells))
            check(screen.changed, "a model that differs from the terminal is marked changed");
    }
    render(screen, shown, fake);
    return 0;
}
