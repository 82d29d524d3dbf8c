// Fuzzes the screen model with any sequence of its operations and arguments
// of any value. The print position stays on the screen, only out-of-range
// colors and moves are refused, and a refused call changes nothing; line
// ends never scroll row 25; the bell rings once per code 7 written as text;
// and the renderer, run now and then and at the end, leaves the fake
// terminal showing exactly the model.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"
#include "fakes/fake_devices.hpp"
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
    std::bitset<screenRows> rowsChanged;
};

bool operator==(const ScreenState& a, const ScreenState& b) {
    return same(a.cells, b.cells) && a.colors == b.colors && a.attribute == b.attribute && a.row == b.row &&
        a.column == b.column && a.cursorVisible == b.cursorVisible && a.rowsChanged == b.rowsChanged;
}

ScreenState stateOf(const TextScreen& screen) {
    return {screen.cells,  screen.colors,        screen.attribute,  screen.row,
            screen.column, screen.cursorVisible, screen.rowsChanged};
}

// A number from one byte: 0-239 as it stands (so that the fuzzer finds the
// limits it sees compared), 240-254 for -8 to 6, and 255 followed by any int
// in four bytes.
int argument(FuzzInput& input) {
    std::uint8_t first = input.byte();
    if (first == 255) return input.anyInt();
    return first < 240 ? first : first - 248;
}

// The attribute byte of a color pair, bit by bit.
std::uint8_t expectedAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) | (background & 7) << 4 | (foreground & 15));
}

// Shows the model on the fake terminal and checks that it shows it all.
void render(TextScreen& screen, ShownScreen& shown, fakes::FakeDevices& fake) {
    renderScreen(screen, shown, fake.devices().terminal);
    check(same(fake.terminal.grid, screen.cells), "the terminal shows every cell of the model");
    check(fake.terminal.cursorVisible == screen.cursorVisible, "the terminal shows the cursor as the model");
    if (screen.cursorVisible)
        check(fake.terminal.cursorRow == screen.row && fake.terminal.cursorColumn == screen.column,
              "a shown cursor stands at the print position");
}

enum class Op { SetColors, MoveTo, WriteText, WriteField, WriteGlyphs, TabTo, ClearScreen, LineEnd, Render };
constexpr int opCount = 9;

// One operation read off the input, with its arguments.
struct Call {
    Op op = Op::LineEnd;
    bool endOfLine = false;
    int foreground = 0, background = 0;  // setColors
    std::optional<int> row, column;  // moveTo
    std::optional<bool> cursor;  // moveTo
    int tabColumn = 0;  // tabTo
    std::string text;  // the writes
};

// An operation byte (kind, and the end-of-line flag for the writes) and its
// arguments: two color numbers; a byte of which moveTo arguments are given
// (1 row, 2 column, 4 cursor, 8 cursor shown) and those given; a length byte
// and that many bytes of text; a tab column.
Call readCall(FuzzInput& input) {
    const std::uint8_t code = input.byte();
    Call call;
    call.op = static_cast<Op>(code % opCount);
    call.endOfLine = code / opCount % 2 == 1;
    switch (call.op) {
    case Op::SetColors:
        call.foreground = argument(input);
        call.background = argument(input);
        break;
    case Op::MoveTo: {
        const std::uint8_t given = input.byte();
        if (given & 1) call.row = argument(input);
        if (given & 2) call.column = argument(input);
        if (given & 4) call.cursor = (given & 8) != 0;
        break;
    }
    case Op::WriteText:
    case Op::WriteField:
    case Op::WriteGlyphs: call.text = input.text(input.byte()); break;
    case Op::TabTo: call.tabColumn = argument(input); break;
    default: break;
    }
    return call;
}

// Whether the screen accepts the arguments: colors 0-31 on 0-15, rows 1-25
// and columns 1-80; everything else takes any value.
bool isLegal(const Call& call) {
    if (call.op == Op::SetColors)
        return call.foreground >= 0 && call.foreground <= 31 && call.background >= 0 && call.background <= 15;
    if (call.op == Op::MoveTo)
        return (!call.row || (*call.row >= 1 && *call.row <= screenRows)) &&
            (!call.column || (*call.column >= 1 && *call.column <= screenColumns));
    return true;
}

