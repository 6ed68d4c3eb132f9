#pragma once
// Runs the program as a menu-bar application until the user quits; returns the exit status.

namespace keelbar {

int runMenuBarMode(int argc, char** argv);

}  // namespace keelbar
