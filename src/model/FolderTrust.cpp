/*
 * The checks run from kind to owner to permissions and stop at the first fault, so owner and mode
 * count only for a real folder.
 */
#include "model/FolderTrust.h"

#include <cstdio>

namespace keelbar {

std::optional<FolderFault> folderFault(const FolderFacts& facts, unsigned user) {
    switch (facts.kind) {
        case FolderFacts::Kind::missing:
            return FolderFault::missing;
        case FolderFacts::Kind::symbolicLink:
            return FolderFault::symbolicLink;
        case FolderFacts::Kind::other:
            return FolderFault::notAFolder;
        case FolderFacts::Kind::folder:
            break;
    }
    if (facts.owner != user) return FolderFault::foreignOwner;
    // Group and others may do nothing at all there, not even look in.
    if ((facts.mode & 077) != 0) return FolderFault::openToOthers;
    return std::nullopt;
}

std::string octalMode(unsigned mode) {
    char text[8];
    // The mask leaves at most four octal digits, which fit the buffer with their terminator; 0
    // becomes "0000".
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

}  // namespace keelbar
