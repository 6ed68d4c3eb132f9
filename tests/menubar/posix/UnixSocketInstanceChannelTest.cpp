// The single instance's channel over a Unix socket: two channels on one temporary folder, the
// running one's main loop driven by hand, and raw peers that speak no protocol or the wrong
// one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menubar/posix/FileDescriptor.h"
#include "menubar/posix/UnixSocketInstanceChannel.h"
#include "tests/support/FakeThreadedEventLoop.h"
#include "tests/support/FakeTranslator.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

using namespace std::chrono_literals;
using testing::FakeThreadedEventLoop;

const Untranslated english;

struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path socket =
        std::filesystem::path(temporary.path()) / "keelbar/instance.socket";
    std::filesystem::path lock = std::filesystem::path(temporary.path()) / "keelbar/instance.lock";
};

unsigned permissions(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

sockaddr_un addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// A peer that connects as a later start would, and then says what the test wants.
FileDescriptor connectTo(const std::filesystem::path& socket) {
    FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = addressOf(socket);
    EXPECT_EQ(
        ::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
        0)
        << std::strerror(errno);
    return connection;
}

// Everything the other side sends until it closes; none when it is still open after `limit`.
std::optional<std::string> readUntilClosed(int fd, std::chrono::milliseconds limit = 10s) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0) return received;
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

// Asks from another thread, as a later process would, while this thread turns the running
// one's loop once its request arrived.
std::optional<std::string> askWhileServing(InstanceChannel& later, FakeThreadedEventLoop& loop) {
    const std::size_t before = loop.posted();
    auto answer = std::async(std::launch::async, [&later] { return later.askToShowMenu(); });
    EXPECT_TRUE(loop.waitUntilPosted(before + 1)) << "the request never reached the main loop";
    loop.runAll();
    EXPECT_EQ(answer.wait_for(10s), std::future_status::ready);
    return answer.get();
}

// Makes the folder as a running instance would have: for the user alone.
void makePrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

