#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// serve stops accepting after this many connections, even if the server has not been stopped.
constexpr int kMaxConnections = 200;
// Every wait is bounded by this timeout, so the destructor's join returns within about one
// interval after stop_ is set.
constexpr int kPollMilliseconds = 50;
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// Returns the bound socket, or -1 on failure, in which case port is left unchanged.
int bindLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Loops because send may write only part of the data; it gives up quietly on error or 0.
// MSG_NOSIGNAL makes a peer that has closed yield an error instead of SIGPIPE.
void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Any status not listed gets the generic reason text; clients read only the number.
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = bindLoopback(port_);
    // If bind or listen fails no thread starts, and port_ stays 0 when the bind itself failed.
    if (listener_ >= 0 && listen(listener_, 8) == 0)
        thread_ = std::thread(&LoopbackHttpServer::serve, this);
}

// stop_ is set first so both poll loops exit. held_ is closed only after the join, because the
// server thread pushes into it.
LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) close(fd);
    if (listener_ >= 0) close(listener_);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Binds a free loopback port and closes it at once, so nothing listens there afterwards. Returns 0
// if the bind fails.
int LoopbackHttpServer::closedPort() {
    int port = 0;
    int fd = bindLoopback(port);
    if (fd >= 0) close(fd);
    return port;
}

void LoopbackHttpServer::serve() {
    // served counts only accepted connections; timeouts and failed accepts do not use up the
    // limit.
    for (int served = 0; !stop_ && served < kMaxConnections;) {
        pollfd waiting{listener_, POLLIN, 0};
        // A timeout or poll error loops back so that stop_ is checked again.
        if (poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
        int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        ++served;
        answer(connection);
    }
}

void LoopbackHttpServer::answer(int connection) {
    std::string request;
    char buffer[4096];
    // Reading ends at the blank line that closes the header, at 64 KiB, or on stop. Any body after
    // the head is ignored.
    while (!stop_ && request.find("\r\n\r\n") == std::string::npos &&
           request.size() < kMaxRequestBytes) {
        pollfd readable{connection, POLLIN, 0};
        if (poll(&readable, 1, kPollMilliseconds) <= 0) continue;
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        // On peer close or a receive error, whatever has arrived is still parsed below.
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // For "GET /a.png HTTP/1.1", start is 3 and end is 10, giving the path "/a.png". Without two
    // spaces the path falls back to "/".
    std::size_t start = request.find(' ');
    std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    std::string path = end == std::string::npos ? "/" : request.substr(start + 1, end - start - 1);
    // Counted before the handler runs, so hung requests are included too.
    ++requests_;
    Response response = handler_(path);
    if (response.hang) {
        // The socket stays open without a reply until the destructor closes it.
        held_.push_back(connection);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       reason(response.status) + "\r\nConnection: close\r\n";
    if (!response.location.empty()) head += "Location: " + response.location + "\r\n";
    // Without Content-Length, the client can find the end of the body only when the connection
    // closes.
    if (response.withLength)
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    sendAll(connection, head + "\r\n" + response.body);
    // Shutting down the write side first tells the client the response is complete before the
    // descriptor is released.
    shutdown(connection, SHUT_WR);
    close(connection);
}
