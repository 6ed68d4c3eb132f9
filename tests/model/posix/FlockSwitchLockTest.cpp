// The switch lock on a real file: it fails closed, with the path and the reason, whenever the
// file or its folder is not certainly the user's own; it waits a bounded time for another
// holder, naming it when the time runs out; and it is taken once the holder lets go. The wait
// runs on a clock the test drives; the holder is a second open file description of the file,
// which the kernel treats as another process would be.

#include "model/posix/FlockSwitchLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestMount.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

// Uptime that only sleeping moves on, and what each sleep does besides.
class SleepingClock : public Clock {
  public:
    TimePoint now() override { return TimePoint(Seconds(uptimeSeconds)); }
    double uptime() override { return uptimeSeconds; }
    void sleep(Seconds duration) override {
        slept.push_back(duration.count());
        uptimeSeconds += duration.count();
        if (onSleep) onSleep();
    }

    double uptimeSeconds = 500.0;
    std::vector<double> slept;
    std::function<void()> onSleep;
};

// An open file description of its own on `path`: its flock excludes the lock's as another
// process's would.
class OtherDescription {
  public:
    explicit OtherDescription(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~OtherDescription() {
        if (fd_ >= 0) ::close(fd_);
    }
    OtherDescription(const OtherDescription&) = delete;
    OtherDescription& operator=(const OtherDescription&) = delete;

    bool opened() const { return fd_ >= 0; }
    bool tryLock() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void release() { ::flock(fd_, LOCK_UN); }

  private:
    int fd_;
};

// Whether another description can take the flock on `path` at once: nobody holds it.
bool free(const fs::path& path) {
    OtherDescription other(path);
    if (!other.opened()) return false;
    const bool taken = other.tryLock();
    other.release();
    return taken;
}

// What a path is before and after: a failed lock changes nothing, also not through a link.
std::string stateOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return "missing";
    return std::to_string(status.st_mode) + " " + std::to_string(status.st_uid);
}

void makeFolder(const fs::path& folder, mode_t mode) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

void makeFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << file;
    ::close(fd);
}

// The runtime folder a case builds in, and what it built.
struct Scene {
    explicit Scene(fs::path folder)
        : runtime(std::move(folder)), lock(runtime / "keelbar" / "switch.lock") {}

    fs::path runtime;
    fs::path lock;
    // Paths the lock must leave as they were and not hold.
    std::vector<fs::path> bystanders;
    std::unique_ptr<TestMount> mount;
    std::string skip;
};

constexpr uid_t kAnotherUser = 65534;

struct FailureCase {
    const char* what;
    std::function<void(Scene&)> build;
    // What the message says besides the path.
    const char* reason;

    friend std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.what; }
};

class FailsClosed : public ::testing::TestWithParam<FailureCase> {
  protected:
    TemporaryFolder scratch_;
};

TEST_P(FailsClosed, SaysWhyAndHoldsNothing) {
    Scene scene(fs::path(scratch_.path()) / "run");
    makeFolder(scene.runtime, 0700);
    GetParam().build(scene);
    if (::testing::Test::HasFatalFailure()) return;
    if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;
    std::vector<std::string> before;
    for (const fs::path& path : scene.bystanders) before.push_back(stateOf(path));

    Untranslated english;
    SleepingClock clock;
    FlockSwitchLock lock(scene.lock, english, clock);
    const std::optional<std::string> failure = lock.lock(Seconds(1));

    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find(GetParam().reason), std::string::npos) << *failure;
    if (!scene.lock.empty()) {
        EXPECT_NE(failure->find(scene.lock.parent_path().string()), std::string::npos) << *failure;
    }
    EXPECT_TRUE(clock.slept.empty()) << "a lock that cannot be taken is not waited for";
    for (std::size_t i = 0; i < scene.bystanders.size(); ++i) {
        EXPECT_EQ(stateOf(scene.bystanders[i]), before[i]) << scene.bystanders[i];
        if (before[i] != "missing") {
            EXPECT_TRUE(free(scene.bystanders[i])) << scene.bystanders[i];
        }
    }
    // Nothing half-opened is kept to be taken the next time.
    EXPECT_TRUE(lock.lock(Seconds(0)).has_value());
    lock.unlock();
}

