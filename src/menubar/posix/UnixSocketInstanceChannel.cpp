#include "menubar/posix/UnixSocketInstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace keelbar {

namespace {

using Steady = std::chrono::steady_clock;

constexpr std::string_view request = "show-menu\n";
constexpr std::string_view accepted = "ok\n";
constexpr std::string_view refused = "unknown request\n";
// Longer lines are no request of ours.
constexpr std::size_t longestLine = 64;
// Peers that connected and have not yet sent a whole line; past this, the oldest goes.
constexpr std::size_t mostWaiting = 16;

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    if (name.empty() || name.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return address;
}

int millisecondsUntil(Steady::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Best effort: a peer that stopped reading or went away is not waited for, and its going
// raises no SIGPIPE.
void sendLine(int fd, std::string_view line) {
    while (::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
           errno == EINTR) {
    }
}

// The user on the other end: who connected, or who listens. None when the system does not say.
std::optional<uid_t> peerUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer.uid;
}

bool sameUser(int fd) {
    return peerUser(fd) == ::geteuid();
}

// The lock file in the folder checked: never through a link, no waiting on a FIFO, and kept
// only when it is a file of the user's.
FileDescriptor openLockFile(const PrivateFolder& folder, const std::filesystem::path& name) {
    FileDescriptor file(::openat(folder.fd(), name.c_str(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                 0600));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        return {};
    }
    return file;
}

// A peer that connected, and what it has sent so far.
struct Waiting {
    FileDescriptor connection;
    std::string line;
    Steady::time_point deadline;
};

enum class Reading { more, asked, done };

// Reads what `peer` sent, never more than one line's worth; what is not a request is
// answered or dropped here.
Reading readFrom(Waiting& peer) {
    char buffer[longestLine + 1];
    const ssize_t got = ::recv(peer.connection.get(), buffer, sizeof(buffer) - peer.line.size(), 0);
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Reading::more
                                                                         : Reading::done;
    }
    if (got == 0) return Reading::done;
    peer.line.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = peer.line.find('\n');
    if (end == std::string::npos) {
        return peer.line.size() > longestLine ? Reading::done : Reading::more;
    }
    if (std::string_view(peer.line).substr(0, end + 1) == request) return Reading::asked;
    sendLine(peer.connection.get(), refused);
    return Reading::done;
}

}  // namespace

// What the main thread knows of the requests: whether one waits, and whom to give it to.
struct UnixSocketInstanceChannel::Requests : std::enable_shared_from_this<Requests> {
    explicit Requests(EventLoop& mainLoop) : loop(mainLoop) {}

    void take() {
        const bool alreadyPending = pending;
        pending = true;
        // Requests that come before the menu opens are one request.
        if (showMenu && !alreadyPending) deliver();
    }
    void deliver() {
        loop.post([weak = weak_from_this()] {
            const auto held = weak.lock();
            if (!held) return;
            held->pending = false;
            held->showMenu();
        });
    }

    EventLoop& loop;
    std::function<void()> showMenu;
    bool pending = false;
};

UnixSocketInstanceChannel::UnixSocketInstanceChannel(std::filesystem::path socket,
                                                     std::filesystem::path lock, EventLoop& loop,
                                                     const Translator& translator,
                                                     std::chrono::milliseconds patience)
    : socket_(std::move(socket)),
      lock_(std::move(lock)),
      loop_(loop),
      translator_(translator),
      patience_(patience),
      requests_(std::make_shared<Requests>(loop)) {}

UnixSocketInstanceChannel::~UnixSocketInstanceChannel() {
    if (listener_.joinable()) {
        const char stop = 0;
        while (::write(wakeWrite_.get(), &stop, 1) < 0 && errno == EINTR) {
        }
        listener_.join();
    }
    // The socket is this instance's while it holds the lock; the next one makes its own.
    if (listening_.isOpen()) ::unlinkat(folder_->fd(), socket_.filename().c_str(), 0);
}

bool UnixSocketInstanceChannel::claim() {
    if (lockFile_.isOpen()) return true;
    // Without a place to meet, or one that is not certainly the user's alone, this start runs
    // on its own: whatever is found there may be another user's.
    if (socket_.empty() || lock_.empty() || socket_.parent_path() != lock_.parent_path()) {
        return true;
    }
    PrivateFolder folder(lock_.parent_path());
    if (!folder.isOpen()) return true;
    FileDescriptor lockFile = openLockFile(folder, lock_.filename());
    if (!lockFile.isOpen()) return true;
    int locked;
    while ((locked = ::flock(lockFile.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return false;
    lockFile_ = std::move(lockFile);
    folder_ = std::move(folder);
    startListening();
    return true;
}

void UnixSocketInstanceChannel::startListening() {
    const std::optional<sockaddr_un> address = addressOf(socket_);
    if (!address) return;
    // Whoever made the socket before has ended, or it would hold the lock.
    const std::string name = socket_.filename();
    ::unlinkat(folder_->fd(), name.c_str(), 0);
    FileDescriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening.isOpen()) return;
    if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) !=
        0) {
        return;
    }
    // The folder is the user's alone already, which is what keeps others out; the socket is
    // made the user's alone too where the system can do so without following a link, and
    // nothing is lost where it cannot.
    [[maybe_unused]] const int modeSet =
        ::fchmodat(folder_->fd(), name.c_str(), 0700, AT_SYMLINK_NOFOLLOW);
    int wake[2];
    if (::listen(listening.get(), SOMAXCONN) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
        ::unlinkat(folder_->fd(), name.c_str(), 0);
        return;
    }
    listening_ = std::move(listening);
    wakeRead_.reset(wake[0]);
    wakeWrite_.reset(wake[1]);
    listener_ =
        std::thread([this, requests = std::weak_ptr(requests_)] { acceptRequests(requests); });
}

