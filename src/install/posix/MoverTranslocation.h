#pragma once
// The system's translocation query, looked up by name in a library opened at run time. On
// this host a URL crosses the call as its NUL-terminated path, and the original path comes
// back as a string the caller frees.

#include <string>

#include "install/MoverTypes.h"

namespace keelbar::MoverTranslocation {

// Opens `library` (never closed), finds both functions, asks whether `bundlePath` is
// translocated and, only then, where it came from.
TranslocationAnswers query(const std::string& library, const std::string& bundlePath);

}  // namespace keelbar::MoverTranslocation
