// The commands' world as main makes it, over a temporary history and
// temporary folders, with standard output written into a string.
#pragma once

#include <optional>
#include <string>

#include "fakes/history_fixture.hpp"
#include "real_world.hpp"

namespace keylark::fakes {

struct TestWorld {
    explicit TestWorld(const std::string& historyFile, std::optional<std::string> bundledFolder = std::nullopt,
                       std::string temporaryFolder = "/tmp")
        : world(worldAt({{historyFile, ""},
                         std::move(bundledFolder),
                         std::move(temporaryFolder),
                         "/usr/share/dict/words",
                         std::nullopt,
                         std::nullopt})) {
        world.standardOutput.write = [this](std::string_view text) {
            output += text;
            return true;
        };
        world.standardOutput.flush = [] { return std::string(); };
        world.today = sampleToday;
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World world;
    std::string output;  // what the commands wrote on standard output
};

}  // namespace keylark::fakes
