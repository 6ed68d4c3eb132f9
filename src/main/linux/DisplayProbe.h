#pragma once
// Asks whether a display server listens at an endpoint, by connecting to it and hanging up.

#include "main/DisplayPlan.h"
#include "main/DisplayStart.h"

namespace keelbar {

// True when a connection to `endpoint` is accepted within about a second.
bool displayAnswers(const DisplayEndpoint& endpoint);

// Which of the plan's servers answer at any of their endpoints; a Wayland socket the plan was
// handed counts as answering.
DisplayAnswers answeringServers(const DisplayPlan& plan);

}  // namespace keelbar