// Runs the operation on the screen (or shows the screen, for Render).
void apply(const Call& call, TextScreen& screen, ShownScreen& shown, fakes::FakeDevices& fake) {
    switch (call.op) {
    case Op::SetColors: setColors(screen, call.foreground, call.background); break;
    case Op::MoveTo: moveTo(screen, call.row, call.column, call.cursor); break;
    case Op::WriteText: writeText(screen, call.text, call.endOfLine); break;
    case Op::WriteField: writeField(screen, call.text, call.endOfLine); break;
    case Op::WriteGlyphs: writeGlyphs(screen, call.text, call.endOfLine); break;
    case Op::TabTo: tabTo(screen, call.tabColumn); break;
    case Op::ClearScreen: clearScreen(screen); break;
    case Op::LineEnd: lineEnd(screen); break;
    case Op::Render: render(screen, shown, fake); break;
    }
}

// Whether the operation may change row 25: row 25 is reached only by a move,
// so only an operation that starts there writes on it; and a clear, or code
// 12 written as text, blanks it.
bool mayChangeRow25(const Call& call, const ScreenState& before) {
    const bool textActs = call.op == Op::WriteText || call.op == Op::WriteField;
    return before.row == screenRows || call.op == Op::ClearScreen ||
        (textActs && call.text.find('\f') != std::string::npos);
}

// The properties every accepted operation keeps.
void checkAccepted(const Call& call, const ScreenState& before, const TextScreen& screen, int bellsRung) {
    check(screen.row >= 1 && screen.row <= screenRows, "the print position is on rows 1-25");
    check(screen.column >= 1 && screen.column <= screenColumns, "the print position is on columns 1-80");
    check(currentRow(screen) == screen.row, "currentRow is the row of the print position");
    if (call.op == Op::SetColors) {
        check(screen.colors == ColorPair{call.foreground, call.background}, "setColors sets the pair");
        check(screen.attribute == expectedAttribute(call.foreground, call.background), "setColors sets the attribute");
    } else {
        check(screen.colors == before.colors && screen.attribute == before.attribute,
              "only setColors changes the colors");
    }
    if (call.op == Op::SetColors || call.op == Op::MoveTo)
        check(same(screen.cells, before.cells), "colors and moves leave the cells alone");
    if (call.op == Op::MoveTo) {
        check(screen.row == call.row.value_or(before.row) && screen.column == call.column.value_or(before.column),
              "moveTo goes to the given row and column, keeping an omitted one");
        check(screen.cursorVisible == call.cursor.value_or(before.cursorVisible),
              "moveTo shows or hides the cursor only when asked");
    } else {
        check(screen.cursorVisible == before.cursorVisible, "only moveTo shows or hides the cursor");
    }
    const bool textActs = call.op == Op::WriteText || call.op == Op::WriteField;
    const auto codeSevens = textActs ? std::count(call.text.begin(), call.text.end(), '\a') : 0;
    check(bellsRung == codeSevens, "each code 7 written as text rings the bell once");
    if (!mayChangeRow25(call, before))
        check(same(screen.cells[screenRows - 1], before.cells[screenRows - 1]),
              "row 25 changes only by writing on it or clearing the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    fakes::FakeDevices fake;
    TextScreen screen;
    ShownScreen shown;
    int bells = 0;
    screen.bell = [&bells] { ++bells; };
    resetScreen(screen);

    // A marker on row 25, put straight into the model: every cell a
    // different glyph, in colors of its own.
    for (int column = 0; column < screenColumns; ++column)
        screen.cells[screenRows - 1][column] = Cell{static_cast<std::uint8_t>(0x80 + column), 0x1E};

    while (!input.empty()) {
        const Call call = readCall(input);
        const ScreenState before = stateOf(screen);
        const int bellsBefore = bells;
        try {
            apply(call, screen, shown, fake);
        } catch (const FatalError& error) {
            check(!isLegal(call), "only out-of-range colors and moves are refused");
            check(std::string(error.what()) == illegalFunctionCall, "a refusal is an illegal function call");
            check(stateOf(screen) == before, "a refused call changes nothing");
            continue;
        }
        check(isLegal(call), "out-of-range colors and moves are refused");
        checkAccepted(call, before, screen, bells - bellsBefore);
        // The renderer compares only the rows marked changed.
        if (shown.valid)
            for (int row = 0; row < screenRows; ++row)
                if (!same(screen.cells[row], shown.cells[row]))
                    check(screen.rowsChanged.test(static_cast<std::size_t>(row)),
                          "a row that differs from the terminal is marked changed");
    }
    render(screen, shown, fake);
    return 0;
}
