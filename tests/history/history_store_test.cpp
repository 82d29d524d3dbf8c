// The history store on real SQLite files in a temporary folder: where it
// lives, the schema it makes, a run written and read back, and the faults
// that must leave every existing file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "fakes/sample_run.hpp"
#include "fakes/temp_folder.hpp"
#include "history/history_store.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;
using fakes::fileBytes;
using fakes::sampleRun;
using fakes::TempFolder;

// Each test builds a SQLite file in its own temporary folder, calls openHistory, writeRun or
// recordRun on it, and judges the outcome by reading the file back over a separate connection or
// comparing its bytes. An empty error text stands for success throughout; a failure gives the
// path, a colon and the reason. Faults that would change the whole process, such as a dropped user
// id or a file-size limit, are set up in a forked child that sends recordRun's answer back through
// a pipe, and the parent does the checking. Tests of writers that overlap use threads, forked
// processes or a second connection holding a lock.
fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

// A history opened for writing; the test fails when it cannot be.
sqlite::Database openForTest(const fs::path& path, int busyTimeoutMs = historyBusyTimeoutMs) {
    HistoryOpen history = openHistory(path.string(), HistoryMode::ReadWrite, busyTimeoutMs);
    // ASSERT macros need a function that returns void, so this one throws; googletest reports the
    // exception as a failure of the running test.
    if (!history.ok()) throw std::runtime_error(history.error);
    // Dereferencing the optional gives an lvalue, so the move must be spelled out to hand the
    // connection to the caller.
    return std::move(*history.database);
}

// What a history must still be after a fault: a sound database with the
// runs it held before.
void expectIntact(const fs::path& path, std::int64_t runs) {
    // Opened read-only, so that the check itself cannot alter the file it judges.
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    EXPECT_EQ(sqlite::queryText(database, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM runs"), runs);
    // sampleRun asks for all 95 printable ASCII characters and so leaves 95 rows; three runs make
    // 285. This helper therefore fits only histories filled by sampleRun: a run that asked for
    // fewer keys would fail here.
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM key_counts"), runs * 95);
}

// Runs work in a child process and returns the text it gives back: for
// limits that must not touch the test process itself.
std::string inChildProcess(const std::function<std::string()>& work) {
    // The child writes its answer to ends[1] and the parent reads it from ends[0]; each closes the
    // end it does not use.
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // The child works on a copy of the parent's memory, so a failed EXPECT inside work would
        // not reach the parent's test result. Whatever is to be checked has to come back as text.
        std::string text = work();
        ssize_t ignored = ::write(ends[1], text.data(), text.size());
        (void)ignored;
        // _exit skips the exit handlers and does not flush stdio buffers copied from the parent,
        // which could otherwise print the parent's output twice.
        _exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[512];
    // read returns 0 only once every copy of the write end is closed, hence the parent's own close
    // before this loop. Reading comes before waitpid, so a child with more text than the pipe
    // holds is not left blocked while the parent waits for it.
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The raw status is printed, with the exit code in its second byte: the _exit(3) of
    // becomeUnprivileged would show as 3 * 256 = 768.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return text;
}

// A user without write permission on the test's folders: root, for whom
// permissions mean nothing, becomes nobody.
void becomeUnprivileged() {
    // An ordinary user is already bound by the folder's permissions and stays as it is.
    if (::geteuid() != 0) return;
    // The group goes first: once the user id is no longer root, the process may not change its
    // group. A failure ends the child with code 3, which inChildProcess turns into a failed test,
    // so the work never runs as root by mistake.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
}

// historyPathFrom takes both settings as arguments, so the cases need not touch the environment of
// the test process.
TEST(HistoryPath, FromTheStateFolderOrHome) {
    struct PathCase {
        const char* name;
        // nullptr stands for a variable that is not set, which differs from one set to the empty
        // string, though both must give the same path.
        const char* stateHome;
        std::optional<std::string> home;
        std::string expectedPath;
        bool ok;
    };
    // Only an absolute state folder counts. Unset, empty or relative, it gives way to .local/state
    // under the home folder, so "state" with /home/ann ends in /home/ann/.local/state/keylark.
    // Without a home there is an error only if the state folder was needed from it: "/s" alone is
    // enough.
    const std::vector<PathCase> cases = {
        {"StateHome", "/var/state", "/home/ann", "/var/state/keylark/history.sqlite3", true},
        {"Unset", nullptr, "/home/ann", "/home/ann/.local/state/keylark/history.sqlite3", true},
        {"Empty", "", "/home/ann", "/home/ann/.local/state/keylark/history.sqlite3", true},
        {"RelativeIsIgnored", "state", "/home/ann", "/home/ann/.local/state/keylark/history.sqlite3", true},
        {"NoHome", nullptr, std::nullopt, "", false},
        {"StateHomeWithoutHome", "/s", std::nullopt, "/s/keylark/history.sqlite3", true},
    };
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.name);
        HistoryPath path = historyPathFrom(row.stateHome, row.home);
        EXPECT_EQ(path.ok(), row.ok) << path.error;
        EXPECT_EQ(path.path, row.expectedPath);
    }
}

