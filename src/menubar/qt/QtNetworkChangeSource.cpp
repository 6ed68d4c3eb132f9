/*
 * Opens a netlink socket, drains it whenever the main loop finds it readable, and calls the stored
 * callback once for each change counted.
 */
#include "menubar/qt/QtNetworkChangeSource.h"

namespace keelbar {

bool QtNetworkChangeSource::watch(std::function<void()> changed) {
    changed_ = std::move(changed);
    // The netlink groups cover links, IPv4 addresses and routes.
    auto socket = std::make_unique<NetlinkSocket>();
    if (!socket->isOpen()) return false;
    socket_ = std::move(socket);
    reader_ = std::make_unique<NetlinkChangeReader>(
        [socket = socket_.get()](void* buffer, std::size_t size) {
            return socket->receive(buffer, size);
        });
    notifier_ = std::make_unique<QSocketNotifier>(socket_->fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        const auto result = reader_->drain();
        // A failed socket can stay readable and would wake the notifier again and again, so it is
        // switched off; changes already counted are still reported below.
        if (result.failed) notifier_->setEnabled(false);
        for (std::size_t i = 0; i < result.changes; ++i) changed_();
    });
    return true;
}

}  // namespace keelbar
