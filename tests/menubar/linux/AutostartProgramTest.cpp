/*
 * Checks what an autostart entry should name as its program: the bare name, a path, or nothing.
 * autostartProgram compares where the running program was found with a fixed installation. Each
 * case gives one such location and the expected answer, and its description serves as the label in
 * test output.
 */
#include "menubar/linux/AutostartProgram.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

struct ProgramCase {
    const char* what;
    // In order: the path it was started by, the executable behind any links, what PATH finds for
    // the name, and whether that is this same program.
    ProgramLocation location;
    // In order: what to start, whether it is a bare name for PATH to resolve, and whether it is a
    // development build.
    AutostartProgram expected;

    // Makes a failing case print its description instead of its raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const ProgramCase& c) { return os << c.what; }
};

// The program's name, the folder it is installed in and the folder of the build tree.
const ProgramInstallation installation{"keelbar", "/usr/bin", "/home/u/keelbar/build/bin"};

class AutostartPrograms : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(AutostartPrograms, NameTheProgramAsTheDesktopWillFindIt) {
    EXPECT_EQ(autostartProgram(GetParam().location, installation), GetParam().expected);
}

// The bare name is used only if PATH finds this very program, in /usr/bin and under the name
// keelbar; a different folder, file name or program gives a path. The path it was started by comes
// before the resolved one, so an entry naming /opt/keelbar/bin/keelbar still works when the link
// moves to another version. The resolved path is used when the first is empty. The build tree
// outranks PATH: a program there is named by path and marked, even if PATH finds it.
INSTANTIATE_TEST_SUITE_P(
    Starts, AutostartPrograms,
    ::testing::Values(
        ProgramCase{"installed and found on PATH: by name",
                    {"/usr/bin/keelbar", "/usr/bin/keelbar", "/usr/bin/keelbar", true},
                    {"keelbar", true, false}},
        ProgramCase{"PATH finds another keelbar first: this one's path",
                    {"/usr/bin/keelbar", "/usr/bin/keelbar", "/home/u/.local/bin/keelbar", false},
                    {"/usr/bin/keelbar", false, false}},
        ProgramCase{"PATH finds it through a link outside the installed folder: the link",
                    {"/usr/local/bin/keelbar", "/opt/keelbar-0.1.0/bin/keelbar",
                     "/usr/local/bin/keelbar", true},
                    {"/usr/local/bin/keelbar", false, false}},
        ProgramCase{"started through a stable link to a versioned folder: the link, not the "
                    "version",
                    {"/opt/keelbar/bin/keelbar", "/opt/keelbar-0.1.0/bin/keelbar", "", false},
                    {"/opt/keelbar/bin/keelbar", false, false}},
        ProgramCase{"not on PATH at all: its path",
                    {"/srv/tools/keelbar", "/srv/tools/keelbar", "", false},
                    {"/srv/tools/keelbar", false, false}},
        ProgramCase{"how it was started is unknown: the running executable",
                    {"", "/opt/keelbar-0.1.0/bin/keelbar", "", false},
                    {"/opt/keelbar-0.1.0/bin/keelbar", false, false}},
        ProgramCase{
            "from the build tree: its path, marked as a development build",
            {"/home/u/keelbar/build/bin/keelbar", "/home/u/keelbar/build/bin/keelbar", "", false},
            {"/home/u/keelbar/build/bin/keelbar", false, true}},
        ProgramCase{"from the build tree even when PATH finds it there",
                    {"/home/u/keelbar/build/bin/keelbar", "/home/u/keelbar/build/bin/keelbar",
                     "/home/u/keelbar/build/bin/keelbar", true},
                    {"/home/u/keelbar/build/bin/keelbar", false, true}},
        ProgramCase{
            "a copy under another name on PATH in the installed folder: its path",
            {"/usr/bin/keelbar-test", "/usr/bin/keelbar-test", "/usr/bin/keelbar-test", true},
            {"/usr/bin/keelbar-test", false, false}},
        ProgramCase{"nothing known: nothing to start", {"", "", "", false}, {"", false, false}}),
    keelbar::testing::NamedByWhat());

}  // namespace
}  // namespace keelbar