TEST(HistoryStore, FirstOpenMakesTheFoldersAndTheSchema) {
    TempFolder folder;
    // Two folder levels are missing here, so opening has to make both, each with mode 0700.
    fs::path path = folder.path / "state" / "keylark" / "history.sqlite3";
    sqlite::Database database = openForTest(path);

    EXPECT_EQ(modeOf(folder.path / "state"), fs::perms::owner_all);
    EXPECT_EQ(modeOf(folder.path / "state" / "keylark"), fs::perms::owner_all);
    EXPECT_EQ(sqlite::queryInteger(database, "PRAGMA user_version"), 2);
    // The journal mode is stored in the database file, but foreign_keys belongs to a connection
    // and is off by default in SQLite. That is why both are asked of the very connection
    // openHistory returned.
    EXPECT_EQ(sqlite::queryText(database, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(sqlite::queryInteger(database, "PRAGMA foreign_keys"), 1);

    // The filter drops SQLite's own objects, whose names start with sqlite_. Sorting by name makes
    // the list independent of the order of creation.
    sqlite::Statement objects = sqlite::prepare(
        database,
        "SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' "
        "ORDER BY name");
    std::vector<std::string> names;
    while (sqlite::step(objects)) names.push_back(sqlite::columnText(objects, 0));
    EXPECT_EQ(names,
              (std::vector<std::string>{"table confusions", "table key_counts", "table run_lines", "table runs",
                                        "index runs_by_day", "index runs_by_lesson"}));
}

// The schema the history makes holds the columns of runColumns, in their
// order, each of the type its field is kept in and NOT NULL unless the field
// is optional (or the id, which SQLite gives).
TEST(HistoryStore, TheSchemaAgreesWithTheListOfRunColumns) {
    TempFolder folder;
    sqlite::Database database = openForTest(folder.path / "history.sqlite3");
    // A visitor that turns the type of a member pointer into the column declaration it calls for.
    // std::visit needs an overload for each alternative of the variant, so a new field type
    // without one here stops the build. Both float and double give REAL, SQLite's one
    // floating-point type.
    struct Declared {
        std::string operator()(std::int64_t StoredRun::*) const { return "INTEGER NOT NULL"; }
        std::string operator()(std::optional<std::int64_t> StoredRun::*) const { return "INTEGER"; }
        std::string operator()(double StoredRun::*) const { return "REAL NOT NULL"; }
        std::string operator()(float StoredRun::*) const { return "REAL NOT NULL"; }
        std::string operator()(std::string StoredRun::*) const { return "TEXT NOT NULL"; }
    };
    std::vector<std::string> listed;
    listed.reserve(std::size(runColumns));
    // The id is picked out by name before the visitor is asked, as its declaration does not follow
    // from its field type.
    for (const RunColumn& column : runColumns)
        listed.push_back(std::string(column.name) + " " +
                         (column.name == "id" ? "INTEGER PRIMARY KEY" : std::visit(Declared{}, column.field)));
    // pk is tested before the not-null flag, so the id reads PRIMARY KEY whatever that flag says.
    // "notnull" is quoted because NOTNULL is an SQL keyword in SQLite. Sorting by cid gives the
    // columns in table order.
    sqlite::Statement columns = sqlite::prepare(database, R"(
        SELECT name || ' ' || type || CASE WHEN pk THEN ' PRIMARY KEY' WHEN "notnull" THEN ' NOT NULL' ELSE '' END
        FROM pragma_table_info('runs') ORDER BY cid)");
    std::vector<std::string> made;
    while (sqlite::step(columns)) made.push_back(sqlite::columnText(columns, 0));
    // Comparing the vectors whole catches a missing column, an extra one, a wrong type and a
    // swapped order alike.
    EXPECT_EQ(made, listed);
}

TEST(HistoryStore, WrittenRunReadsBackFieldByField) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    RunToStore run = sampleRun();
    // recordRun opens, writes and closes by itself, so what is read below has come from the file
    // and not from a connection still holding it.
    ASSERT_EQ(recordRun(path.string(), run), "");

    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    sqlite::Statement row = sqlite::prepare(
        database,
        "SELECT id, started_at, ended_at, local_day, started_unix, drill_seconds, ending, lesson_kind,"
        " lesson_number, lesson_name, lesson_hash, lines, keystrokes, errors, accuracy, words_per_minute FROM runs");
    ASSERT_TRUE(sqlite::step(row));
    EXPECT_EQ(sqlite::columnInteger(row, 0), 1);
    EXPECT_EQ(sqlite::columnText(row, 1), "2026-12-24T09:05:23+01:00");
    EXPECT_EQ(sqlite::columnText(row, 2), "2026-12-24T09:35:02+01:00");
    EXPECT_EQ(sqlite::columnText(row, 3), "2026-12-24");
    // The local time less its +01:00 offset: 20811 days since 1970 times 86400, plus 29123 seconds
    // for 08:05:23, makes 1798099523.
    EXPECT_EQ(sqlite::columnInteger(row, 4), 1798099523);  // 08:05:23 UTC
    // 1712.5 has an exact binary form, so plain equality is right.
    EXPECT_EQ(sqlite::columnReal(row, 5), 1712.5);
    EXPECT_EQ(sqlite::columnText(row, 6), "farewell");
    EXPECT_EQ(sqlite::columnText(row, 7), "course");
    EXPECT_EQ(sqlite::columnInteger(row, 8), 7);
    EXPECT_EQ(sqlite::columnText(row, 9), "Top row: q w e r t y");
    EXPECT_EQ(sqlite::columnText(row, 10), "0123456789abcdef");
    EXPECT_EQ(sqlite::columnInteger(row, 11), 120);
    EXPECT_EQ(sqlite::columnInteger(row, 12), 4800);
    EXPECT_EQ(sqlite::columnInteger(row, 13), 151);
    // A float widens to SQLite's 8-byte REAL without loss, so narrowing it again must give the
    // very same value. Compared as a decimal literal it might not.
    EXPECT_EQ(static_cast<float>(sqlite::columnReal(row, 14)), run.accuracy);
    EXPECT_EQ(static_cast<float>(sqlite::columnReal(row, 15)), run.wordsPerMinute);
    // No second row: one recordRun leaves exactly one run.
    EXPECT_FALSE(sqlite::step(row));

    // The counts are rebuilt in an empty run and compared as a whole, so a key that has no row
    // must equal the default count in the original too.
    RunToStore back;
    sqlite::Statement keys = sqlite::prepare(database, "SELECT run_id, expected, asked, missed FROM key_counts");
    while (sqlite::step(keys)) {
        EXPECT_EQ(sqlite::columnInteger(keys, 0), 1);
        // Characters are stored as their integer codes, and keyCount gives a reference to the
        // character's place in the run.
        keyCount(back, static_cast<char>(sqlite::columnInteger(keys, 1))) = {sqlite::columnInteger(keys, 2),
                                                                             sqlite::columnInteger(keys, 3)};
    }
    EXPECT_EQ(back.keys, run.keys);
    sqlite::Statement confusions = sqlite::prepare(database, "SELECT expected, typed, count FROM confusions");
    while (sqlite::step(confusions))
        back.confusions[{static_cast<char>(sqlite::columnInteger(confusions, 0)),
                         static_cast<char>(sqlite::columnInteger(confusions, 1))}] = sqlite::columnInteger(confusions,
                                                                                                           2);
    EXPECT_EQ(back.confusions, run.confusions);
}

TEST(HistoryStore, KeysNeverAskedForLeaveNoRowsAndNoLessonNumberIsNull) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    RunToStore run;
    run.lessonName = "keylrk.dta";
    // Asked three times, missed once: 'f' has code 102, so the one row reads 102:3/1.
    keyCount(run, 'f') = {3, 1};
    run.confusions[{'f', 'g'}] = 1;
    ASSERT_EQ(recordRun(path.string(), run), "");
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    // group_concat would join further rows with commas, so this one text also proves that no other
    // key left a row.
    EXPECT_EQ(sqlite::queryText(database,
                                "SELECT group_concat(expected || ':' || asked || '/' || missed) "
                                "FROM key_counts"),
              "102:3/1");
    // The run sets no lesson number and no kind: the number must be stored as NULL, not 0, and the
    // kind comes out as "drives".
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT lesson_number IS NULL FROM runs"), 1);
    EXPECT_EQ(sqlite::queryText(database, "SELECT lesson_kind || ' ' || lesson_name FROM runs"), "drives keylrk.dta");
}

