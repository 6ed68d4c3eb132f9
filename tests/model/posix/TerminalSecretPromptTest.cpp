#include "model/posix/TerminalSecretPrompt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "model/SecretPromptTexts.h"
#include "model/posix/Subprocess.h"

namespace keelbar {
namespace {

const Untranslated english;

// A pseudo-terminal: the prompt asks on its terminal side, the test types on its other side.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        typist_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (typist_ < 0 || grantpt(typist_) != 0 || unlockpt(typist_) != 0) return;
        terminal_ = ::open(ptsname(typist_), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        if (terminal_ >= 0) ::close(terminal_);
        if (typist_ >= 0) ::close(typist_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool opened() const { return terminal_ >= 0; }
    int terminal() const { return terminal_; }
    // A descriptor of the terminal side for a prompt to own.
    int terminalForPrompt() const { return ::dup(terminal_); }
    bool echoes() const {
        termios mode{};
        tcgetattr(terminal_, &mode);
        return (mode.c_lflag & ECHO) != 0;
    }
    // Reads what the terminal showed until it holds `text` from `from` on; false when it does
    // not within 10 s (a bound against a hang, not a measure).
    bool readUntil(const std::string& text, std::size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shown.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd ready{typist_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            char block[256];
            const ssize_t n = ::read(typist_, block, sizeof block);
            if (n > 0) shown.append(block, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Whatever the terminal showed that has not been read yet.
    void readRest() {
        pollfd ready{typist_, POLLIN, 0};
        char block[256];
        while (poll(&ready, 1, 0) > 0) {
            const ssize_t n = ::read(typist_, block, sizeof block);
            if (n <= 0) break;
            shown.append(block, static_cast<std::size_t>(n));
        }
    }
    void type(const std::string& keys) const {
        ASSERT_EQ(::write(typist_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    std::string shown;

  private:
    int typist_ = -1;
    int terminal_ = -1;
};

SecretField passwordField() {
    return {"password", SecretField::Kind::password, "Password", true, ""};
}
SecretField usernameField() {
    return {"username", SecretField::Kind::username, "Username", false, "alice"};
}

SecretRequest officeRequest(std::vector<SecretField> fields) {
    return {7, "2b0c3b5e-office", "Office", "vpn", "", std::move(fields)};
}

struct TypedCase {
    const char* name;
    SecretField field;
    std::string question;
    std::string typed;
    std::string given;
    bool echoedWhileAsked;
};

void PrintTo(const TypedCase& test, std::ostream* out) {
    *out << test.name;
}

class TypedAnswer : public ::testing::TestWithParam<TypedCase> {};

// What is typed is given back; a masked field is not echoed while it is asked, and the
// terminal echoes again once it is answered.
TEST_P(TypedAnswer, GivesWhatWasTypedWithEchoOnlyWhereUnmasked) {
    const TypedCase& test = GetParam();
    PseudoTerminal pty;
    if (!pty.opened()) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_TRUE(pty.echoes());
    TerminalSecretPrompt prompt(pty.terminalForPrompt(), english);
    bool echoedWhileAsked = !test.echoedWhileAsked;
    std::thread typist([&] {
        if (!pty.readUntil(test.question)) return;
        echoedWhileAsked = pty.echoes();
        pty.type(test.typed + "\n");
    });
    std::vector<std::optional<SecretValues>> answers;
    prompt.ask(officeRequest({test.field}), [&](auto values) { answers.push_back(values); });
    typist.join();
    pty.readRest();

    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(*answers[0], (SecretValues{{test.field.key, test.given}}));
    EXPECT_EQ(echoedWhileAsked, test.echoedWhileAsked);
    EXPECT_TRUE(pty.echoes());
    const std::string afterQuestion = pty.shown.substr(pty.shown.find(test.question));
    EXPECT_EQ(afterQuestion.find(test.typed) != std::string::npos, test.echoedWhileAsked)
        << afterQuestion;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypedAnswer,
    ::testing::Values(TypedCase{"masked", passwordField(), "Password for \u201cOffice\u201d: ",
                                "s3cret pass", "s3cret pass", false},
                      TypedCase{"usernameTyped", usernameField(),
                                "Username for \u201cOffice\u201d [alice]: ", "bob", "bob", true},
                      TypedCase{"usernameKept", usernameField(),
                                "Username for \u201cOffice\u201d [alice]: ", "", "alice", true}),
    [](const auto& param) { return std::string(param.param.name); });

// A profile's name and its plugin's message come from outside: their controls reach the
// terminal as visible escapes, the message keeping its lines.
TEST(TerminalSecretPrompt, ShowsTheProfilesControlsAsEscapes) {
    PseudoTerminal pty;
    if (!pty.opened()) GTEST_SKIP() << "no pseudo-terminal";
    TerminalSecretPrompt prompt(pty.terminalForPrompt(), english);
    SecretRequest request = officeRequest({passwordField()});
    request.profileName = "Office\x1b]0;owned\x07";
    request.message = "Line one\nLine\ttwo\rover\xc2\x9b";
    const std::string question = "Password for \u201cOffice\\x1b]0;owned\\x07\u201d: ";
    std::thread typist([&] {
        if (!pty.readUntil(question)) return;
        pty.type("s3cret\n");
    });
    std::vector<std::optional<SecretValues>> answers;
    prompt.ask(request, [&](auto values) { answers.push_back(values); });
    typist.join();
    pty.readRest();

    ASSERT_EQ(answers.size(), 1u);
    EXPECT_NE(pty.shown.find(question), std::string::npos) << pty.shown;
    // The terminal writes each line feed as a carriage return and a line feed.
    EXPECT_NE(pty.shown.find("Line one\r\nLine\ttwo\\rover\\x9b\r\n"), std::string::npos)
        << pty.shown;
    EXPECT_EQ(pty.shown.find_first_of("\x1b\x07"), std::string::npos) << pty.shown;
}

// Ctrl+D at a question answers none, for the whole request, and leaves the terminal echoing.
TEST(TerminalSecretPrompt, EndOfInputAnswersNoneAndRestoresTheTerminal) {
    PseudoTerminal pty;
    if (!pty.opened()) GTEST_SKIP() << "no pseudo-terminal";
    TerminalSecretPrompt prompt(pty.terminalForPrompt(), english);
    std::thread typist([&] {
        if (!pty.readUntil("Username for")) return;
        pty.type("\n");
        if (!pty.readUntil("Password for")) return;
        pty.type("\x04");
    });
    std::vector<std::optional<SecretValues>> answers;
    prompt.ask(officeRequest({usernameField(), passwordField()}),
               [&](auto values) { answers.push_back(values); });
    typist.join();
    pty.type("\n");
    EXPECT_EQ(answers, (std::vector<std::optional<SecretValues>>{std::nullopt}));
    EXPECT_TRUE(pty.echoes());
}

// Ctrl+C while a password is typed ends the command as it would have, through the handler a
// command installs, and the terminal echoes again.
TEST(TerminalSecretPrompt, InterruptRestoresTheTerminalAndEndsTheCommand) {
    PseudoTerminal pty;
    if (!pty.opened()) GTEST_SKIP() << "no pseudo-terminal";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The command, in a session whose controlling terminal is the pseudo-terminal, so
        // that Ctrl+C reaches it as it reaches a command from the user's terminal.
        setsid();
        if (ioctl(pty.terminal(), TIOCSCTTY, 0) != 0) _exit(3);
        Subprocess::forwardTerminationSignals();
        TerminalSecretPrompt prompt(pty.terminalForPrompt(), english);
        prompt.ask(officeRequest({passwordField()}), [](auto) { _exit(4); });
        _exit(5);
    }
    const bool asked = pty.readUntil("Password for");
    const bool echoedWhileAsked = pty.echoes();
    if (asked) pty.type("half typed\x03");
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(asked);
    EXPECT_FALSE(echoedWhileAsked);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(pty.echoes());
}

// Ctrl+Z while a password is typed stops the command with the terminal echoing, as its shell
// expects it; continued, the command asks again and takes what is typed then.
TEST(TerminalSecretPrompt, StopRestoresTheTerminalAndAsksAgainOnceContinued) {
    PseudoTerminal pty;
    if (!pty.opened()) GTEST_SKIP() << "no pseudo-terminal";
    const pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        // A shell with job control: a session on the pseudo-terminal, the command in a process
        // group of its own in the foreground, so that Ctrl+Z stops it.
        setsid();
        if (ioctl(pty.terminal(), TIOCSCTTY, 0) != 0) _exit(10);
        int go[2];
        if (pipe(go) != 0) _exit(11);
        const pid_t command = fork();
        if (command == 0) {
            setpgid(0, 0);
            char byte = 0;
            if (::read(go[0], &byte, 1) != 1) _exit(12);
            TerminalSecretPrompt prompt(pty.terminalForPrompt(), english);
            std::optional<SecretValues> given;
            prompt.ask(officeRequest({passwordField()}), [&](auto values) { given = values; });
            _exit(given && *given == SecretValues{{"password", "after the stop"}} ? 0 : 13);
        }
        setpgid(command, command);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(pty.terminal(), command);
        if (::write(go[1], "x", 1) != 1) _exit(14);
        int status = 0;
        waitpid(command, &status, WUNTRACED);
        if (!WIFSTOPPED(status)) _exit(15);
        if (!pty.echoes()) _exit(16);
        kill(command, SIGCONT);
        waitpid(command, &status, 0);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 17);
    }
    const bool asked = pty.readUntil("Password for");
    if (asked) pty.type("half typed\x1a");
    const bool askedAgain =
        asked && pty.readUntil("Password for", pty.shown.find("Password for") + 1);
    if (askedAgain) pty.type("after the stop\n");
    int status = 0;
    waitpid(shell, &status, 0);
    EXPECT_TRUE(askedAgain) << pty.shown;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(pty.echoes());
}

// Without a terminal nobody is asked: the answer is none at once, and the command can name
// the first profile that needed a password.
TEST(TerminalSecretPrompt, WithoutATerminalAnswersNoneAndNamesTheProfile) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int terminal = openPromptTerminal(pipeEnds[0]);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ASSERT_EQ(terminal, -1);

    TerminalSecretPrompt prompt(terminal, english);
    std::vector<std::optional<SecretValues>> answers;
    SecretRequest home = officeRequest({passwordField()});
    home.profileName = "Home";
    prompt.ask(officeRequest({passwordField()}), [&](auto values) { answers.push_back(values); });
    prompt.ask(home, [&](auto values) { answers.push_back(values); });
    EXPECT_EQ(answers, (std::vector<std::optional<SecretValues>>{std::nullopt, std::nullopt}));
    ASSERT_EQ(prompt.notAsked(), "Office");
    EXPECT_EQ(secretsNotAskedText(*prompt.notAsked(), english),
              "keelbar: \u201cOffice\u201d needs a password: give it in Keelbar\u2019s tray, or "
              "run the command in a terminal");
}

}  // namespace
}  // namespace keelbar
