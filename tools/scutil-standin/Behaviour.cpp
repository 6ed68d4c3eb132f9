/*
 * Maps each behaviour to its word and back through one table, so that the two directions agree.
 */
#include "tools/scutil-standin/Behaviour.h"

#include "tools/scutil-standin/Words.h"

namespace keelbar::standin {

namespace {

// A new behaviour needs a row here and a higher count.
constexpr Words<Behaviour, 4> words{{{
    {Behaviour::normal, "normal"},
    {Behaviour::refuse, "refuse"},
    {Behaviour::fail, "fail"},
    {Behaviour::invalid, "invalid"},
}}};

}  // namespace

std::string_view behaviourName(Behaviour behaviour) {
    return words.of(behaviour);
}

std::optional<Behaviour> behaviourNamed(std::string_view name) {
    return words.named(name);
}

}  // namespace keelbar::standin