TEST(HistoryStore, EachRunAddsOneAndReopeningKeepsTheSchema) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    for (int run = 1; run <= 3; ++run) {
        // The connection closes at the end of each turn, so the first turn makes the file and the
        // next two open one that already has its schema.
        sqlite::Database database = openForTest(path);
        // writeRun returns the id of the new run, which counts up from 1.
        EXPECT_EQ(writeRun(database, sampleRun()), run);
    }
    expectIntact(path, 3);
}

TEST(HistoryStore, ReadOnlyOpenNeverCreatesOrChangesAFile) {
    TempFolder folder;
    fs::path missing = folder.path / "keylark" / "history.sqlite3";
    HistoryOpen absent = openHistory(missing.string(), HistoryMode::ReadOnly);
    // A missing history is an outcome of its own: not ok, yet with no error text. Callers have to
    // look at missing before they report a failure.
    EXPECT_TRUE(absent.missing);
    EXPECT_FALSE(absent.ok());
    EXPECT_EQ(absent.error, "");
    // Even the folder must not appear, not just the file.
    EXPECT_FALSE(fs::exists(folder.path / "keylark"));

    // A file of zero bytes holds no schema yet and is reported as missing, and reading must not
    // fill it.
    folder.write("empty.sqlite3", "");
    HistoryOpen empty = openHistory((folder.path / "empty.sqlite3").string(), HistoryMode::ReadOnly);
    EXPECT_TRUE(empty.missing);
    EXPECT_EQ(fs::file_size(folder.path / "empty.sqlite3"), 0u);

    // The same path now gets a real history, which also shows that the earlier read-only attempt
    // left nothing in the way.
    ASSERT_EQ(recordRun(missing.string(), sampleRun()), "");
    std::string before = fileBytes(missing);
    HistoryOpen present = openHistory(missing.string(), HistoryMode::ReadOnly);
    ASSERT_TRUE(present.ok()) << present.error;
    EXPECT_EQ(sqlite::queryInteger(*present.database, "SELECT count(*) FROM runs"), 1);
    EXPECT_THROW(sqlite::execute(*present.database, "DELETE FROM runs"), sqlite::Error);
    // The connection is closed before the bytes are compared, so anything written on closing would
    // be noticed.
    present.database.reset();
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole binary files.
    EXPECT_TRUE(fileBytes(missing) == before) << "the file changed";
}

