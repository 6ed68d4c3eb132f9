#include "model/posix/FileOutput.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/CaseNames.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

// Text of `size` bytes that differs from any other piece of the same size at `seed`, so that
// a piece lost, doubled or moved shows.
std::string piece(std::size_t size, char seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(static_cast<std::size_t>(seed) + i % 61);
    return text;
}

void nothing(int) {}

// The state letter of this process's thread `tid` ('R' running, 'S' waiting, ...).
char stateOf(pid_t tid) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

struct WholeCase {
    const char* what;
    bool nonBlocking;
    // The writer is interrupted by a signal (no SA_RESTART) while it waits for the reader.
    bool interrupted;

    friend std::ostream& operator<<(std::ostream& os, const WholeCase& c) { return os << c.what; }
};

class FileOutputWhole : public ::testing::TestWithParam<WholeCase> {};

// The pipe holds one page and is full before the first write, which so waits for the reader
// with nothing written (where a signal makes it fail with EINTR, or, non-blocking, say EAGAIN);
// every later write is short: the reader still gets every piece whole and in order.
TEST_P(FileOutputWhole, ThroughShortAndInterruptedWrites) {
    const WholeCase& c = GetParam();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
    const std::string filling = piece(4096, '0');
    ASSERT_EQ(::write(ends[1], filling.data(), filling.size()), 4096);
    if (c.nonBlocking) {
        ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    }
    struct sigaction interrupt {};
    interrupt.sa_handler = nothing;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &interrupt, &previous), 0);

    const std::string pieces[] = {piece(300'000, 'a'), piece(1, 'z'), "", piece(200'000, 'A')};
    const pthread_t writer = pthread_self();
    const pid_t writerTid = gettid();
    std::atomic<bool> writing{false};
    std::string read;
    std::thread reader([&] {
        if (c.interrupted) {
            // Once the writer waits in the output's write, the signal interrupts that wait.
            while (!writing.load() || stateOf(writerTid) != 'S') std::this_thread::yield();
            pthread_kill(writer, SIGUSR1);
        }
        char block[1024];
        for (;;) {
            const ssize_t length = ::read(ends[0], block, sizeof block);
            if (length < 0 && errno == EINTR) continue;
            if (length <= 0) break;
            read.append(block, static_cast<std::size_t>(length));
        }
    });
    FileOutput output(ends[1]);
    writing.store(true);
    for (const std::string& text : pieces) output.write(text);
    EXPECT_FALSE(output.failed());
    close(ends[1]);
    reader.join();
    close(ends[0]);
    sigaction(SIGUSR1, &previous, nullptr);
    const std::string expected = filling + pieces[0] + pieces[1] + pieces[3];
    EXPECT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FileOutputWhole,
                         ::testing::Values(WholeCase{"blocking", false, false},
                                           WholeCase{"non_blocking", true, false},
                                           WholeCase{"blocking_interrupted", false, true},
                                           WholeCase{"non_blocking_interrupted", true, true}),
                         testing::NamedByWhat());

// Each way a write fails is kept; SIGPIPE is ignored here, so a pipe nobody reads fails too.
TEST(FileOutput, KeepsAFailedWrite) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);

    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    for (const int fd : {full, ends[1]}) {
        FileOutput output(fd);
        output.write("listed\n");
        EXPECT_TRUE(output.failed()) << fd;
    }
    close(full);
    close(ends[1]);
    sigaction(SIGPIPE, &previous, nullptr);
}

// After a write to a closed descriptor failed, nothing more goes to it, even once its number
// names another file.
TEST(FileOutput, WritesNothingAfterAFailure) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/other";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    FileOutput output(fd);
    output.write("first\n");
    EXPECT_TRUE(output.failed());
    ASSERT_EQ(open(path.c_str(), O_WRONLY | O_CLOEXEC), fd);
    output.write("second\n");
    close(fd);
    EXPECT_EQ(folder.read("other"), "");
}

}  // namespace
}  // namespace keelbar
