#pragma once
// Whether the tray can have a display, decided before the desktop toolkit is loaded: which
// display servers the environment names and where they listen, so that a start without any
// says so instead of failing inside the toolkit.

#include <optional>
#include <string>
#include <vector>

namespace keelbar {

// The display servers the tray can run on.
enum class DisplayServer { x11, wayland };

// One place a display server may listen.
struct DisplayEndpoint {
    enum class Kind {
        // A socket file.
        unixSocket,
        // A name in Linux's abstract socket namespace.
        abstractSocket,
        tcp,
    };

    Kind kind = Kind::unixSocket;
    // The path, the abstract name, or the host name.
    std::string address;
    // The TCP port; 0 for sockets.
    unsigned port = 0;
    // Whose endpoint it is.
    DisplayServer server = DisplayServer::x11;

    bool operator==(const DisplayEndpoint&) const = default;
};

struct DisplayPlan {
    // The toolkit is asked for a platform that needs no display server (offscreen, a frame
    // buffer, VNC), or is given a connected socket: nothing to check.
    bool needsNoServer = false;
    // Any one of them answering is enough.
    std::vector<DisplayEndpoint> endpoints;
    // What was looked for, for the message when nothing answers: an X11 server (at DISPLAY,
    // empty when unset) and a Wayland compositor (at WAYLAND_DISPLAY, empty for the default).
    bool x11 = false;
    std::string display;
    bool wayland = false;
    std::string waylandDisplay;
    // The platform was named (QT_QPA_PLATFORM or "-platform"), not left to the toolkit.
    bool platformGiven = false;
    // Among the named platforms is one that needs no display server.
    bool serverlessPlatform = false;
    // WAYLAND_SOCKET hands over a connected Wayland socket.
    bool waylandSocket = false;
    // The Wayland platforms the toolkit tries, by name: "wayland" when it chooses itself.
    std::vector<std::string> waylandPlatforms;

    bool operator==(const DisplayPlan&) const = default;
};

// The environment's values, each null when unset.
struct DisplayEnvironment {
    // QT_QPA_PLATFORM, or the argument of a "-platform" option, which wins.
    const char* platform = nullptr;
    const char* display = nullptr;
    const char* waylandDisplay = nullptr;
    const char* waylandSocket = nullptr;
    const char* runtimeDir = nullptr;
};

DisplayPlan displayPlan(const DisplayEnvironment& environment);

// The "-platform NAME" option of the toolkit among the program's arguments; null when none.
const char* platformOption(int argc, char** argv);

}  // namespace keelbar
