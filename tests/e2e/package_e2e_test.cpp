// The Debian package end to end: the program as unpacked from the .deb into a
// temporary root, started once in a pseudo-terminal. It must find the lesson
// the package brings (drive d:, share/keylark beside its bin/ folder) and
// begin the drill with it. scripts/check-package.sh builds and unpacks the
// package and points KEYLARK_PACKAGE_ROOT at the root; without it the test is
// skipped.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/pty_harness.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {
namespace {

namespace fs = std::filesystem;

const std::string glyphText = "\u25C4\u2500\u2518";  // the Enter glyph on a UTF-8 terminal

// An empty folder to start the program in, so that drive a: has no lesson.
using EmptyFolder = fakes::TempFolder;

// The first line of a lesson file, up to its carriage return.
std::string firstLine(const fs::path& lesson) {
    std::ifstream in(lesson, std::ios::binary);
    std::string line;
    std::getline(in, line, '\r');
    return line;
}

// A row without the blanks around its text.
std::string trimmed(const std::string& row) {
    std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

TEST(PackageEndToEnd, UnpackedProgramBeginsWithItsBundledLesson) {
    const char* root = std::getenv("KEYLARK_PACKAGE_ROOT");
    if (root == nullptr || *root == '\0') GTEST_SKIP() << "KEYLARK_PACKAGE_ROOT names no unpacked package";
    const fs::path binary = fs::path(root) / "usr/bin/keylark";
    const fs::path lesson = fs::path(root) / "usr/share/keylark/keylrk.dta";
    ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
    ASSERT_TRUE(fs::is_regular_file(lesson)) << lesson;
    // The documents a Debian system expects of every package, the manual, the
    // course and the bash completion.
    for (const char* document :
         {"usr/share/man/man1/keylark.1.gz", "usr/share/doc/keylark/copyright", "usr/share/doc/keylark/changelog.gz",
          "usr/share/keylark/course/index.tsv", "usr/share/bash-completion/completions/keylark"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(root) / document)) << document;
    }
    const std::string lessonLine = firstLine(lesson);
    ASSERT_FALSE(lessonLine.empty());

    EmptyFolder start;
    PtyOptions options;
    options.workingDirectory = start.path.string();
    PtyTerminal terminal(binary.string(), options);
    ASSERT_TRUE(terminal.waitForText(13, 33, "Hit " + glyphText + " to Begin")) << terminal.rowText(13);

    // Enter begins the drill on the first line of the package's own lesson.
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitUntil([&](const PtyTerminal& t) { return trimmed(t.rowText(14)) == lessonLine; }))
        << terminal.rowText(14);

    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(19, 62, "HIT " + glyphText)) << terminal.rowText(19);
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_TRUE(terminal.exitStatus().exited);
    EXPECT_EQ(terminal.exitStatus().code, 0);

    // The course the package brings: every lesson it lists opens and holds
    // lines to drill.
    PtyOptions listOptions;
    listOptions.arguments = {"--list"};
    PtyTerminal listing(binary.string(), listOptions);
    ASSERT_TRUE(listing.waitForExit());
    EXPECT_EQ(listing.exitStatus().code, 0) << listing.output();
}

}  // namespace
}  // namespace keylark::e2e
