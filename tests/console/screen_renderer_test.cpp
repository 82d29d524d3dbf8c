/*
 * Checks what rendering a text screen sends to a terminal: which runs of cells, how many cursor
 * placements and flushes, and how many rows it asks for. Each test changes the model screen,
 * renders it, and compares the recorded calls and the fake terminal's grid with what the model
 * holds. The rig keeps the model, the record of what was shown and the fake together, so one frame
 * builds on the one before. Most tests render a first frame and clear the counts before the change
 * they are about, since a first frame sends the whole screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

// Rows and columns count from 1, as in the model. The defaulted comparison lets a whole list of
// runs be checked with one EXPECT_EQ, order included.
struct DrawnRun {
    int row;
    int column;
    int length;
    friend bool operator==(const DrawnRun&, const DrawnRun&) = default;
};

struct Position {
    int row;
    int column;
};

// GoogleTest finds this by argument-dependent lookup and uses it for each run when two lists
// differ; without it a failure would show raw bytes.
void PrintTo(const DrawnRun& run, std::ostream* out) {
    *out << "{row " << run.row << ", column " << run.column << ", " << run.length << " cells}";
}

// A screen in its start state shown on the fake terminal, with every run and
// cursor placement written down on the way to the fake.
struct RenderRig {
    // Has to stay declared before the reference below, because members are initialized in
    // declaration order and the reference is taken from this object.
    fakes::FakeDevices fake;
    TerminalDevice& terminal = fake.devices().terminal;
    TextScreen screen;
    ShownScreen shown;
    std::vector<DrawnRun> runs;
    int cursorPlacements = 0;

    // Both wrappers capture this, so a rig has to stay where it was built: a copied or moved one
    // would go on recording into the first.
    RenderRig() {
        resetScreen(screen);
        // The fake's own function is copied out before it is replaced; a wrapper that called
        // terminal.drawRun would call itself without end.
        auto draw = terminal.drawRun;
        terminal.drawRun = [this, draw](int row, int column, std::span<const Cell> cells) {
            runs.push_back({row, column, static_cast<int>(cells.size())});
            draw(row, column, cells);
            // A real terminal's cursor ends up after the cells it has drawn.
            fake.terminal.cursorRow = row;
            // A run of 3 cells from column 10 leaves the cursor at column 13. This makes a cursor
            // that the renderer fails to put back show up as a wrong position.
            fake.terminal.cursorColumn = column + static_cast<int>(cells.size());
        };
        auto place = terminal.placeCursor;
        terminal.placeCursor = [this, place](bool visible, int row, int column) {
            ++cursorPlacements;
            place(visible, row, column);
        };
    }

    // The same shown record goes into every call, which is how a later render can tell which cells
    // the terminal already has.
    void render() { renderScreen(screen, shown, terminal); }

    // Render the first frame, then forget what it sent.
    void renderFirstFrame() {
        // Whatever the test wrote to the model before this call becomes part of the frame that is
        // forgotten. Only the records are cleared afterwards; the grid and the shown record keep
        // the frame, so the next render sends differences alone.
        render();
        runs.clear();
        cursorPlacements = 0;
        fake.terminal.runsDrawn = 0;
        fake.terminal.cellsDrawn = 0;
        fake.terminal.flushes = 0;
    }
};

void expectGridShowsModel(const RenderRig& rig) {
    // ASSERT_EQ stops at the first wrong cell instead of reporting up to 2000 of them. It returns
    // only from this helper, so the calling test runs on.
    for (int row = 1; row <= screenRows; ++row)
        for (int column = 1; column <= screenColumns; ++column)
            ASSERT_EQ(rig.fake.terminal.grid[row - 1][column - 1], rig.screen.cells[row - 1][column - 1])
                << "row " << row << ", column " << column;
}

TEST(RenderScreen, FirstFramePaintsEveryCellAndPlacesTheCursor) {
    RenderRig rig;
    // The terminal's contents are unknown until painted.
    for (auto& row : rig.fake.terminal.grid) row.fill(Cell{'?', 0x4E});
    moveTo(rig.screen, 3, 1);
    writeText(rig.screen, "KEYLARK", false);
    rig.render();
    // 25 rows of 80 columns are 2000 cells. As the grid was filled with a cell the model does not
    // hold, this count and the grid check together mean that each cell was sent once.
    EXPECT_EQ(rig.fake.terminal.cellsDrawn, 2000u);
    EXPECT_EQ(rig.fake.terminal.flushes, 1);
    // The cursor is hidden, but the first frame still has to tell the terminal so, which takes one
    // placement.
    EXPECT_EQ(rig.cursorPlacements, 1);
    EXPECT_FALSE(rig.fake.terminal.cursorVisible);
    expectGridShowsModel(rig);
    // Rendering takes the row flags down again, so that the next frame looks only at rows changed
    // since.
    EXPECT_TRUE(rig.screen.rowsChanged.none());
}

TEST(RenderScreen, NothingChangedSendsNothing) {
    struct IdleCase {
        const char* name;
        std::function<void(TextScreen&)> step;
    };
    // Runs once before the first frame and again as the step of one case, so the second run writes
    // the values the cells already have.
    auto clock = [](TextScreen& s) {
        setColors(s, 0, 7);
        moveTo(s, 22, 37);
        writeText(s, "09:05:07", false);
    };
    const IdleCase cases[] = {
        {"No screen operation at all", [](TextScreen&) {}},
        {"Same clock text at row 22, column 37", clock},
        {"Colors and a move with the cursor hidden",
         [](TextScreen& s) {
             setColors(s, 31, 0);
             moveTo(s, 16, 5, false);
         }},
        // The cells differ in between but not by the time of the render.
        {"A cell changed and changed back",
         [](TextScreen& s) {
             // The x raises the flag of row 5, but the 1 in the same colors brings back the cell
             // that was shown. A raised flag must therefore lead to a comparison of cells, not
             // straight to drawing.
             moveTo(s, 5, 5);
             writeText(s, "x", false);
             setColors(s, 0, 7);
             moveTo(s, 5, 5);
             writeText(s, "1", false);
         }},
    };
    for (const IdleCase& row : cases) {
        SCOPED_TRACE(row.name);
        RenderRig rig;
        clock(rig.screen);
        moveTo(rig.screen, 5, 5);
        writeText(rig.screen, "1", false);
        rig.renderFirstFrame();
        row.step(rig.screen);
        rig.render();
        // With no run and no placement there is nothing to push out, so the flush has to be left
        // out as well.
        EXPECT_EQ(rig.runs, std::vector<DrawnRun>{});
        EXPECT_EQ(rig.cursorPlacements, 0);
        EXPECT_EQ(rig.fake.terminal.flushes, 0);
    }
}

// Up to two unchanged cells between changes are sent along, and three split the run: changes at
// columns 10 and 13 give one run of 4 cells, changes at 10 and 14 give two runs of 1. Runs do not
// join across rows, so column 80 of row 16 and column 1 of row 17 stay apart.
TEST(RenderScreen, SendsChangedStretchesMergingSmallGaps) {
    struct RunCase {
        const char* name;
        std::vector<Position> changedCells;
        // In the order of sending: top to bottom, and left to right within a row.
        std::vector<DrawnRun> expected;
    };
    const RunCase cases[] = {
        {"One cell", {{16, 1}}, {{16, 1, 1}}},
        {"Adjacent cells", {{16, 10}, {16, 11}, {16, 12}}, {{16, 10, 3}}},
        {"Gap of one cell", {{16, 10}, {16, 12}}, {{16, 10, 3}}},
        {"Gap of two cells", {{16, 10}, {16, 13}}, {{16, 10, 4}}},
        {"Gap of three cells", {{16, 10}, {16, 14}}, {{16, 10, 1}, {16, 14, 1}}},
        {"Both ends of a row", {{25, 1}, {25, 80}}, {{25, 1, 1}, {25, 80, 1}}},
        {"Two rows", {{16, 80}, {17, 1}}, {{16, 80, 1}, {17, 1, 1}}},
        {"Echo, mark and keystroke field",
         {{16, 5}, {17, 5}, {17, 6}, {22, 15}, {22, 16}},
         {{16, 5, 1}, {17, 5, 2}, {22, 15, 2}}},
    };
    for (const RunCase& row : cases) {
        SCOPED_TRACE(row.name);
        RenderRig rig;
        rig.renderFirstFrame();
        for (Position cell : row.changedCells) {
            moveTo(rig.screen, cell.row, cell.column);
            // Writing into column 80 of row 25 also wraps and scrolls the rows above. Those rows
            // are all blank in the same colors here, so the scroll changes no cell and adds no
            // run.
            writeField(rig.screen, "*", false);
        }
        rig.render();
        EXPECT_EQ(rig.runs, row.expected);
        // One flush ends the frame however many runs it had.
        EXPECT_EQ(rig.fake.terminal.flushes, 1);
        EXPECT_EQ(rig.cursorPlacements, 0);
        expectGridShowsModel(rig);
    }
}

// The frames share one rig, so each starts from the screen, colors and print position the last one
// left. The grid is checked after every frame, because a later scroll could cover up a change that
// was lost.
TEST(RenderScreen, TerminalFollowsTheModelThroughManyFrames) {
    RenderRig rig;
    const std::vector<std::function<void(TextScreen&)>> frames = {
        [](TextScreen& s) {
            setColors(s, 0, 7);
            clearScreen(s);
            writeText(s, "KEYLARK TYPING DRILL", true);
        },
        [](TextScreen& s) {
            setColors(s, 15, 0);
            moveTo(s, 16, 1);
            writeGlyphs(s, "The quick brown fox\x11\xc4\xd9", false);
        },
        [](TextScreen& s) {
            setColors(s, 16, 7);
            moveTo(s, 22, 11);
            writeField(s, "   12,", false);
            moveTo(s, 24, 70);
            // The 14 characters do not fit from column 70, so the text first moves on from row 24,
            // which scrolls, and its line end scrolls a second time.
            writeText(s, "scrolling text", true);
        },
        [](TextScreen& s) {
            setColors(s, 31, 0);
            moveTo(s, 25, 1);
            // The first x goes to row 25 and its line end lands on row 24. The other 29 are
            // written on row 24, and each line end scrolls, so the frame shifts the rows many
            // times between two renders.
            for (int line = 0; line < 30; ++line) writeText(s, "x", true);
        },
    };
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        frames[frame](rig.screen);
        rig.render();
        expectGridShowsModel(rig);
    }
}

TEST(RenderScreen, CursorFollowsVisibilityAndThePrintPosition) {
    RenderRig rig;
    rig.renderFirstFrame();

    // No cell changes here; showing the cursor alone is enough for a placement and a flush.
    moveTo(rig.screen, 5, 10, true);
    rig.render();
    EXPECT_TRUE(rig.fake.terminal.cursorVisible);
    EXPECT_EQ(rig.fake.terminal.cursorRow, 5);
    EXPECT_EQ(rig.fake.terminal.cursorColumn, 10);
    EXPECT_EQ(rig.fake.terminal.flushes, 1);

    // Drawing moves the terminal's cursor, so a shown cursor is put back.
    writeText(rig.screen, "abc", false);
    rig.render();
    // The run of 3 cells already leaves the fake's cursor at column 13, so only the count shows
    // that the renderer placed it.
    EXPECT_EQ(rig.cursorPlacements, 2);
    EXPECT_EQ(rig.fake.terminal.cursorRow, 5);
    EXPECT_EQ(rig.fake.terminal.cursorColumn, 13);

    // Drawing elsewhere with the print position back where it was.
    moveTo(rig.screen, 2, 2);
    writeText(rig.screen, "zz", false);
    // The print position equals the one last placed, yet the run on row 2 has left the terminal's
    // cursor at row 2, column 4. Comparing positions alone would skip a placement that is needed.
    moveTo(rig.screen, 5, 13);
    rig.render();
    EXPECT_EQ(rig.cursorPlacements, 3);
    EXPECT_EQ(rig.fake.terminal.cursorRow, 5);
    EXPECT_EQ(rig.fake.terminal.cursorColumn, 13);

    // Nothing has changed since the last frame, so a shown cursor is not placed again.
    rig.render();
    EXPECT_EQ(rig.cursorPlacements, 3);
    EXPECT_EQ(rig.fake.terminal.flushes, 3);

    // A hidden cursor is not moved around with the print position.
    moveTo(rig.screen, 20, 1, false);
    rig.render();
    EXPECT_FALSE(rig.fake.terminal.cursorVisible);
    // Only the position differs now. Hiding the cursor was the fourth placement, and a hidden
    // cursor gets no fifth one for moving.
    moveTo(rig.screen, 7, 7);
    rig.render();
    EXPECT_EQ(rig.cursorPlacements, 4);
    EXPECT_EQ(rig.fake.terminal.flushes, 4);
}

TEST(InvalidateShown, NextRenderRepaintsEverything) {
    RenderRig rig;
    rig.renderFirstFrame();
    // Something else wrote over the terminal behind the program's back.
    for (auto& row : rig.fake.terminal.grid) row.fill(Cell{'#', 0x1F});
    // The model has not changed and its row flags are down, so without this call the render would
    // find nothing to send and the foreign cells would stay.
    invalidateShown(rig.shown);
    rig.render();
    EXPECT_EQ(rig.fake.terminal.cellsDrawn, 2000u);
    EXPECT_EQ(rig.cursorPlacements, 1);
    EXPECT_EQ(rig.fake.terminal.flushes, 1);
    expectGridShowsModel(rig);
}

// Row 25 is the key line, kept hidden: the terminal is told it needs only
// rows 1-24 while row 25 holds blanks in the normal colors, and all 25 as
// soon as it holds anything else.
TEST(RenderScreen, TheTerminalNeedsRow25OnlyWhileItHoldsSomething) {
    struct RowCase {
        const char* name;
        std::string text;  // written at row 25, column 1
        ColorPair colors;
        int rowsUsed;
    };
    const RowCase cases[] = {
        {"NothingWritten", "", ColorPair{7, 0}, 24},
        {"BlanksInNormalColors", "    ", ColorPair{7, 0}, 24},
        {"ACharacterInNormalColors", "x", ColorPair{7, 0}, 25},
        {"BlanksInReverse", " ", ColorPair{0, 7}, 25},
    };
    for (const RowCase& row : cases) {
        SCOPED_TRACE(row.name);
        RenderRig rig;
        // Gives the starting answer of 24 rows, so that a case expecting 25 sees the number really
        // change.
        rig.render();
        EXPECT_EQ(rig.fake.terminal.rowsUsed, 24);
        setColors(rig.screen, row.colors);
        moveTo(rig.screen, 25, 1);
        // The texts have at most 4 characters, so they stay on row 25 and no wrap moves the print
        // position off it.
        writeText(rig.screen, row.text, false);
        rig.render();
        EXPECT_EQ(rig.fake.terminal.rowsUsed, row.rowsUsed);
        // Blanked again in the normal colors, the row is not needed.
        setColors(rig.screen, 7, 0);
        blankRow(rig.screen, 25);
        rig.render();
        EXPECT_EQ(rig.fake.terminal.rowsUsed, 24);
    }
}

// A terminal cleared for the change of rows (it was too small for them
// before) is painted whole in the same frame.
TEST(RenderScreen, ATerminalClearedForTheRowsIsPaintedWhole) {
    RenderRig rig;
    rig.renderFirstFrame();
    rig.terminal.useRows = [](int) { return true; };
    moveTo(rig.screen, 25, 1);
    writeText(rig.screen, "x", false);
    for (auto& row : rig.fake.terminal.grid) row.fill(Cell{});
    rig.render();
    // The model changed in a single cell, so the full 2000 can only come from the renderer
    // dropping what it took to be on the terminal.
    EXPECT_EQ(rig.fake.terminal.cellsDrawn, 2000u);
    EXPECT_EQ(rig.fake.terminal.flushes, 1);
    expectGridShowsModel(rig);
}

}  // namespace
}  // namespace keylark
