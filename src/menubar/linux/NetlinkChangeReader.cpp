/*
 * Drains a non-blocking socket through the supplied receive function and adds up the messages of
 * each datagram. The loop ends when nothing is waiting, on an error it cannot continue from, or at
 * the read limit.
 */
#include "menubar/linux/NetlinkChangeReader.h"

#include <linux/netlink.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace keelbar {

namespace {

constexpr std::size_t bufferSize = 32 * 1024;

constexpr std::size_t aligned(std::size_t length) {
    constexpr std::size_t alignment = NLMSG_ALIGNTO;
    return (length + alignment - 1) & ~(alignment - 1);
}

}  // namespace

NetlinkChangeReader::NetlinkChangeReader(Receive receive)
    : receive_(std::move(receive)), buffer_(bufferSize) {}

NetlinkChangeReader::Result NetlinkChangeReader::drain() {
    Result result;
    for (std::size_t reads = 0; reads < maxReadsPerCall; ++reads) {
        const ssize_t received = receive_(buffer_.data(), buffer_.size());
        if (received > 0) {
            // Clamped because a receive function may report a datagram's full length even when it
            // was cut to the buffer.
            const auto length = std::min(static_cast<std::size_t>(received), buffer_.size());
            result.changes += countMessages(buffer_.data(), length);
            continue;
        }
        if (received == 0) break;
        // Retries use up reads too, so repeated interruptions still end at the limit.
        if (errno == EINTR) continue;
        if (errno == ENOBUFS) {
            // The kernel dropped notifications it could not queue: all we know is that
            // something changed.
            ++result.changes;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) result.failed = true;
        break;
    }
    return result;
}

std::size_t NetlinkChangeReader::countMessages(const unsigned char* data, std::size_t length) {
    std::size_t count = 0;
    std::size_t offset = 0;
    while (length - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        // Copied out because the byte buffer need not be aligned for the header type.
        std::memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > length - offset) break;
        ++count;
        offset += aligned(header.nlmsg_len);
        // Padding can carry the offset past the end: a lone 17-byte message moves it to 20. The
        // unsigned subtraction in the loop condition would then wrap around.
        if (offset >= length) break;
    }
    return count == 0 ? 1 : count;
}

}  // namespace keelbar