// Holds the lock as a running instance would, without listening.
struct HeldLock {
    explicit HeldLock(const std::filesystem::path& lock) {
        makePrivateFolder(lock.parent_path());
        file.reset(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        EXPECT_EQ(::flock(file.get(), LOCK_EX | LOCK_NB), 0);
    }
    FileDescriptor file;
};

// A socket file that no one listens on any more, as a crashed instance leaves it.
void leaveStaleSocket(const std::filesystem::path& socket) {
    makePrivateFolder(socket.parent_path());
    const FileDescriptor bound(::socket(AF_UNIX, SOCK_STREAM, 0));
    const sockaddr_un address = addressOf(socket);
    ASSERT_EQ(::bind(bound.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
}

TEST(UnixSocketInstance, ALaterStartAsksTheRunningOneWhichShowsItsMenuOnItsMainLoop) {
    Folder folder;
    FakeThreadedEventLoop loop;
    FakeThreadedEventLoop laterLoop;
    auto running =
        std::make_unique<UnixSocketInstanceChannel>(folder.socket, folder.lock, loop, english);
    UnixSocketInstanceChannel later(folder.socket, folder.lock, laterLoop, english);
    ASSERT_TRUE(running->claim());
    EXPECT_TRUE(running->claim());
    EXPECT_FALSE(later.claim());
    // Private to the user, as before.
    EXPECT_EQ(permissions(folder.socket.parent_path()), 0700u);
    EXPECT_EQ(permissions(folder.socket), 0700u);
    EXPECT_EQ(permissions(folder.lock), 0600u);
    EXPECT_TRUE(std::filesystem::is_socket(folder.socket));

    // Requests before the running one serves are answered and kept for it, as one.
    int shown = 0;
    EXPECT_EQ(askWhileServing(later, loop), std::nullopt);
    EXPECT_EQ(askWhileServing(later, loop), std::nullopt);
    running->serve([&shown] { ++shown; });
    EXPECT_EQ(shown, 0);
    loop.runAll();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(loop.runAll(), 0u);
    EXPECT_EQ(shown, 1);

    // Once serving, each request shows the menu on the main loop; those that come before it
    // opens are one.
    EXPECT_EQ(askWhileServing(later, loop), std::nullopt);
    EXPECT_EQ(shown, 1);
    loop.runAll();
    EXPECT_EQ(shown, 2);
    UnixSocketInstanceChannel third(folder.socket, folder.lock, laterLoop, english);
    const std::size_t before = loop.posted();
    auto first = std::async(std::launch::async, [&later] { return later.askToShowMenu(); });
    auto second = std::async(std::launch::async, [&third] { return third.askToShowMenu(); });
    ASSERT_TRUE(loop.waitUntilPosted(before + 2));
    loop.runAll();
    EXPECT_EQ(first.get(), std::nullopt);
    EXPECT_EQ(second.get(), std::nullopt);
    loop.runAll();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(laterLoop.posted(), 0u);

    // The place is free once the running one ends: its socket goes, the next start takes it.
    running.reset();
    EXPECT_FALSE(std::filesystem::exists(folder.socket));
    EXPECT_TRUE(later.claim());
    EXPECT_TRUE(std::filesystem::is_socket(folder.socket));
}

TEST(UnixSocketInstance, TheClaimerReplacesTheSocketOfAnInstanceThatCrashed) {
    Folder folder;
    leaveStaleSocket(folder.socket);
    { const HeldLock crashed(folder.lock); }
    FakeThreadedEventLoop loop;
    FakeThreadedEventLoop laterLoop;
    UnixSocketInstanceChannel running(folder.socket, folder.lock, loop, english);
    UnixSocketInstanceChannel later(folder.socket, folder.lock, laterLoop, english);
    EXPECT_EQ(startInstance(running, english), (InstanceStart{true, 0, {}}));
    int shown = 0;
    running.serve([&shown] { ++shown; });
    auto start = std::async(std::launch::async, [&] { return startInstance(later, english); });
    ASSERT_TRUE(loop.waitUntilPosted(1));
    loop.runAll();
    loop.runAll();
    EXPECT_EQ(
        start.get(),
        (InstanceStart{false, 0, "Keelbar is already running; it was asked to show its menu."}));
    EXPECT_EQ(shown, 1);
}

TEST(UnixSocketInstance, ARunningOneWhoseMainLoopIsStuckDoesNotAnswerInTime) {
    Folder folder;
    FakeThreadedEventLoop stuck;
    FakeThreadedEventLoop laterLoop;
    UnixSocketInstanceChannel running(folder.socket, folder.lock, stuck, english);
    testing::FakeTranslator german;
    german.catalogue = {{"no answer", "keine Antwort"},
                        {"keelbar: Keelbar is already running, but it did not answer: %1",
                         "keelbar: Keelbar läuft bereits, hat aber nicht geantwortet: %1"}};
    UnixSocketInstanceChannel later(folder.socket, folder.lock, laterLoop, german, 100ms);
    ASSERT_TRUE(running.claim());
    running.serve([] { ADD_FAILURE() << "the stuck loop ran"; });
    EXPECT_EQ(startInstance(later, german),
              (InstanceStart{false, 1,
                             "keelbar: Keelbar läuft bereits, hat aber nicht geantwortet: keine "
                             "Antwort"}));
    // Its request does reach the running one, whose loop never turns.
    EXPECT_TRUE(stuck.waitUntilPosted(1));
}

TEST(UnixSocketInstance, ALaterStartSaysWhyTheRunningOneCannotBeReached) {
    const struct {
        const char* name;
        bool staleSocket;
        bool longPath;
        int error;
    } cases[] = {
        {"no socket", false, false, ENOENT},
        {"a socket no one listens on", true, false, ECONNREFUSED},
        {"a path too long for a socket", false, true, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const std::filesystem::path socket =
            c.longPath ? folder.socket.parent_path() / std::string(120, 's') : folder.socket;
        if (c.staleSocket) leaveStaleSocket(socket);
        const HeldLock running(folder.lock);
        FakeThreadedEventLoop loop;
        UnixSocketInstanceChannel later(socket, folder.lock, loop, english, 100ms);
        EXPECT_FALSE(later.claim());
        EXPECT_EQ(later.askToShowMenu(), "its socket " + socket.string() + " cannot be reached (" +
                                             std::strerror(c.error) + ")");
    }
}

TEST(UnixSocketInstance, PeersThatSendGarbageOrNothingAreClosedWithoutShowingTheMenu) {
    Folder folder;
    FakeThreadedEventLoop loop;
    FakeThreadedEventLoop laterLoop;
    UnixSocketInstanceChannel running(folder.socket, folder.lock, loop, english, 200ms);
    UnixSocketInstanceChannel later(folder.socket, folder.lock, laterLoop, english);
    ASSERT_TRUE(running.claim());
    int shown = 0;
    running.serve([&shown] { ++shown; });

    const struct {
        const char* name;
        std::string sent;
        std::string answered;
    } cases[] = {
        {"another request", "hello\n", "unknown request\n"},
        {"the request with more on its line", "show-menu please\n", "unknown request\n"},
        {"a line too long", std::string(1000, 'x'), ""},
        {"half a request, then silence", "show-", ""},
        {"nothing at all", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileDescriptor peer = connectTo(folder.socket);
        ASSERT_EQ(::send(peer.get(), c.sent.data(), c.sent.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.sent.size()));
        // A silent peer is closed once the running one's patience is over.
        EXPECT_EQ(readUntilClosed(peer.get()), c.answered);
    }

    // Silent peers do not keep the user's own start out, however many there are.
    std::vector<FileDescriptor> silent;
    for (int i = 0; i < 100; ++i) silent.push_back(connectTo(folder.socket));
    EXPECT_EQ(askWhileServing(later, loop), std::nullopt);
    loop.runAll();
    EXPECT_EQ(shown, 1);

    // A peer that asks and leaves before the answer is still heard, and its going hurts no one.
    const std::size_t posted = loop.posted();
    {
        const FileDescriptor leaving = connectTo(folder.socket);
        ASSERT_EQ(::send(leaving.get(), "show-menu\n", 10, MSG_NOSIGNAL), 10);
    }
    ASSERT_TRUE(loop.waitUntilPosted(posted + 1));
    loop.runAll();
    loop.runAll();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(loop.runAll(), 0u);
}

TEST(UnixSocketInstance, APeerOfAnotherUserIsTurnedAway) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can connect as another user";
    Folder folder;
    FakeThreadedEventLoop loop;
    UnixSocketInstanceChannel running(folder.socket, folder.lock, loop, english);
    ASSERT_TRUE(running.claim());
    running.serve([] { ADD_FAILURE() << "a stranger's request was taken"; });
    // The private folder keeps strangers out first; opened to them, the peer check still does.
    for (const std::filesystem::path& opened :
         {std::filesystem::path(folder.temporary.path()), folder.socket.parent_path()}) {
        std::filesystem::permissions(opened, std::filesystem::perms::all);
    }
    std::filesystem::permissions(folder.socket, std::filesystem::perms::all);
    const sockaddr_un address = addressOf(folder.socket);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Async-signal-safe calls only: the parent has other threads.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::_exit(2);
        }
        // The running one may have closed the connection before the request is sent, or
        // with it unread, which resets the connection: either way no answer comes.
        if (::send(fd, "show-menu\n", 10, MSG_NOSIGNAL) != 10) ::_exit(0);
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 10000) != 1) ::_exit(4);
        char byte;
        ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 0: closed without an answer; 1: answered; 2: could not connect; 3: could not become
    // the other user; 4: left open.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(loop.posted(), 0u);
}

// What a path is, without following it: a check that refuses a path changes nothing there.
std::string stateOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    return std::to_string(info.st_mode) + " " + std::to_string(info.st_uid);
}

