#pragma once
// Asks whether a display server listens at an endpoint, by connecting to it and hanging up.

#include "main/DisplayPlan.h"

namespace keelbar {

// True when a connection to `endpoint` is accepted within about a second.
bool displayAnswers(const DisplayEndpoint& endpoint);

// True when the plan needs no server or any of its endpoints answers.
bool displayAvailable(const DisplayPlan& plan);

}  // namespace keelbar
