#include "line/TerminalSignInDialog.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>

namespace glucolamp {
namespace {

volatile sig_atomic_t gCaught = 0;
int gWakeFd = -1;

extern "C" void onInterrupt(int sig) {
    gCaught = sig;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] auto ignored = write(gWakeFd, &byte, 1);
    errno = saved;
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// While a prompt waits, these signals wake it instead of being left to the event loop, which
// is not running; on the way out the old handlers come back and a caught signal is raised again.
class InterruptGuard {
public:
    InterruptGuard() {
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
        gCaught = 0;
        gWakeFd = pipe_[1];
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a blocked call must come back
        for (std::size_t i = 0; i < std::size(kInterrupts); ++i) sigaction(kInterrupts[i], &action, &old_[i]);
    }
    ~InterruptGuard() {
        for (std::size_t i = 0; i < std::size(kInterrupts); ++i) sigaction(kInterrupts[i], &old_[i], nullptr);
        gWakeFd = -1;
        if (pipe_[0] >= 0) {
            close(pipe_[0]);
            close(pipe_[1]);
        }
        if (gCaught) raise(gCaught);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    int wakeFd() const { return pipe_[0]; }
    bool interrupted() const { return gCaught != 0; }

private:
    int pipe_[2] = {-1, -1};
    struct sigaction old_[std::size(kInterrupts)]{};
};

// Echo off for the password; the Enter still moves to the next line.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);  // keeps whatever was typed after the password
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

class Terminal {
public:
    explicit Terminal(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Terminal() {
        if (fd_ >= 0) close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int fd() const { return fd_; }
    // Only the foreground job may read the terminal; a background one would be stopped.
    bool usable() const { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp(); }

    void write(const std::string& text) const {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // One line without its line break; nothing on Ctrl-D at an empty line, a hang-up or a signal.
    std::optional<std::string> readLine(const InterruptGuard& guard) const {
        std::string line;
        for (;;) {
            if (guard.interrupted()) return std::nullopt;
            pollfd fds[2] = {{fd_, POLLIN, 0}, {guard.wakeFd(), POLLIN, 0}};
            if (poll(fds, guard.wakeFd() >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (guard.interrupted()) return std::nullopt;
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[256];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) {
                if (line.empty()) return std::nullopt;
                return line;  // Ctrl-D after some text ends the line
            }
            line.append(buffer, static_cast<std::size_t>(n));
            if (const auto end = line.find('\n'); end != std::string::npos) {
                line.resize(end);
                return line;
            }
        }
    }

private:
    int fd_;
};

}  // namespace

TerminalSignInDialog::TerminalSignInDialog(int inputFd, std::string terminalPath)
    : inputFd_(inputFd), terminalPath_(std::move(terminalPath)) {}

void TerminalSignInDialog::open(const SignInForm& form, Answered answered) {
    const SignInAnswer answer = ask(form);
    if (answer.signIn) writeToTerminal(printable(form.signingIn) + "\n");
    answered(answer);
}

void TerminalSignInDialog::writeToTerminal(const std::string& text) const {
    const Terminal terminal(terminalPath_);
    if (terminal.usable()) terminal.write(text);
}

SignInAnswer TerminalSignInDialog::ask(const SignInForm& form) {
    if (!isatty(inputFd_)) return SignInAnswer{};
    const Terminal terminal(terminalPath_);
    if (!terminal.usable()) return SignInAnswer{};

    const InterruptGuard guard;
    terminal.write("\n" + printable(form.title) + "\n" + printable(form.message) + "\n(Ctrl-D — " +
                   printable(form.cancelButton) + ")\n");

    std::string emailPrompt = printable(form.emailPlaceholder);
    if (!form.email.empty()) emailPrompt += " [" + printable(form.email) + "]";
    terminal.write(emailPrompt + ": ");
    auto email = terminal.readLine(guard);
    if (!email) {
        terminal.write("\n");
        return SignInAnswer{};
    }
    if (email->empty()) email = form.email;

    std::optional<std::string> password;
    {
        // Echo goes off before the prompt shows, so nothing typed in answer to it is echoed
        // or discarded.
        const EchoOff echoOff(terminal.fd());
        terminal.write(printable(form.passwordPlaceholder) + ": ");
        password = terminal.readLine(guard);
    }
    if (!password) {
        terminal.write("\n");
        return SignInAnswer{};
    }
    return SignInAnswer{true, *email, *password};
}

std::string TerminalSignInDialog::printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += '?';  // a C1 control character (CSI and friends) in UTF-8
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace glucolamp
