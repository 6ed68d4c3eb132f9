/*
 * Keeps phases and their words in one table, so serialising and parsing agree.
 */
#include "tools/scutil-standin/Phase.h"

#include "tools/scutil-standin/Words.h"

namespace keelbar::standin {

namespace {

// These words are stored in state files; renaming one makes existing files fail as "unknown
// phase".
constexpr Words<Phase, 4> words{{{
    {Phase::disconnected, "disconnected"},
    {Phase::connecting, "connecting"},
    {Phase::connected, "connected"},
    {Phase::disconnecting, "disconnecting"},
}}};

}  // namespace

std::string_view phaseName(Phase phase) {
    return words.of(phase);
}

std::optional<Phase> phaseNamed(std::string_view name) {
    return words.named(name);
}

}  // namespace keelbar::standin