TEST(HistoryStore, AnEmptyFileBecomesAHistory) {
    TempFolder folder;
    // SQLite takes a zero-byte file for an empty database, so a writer may put the schema into it,
    // unlike a file that already holds something else.
    folder.write("history.sqlite3", "");
    EXPECT_EQ(recordRun((folder.path / "history.sqlite3").string(), sampleRun()), "");
    expectIntact(folder.path / "history.sqlite3", 1);
}

// Files that are not a history this program may write: each is refused in
// both modes and left byte for byte as it was.
TEST(HistoryStore, RefusesFilesThatAreNotItsHistory) {
    // make plants the file at the path it is given; reason is the error text expected after the
    // path and the colon.
    struct RefusedCase {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string reason;
    };
    const std::vector<RefusedCase> cases = {
        {"Junk",
         [](const fs::path& path) {
             std::string junk;
             // A fixed pattern, the same on each run: the first bytes are 7, 138 and 18, nothing
             // like the header text a SQLite file begins with.
             for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 131 + 7) % 251);
             std::ofstream(path, std::ios::binary) << junk;
         },
         "file is not a database"},
        {"NewerVersion",
         [](const fs::path& path) {
             // The returned connection is a temporary and closes at the end of this statement,
             // before the plain SQLite connection below raises the version.
             openForTest(path);
             sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadWrite);
             // One above the 2 that a fresh history carries, the smallest step that counts as
             // newer.
             sqlite::execute(database, "PRAGMA user_version = 3");
         },
         "written by a newer keylark (history version 3)"},
        {"AnotherProgramsDatabase",
         [](const fs::path& path) {
             sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadWriteCreate);
             sqlite::execute(database, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')");
         },
         "not a keylark history (it holds other tables)"},
    };
    for (const RefusedCase& row : cases) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        fs::path path = folder.path / "history.sqlite3";
        row.make(path);
        // Taken after make has closed its connections, so the file is at rest when its bytes are
        // noted.
        std::string before = fileBytes(path);
        for (HistoryMode mode : {HistoryMode::ReadWrite, HistoryMode::ReadOnly}) {
            HistoryOpen history = openHistory(path.string(), mode);
            EXPECT_FALSE(history.ok());
            // Such a file exists, so it must be an error and not pass for a history still to be
            // made.
            EXPECT_FALSE(history.missing);
            EXPECT_EQ(history.error, path.string() + ": " + row.reason);
        }
        EXPECT_EQ(recordRun(path.string(), sampleRun()), path.string() + ": " + row.reason);
        EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
    }
}

