// Clicks at a point of the X display through the XTEST extension and prints the
// milliseconds until a new override-redirect window (a pop-up menu) is mapped; with
// --painted, also those until its drawing has settled: the last drawing into its rectangle
// that no other follows within 150 ms (the DAMAGE extension). Exits 1 when no menu is mapped,
// or with --painted drawn, within five seconds. Usage: keelbar_click_to_menu [--painted] X Y
// [BUTTON] (1, the left one, by default).

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/support/ScreenDamage.h"

namespace {

using Clock = std::chrono::steady_clock;

void fakeButton(xcb_connection_t* connection, xcb_window_t root, std::uint8_t type,
                std::uint8_t button) {
    xcb_test_fake_input(connection, type, button, XCB_CURRENT_TIME, root, 0, 0, 0);
}

std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometryOf(
    xcb_connection_t* connection, xcb_window_t window) {
    return {xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
            &std::free};
}

bool isOverrideRedirect(xcb_connection_t* connection, xcb_window_t window) {
    const auto cookie = xcb_get_window_attributes(connection, window);
    // The reply is malloc'ed, hence free as the deleter. It is null when the window is already
    // destroyed, which counts as no menu.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->override_redirect;
}

}  // namespace

int main(int argc, char** argv) {
    const bool painted = argc > 1 && std::strcmp(argv[1], "--painted") == 0;
    if (painted) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: keelbar_click_to_menu [--painted] X Y [BUTTON]\n");
        return 2;
    }
    const auto button = static_cast<std::uint8_t>(argc == 4 ? std::atoi(argv[3]) : 1);
    const auto x = static_cast<std::int16_t>(std::atoi(argv[1]));
    const auto y = static_cast<std::int16_t>(std::atoi(argv[2]));
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t root = screen->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const keelbar::bench::ScreenDamage damage(connection, root);
    if (painted && !damage.available()) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, x, y);
    // The warp and the subscription are in place before the clock starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const auto start = Clock::now();
    fakeButton(connection, root, XCB_BUTTON_PRESS, button);
    fakeButton(connection, root, XCB_BUTTON_RELEASE, button);
    xcb_flush(connection);
    const auto deadline = start + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && isOverrideRedirect(connection, window)) {
                const std::chrono::duration<double, std::milli> took = Clock::now() - start;
                if (!painted) {
                    std::printf("%.2f\n", took.count());
                    xcb_disconnect(connection);
                    return 0;
                }
                // A pop-up's parent is the root: its position is in root coordinates.
                const auto geometry = geometryOf(connection, window);
                if (!geometry) {
                    xcb_disconnect(connection);
                    return 1;
                }
                const xcb_rectangle_t area{geometry->x, geometry->y, geometry->width,
                                           geometry->height};
                const auto drawn =
                    damage.lastDrawingIn(area, std::chrono::milliseconds(150), deadline);
                if (!drawn) {
                    xcb_disconnect(connection);
                    return 1;
                }
                const std::chrono::duration<double, std::milli> toPaint = *drawn - start;
                std::printf("%.2f %.2f\n", took.count(), toPaint.count());
                xcb_disconnect(connection);
                return 0;
            }
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, 50);
    }
    xcb_disconnect(connection);
    return 1;
}
