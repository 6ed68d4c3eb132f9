/*
 * Fills in the answers stage by stage and returns at the first stage that fails, so the fields of
 * later stages keep their defaults. A reader should therefore check them in the same order:
 * library, functions, query, result.
 */
#include "install/posix/MoverTranslocation.h"

#include <dlfcn.h>

#include <cstdlib>

namespace keelbar::MoverTranslocation {

namespace {

using IsTranslocated = unsigned char (*)(const char* url, unsigned char* isTranslocated,
                                         void** error);
using CreateOriginalPath = char* (*)(const char* url, void** error);

}  // namespace

TranslocationAnswers query(const std::string& library, const std::string& bundlePath) {
    TranslocationAnswers answers;
    void* handle = ::dlopen(library.c_str(), RTLD_LAZY);
    answers.libraryOpened = handle != nullptr;
    if (!answers.libraryOpened) return answers;

    void* isTranslocatedSymbol = ::dlsym(handle, "SecTranslocateIsTranslocatedURL");
    void* originalPathSymbol = ::dlsym(handle, "SecTranslocateCreateOriginalPathForURL");
    // Both symbols are required before either is called, so a library with only one of them counts
    // as having none.
    answers.functionsFound = isTranslocatedSymbol != nullptr && originalPathSymbol != nullptr;
    if (!answers.functionsFound) return answers;
    const auto isTranslocated = reinterpret_cast<IsTranslocated>(isTranslocatedSymbol);
    const auto originalPath = reinterpret_cast<CreateOriginalPath>(originalPathSymbol);

    // Starting from 0 means that a failed call which leaves the flag unwritten reads as not
    // translocated.
    unsigned char flag = 0;
    answers.queryWorked = isTranslocated(bundlePath.c_str(), &flag, nullptr) != 0;
    answers.translocated = flag != 0;
    if (!answers.queryWorked || !answers.translocated) return answers;

    // A null result leaves the original path at its default, though the bundle is still reported
    // as translocated.
    if (char* original = originalPath(bundlePath.c_str(), nullptr)) {
        answers.originalPath = original;
        std::free(original);
    }
    return answers;
}

}  // namespace keelbar::MoverTranslocation