void UnixSocketInstanceChannel::acceptRequests(const std::weak_ptr<Requests>& requests) {
    std::vector<Waiting> waiting;
    std::vector<pollfd> watched;
    for (;;) {
        watched = {{wakeRead_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}};
        Steady::time_point soonest = Steady::time_point::max();
        for (const Waiting& peer : waiting) {
            watched.push_back({peer.connection.get(), POLLIN, 0});
            soonest = std::min(soonest, peer.deadline);
        }
        const int timeout = waiting.empty() ? -1 : millisecondsUntil(soonest);
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) return;
        if (watched[0].revents != 0) return;

        std::vector<Waiting> still;
        const Steady::time_point now = Steady::now();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& peer = waiting[i];
            const Reading read = watched[i + 2].revents != 0 ? readFrom(peer) : Reading::more;
            // Whoever has not asked by its deadline is closed, as is whatever is no request.
            if (read == Reading::more && now < peer.deadline) {
                still.push_back(std::move(peer));
            } else if (read == Reading::asked) {
                // Answered on the main thread, so that the answer says the tray is alive.
                auto connection = std::make_shared<FileDescriptor>(std::move(peer.connection));
                loop_.post([requests, connection] {
                    const auto held = requests.lock();
                    if (!held) return;
                    sendLine(connection->get(), accepted);
                    connection->reset();
                    held->take();
                });
            }
        }
        if ((watched[1].revents & POLLIN) != 0) {
            for (;;) {
                FileDescriptor connection(
                    ::accept4(listening_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (!connection.isOpen()) {
                    if (errno == EINTR || errno == ECONNABORTED) continue;
                    break;
                }
                if (!sameUser(connection.get())) continue;
                if (still.size() == mostWaiting) still.erase(still.begin());
                still.push_back({std::move(connection), {}, now + patience_});
            }
        }
        waiting = std::move(still);
    }
}

std::optional<std::string> UnixSocketInstanceChannel::askToShowMenu() {
    const Steady::time_point deadline = Steady::now() + patience_;
    const std::string noAnswer = translator_.translate(
        // TRANSLATORS: said of the running Keelbar.
        "no answer");
    const auto unreachable = [this](int error) {
        return translator_.translate(
            // TRANSLATORS: %1 is the path of the running Keelbar's socket, %2 why it cannot be
            // reached.
            "its socket %1 cannot be reached (%2)", {socket_.string(), std::strerror(error)});
    };
    const std::optional<sockaddr_un> address = addressOf(socket_);
    if (!address) return unreachable(ENAMETOOLONG);
    const FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection.isOpen()) return unreachable(errno);
    // Connecting and sending wait at most as long as the answer may take.
    const auto patience = std::chrono::duration_cast<std::chrono::microseconds>(patience_);
    const timeval limit{static_cast<time_t>(patience.count() / 1'000'000),
                        static_cast<suseconds_t>(patience.count() % 1'000'000)};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&*address),
                  sizeof(*address)) != 0) {
        // A backlog that stays full is a running instance that does not take requests.
        return errno == EAGAIN || errno == EINPROGRESS ? noAnswer : unreachable(errno);
    }
    // Only the user's own instance answers for the user; another user's says nothing here.
    const std::optional<uid_t> listener = peerUser(connection.get());
    if (listener != ::geteuid()) {
        return translator_.translate(
            // TRANSLATORS: %1 is the path of the running Keelbar's socket, %2 a user number.
            "its socket %1 is served by another user (UID %2)",
            {socket_.string(), listener ? std::to_string(*listener) : std::string("?")});
    }
    if (::send(connection.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return noAnswer;
    }
    std::string reply;
    while (reply.find('\n') == std::string::npos && reply.size() <= longestLine) {
        pollfd readable{connection.get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[longestLine + 1];
        const ssize_t got = ::recv(connection.get(), buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    if (reply == accepted) return std::nullopt;
    const std::size_t end = reply.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? noAnswer : reply.substr(0, end + 1);
}

void UnixSocketInstanceChannel::serve(std::function<void()> showMenu) {
    requests_->showMenu = std::move(showMenu);
    if (requests_->pending) requests_->deliver();
}

}  // namespace keelbar
