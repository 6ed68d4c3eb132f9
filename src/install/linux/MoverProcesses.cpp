/*
 * Reads the kernel's /proc entries afresh on each call and keeps nothing between calls. Failures
 * to read give empty lists, so a caller can't tell them from having no arguments or no other
 * instance.
 */
#include "install/linux/MoverProcesses.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace keelbar::MoverProcesses {

std::vector<std::string> arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> result;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\0', start);
        // Each argument ends with a NUL, so "a\0\0b\0" gives "a", "" and "b". Without a last NUL,
        // the oversized count makes substr take the rest.
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

std::vector<int> otherInstances() {
    struct stat own {};
    if (::stat("/proc/self/exe", &own) != 0) return {};
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return {};
    const pid_t self = ::getpid();
    std::vector<int> result;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        // Only the folders named by a number are processes; /proc holds other entries too.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int processID = std::stoi(name);
        struct stat executable {};
        // Device and inode together identify the file, so the path it was started by doesn't
        // matter, while a separate copy doesn't count. A process that has ended meanwhile, or
        // whose link we may not follow, fails stat and is passed over.
        if (processID != self && ::stat(("/proc/" + name + "/exe").c_str(), &executable) == 0 &&
            executable.st_dev == own.st_dev && executable.st_ino == own.st_ino) {
            result.push_back(processID);
        }
    }
    ::closedir(proc);
    return result;
}

void askToQuit(int processID) {
    ::kill(processID, SIGTERM);
}

}  // namespace keelbar::MoverProcesses
