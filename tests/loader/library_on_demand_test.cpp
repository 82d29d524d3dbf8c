// A library opened when first needed: its functions found by name, or one
// line that says why it could not be opened, given the same way every time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "loader/library_on_demand.hpp"

namespace keylark {
namespace {

// The first test follows a successful open from null pointers to working functions, and the second
// checks the refusals.
TEST(LibraryOnDemand, FindsItsFunctionsWhenOpened) {
    double (*cosine)(double) = nullptr;
    double (*squareRoot)(double) = nullptr;
    // Each name is paired with a slot for a local pointer, which a successful open fills in, so
    // the pointers must still exist then.
    const LibraryFunction functions[] = {{"cos", functionSlot(cosine)}, {"sqrt", functionSlot(squareRoot)}};
    LibraryOnDemand library{"libm.so.6", functions, {}, {}};
    EXPECT_EQ(cosine, nullptr) << "nothing is looked up before it is opened";
    EXPECT_EQ(openLibrary(library), "");
    // Asserted, not just expected, because the calls below would go through a null pointer.
    ASSERT_NE(cosine, nullptr);
    ASSERT_NE(squareRoot, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    // 6.25 is 2.5 squared and both are exact in binary, so no tolerance is needed.
    EXPECT_EQ(squareRoot(6.25), 2.5);
    EXPECT_EQ(openLibrary(library), "");
}

TEST(LibraryOnDemand, SaysWhyItCannotBeOpened) {
    struct Case {
        const char* name;
        const char* fileName;
        const char* function;
        // Only the start is compared, since the system loader's own text may go on after it, as it
        // does for a missing file.
        std::string problemStart;
    };
    const Case cases[] = {
        {"NoSuchLibrary", "libkeylark-no-such-library.so.0", "cos",
         "cannot load libkeylark-no-such-library.so.0: cannot open shared object file"},
        {"NoSuchFunction", "libm.so.6", "keylark_no_such_function",
         "cannot load libm.so.6: no function keylark_no_such_function in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* address = nullptr;
        const LibraryFunction functions[] = {{c.function, &address}};
        LibraryOnDemand library{c.fileName, functions, {}, {}};
        const std::string problem = openLibrary(library);
        EXPECT_TRUE(problem.starts_with(c.problemStart)) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
        EXPECT_EQ(openLibrary(library), problem) << "the first answer stands";
    }
}

}  // namespace
}  // namespace keylark