TEST(HistoryFaults, ReadOnlyFolderWithoutAHistory) {
    TempFolder folder;
    // Others get the right to pass through the temporary folder, so that the refusal comes from
    // the keylark folder and not from its parent.
    fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(folder.path / "keylark");
    // Mode 0511: the owner loses the write permission too, so the fault also occurs when the tests
    // run as an ordinary user.
    fs::permissions(folder.path / "keylark",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    fs::path path = folder.path / "keylark" / "history.sqlite3";
    std::string error = inChildProcess([&] {
        becomeUnprivileged();
        return recordRun(path.string(), sampleRun());
    });
    EXPECT_EQ(error, path.string() + ": unable to open database file");
    EXPECT_FALSE(fs::exists(path));
}

TEST(HistoryFaults, ReadOnlyFolderWithAHistory) {
    TempFolder folder;
    fs::path path = folder.path / "keylark" / "history.sqlite3";
    // The history is made while the folder still takes new files; only then are the permissions
    // cut.
    ASSERT_EQ(recordRun(path.string(), sampleRun()), "");
    std::string before = fileBytes(path);
    fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // The file itself stays writable: only the folder, where the write-ahead
    // log must go, refuses.
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                        fs::perms::others_read | fs::perms::others_write);
    fs::permissions(folder.path / "keylark",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    std::string error = inChildProcess([&] {
        becomeUnprivileged();
        return recordRun(path.string(), sampleRun());
    });
    // The database file can be opened here, so the text is SQLite's for a read-only database, not
    // the one for a file that cannot be opened.
    EXPECT_EQ(error, path.string() + ": attempt to write a readonly database");
    EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
    expectIntact(path, 1);
}

// A disk that fills up halfway through the run's transaction: the file-size
// limit lets the write-ahead log take its header and two pages, and the run
// needs more.
TEST(HistoryFaults, FullDisk) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    for (int run = 0; run < 3; ++run) ASSERT_EQ(recordRun(path.string(), sampleRun()), "");
    std::string before = fileBytes(path);
    // Going past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with an error that SQLite can report.
    std::string error = inChildProcess([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // A write-ahead log has a header of 32 bytes, then 24 bytes before each 4096-byte page: 32
        // + 2 * 4120 = 8272. The limit holds for each file by itself, not for their sum.
        rlimit limit{32 + 2 * (24 + 4096), 32 + 2 * (24 + 4096)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return recordRun(path.string(), sampleRun(600));
    });
    EXPECT_EQ(error, path.string() + ": disk I/O error (File too large)");
    // The transaction broke off in the log, so the main file must not have received any of its
    // pages.
    EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
    expectIntact(path, 3);
}

// A first run refused by a full disk: the file-size limit lets the files be
// made but nothing, or only the first pages, be written. Nothing is left
// behind, and the next run, with room, makes the history afresh.
TEST(HistoryFaults, AFirstRunOnAFullDiskLeavesNoFileBehind) {
    // 0 lets no byte through. 4096 has room for one database page, but not for a first log entry,
    // which ends at 32 + 24 + 4096 = 4152. The last lets two pages into the log.
    for (rlim_t bytes : {rlim_t{0}, rlim_t{4096}, rlim_t{32 + 2 * (24 + 4096)}}) {
        SCOPED_TRACE(bytes);
        TempFolder folder;
        fs::path path = folder.path / "keylark" / "history.sqlite3";
        std::string error = inChildProcess([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return recordRun(path.string(), sampleRun(600));
        });
        // Only the system's reason is looked for, since the write can fail at a different step
        // under each limit.
        EXPECT_NE(error.find("File too large"), std::string::npos) << error;
        // Counts all entries, so a leftover log or shared-memory file fails the test as well. The
        // message after it is evaluated only on failure, when there is an entry to name.
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 0)
            << "left behind: " << fs::directory_iterator(path.parent_path())->path();
        // The parent never had the limit, so the same path now has room.
        EXPECT_EQ(recordRun(path.string(), sampleRun()), "");
        expectIntact(path, 1);
    }
}

