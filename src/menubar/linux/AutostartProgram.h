#pragma once
// How the autostart entry names the program to start: by its name when PATH finds this very
// program where it is installed, else by the path it was started by, symlinks kept, so that
// the entry survives an upgrade that moves the files behind a link that stays.

#include <string>

namespace keelbar {

// What the entry starts.
struct AutostartProgram {
    // The name that PATH finds, or an absolute path; empty when the program is not known.
    std::string program;
    bool byName = false;
    // Started from the build tree: the entry says that it starts a development build.
    bool developmentBuild = false;

    bool operator==(const AutostartProgram&) const = default;
};

// Where the running program is.
struct ProgramLocation {
    // The absolute path it was started by, symlinks kept; empty when unknown, or when that
    // path is not the running executable.
    std::string started;
    // The running executable, symlinks resolved.
    std::string running;
    // The file PATH finds under the program's name, symlinks kept; empty when none.
    std::string onPath;
    // Whether that file is the running executable.
    bool onPathIsRunning = false;
};

// Where this build puts the program.
struct ProgramInstallation {
    // The installed executable's name.
    std::string name;
    // The folder it is installed in.
    std::string binDir;
    // The build tree's folder of executables when the program runs from one, symlinks
    // resolved; empty for an installed program.
    std::string buildBinDir;
};

AutostartProgram autostartProgram(const ProgramLocation& location,
                                  const ProgramInstallation& installation);

}  // namespace keelbar
