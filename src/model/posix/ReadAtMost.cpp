/*
 * Fills a buffer by repeating read, since one call may return fewer bytes than asked.
 */
#include "model/posix/ReadAtMost.h"

#include <unistd.h>

#include <cerrno>

namespace keelbar {

std::size_t readAtMost(int fd, char* buffer, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t count = ::read(fd, buffer + filled, size - filled);
        if (count > 0) {
            filled += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            // After an error, errno stays as read set it.
            break;
        }
    }
    return filled;
}

}  // namespace keelbar