// The history names every lesson and when it was practised: its files are
// the owner's alone, whatever the umask and the folder's mode.
TEST(HistoryStore, TheHistoryIsTheOwnersAlone) {
    TempFolder folder;
    fs::permissions(folder.path, fs::perms::all);
    fs::path path = folder.path / "history.sqlite3";
    // With a umask of 0 nothing is masked off, so the modes seen below are those the files were
    // really given. The old value is put back afterwards because it holds for the whole process.
    const mode_t before = ::umask(0);
    std::string error = recordRun(path.string(), sampleRun());
    {
        sqlite::Database reader = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
        // The query must come before the files are looked at: SQLite opens the log and the shared
        // memory on the first read, and the last connection to close removes them.
        EXPECT_EQ(sqlite::queryInteger(reader, "SELECT count(*) FROM runs"), 1);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            fs::path file = path.string() + suffix;
            ASSERT_TRUE(fs::exists(file)) << "a reader keeps the log and the shared memory";
            EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    ::umask(before);
    EXPECT_EQ(error, "");
}

// A hundred runs ending at once into a history not made yet, each in a
// process of its own: every one is recorded, once.
TEST(HistoryStore, AHundredFirstRunsAtOnceAllLand) {
    TempFolder folder;
    fs::path path = folder.path / "keylark" / "history.sqlite3";
    // A starting gate: nothing is ever written to this pipe, and its closing is the signal.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int i = 0; i < 100; ++i) {
        pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            // Each child closes its own copy of the write end, so once the parent closes the last
            // one, every waiting read returns 0 at the same time. Any other result means the gate
            // failed and ends the child with code 4.
            char go;
            // All wait for the word, then end their runs together.
            if (::read(start[0], &go, 1) != 0) _exit(4);
            RunToStore run = sampleRun(20);
            // The loop number marks the run, so that the rows can be told apart afterwards.
            run.lines = i;
            _exit(recordRun(path.string(), run).empty() ? 0 : 1);
        }
        writers.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    int failed = 0;
    // Every child is waited for before the database is read, so no writer is still at work.
    for (pid_t child : writers) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    EXPECT_EQ(failed, 0);
    sqlite::Database database = sqlite::open(path.string(), sqlite::OpenMode::ReadOnly);
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(*) FROM runs"), 100);
    // With 100 rows in all, 100 different marks rule out that one run was written twice while
    // another was lost.
    EXPECT_EQ(sqlite::queryInteger(database, "SELECT count(DISTINCT lines) FROM runs"), 100) << "each run once";
}

