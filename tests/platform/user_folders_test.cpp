// The user's folders: the home from HOME before the password database, the
// XDG base folders from their variables or under the home, and the history
// placed by them in this very process's environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fakes/scoped_environment.hpp"
#include "fakes/temp_folder.hpp"
#include "platform/disk_files.hpp"
#include "platform/user_folders.hpp"
#include "real_world.hpp"

namespace keylark {
namespace {

// Only an absolute HOME counts. Unset, empty and relative values are all passed over for the
// password database, and with no entry there either the result is nullopt, not an empty path.
TEST(UserFolders, HomeFromHomeBeforeThePasswordDatabase) {
    struct Case {
        const char* name;
        const char* home;
        std::optional<std::string> passwordHome;
        std::optional<std::string> expected;
        bool asksPasswordDatabase;
    } cases[] = {
        {"Home", "/home/ann", "/home/pw", "/home/ann", false},
        {"Unset", nullptr, "/home/pw", "/home/pw", true},
        {"Empty", "", "/home/pw", "/home/pw", true},
        {"Relative", "ann", "/home/pw", "/home/pw", true},
        {"Neither", nullptr, std::nullopt, std::nullopt, true},
        {"HomeWithoutPasswordEntry", "/srv/ann", std::nullopt, "/srv/ann", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // The lookup is handed in as a callback, so the test can see whether it ran as well as
        // what it gave. With HOME=/home/ann it must not run at all, even though it would have had
        // an answer.
        const auto home = userHome(c.home, [&] {
            asked = true;
            return c.passwordHome;
        });
        EXPECT_EQ(home, c.expected);
        EXPECT_EQ(asked, c.asksPasswordDatabase);
    }
}

// The variable wins when it is absolute, and then no home is needed: "/s" without a home gives
// "/s". Otherwise the folder goes under the home with exactly one slash between, so both
// "/home/ann" and "/home/ann/" give "/home/ann/.local/state", and "/" gives "/.local/state".
TEST(UserFolders, BaseFolderFromItsVariableOrUnderTheHome) {
    struct Case {
        const char* name;
        const char* variable;
        std::optional<std::string> home;
        std::optional<std::string> expected;
    } cases[] = {
        {"Variable", "/var/state", "/home/ann", "/var/state"},
        {"Unset", nullptr, "/home/ann", "/home/ann/.local/state"},
        {"Empty", "", "/home/ann", "/home/ann/.local/state"},
        {"RelativeIsIgnored", "state", "/home/ann", "/home/ann/.local/state"},
        {"HomeWithSlash", nullptr, "/home/ann/", "/home/ann/.local/state"},
        {"RootHome", nullptr, "/", "/.local/state"},
        {"NoHome", nullptr, std::nullopt, std::nullopt},
        {"VariableWithoutHome", "/s", std::nullopt, "/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(baseFolder(c.variable, c.home, ".local/state"), c.expected);
    }
}

using fakes::ScopedEnvironment;

TEST(UserFolders, TheHistoryFollowsATemporaryHome) {
    fakes::TempFolder home("keylark-home");
    const std::string homePath = home.path.string();
    // Each XDG variable is set here, if only to nothing, so that values from the environment the
    // tests run in cannot decide the result. The empty XDG_CACHE_HOME has to act like an absent
    // one and lead to .cache under the home.
    ScopedEnvironment environment({{"HOME", homePath.c_str()},
                                   {"XDG_STATE_HOME", nullptr},
                                   {"XDG_CONFIG_HOME", nullptr},
                                   {"XDG_CACHE_HOME", ""}});
    EXPECT_EQ(realPlaces().history.path, homePath + "/.local/state/keylark/history.sqlite3");
    EXPECT_EQ(stateFolder(), homePath + "/.local/state");
    EXPECT_EQ(configFolder(), homePath + "/.config");
    EXPECT_EQ(cacheFolder(), homePath + "/.cache");

    // This one lies on top of the first environment and, being declared later, is destroyed before
    // it. HOME still names the temporary folder, so the new paths show that the variables come
    // before the home.
    ScopedEnvironment state({{"XDG_STATE_HOME", "/elsewhere/state"}, {"XDG_CONFIG_HOME", "/elsewhere/config"}});
    EXPECT_EQ(realPlaces().history.path, "/elsewhere/state/keylark/history.sqlite3");
    EXPECT_EQ(configFolder(), "/elsewhere/config");
}

// Without an absolute HOME the password database gives the home, so that a
// history is found when HOME was dropped or mangled.
TEST(UserFolders, WithoutAnAbsoluteHomeThePasswordDatabaseDecides) {
    // XDG_STATE_HOME has to be out of the way too, since an absolute value would place the history
    // without asking for a home.
    ScopedEnvironment environment({{"HOME", "relative/home"}, {"XDG_STATE_HOME", nullptr}});
    const HistoryPath path = realPlaces().history;
    // Whether the user has a password entry depends on the machine, so both outcomes are accepted:
    // a path under that home, or the error. homeFolder runs under the same relative HOME and
    // therefore gives the home that the history should be using.
    if (const std::optional<std::string> passwordHome = homeFolder())
        EXPECT_EQ(path.path, *passwordHome + "/.local/state/keylark/history.sqlite3");
    else
        EXPECT_EQ(path.error, "no home folder: HOME is not an absolute path and the password database has none");
}

}  // namespace
}  // namespace keylark
