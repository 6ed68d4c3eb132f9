#include "model/posix/TerminalSecretPrompt.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "model/Escaping.h"
#include "model/SecretPromptTexts.h"
#include "model/posix/SecretWipe.h"

namespace keelbar {

namespace {

// The longest answer kept; what is typed past it is dropped.
constexpr std::size_t longestAnswer = 4096;

// The signals that end or stop a command from its terminal or its session, which the terminal
// must be restored before.
constexpr std::array<int, 5> notedSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// The signal that arrived while a question waited, 0 while none did.
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int signal) {
    caughtSignal = signal;
}

void writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

// While it lives, the ending and stopping signals are only noted, so that a read they interrupt
// returns and the terminal can be restored; then they are delivered as they would have been.
class NotedSignals {
  public:
    NotedSignals() {
        caughtSignal = 0;
        struct sigaction noting {};
        noting.sa_handler = noteSignal;
        sigemptyset(&noting.sa_mask);
        // No SA_RESTART: the read returns with EINTR.
        for (std::size_t i = 0; i < notedSignals.size(); ++i) {
            sigaction(notedSignals[i], nullptr, &previous_[i]);
            // A signal ignored stays ignored.
            if (previous_[i].sa_handler != SIG_IGN) sigaction(notedSignals[i], &noting, nullptr);
        }
    }
    ~NotedSignals() {
        for (std::size_t i = 0; i < notedSignals.size(); ++i) {
            sigaction(notedSignals[i], &previous_[i], nullptr);
        }
    }
    NotedSignals(const NotedSignals&) = delete;
    NotedSignals& operator=(const NotedSignals&) = delete;

  private:
    std::array<struct sigaction, notedSignals.size()> previous_{};
};

// Turns the terminal's echo off while it lives, when `masked`; restores what it found.
class TerminalMode {
  public:
    TerminalMode(int terminal, bool masked) : terminal_(terminal) {
        if (tcgetattr(terminal_, &saved_) != 0) return;
        restore_ = true;
        termios asking = saved_;
        // One line at a time, Ctrl+C and Ctrl+D working, whatever mode the terminal was in.
        asking.c_lflag |= ICANON | ISIG;
        if (masked) {
            asking.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
            // The Return key still moves to the next line.
            asking.c_lflag |= ECHONL;
        }
        // What was typed before the question is not taken as its answer.
        tcsetattr(terminal_, TCSAFLUSH, &asking);
    }
    ~TerminalMode() {
        if (!restore_) return;
        while (tcsetattr(terminal_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
        }
    }
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

  private:
    int terminal_;
    termios saved_{};
    bool restore_ = false;
};

enum class LineEnd { line, endOfInput, signal };

// Reads one line into `line` (without its newline), up to longestAnswer bytes.
LineEnd readLine(int terminal, std::string& line) {
    std::array<char, 256> block{};
    LineEnd end = LineEnd::endOfInput;
    for (;;) {
        const ssize_t n = ::read(terminal, block.data(), block.size());
        if (n < 0 && errno == EINTR) {
            if (caughtSignal != 0) {
                end = LineEnd::signal;
                break;
            }
            continue;
        }
        if (n <= 0) break;
        const auto size = static_cast<std::size_t>(n);
        const char* newline = static_cast<const char*>(std::memchr(block.data(), '\n', size));
        const std::size_t taken = newline ? static_cast<std::size_t>(newline - block.data()) : size;
        line.append(block.data(), std::min(taken, longestAnswer - line.size()));
        if (newline) {
            end = LineEnd::line;
            break;
        }
    }
    explicit_bzero(block.data(), block.size());
    return end;
}

}  // namespace

int openPromptTerminal(int standardInput) {
    if (!isatty(standardInput)) return -1;
    return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

TerminalSecretPrompt::TerminalSecretPrompt(int terminal, const Translator& translator)
    : terminal_(terminal), translator_(translator) {}

TerminalSecretPrompt::~TerminalSecretPrompt() {
    if (terminal_ >= 0) ::close(terminal_);
}

void TerminalSecretPrompt::ask(const SecretRequest& request,
                               std::function<void(std::optional<SecretValues>)> answer) {
    if (terminal_ < 0) {
        if (!notAsked_) notAsked_ = request.profileName;
        answer(std::nullopt);
        return;
    }
    if (!request.message.empty()) {
        // The plugin's message may run over several lines; nothing in it may command the
        // terminal.
        writeAll(terminal_, Escaping::escapedKeepingLines(request.message) + "\n");
    }
    SecretValues values;
    for (const auto& field : request.fields) {
        std::string& value = values[field.key];
        if (!askField(field, request.profileName, value)) {
            wipe(values);
            answer(std::nullopt);
            return;
        }
        if (value.empty() && !field.masked) value = field.initial;
    }
    answer(std::move(values));
}

bool TerminalSecretPrompt::askField(const SecretField& field, const std::string& profileName,
                                    std::string& value) {
    value.reserve(longestAnswer);
    for (;;) {
        int caught = 0;
        LineEnd end = LineEnd::endOfInput;
        {
            const NotedSignals noted;
            const TerminalMode mode(terminal_, field.masked);
            writeAll(terminal_,
                     Escaping::escaped(terminalQuestion(field, profileName, translator_)));
            end = readLine(terminal_, value);
            // Where the Return key did not end the line, what follows starts on a line of its
            // own.
            if (end != LineEnd::line) writeAll(terminal_, "\n");
            caught = caughtSignal;
        }
        // The terminal is as it was: the signal now does what it would have done.
        if (caught == SIGTSTP) {
            // Stopped with the terminal echoing (Ctrl+Z); once continued, asked again.
            raise(caught);
            if (end == LineEnd::line) return true;
            wipe(value);
            continue;
        }
        if (end == LineEnd::line && caught == 0) return true;
        wipe(value);
        if (caught != 0) raise(caught);
        return false;
    }
}

}  // namespace keelbar