// A writer that keeps its turn past the wait: the next says the history is
// locked, and writes nothing.
TEST(HistoryFaults, TurnHeldPastTheWait) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    ASSERT_EQ(recordRun(path.string(), sampleRun()), "");
    std::string before = fileBytes(path);
    // Writers take turns by an flock on the history's folder. Such a lock belongs to the open
    // descriptor, so this one shuts out recordRun even within the same process.
    int held = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The last argument shortens the wait for the turn to 100; the busy timeout before it keeps
    // its usual value, so it is the turn that runs out.
    EXPECT_EQ(recordRun(path.string(), sampleRun(), historyBusyTimeoutMs, 100), path.string() + ": database is locked");
    ::close(held);
    expectIntact(path, 1);
}

TEST(HistoryFaults, LockedPastTheTimeout) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    ASSERT_EQ(recordRun(path.string(), sampleRun()), "");
    sqlite::Database holder = sqlite::open(path.string(), sqlite::OpenMode::ReadWrite);
    // This connection takes the database lock without the folder's turn, so recordRun gets its
    // turn and then meets SQLite's own lock. Here the third argument, the busy timeout, is the one
    // cut to 100.
    sqlite::execute(holder, "BEGIN EXCLUSIVE");
    EXPECT_EQ(recordRun(path.string(), sampleRun(), 100), path.string() + ": database is locked");
    // Nothing was written under the lock; giving it up leaves the one run from before.
    sqlite::execute(holder, "ROLLBACK");
    expectIntact(path, 1);
}

TEST(HistoryFaults, NotADatabase) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    std::string junk = "These are my notes, not a database.\n";
    // 36 bytes of text and 300 more, which run through every byte value from 0 to 255: 336 bytes
    // that do not start like a SQLite file.
    for (int i = 0; i < 300; ++i) junk += static_cast<char>(i % 256);
    folder.write("history.sqlite3", junk);
    EXPECT_EQ(recordRun(path.string(), sampleRun()), path.string() + ": file is not a database");
    EXPECT_TRUE(fileBytes(path) == junk) << "the file changed";
    // The file itself is the only entry, so the refused attempt left no log or journal beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

// Two runs ending at the same moment: the second waits for the first one's
// lock and lands too.
TEST(HistoryStore, AWriterWaitsForAnotherWritersLock) {
    TempFolder folder;
    fs::path path = folder.path / "history.sqlite3";
    ASSERT_EQ(recordRun(path.string(), sampleRun()), "");
    sqlite::Database holder = sqlite::open(path.string(), sqlite::OpenMode::ReadWrite);
    // BEGIN IMMEDIATE takes the write lock at once, not at the first write, so the lock is surely
    // held before recordRun starts.
    sqlite::execute(holder, "BEGIN IMMEDIATE");
    std::thread release([&] {
        // The lock has to be given up within historyBusyTimeoutMs, or recordRun would report a
        // locked database.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite::execute(holder, "COMMIT");
    });
    EXPECT_EQ(recordRun(path.string(), sampleRun()), "");
    // Joined before holder goes out of scope, since the thread still uses that connection.
    release.join();
    expectIntact(path, 2);
}

TEST(HistoryStore, TwoFirstRunsAtOnceBothLand) {
    TempFolder folder;
    fs::path path = folder.path / "keylark" / "history.sqlite3";
    // Each thread writes only its own element, and both are read after the joins, so no lock is
    // needed.
    std::string errors[2];
    std::thread first([&] { errors[0] = recordRun(path.string(), sampleRun()); });
    std::thread second([&] { errors[1] = recordRun(path.string(), sampleRun()); });
    first.join();
    second.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    expectIntact(path, 2);
}

}  // namespace
}  // namespace keylark
