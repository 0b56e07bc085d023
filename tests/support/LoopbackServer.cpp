/*
 * Serves canned answers to the game's downloads from a background thread and steps the engine
 * while they arrive. A request is counted, its Reply is copied from the route table under the
 * mutex, and the reply's kind then decides how it is sent. The slow kinds keep watching the
 * stopping flag, so the destructor can join the thread. PumpUntil runs on the test's thread and
 * drives frames until a condition holds.
 */
#include "support/LoopbackServer.h"

#include <httplib.h>

#include <chrono>

#include "platform/core/Engine.h"

namespace wktest {

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::map<std::string, Reply> routes;
    std::map<std::string, int> hits;
};

namespace {
// Sleeps in small steps so a stopping server is never held up by a slow answer.
bool SleepUnlessStopping(const std::atomic<bool>& stopping, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping.load()) return false;
        // Five milliseconds is about the longest a sleeper takes to notice the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping.load();
}
}  // namespace

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
    Impl& im = *impl_;
    im.server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Impl& im = *impl_;
        Reply reply;
        {
            std::lock_guard lock(im.mutex);
            // The hit is counted before the route is looked up, so requests answered with 404
            // count too.
            ++im.hits[req.path];
            auto it = im.routes.find(req.path);
            if (it == im.routes.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            // Working on a copy lets the lock go before any slow answer, so Route and Hits never
            // wait for one.
            reply = it->second;
        }
        switch (reply.kind) {
            case Reply::Kind::Body:
                res.status = reply.status;
                sent_ += reply.body.size();
                res.set_content(reply.body, reply.type.c_str());
                return;
            case Reply::Kind::Redirect:
                res.status = 302;
                res.set_header("Location", reply.location);
                return;
            case Reply::Kind::Never:
                while (SleepUnlessStopping(im.stopping, 0.05)) {
                }
                res.status = 503;
                return;
            case Reply::Kind::Trickle:
                // The provider runs after this handler has returned, so it captures the reply by
                // value.
                res.set_chunked_content_provider(
                    reply.type.c_str(), [this, reply](std::size_t offset, httplib::DataSink& sink) {
                        if (offset >= reply.body.size()) {
                            sink.done();
                            return true;
                        }
                        if (!SleepUnlessStopping(impl_->stopping, reply.trickleSeconds)) return false;
                        ++sent_;
                        return sink.write(reply.body.data() + offset, 1);
                    });
                return;
            case Reply::Kind::Endless:
                res.set_chunked_content_provider(
                    reply.type.c_str(),
                    [this, size = reply.size](std::size_t offset, httplib::DataSink& sink) {
                        static const std::string chunk(64 * 1024, 'x');
                        // Whole chunks are sent, so the total is rounded up to 64 KiB steps: a
                        // size of 100000 sends two chunks, 131072 bytes.
                        if (offset >= size || impl_->stopping.load()) {
                            sink.done();
                            return true;
                        }
                        sent_ += chunk.size();
                        return sink.write(chunk.data(), chunk.size());
                    });
                return;
        }
    });
    // Binding happens before the thread starts, so the port is already known when Base() is first
    // called.
    im.port = im.server.bind_to_any_port("127.0.0.1");
    im.thread = std::thread([&im] { im.server.listen_after_bind(); });
    while (!im.server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // The flag is raised first, because the join waits for handlers that only leave their loops
    // once they see it.
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void LoopbackServer::Route(const std::string& path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(reply);
}

std::string LoopbackServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int LoopbackServer::Hits(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->hits.find(path);
    return it == impl_->hits.end() ? 0 : it->second;
}

bool PumpUntil(const std::function<bool()>& done, double wallSeconds, double* longestFrame) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    double longest = 0.0;
    // A condition that already holds runs no frame and reports a longest frame of 0.
    bool met = done();
    while (!met && std::chrono::duration<double>(Clock::now() - start).count() < wallSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto before = Clock::now();
        engine::Engine::Frame(std::chrono::duration<double>(before - last).count());
        const auto after = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(after - before).count());
        // Taking the time from before the frame puts the frame's own cost into the next step: a 50
        // ms frame and a 2 ms sleep give about 52 ms.
        last = before;
        met = done();
    }
    if (longestFrame) *longestFrame = longest;
    return met;
}

}  // namespace wktest
