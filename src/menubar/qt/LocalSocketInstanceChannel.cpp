/*
 * Decides by a file lock which start is the first, and lets later starts reach it over a local
 * socket with one line of text. claim() takes the lock and then listens; a start that finds it
 * held can call askToShowMenu() instead. The system drops the lock when its holder ends, so a
 * crash leaves no claim behind. A request that arrives before serve() is kept in requested_ and
 * delivered then.
 */
#include "menubar/qt/LocalSocketInstanceChannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTimer>
#include <cerrno>

namespace keelbar {

namespace {

const QByteArray request = "show-menu\n";
const QByteArray accepted = "ok\n";
// Longer lines are no request of ours.
constexpr qint64 longestLine = 64;

}  // namespace

LocalSocketInstanceChannel::LocalSocketInstanceChannel(std::filesystem::path socket,
                                                       std::filesystem::path lock,
                                                       const Translator& translator)
    : socket_(std::move(socket)), lock_(std::move(lock)), translator_(translator) {
    QObject::connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = server_.nextPendingConnection()) {
            // Connections belong to the server, so without this they would pile up until it is
            // destroyed.
            QObject::connect(connection, &QLocalSocket::disconnected, connection,
                             &QObject::deleteLater);
            QObject::connect(connection, &QLocalSocket::readyRead, this,
                             [this, connection] { answer(connection); });
        }
    });
}

LocalSocketInstanceChannel::~LocalSocketInstanceChannel() {
    // The socket goes while the lock is still held, so that a new start cannot yet have made its
    // own at the same path.
    server_.close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool LocalSocketInstanceChannel::claim() {
    if (lockFd_ >= 0) return true;
    if (socket_.empty() || lock_.empty()) return true;
    std::error_code ignored;
    std::filesystem::create_directories(lock_.parent_path(), ignored);
    ::chmod(lock_.parent_path().c_str(), 0700);
    // Never through a link: the lock must be the user's own file.
    const int fd = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock that cannot be made guards nothing: this start runs on its own.
    if (fd < 0) return true;
    int locked;
    // A signal can interrupt the call, which is then tried again. With LOCK_NB a lock held
    // elsewhere fails at once and ends the loop.
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    // Kept open from here on, because closing the descriptor gives up the lock.
    lockFd_ = fd;
    // Whoever made the socket before has ended, or it would hold the lock.
    const QString path = QString::fromStdString(socket_.string());
    // A socket file left by a crash would keep listen() from succeeding. Removing it before the
    // lock is held could cut off a running instance.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(path);
    return true;
}

std::optional<std::string> LocalSocketInstanceChannel::askToShowMenu() {
    QLocalSocket connection;
    connection.connectToServer(QString::fromStdString(socket_.string()));
    if (!connection.waitForConnected(answerMilliseconds)) {
        return connection.errorString().toStdString();
    }
    connection.write(request);
    QByteArray reply;
    // The time limit starts again with each piece of the answer, which may arrive split.
    while (!reply.contains('\n') && connection.waitForReadyRead(answerMilliseconds)) {
        reply += connection.readAll();
    }
    // Only the exact line counts as success; other text, such as "unknown request", is handed to
    // the caller as the reason.
    if (reply == accepted) return std::nullopt;
    return reply.isEmpty() ? translator_.translate(
                                 // TRANSLATORS: said of the running Keelbar.
                                 "no answer")
                           : reply.trimmed().toStdString();
}

void LocalSocketInstanceChannel::serve(std::function<void()> showMenu) {
    showMenu_ = std::move(showMenu);
    if (requested_) deliver();
}

void LocalSocketInstanceChannel::answer(QLocalSocket* connection) {
    // An unfinished line waits for the next readyRead, up to 64 bytes; at 65 without a newline the
    // connection is dropped.
    if (!connection->canReadLine()) {
        if (connection->bytesAvailable() > longestLine) connection->abort();
        return;
    }
    const QByteArray line = connection->readLine(longestLine + 1);
    if (line != request) {
        connection->write("unknown request\n");
        connection->disconnectFromServer();
        return;
    }
    connection->write(accepted);
    // Closes only after the pending answer has been written out.
    connection->disconnectFromServer();
    const bool alreadyRequested = requested_;
    requested_ = true;
    // Every asker gets its answer, but while an opening is pending further requests add none.
    if (showMenu_ && !alreadyRequested) deliver();
}

void LocalSocketInstanceChannel::deliver() {
    QTimer::singleShot(0, this, [this] {
        requested_ = false;
        showMenu_();
    });
}

}  // namespace keelbar