INSTANTIATE_TEST_SUITE_P(
    FlockSwitchLock, FailsClosed,
    ::testing::Values(
        FailureCase{"SymlinkedFile",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0700);
                        makeFile(s.runtime / "elsewhere");
                        fs::create_symlink(s.runtime / "elsewhere", s.lock);
                        s.bystanders = {s.runtime / "elsewhere"};
                    },
                    "is a symbolic link"},
        // Following it would make the file the link names, wherever that is.
        FailureCase{"DanglingSymlinkedFile",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0700);
                        fs::create_symlink(s.runtime / "made-through-the-link", s.lock);
                        s.bystanders = {s.runtime / "made-through-the-link"};
                    },
                    "is a symbolic link"},
        FailureCase{"SymlinkedFolder",
                    [](Scene& s) {
                        makeFolder(s.runtime / "real", 0755);
                        makeFile(s.runtime / "real" / "switch.lock");
                        fs::create_directory_symlink(s.runtime / "real", s.lock.parent_path());
                        s.bystanders = {s.runtime / "real", s.runtime / "real" / "switch.lock"};
                    },
                    "is a symbolic link"},
        FailureCase{"FolderOpenToAll",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0777);
                        makeFile(s.lock);
                        s.bystanders = {s.lock};
                    },
                    "is open to other users (mode 0777)"},
        FailureCase{"FolderOpenToTheGroup",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0770);
                        makeFile(s.lock);
                        s.bystanders = {s.lock};
                    },
                    "is open to other users (mode 0770)"},
        // Others who may look in may reach what is kept there.
        FailureCase{"FolderReadableByTheGroup",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0750);
                        makeFile(s.lock);
                        s.bystanders = {s.lock};
                    },
                    "is open to other users (mode 0750)"},
        FailureCase{"FolderIsAFile",
                    [](Scene& s) {
                        makeFile(s.lock.parent_path());
                        s.bystanders = {s.lock.parent_path()};
                    },
                    "is not a folder"},
        FailureCase{"FileIsAFolder",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0700);
                        makeFolder(s.lock, 0700);
                        s.bystanders = {s.lock};
                    },
                    "cannot be opened: Is a directory"},
        // Opening a FIFO for reading would wait for a writer, were it not opened without.
        FailureCase{"FileIsAFIFO",
                    [](Scene& s) {
                        makeFolder(s.lock.parent_path(), 0700);
                        ASSERT_EQ(::mkfifo(s.lock.c_str(), 0600), 0);
                        s.bystanders = {s.lock};
                    },
                    "is not a regular file"},
        FailureCase{"UnwritableParent",
                    [](Scene& s) {
                        if (::geteuid() != 0) {
                            ASSERT_EQ(::chmod(s.runtime.c_str(), 0500), 0);
                        } else {
                            s.mount = TestMount::bindReadOnly(s.runtime, s.runtime);
                            if (!s.mount) s.skip = "no right to mount here";
                        }
                        s.bystanders = {s.lock.parent_path()};
                    },
                    "cannot be made: "},
        // Only the lock's own folder is made: a runtime folder that is missing is wrong.
        FailureCase{"MissingRuntimeFolder",
                    [](Scene& s) {
                        s.lock = s.runtime / "gone" / "keelbar" / "switch.lock";
                        s.bystanders = {s.runtime / "gone"};
                    },
                    "cannot be made: No such file or directory"},
        FailureCase{
            "FolderOfAnotherUser",
            [](Scene& s) {
                if (::geteuid() != 0) s.skip = "only root can give a folder away";
                makeFolder(s.lock.parent_path(), 0700);
                makeFile(s.lock);
                if (s.skip.empty()) {
                    ASSERT_EQ(::chown(s.lock.parent_path().c_str(), kAnotherUser, kAnotherUser), 0);
                }
                s.bystanders = {s.lock};
            },
            "belongs to another user"},
        FailureCase{"FileOfAnotherUser",
                    [](Scene& s) {
                        if (::geteuid() != 0) s.skip = "only root can give a file away";
                        makeFolder(s.lock.parent_path(), 0700);
                        makeFile(s.lock);
                        if (s.skip.empty()) {
                            ASSERT_EQ(::chown(s.lock.c_str(), kAnotherUser, kAnotherUser), 0);
                        }
                        s.bystanders = {s.lock};
                    },
                    "belongs to another user"},
        FailureCase{"NoRuntimeFolder", [](Scene& s) { s.lock.clear(); },
                    "XDG_RUNTIME_DIR cannot be used"}),
    testing::NamedByWhat());

