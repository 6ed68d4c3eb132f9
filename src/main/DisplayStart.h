#pragma once
// How the tray starts on the display servers a plan names, once it is known which of them
// answer and whether the toolkit has its Wayland platform plugin: as the environment says, on
// X11 in place of a Wayland the toolkit cannot speak, or not at all, saying why. Decided
// before the toolkit is loaded, which would end the process instead.

#include "main/DisplayPlan.h"

namespace keelbar {

// Which of the plan's servers answer where it says they listen.
struct DisplayAnswers {
    bool x11 = false;
    // A Wayland socket handed over counts as answering.
    bool wayland = false;

    bool operator==(const DisplayAnswers&) const = default;
};

enum class DisplayStart {
    // The toolkit is given the environment as it is.
    asPlanned,
    // The toolkit is told to use X11 (XWayland on a Wayland desktop): it would try Wayland
    // first, without the plugin for it.
    x11Instead,
    // Nothing the tray could show on answers.
    noDisplay,
    // Only Wayland answers, or only Wayland was asked for, and the toolkit cannot speak it.
    noWaylandPlugin,
};

// A platform the user named is kept: the toolkit moves along the user's list itself, and a
// list that names Wayland alone is not turned into X11.
DisplayStart displayStart(const DisplayPlan& plan, DisplayAnswers answers,
                          bool waylandPluginInstalled);

}  // namespace keelbar
