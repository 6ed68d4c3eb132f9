#pragma once
// The answers of the system's translocation query for the bundle, asked in this order; a step
// that was not reached keeps its false or empty value.

#include <optional>
#include <string>

namespace keelbar {

struct TranslocationAnswers {
    bool libraryOpened = false;
    bool functionsFound = false;  // both query functions, looked up before either is called
    bool queryWorked = false;
    bool translocated = false;
    std::optional<std::string> originalPath;
};

}  // namespace keelbar
