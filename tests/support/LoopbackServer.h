#pragma once
// An HTTP server on 127.0.0.1 at a free port, for tests of the game's downloads: fixed
// answers by path, and the hostile kinds (never answering, trickling, endless bodies).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace wktest {

struct Reply {
    enum class Kind {
        Body,      // status + body
        Redirect,  // 302 to `location`
        Never,     // holds the connection open and sends nothing
        Trickle,   // `body`, one byte every `trickleSeconds`, length not announced
        Endless,   // `size` bytes of 'x', length not announced
    };
    Kind kind = Kind::Body;
    int status = 200;
    std::string body;
    std::string type = "application/octet-stream";
    std::string location;
    double trickleSeconds = 1.0;
    std::size_t size = 0;
};

class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Paths not routed answer 404.
    void Route(const std::string& path, Reply reply);
    [[nodiscard]] std::string Base() const;  // "http://127.0.0.1:<port>"
    [[nodiscard]] std::string Url(const std::string& path) const { return Base() + path; }
    [[nodiscard]] int Hits(const std::string& path) const;
    // Bytes sent in bodies so far (the endless and trickling kinds count as they go).
    [[nodiscard]] std::size_t BytesSent() const { return sent_; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    std::atomic<std::size_t> sent_{0};
    friend struct Impl;
};

// Steps frames at the pace of the wall clock (each frame's time is the real time since the
// last) until `done` or `wallSeconds` passed; true when done. `longestFrame` gets the
// longest time one frame took to run, in seconds: what a player would see as a hitch.
bool PumpUntil(const std::function<bool()>& done, double wallSeconds, double* longestFrame = nullptr);

}  // namespace wktest
