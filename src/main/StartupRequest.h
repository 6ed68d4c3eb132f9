#pragma once
// What a start asks for, from its first argument alone: one of the four command words, the
// usage text, the version, or else the tray.

namespace keelbar {

enum class StartupRequest { command, help, version, menuBar };

// `firstArgument` is the argument after the program's path, null when there is none.
StartupRequest startupRequest(const char* firstArgument);

}  // namespace keelbar