// A runtime folder of the user's, with nothing of Keelbar's in it yet.
class FlockSwitchLockTest : public ::testing::Test {
  protected:
    void SetUp() override { makeFolder(runtime_, 0700); }

    TemporaryFolder scratch_;
    fs::path runtime_ = fs::path(scratch_.path()) / "run";
    fs::path file_ = runtime_ / "keelbar" / "switch.lock";
    Untranslated english_;
    SleepingClock clock_;
    FlockSwitchLock lock_{file_, english_, clock_};
};

TEST_F(FlockSwitchLockTest, MakesAFolderOfTheUsersAlone) {
    ASSERT_EQ(lock_.lock(Seconds(0)), std::nullopt);
    struct stat status {};
    ASSERT_EQ(::lstat(file_.parent_path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_FALSE(free(file_));
    lock_.unlock();
    EXPECT_TRUE(free(file_));
}

TEST_F(FlockSwitchLockTest, NamesTheHolderWhenTheWaitRunsOut) {
    ASSERT_EQ(lock_.lock(Seconds(0)), std::nullopt);
    lock_.unlock();
    OtherDescription holder(file_);
    ASSERT_TRUE(holder.tryLock());

    const std::optional<std::string> failure = lock_.lock(Seconds(0.1));

    ASSERT_TRUE(failure.has_value());
    const std::string named =
        "another process holds the switch lock: PID " + std::to_string(::getpid()) + " (";
    EXPECT_EQ(failure->rfind(named, 0), 0u) << *failure;
    EXPECT_NE(failure->find("keelbar_switch_lock_tests"), std::string::npos) << *failure;
    EXPECT_EQ(failure->back(), ')') << *failure;
    EXPECT_NEAR(std::accumulate(clock_.slept.begin(), clock_.slept.end(), 0.0), 0.1, 1e-9);
    for (const double slept : clock_.slept)
        EXPECT_LE(slept, FlockSwitchLock::retryInterval.count());
}

TEST_F(FlockSwitchLockTest, NoTimeToWaitTriesOnce) {
    ASSERT_EQ(lock_.lock(Seconds(0)), std::nullopt);
    lock_.unlock();
    OtherDescription holder(file_);
    ASSERT_TRUE(holder.tryLock());

    EXPECT_TRUE(lock_.lock(Seconds(0)).has_value());
    EXPECT_TRUE(lock_.lock(Seconds(-1)).has_value());
    EXPECT_TRUE(clock_.slept.empty());
}

TEST_F(FlockSwitchLockTest, TakesTheLockOnceTheHolderLetsGo) {
    ASSERT_EQ(lock_.lock(Seconds(0)), std::nullopt);
    lock_.unlock();
    OtherDescription holder(file_);
    ASSERT_TRUE(holder.tryLock());
    clock_.onSleep = [&] {
        if (clock_.slept.size() == 3) holder.release();
    };

    EXPECT_EQ(lock_.lock(Seconds(5)), std::nullopt);

    EXPECT_EQ(clock_.slept.size(), 3u);
    EXPECT_FALSE(holder.tryLock());
    lock_.unlock();
    EXPECT_TRUE(holder.tryLock());
}

TEST_F(FlockSwitchLockTest, LocksAgainAndAgain) {
    lock_.unlock();
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(lock_.lock(Seconds(0)), std::nullopt) << round;
        EXPECT_FALSE(free(file_)) << round;
        lock_.unlock();
        lock_.unlock();
        EXPECT_TRUE(free(file_)) << round;
    }
}

}  // namespace
}  // namespace keelbar