// A folder or lock file that is not certainly the user's, and the paths it must leave alone.
struct UntrustedPlace {
    const char* what;
    std::function<void(const Folder&, std::vector<std::filesystem::path>&)> build;
};

TEST(UnixSocketInstance, APlaceNotCertainlyTheUsersIsNeitherUsedNorChanged) {
    namespace fs = std::filesystem;
    const UntrustedPlace cases[] = {
        {"a symbolic link for the folder",
         [](const Folder& f, std::vector<fs::path>& untouched) {
             const fs::path elsewhere = fs::path(f.temporary.path()) / "elsewhere";
             fs::create_directory(elsewhere);
             fs::permissions(elsewhere, fs::perms(0755));
             fs::create_directory_symlink(elsewhere, f.lock.parent_path());
             untouched = {elsewhere, elsewhere / "instance.lock", elsewhere / "instance.socket"};
         }},
        {"a folder open to others",
         [](const Folder& f, std::vector<fs::path>& untouched) {
             fs::create_directory(f.lock.parent_path());
             fs::permissions(f.lock.parent_path(), fs::perms(0777));
             untouched = {f.lock.parent_path(), f.lock, f.socket};
         }},
        {"a symbolic link for the lock file",
         [](const Folder& f, std::vector<fs::path>& untouched) {
             makePrivateFolder(f.lock.parent_path());
             const fs::path target = fs::path(f.temporary.path()) / "target";
             fs::create_symlink(target, f.lock);
             untouched = {target, f.socket};
         }},
        {"a FIFO for the lock file",
         [](const Folder& f, std::vector<fs::path>& untouched) {
             makePrivateFolder(f.lock.parent_path());
             ASSERT_EQ(::mkfifo(f.lock.c_str(), 0600), 0);
             untouched = {f.lock, f.socket};
         }},
    };
    for (const UntrustedPlace& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        std::vector<fs::path> untouched;
        c.build(folder, untouched);
        std::vector<std::string> before;
        for (const fs::path& path : untouched) before.push_back(stateOf(path));
        FakeThreadedEventLoop loop;
        UnixSocketInstanceChannel channel(folder.socket, folder.lock, loop, english);

        // Nowhere to meet that can be trusted: this start runs on its own.
        EXPECT_TRUE(channel.claim());

        for (std::size_t i = 0; i < untouched.size(); ++i) {
            EXPECT_EQ(stateOf(untouched[i]), before[i]) << untouched[i];
        }
    }
}

