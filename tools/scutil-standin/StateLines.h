#pragma once
// The lines of the stand-in's state file, read where they lie in its text, so that a command
// about one configuration, or one that looks at each configuration once, needs no copy of the
// whole state. The whole-state reader (StateFormat::parse) is built on the same reading, so
// both accept the same files and word the same errors.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/scutil-standin/Configuration.h"

namespace keelbar::standin::StateLines {

// A configuration line as it is written: views into the text it was read from.
struct ConfigurationText {
    std::string_view line;  // the whole line, without its line feed
    std::string_view id;    // in the case it was written in
    Behaviour behaviour = Behaviour::normal;
    Phase phase = Phase::disconnected;
    double since = 0;
    std::string_view address;
    std::string_view name;  // still escaped
};

// Given each configuration line, and the file's delay wherever its line is.
using Visitor = std::function<void(const ConfigurationText& configuration, double delay)>;

struct Reading {
    std::string error;  // what is wrong, with its line number; empty for a whole state file
    double delay = 0;
};

// Reads and checks the whole text without throwing, handing each configuration line to `visit`
// in the file's order. Once the error is set, what was visited is to be thrown away.
Reading read(std::string_view text, const Visitor& visit);

struct Found {
    ConfigurationText configuration;
    std::size_t index = 0;  // its place in the list
    double delay = 0;
};

// The configuration line with this identifier (in either case), found by splitting lines only
// until it and the delay line are found. The header, the delay line, the line found and the end
// line are checked; the lines passed over only for their keyword. None when any of that is wrong
// or no line has the identifier: then only `read` can tell why.
std::optional<Found> find(std::string_view text, std::string_view id);

// Whether two identifiers are the same, ignoring case.
bool sameID(std::string_view one, std::string_view other);

// The configuration a line holds, its identifier in upper case and its name unescaped.
Configuration configurationOf(const ConfigurationText& configuration);

// Appends the name a line holds, unescaped; for a line that `read` or `find` gave.
void appendName(std::string& out, std::string_view escapedName);
// Appends an identifier that isServiceID accepts, in upper case.
void appendServiceID(std::string& out, std::string_view id);

// Appends the line of a configuration, its line feed included.
void appendLine(std::string& out, const Configuration& configuration);
// Appends a line read from the file with another phase and start time, its line feed included.
void appendLine(std::string& out, const ConfigurationText& configuration, Phase phase,
                double since);

}  // namespace keelbar::standin::StateLines
