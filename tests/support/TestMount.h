#pragma once
// A mount a test makes and undoes: a read-only bind mount or a fresh tmpfs. Making one needs
// the right to mount; where the process lacks it, the factories give none.

#include <memory>
#include <string>

namespace keelbar {

class TestMount {
  public:
    static std::unique_ptr<TestMount> bindReadOnly(const std::string& source,
                                                   const std::string& target);
    static std::unique_ptr<TestMount> tmpfs(const std::string& target);
    ~TestMount();
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

  private:
    explicit TestMount(std::string target) : target_(std::move(target)) {}
    std::string target_;
};

}  // namespace keelbar
