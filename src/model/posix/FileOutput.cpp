#include "model/posix/FileOutput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace keelbar {

namespace {

// Waits until a write to `fd` would not say EAGAIN again (it may fail: a reader that left is
// then told by the write, with its SIGPIPE); false when `fd` cannot be waited for.
bool writable(int fd) {
    pollfd watched{fd, POLLOUT, 0};
    for (;;) {
        const int ready = poll(&watched, 1, -1);
        if (ready > 0) return (watched.revents & POLLNVAL) == 0;
        if (ready < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
}

}  // namespace

void FileOutput::write(std::string_view text) {
    while (!failed_ && !text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            failed_ = !writable(fd_);
        } else {
            failed_ = true;
        }
    }
}

}  // namespace keelbar
