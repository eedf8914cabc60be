#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 with an ephemeral port for tests that download. It answers
// one connection at a time from a handler and stops when destroyed.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location;    // sent as Location (redirects)
        bool withLength = true;  // false: the body ends when the connection closes
        bool hang = false;       // read the request, then never answer
    };
    using Handler = std::function<Response(const std::string& path)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    int requests() const { return requests_; }

    // A loopback port on which nothing listens.
    static int closedPort();

private:
    void serve();
    void answer(int connection);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    std::thread thread_;
};
