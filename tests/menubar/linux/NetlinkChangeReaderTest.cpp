/*
 * Drives NetlinkChangeReader with scripted reads in place of a kernel socket, to pin down how it
 * counts changes and when it stops. The reader calls the function it was given until that reports
 * nothing waiting, a hard error or the read bound, and drain returns the count with a failure
 * flag. Helper functions build datagrams with real netlink headers, and countMessages is also
 * called directly on damaged ones.
 */
#include "menubar/linux/NetlinkChangeReader.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <variant>

namespace keelbar {
namespace {

// One message of `payload` bytes, padded to the netlink alignment.
std::string message(std::uint16_t type, std::size_t payload) {
    // The length in the header leaves out the padding, while the returned string includes it. A
    // payload of 13 gives a length of 16 + 13 = 29 in a string of 32 bytes, so messages can be
    // joined with + and each next header starts aligned.
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + payload);
    header.nlmsg_type = type;
    std::string bytes(NLMSG_ALIGN(header.nlmsg_len), '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// Serves datagrams and errors in order, then EAGAIN (nothing waiting).
struct ScriptedSocket {
    std::deque<std::variant<std::string, int>> script;
    std::size_t reads = 0;

    ssize_t operator()(void* buffer, std::size_t size) {
        ++reads;
        if (script.empty()) {
            errno = EAGAIN;
            return -1;
        }
        // Copied before the pop, which would destroy the bytes still to be served.
        auto next = script.front();
        script.pop_front();
        if (const int* error = std::get_if<int>(&next)) {
            errno = *error;
            return -1;
        }
        const std::string& bytes = std::get<std::string>(next);
        const std::size_t n = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        // Gives the full datagram length even when fewer bytes were copied, as a receive with
        // MSG_TRUNC does, so the reader must not take the result as the number of valid bytes.
        return static_cast<ssize_t>(bytes.size());
    }
};

NetlinkChangeReader readerOf(ScriptedSocket& socket) {
    // The reader refers to the caller's socket, which must outlive it; this also lets a test look
    // at the read count afterwards.
    return NetlinkChangeReader(
        [&](void* buffer, std::size_t size) { return socket(buffer, size); });
}

TEST(NetlinkChangeReader, CountsEveryMessageOfEveryWaitingDatagram) {
    ScriptedSocket socket;
    socket.script = {message(RTM_NEWLINK, 16) + message(RTM_NEWADDR, 13) + message(RTM_NEWROUTE, 0),
                     message(RTM_DELADDR, 24)};
    auto reader = readerOf(socket);
    const auto result = reader.drain();
    EXPECT_EQ(result.changes, 4u);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(reader.drain().changes, 0u);
}

TEST(NetlinkChangeReader, AnOverflowCountsAsOneChangeAndReadingGoesOn) {
    ScriptedSocket socket;
    // The overflow counts one and each message one, while the interrupted read adds nothing: 1 + 1
    // + 0 + 1 = 3.
    socket.script = {ENOBUFS, message(RTM_NEWLINK, 16), EINTR, message(RTM_NEWLINK, 16)};
    auto reader = readerOf(socket);
    const auto result = reader.drain();
    EXPECT_EQ(result.changes, 3u);
    EXPECT_FALSE(result.failed);
}

TEST(NetlinkChangeReader, AnEndlessOverflowStopsAtTheReadBound) {
    std::size_t reads = 0;
    // This source never reports that it is empty, so only the reader's own bound can end the loop.
    NetlinkChangeReader reader([&](void*, std::size_t) -> ssize_t {
        ++reads;
        errno = ENOBUFS;
        return -1;
    });
    const auto result = reader.drain();
    EXPECT_EQ(reads, NetlinkChangeReader::maxReadsPerCall);
    EXPECT_EQ(result.changes, NetlinkChangeReader::maxReadsPerCall);
}

TEST(NetlinkChangeReader, AHardErrorEndsReadingAndSaysSo) {
    ScriptedSocket socket;
    socket.script = {message(RTM_NEWLINK, 16), EBADF, message(RTM_NEWLINK, 16)};
    auto reader = readerOf(socket);
    const auto result = reader.drain();
    EXPECT_EQ(result.changes, 1u);
    EXPECT_TRUE(result.failed);
    // The second read meets the error and the last message stays unread; the change counted before
    // it is kept.
    EXPECT_EQ(socket.reads, 2u);
}

TEST(NetlinkChangeReader, MalformedOrTruncatedDatagramsStillCountAsAChange) {
    const std::string whole = message(RTM_NEWLINK, 16);
    const auto bytes = [](const std::string& s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    };
    // Three bytes cannot hold a header, yet the result is one: something did arrive.
    EXPECT_EQ(NetlinkChangeReader::countMessages(bytes(whole), 3), 1u);
    EXPECT_EQ(NetlinkChangeReader::countMessages(bytes(whole), whole.size() - 1), 1u);
    std::string lying = whole;
    nlmsghdr header{};
    // A length below the header's own 16 bytes could not move a walk forward properly, so it must
    // end there.
    header.nlmsg_len = 2;
    std::memcpy(lying.data(), &header, sizeof header);
    EXPECT_EQ(NetlinkChangeReader::countMessages(bytes(lying), lying.size()), 1u);
    const std::string two = whole + whole;
    EXPECT_EQ(NetlinkChangeReader::countMessages(bytes(two), two.size()), 2u);
    // Of 64 bytes 60 remain: the first message takes 32, and the second claims 32 where 28 are
    // left, so it is not counted.
    EXPECT_EQ(NetlinkChangeReader::countMessages(bytes(two), two.size() - 4), 1u);
}

TEST(NetlinkChangeReader, ADatagramLargerThanTheBufferIsCountedFromWhatFits) {
    std::string big;
    while (big.size() < 40 * 1024) big += message(RTM_NEWROUTE, 60);
    ScriptedSocket socket;
    socket.script = {big};
    auto reader = readerOf(socket);
    const auto result = reader.drain();
    EXPECT_GT(result.changes, 0u);
    // Each message takes 76 bytes, so at most 32768 / 76 = 431 of them fit, though the datagram
    // holds 539.
    EXPECT_LE(result.changes, 32u * 1024 / NLMSG_ALIGN(NLMSG_HDRLEN + 60));
}

}  // namespace
}  // namespace keelbar
