/*
 * Makes mounts whose owner object detaches them when it is destroyed.
 */
#include "tests/support/TestMount.h"

#include <sys/mount.h>

namespace keelbar {

std::unique_ptr<TestMount> TestMount::bindReadOnly(const std::string& source,
                                                   const std::string& target) {
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return nullptr;
    // The owner exists before the remount, so a failure there also undoes the bind mount.
    std::unique_ptr<TestMount> made(new TestMount(target));
    // Linux ignores the read-only flag while making a bind mount, so it takes this second call.
    if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return nullptr;
    }
    return made;
}

std::unique_ptr<TestMount> TestMount::tmpfs(const std::string& target) {
    if (::mount("keelbar-test", target.c_str(), "tmpfs", 0, "size=4m") != 0) return nullptr;
    return std::unique_ptr<TestMount>(new TestMount(target));
}

// A lazy detach succeeds even while files below the mount are still open.
TestMount::~TestMount() {
    ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace keelbar
