/*
 * Reads the display number that Xvfb writes to a pipe, up to the first newline, and returns it as
 * ":N", or an empty string when the limit passes or the pipe closes first.
 */
#include "support/display_name.h"

#include <poll.h>
#include <unistd.h>

std::string readDisplayName(int fd, std::chrono::seconds limit) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd readable{fd, POLLIN, 0};
        // Polling for at most 100 ms at a time keeps the deadline checked even when nothing
        // arrives.
        if (poll(&readable, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    if (number.find('\n') == std::string::npos) return "";
    // For example, "99\n" read from the pipe gives ":99".
    return ":" + number.substr(0, number.find('\n'));
}
