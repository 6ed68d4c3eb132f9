#pragma once
// The listing for programs: one JSON object per configuration and line, with its identifier,
// name, kind, state as a fixed ASCII word, connect time in UTC and address. Every text is
// written as a valid JSON string whatever bytes it holds.

#include <optional>
#include <string>
#include <string_view>

#include "model/Clock.h"
#include "model/VPNService.h"
#include "model/VPNStatus.h"

namespace keelbar::JSONListing {

// `text` as a JSON string, in its quotes: the quote, the backslash and every control
// character escaped (C0, DEL and C1, and U+2028 and U+2029, which some parsers take for line
// ends), every other character as it is, each ill-formed UTF-8 subpart as one U+FFFD.
std::string quoted(std::string_view text);

// The state's word: "connected", "connecting", "disconnecting", "disconnected", "failed" (the
// last start did not take), "waiting" (switched on, waiting for the lock or for the others
// to go down) or "unavailable" (the back end reports the configuration unusable).
std::string_view stateWord(VPNStatus status, bool waiting, bool lastAttemptFailed);

// `point` in ISO 8601 UTC to the second, "2026-12-19T08:05:09Z"; none before the epoch or
// past the year 9999.
std::optional<std::string> utcTime(TimePoint point);

// The object for `service` and a line feed. Its keys, in this order: "id", "name", "kind"
// (null where the back end does not say), "state", "connected_since" (null unless connected
// and the start is known) and "address" (null unless the back end reads one, as while
// connected). The same configurations and values as the tab-separated listing.
std::string line(const VPNService& service);

}  // namespace keelbar::JSONListing
