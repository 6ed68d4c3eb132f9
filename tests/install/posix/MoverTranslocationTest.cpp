/*
 * Queries stub libraries and checks that the source is the origin only when the whole query
 * succeeds, and the bundle's own path otherwise. The stubs count the calls for an origin, which
 * shows whether it was asked for as well as what came of it.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "install/Mover.h"
#include "install/posix/MoverTranslocation.h"

namespace keelbar {
namespace {

// Returns the library's own count, or -1 when the library or its counter can't be found. The
// handle is never closed, so the library stays loaded and the count carries on between calls.
int originalPathCalls(const char* library) {
    void* handle = ::dlopen(library, RTLD_LAZY);
    if (handle == nullptr) return -1;
    const auto calls =
        reinterpret_cast<int (*)()>(::dlsym(handle, "translocationStubOriginalPathCalls"));
    return calls == nullptr ? -1 : calls();
}

TEST(MoverTranslocation, FallsBackToTheBundleUnlessTheQueryGivesAnOrigin) {
    const std::string downloads = "/home/a/Downloads/Keelbar.app";
    struct Case {
        const char* name;
        std::string library;
        std::string bundle;
        std::string source;
        bool askedForOrigin;
    };
    const Case cases[] = {
        {"library missing", std::string(Mover::securityLibrary), "/translocated/Keelbar.app",
         "/translocated/Keelbar.app", false},
        {"first function missing", STUB_NO_IS_TRANSLOCATED, "/translocated/Keelbar.app",
         "/translocated/Keelbar.app", false},
        {"second function missing", STUB_NO_ORIGINAL_PATH, "/translocated/Keelbar.app",
         "/translocated/Keelbar.app", false},
        {"query fails", STUB_FULL, "/fails/Keelbar.app", "/fails/Keelbar.app", false},
        {"not translocated", STUB_FULL, "/opt/Keelbar.app", "/opt/Keelbar.app", false},
        {"origin unknown", STUB_FULL, "/lost/Keelbar.app", "/lost/Keelbar.app", true},
        {"translocated", STUB_FULL, "/translocated/Keelbar.app", downloads, true},
    };
    for (const auto& c : cases) {
        // Several cases share one stub and its running count, so only the difference across the
        // query tells what this case did.
        const int before = originalPathCalls(c.library.c_str());
        const TranslocationAnswers answers = MoverTranslocation::query(c.library, c.bundle);
        EXPECT_EQ(Mover::source(c.bundle, answers), c.source) << c.name;
        // Without a counter there is nothing to compare, as when the library can't be loaded.
        if (before >= 0) {
            EXPECT_EQ(originalPathCalls(c.library.c_str()) - before, c.askedForOrigin ? 1 : 0)
                << c.name;
        }
    }
}

// The answers mark successive stages: library opened, functions found, query worked. Each query
// here stops at a different one.
TEST(MoverTranslocation, ReportsHowFarTheQueryGot) {
    EXPECT_FALSE(MoverTranslocation::query("/no/such/library.so", "/x.app").libraryOpened);
    const auto missing = MoverTranslocation::query(STUB_NO_ORIGINAL_PATH, "/translocated/x.app");
    EXPECT_TRUE(missing.libraryOpened);
    EXPECT_FALSE(missing.functionsFound);
    const auto failed = MoverTranslocation::query(STUB_FULL, "/fails/x.app");
    EXPECT_TRUE(failed.functionsFound);
    EXPECT_FALSE(failed.queryWorked);
}

}  // namespace
}  // namespace keelbar
