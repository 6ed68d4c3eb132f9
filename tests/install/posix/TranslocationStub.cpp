// A stand-in for the security library's translocation query, answering by the path it is
// given: below /fails/ the query fails, below /translocated/ the bundle came from Downloads,
// below /lost/ it is translocated but its origin is unknown; anything else is in place.

#include <cstdlib>
#include <cstring>

namespace {

int originalPathCalls = 0;

bool below(const char* path, const char* folder) {
    return std::strstr(path, folder) == path;
}

}  // namespace

extern "C" {

#ifndef STUB_WITHOUT_IS_TRANSLOCATED
unsigned char SecTranslocateIsTranslocatedURL(const char* url, unsigned char* isTranslocated,
                                              void** error) {
    if (error != nullptr || below(url, "/fails/")) return 0;
    *isTranslocated = below(url, "/translocated/") || below(url, "/lost/") ? 1 : 0;
    return 1;
}
#endif

#ifndef STUB_WITHOUT_ORIGINAL_PATH
char* SecTranslocateCreateOriginalPathForURL(const char* url, void** error) {
    ++originalPathCalls;
    if (error != nullptr || below(url, "/lost/")) return nullptr;
    return strdup("/home/a/Downloads/Keelbar.app");
}
#endif

int translocationStubOriginalPathCalls() {
    return originalPathCalls;
}
}
