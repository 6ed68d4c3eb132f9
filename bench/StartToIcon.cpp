// Starts a tray program on the X display and prints the milliseconds from its start until its
// icon is docked (a window leaves the root for the tray's, which reparents the icons it
// embeds) and until the tray's panel is drawn with it: the last drawing into the panel's strip
// of the screen that no other follows within 150 ms (the DAMAGE extension). Then ends the
// program (SIGTERM) and waits for it. The program's output goes to /dev/null. Exits 1 when no
// icon is docked, or drawn, within ten seconds. Usage: keelbar_start_to_icon PROGRAM
// [ARGUMENT...]

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "bench/support/ScreenDamage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The child of the root that holds `window`, the tray's panel for an embedded icon.
xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    for (;;) {
        Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
            &std::free);
        if (!tree || tree->parent == root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
}

std::optional<pid_t> start(char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return std::nullopt;
    return pid;
}

void end(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: keelbar_start_to_icon PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    // A window reparented away from the root is reported to the root's substructure.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const keelbar::bench::ScreenDamage damage(connection, root);
    if (!damage.available()) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    // The subscriptions are in place before the clock starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const auto started = Clock::now();
    const std::optional<pid_t> child = start(argv + 1);
    if (!child) {
        std::fprintf(stderr, "%s could not be started\n", argv[1]);
        return 2;
    }
    const auto deadline = started + std::chrono::seconds(10);
    std::optional<xcb_window_t> dockedIn;
    Clock::time_point docked;
    while (!dockedIn && Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
                const auto* moved = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                if (moved->parent != root) {
                    docked = Clock::now();
                    dockedIn = moved->parent;
                }
            }
            std::free(event);
            if (dockedIn) break;
        }
        if (dockedIn) break;
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, 50);
    }
    std::optional<Clock::time_point> drawn;
    if (dockedIn) {
        // The panel may widen and move for the new icon, but keeps its strip of the screen.
        const xcb_window_t panel = topLevelOf(connection, root, *dockedIn);
        Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, panel), nullptr),
            &std::free);
        if (geometry) {
            const xcb_rectangle_t strip{0, geometry->y, screen->width_in_pixels, geometry->height};
            drawn = damage.lastDrawingIn(strip, std::chrono::milliseconds(150), deadline);
        }
    }
    end(*child);
    xcb_disconnect(connection);
    if (!drawn) return 1;
    const std::chrono::duration<double, std::milli> toDock = docked - started;
    const std::chrono::duration<double, std::milli> toDrawn = *drawn - started;
    std::printf("%.2f %.2f\n", toDock.count(), toDrawn.count());
    return 0;
}
