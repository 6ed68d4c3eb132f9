/*
 * Checks that a configuration's status reads the same whether it is worded straight from a reading
 * or by a service that has applied that reading. Each row is turned into a `VPNConfiguration`,
 * passed through both paths with the same fake clock, and compared with one expected English text.
 */
#include "model/ShownStatus.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVPNBackend.h"

namespace keelbar {
namespace {

using S = VPNStatus;

// A configuration as read, and what the listing shows of it.
struct ReadingCase {
    const char* what;
    VPNStatus status;
    // Changes the text only when the status is disconnected: with "refused", an invalid row still
    // reads "Unavailable" and a connected one still shows its time.
    std::optional<std::string> failure;
    // Seconds the connection has been up, when the back end knows.
    std::optional<double> upFor;
    const char* shown;

    friend std::ostream& operator<<(std::ostream& os, const ReadingCase& c) { return os << c.what; }
};

class ShownStatusOfReading : public ::testing::TestWithParam<ReadingCase> {
  protected:
    testing::FakeVPNBackend backend;
    testing::FakeClock clock;
    const Untranslated english{};
};

// A configuration listed straight from its reading reads as its service does once it has
// taken in that reading.
TEST_P(ShownStatusOfReading, ReadsAsTheServiceThatTookItIn) {
    const ReadingCase& c = GetParam();
    VPNConfiguration read;
    read.id = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
    read.name = "Office";
    read.status = c.status;
    read.failure = c.failure;
    // The start is set back from the fake clock, which then stands still, so the time shown is
    // exact: 61 s gives 1:01, and 3723.5 s gives 1:02:03 with the half second dropped. Without
    // `upFor` the start stays unset and no time is shown.
    if (c.upFor) read.connectedSince = clock.current - Seconds(*c.upFor);

    VPNService service({backend, clock}, read.id, read.name);
    service.apply(read);
    // Both texts are held to the literal, not just to each other, so a mistake common to both
    // paths fails as well.
    EXPECT_EQ(ShownStatus::ofReading(read).text(english, clock), c.shown);
    EXPECT_EQ(service.statusText(english), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShownStatusOfReading,
    ::testing::Values(
        ReadingCase{"down", S::disconnected, std::nullopt, std::nullopt, "Not connected"},
        ReadingCase{"down after a failed start", S::disconnected, "refused", std::nullopt,
                    "Couldn’t connect"},
        ReadingCase{"unavailable after a failed start", S::invalid, "refused", std::nullopt,
                    "Unavailable"},
        ReadingCase{"up after a refused stop", S::connected, "refused", 61.0, "Connected · 1:01"},
        ReadingCase{"up for over an hour", S::connected, std::nullopt, 3723.5,
                    "Connected · 1:02:03"},
        ReadingCase{"up since a time not known", S::connected, std::nullopt, std::nullopt,
                    "Connected"},
        ReadingCase{"coming up with an old failure", S::connecting, "refused", std::nullopt,
                    "Connecting…"},
        ReadingCase{"going down", S::disconnecting, std::nullopt, std::nullopt, "Disconnecting…"}),
    testing::NamedByWhat());

}  // namespace
}  // namespace keelbar