// A process of another user that listens on a socket bound for it, answering every peer as
// a running Keelbar would, and holding a lock file while it runs.
class Stranger {
  public:
    static constexpr uid_t uid = 65534;

    // `lock` is opened here, so that the stranger needs no way into the folder.
    Stranger(const std::filesystem::path& socket, const std::filesystem::path& lock) {
        const FileDescriptor bound(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = addressOf(socket);
        if (::bind(bound.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
            0) {
            ADD_FAILURE() << "bind: " << std::strerror(errno);
            return;
        }
        const FileDescriptor lockFile(
            lock.empty() ? -1 : ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            // Credentials count as they are when the socket starts listening.
            if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
            if (lockFile.isOpen() && ::flock(lockFile.get(), LOCK_EX | LOCK_NB) != 0) ::_exit(4);
            if (::listen(bound.get(), 8) != 0) ::_exit(5);
            if (::write(ready[1], "r", 1) != 1) ::_exit(6);
            for (;;) {
                const int peer = ::accept(bound.get(), nullptr, nullptr);
                if (peer < 0) continue;
                char line[64];
                if (::recv(peer, line, sizeof line, 0) > 0) {
                    ::send(peer, "ok\n", 3, MSG_NOSIGNAL);
                }
                ::close(peer);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ready_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Stranger() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    bool ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(UnixSocketInstance, AnotherUsersLockAndSocketDoNotMakeItAlreadyRunning) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant another user's lock";
    Folder folder;
    makePrivateFolder(folder.lock.parent_path());
    {
        const FileDescriptor planted(::open(folder.lock.c_str(), O_RDWR | O_CREAT, 0666));
        ASSERT_TRUE(planted.isOpen());
        ASSERT_EQ(::fchown(planted.get(), Stranger::uid, Stranger::uid), 0);
    }
    const Stranger stranger(folder.socket, folder.lock);
    ASSERT_TRUE(stranger.ready());
    FakeThreadedEventLoop loop;
    UnixSocketInstanceChannel channel(folder.socket, folder.lock, loop, english, 500ms);

    EXPECT_TRUE(startInstance(channel, english).runsHere);
}

TEST(UnixSocketInstance, AReplyCountsOnlyFromAListenerOfTheSameUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can listen as another user";
    Folder folder;
    const HeldLock running(folder.lock);
    const Stranger stranger(folder.socket, {});
    ASSERT_TRUE(stranger.ready());
    FakeThreadedEventLoop loop;
    UnixSocketInstanceChannel later(folder.socket, folder.lock, loop, english, 500ms);
    ASSERT_FALSE(later.claim());

    const InstanceStart start = startInstance(later, english);

    EXPECT_FALSE(start.runsHere);
    EXPECT_EQ(start.exitStatus, 1);
    EXPECT_NE(start.message.find(folder.socket.string()), std::string::npos) << start.message;
    EXPECT_NE(start.message.find("another user"), std::string::npos) << start.message;
}

TEST(UnixSocketInstance, WithoutAFolderEveryStartRunsOnItsOwn) {
    FakeThreadedEventLoop loop;
    UnixSocketInstanceChannel first({}, {}, loop, english);
    UnixSocketInstanceChannel second({}, {}, loop, english);
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(second.claim());
}

}  // namespace
}  // namespace keelbar
