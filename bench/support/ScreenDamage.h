#pragma once
// What the X server draws anywhere on the screen, through the DAMAGE extension on the root
// window: one event for each drawing request, with the rectangle it touched. The measuring
// programs use it to tell when a window they saw appear has been drawn, and its drawing has
// settled.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

namespace keelbar::bench {

class ScreenDamage {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts reporting the drawing on `root`'s screen; available() says whether the server
    // has the extension.
    ScreenDamage(xcb_connection_t* connection, xcb_window_t root) : connection_(connection) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_damage_id);
        if (!extension || !extension->present) return;
        std::free(xcb_damage_query_version_reply(
            connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        firstEvent_ = extension->first_event;
        xcb_damage_create(connection, xcb_generate_id(connection), root,
                          XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        available_ = true;
    }

    bool available() const { return available_; }

    // The rectangle, in root coordinates, that `event` reports drawn; none for other events.
    std::optional<xcb_rectangle_t> drawnArea(const xcb_generic_event_t* event) const {
        if (!available_ || (event->response_type & 0x7f) != firstEvent_ + XCB_DAMAGE_NOTIFY) {
            return std::nullopt;
        }
        return reinterpret_cast<const xcb_damage_notify_event_t*>(event)->area;
    }

    // Waits until nothing has been drawn into `area` for `quiet`, taking every event that
    // comes meanwhile; the time of the last drawing there, or none when none came before
    // `deadline`.
    std::optional<Clock::time_point> lastDrawingIn(const xcb_rectangle_t& area,
                                                   Clock::duration quiet,
                                                   Clock::time_point deadline) const {
        std::optional<Clock::time_point> last;
        for (;;) {
            const Clock::time_point now = Clock::now();
            const Clock::time_point until = last ? std::min(*last + quiet, deadline) : deadline;
            if (now >= until) return last;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto drawn = drawnArea(event);
                std::free(event);
                if (drawn && meet(*drawn, area)) last = Clock::now();
            }
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(std::max<long long>(1, wait.count())));
        }
    }

  private:
    static bool meet(const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }

    xcb_connection_t* connection_;
    bool available_ = false;
    std::uint8_t firstEvent_ = 0;
};

}  // namespace keelbar::bench
