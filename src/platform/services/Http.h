#pragma once
// HTTP GET on the background thread (libcurl), answered as a Request.
//
// Only http and https are spoken, also where a redirect points; at most `maxRedirects`
// redirects are followed; the connection and the whole transfer have time limits; the body
// is capped at `maxBytes` while it arrives (a server that announces nothing and sends
// forever is cut off there). An error status (400 and above) is a failure, so a caller only
// ever sees a body the server called good. Nothing of the game's own is sent: no cookies,
// credentials or query. Transfers of an engine run that was reset stop at once.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/services/Request.h"

namespace engine {

struct HttpResponse {
    long status = 0;
    std::string url;  // where the body came from, after redirects
    std::vector<std::uint8_t> body;
    [[nodiscard]] std::string text() const { return {body.begin(), body.end()}; }
};

struct HttpLimits {
    double connectSeconds = 10.0;
    double totalSeconds = 30.0;
    long maxRedirects = 5;
};

class Http {
  public:
    static constexpr std::size_t kDocumentBytes = 1u << 20;
    static constexpr std::size_t kImageBytes = 8u << 20;

    // Frame thread. An address Application::CheckURL refuses fails at once (in this frame's dispatch).
    static Request<HttpResponse> Get(const Object* asker, std::string url, std::size_t maxBytes);

    // libcurl's global set-up, on the main thread before any transfer: its TLS library registers
    // its exit handler here, ahead of the one that stops the worker, so at exit no transfer is
    // left running on freed TLS state. Get makes sure of it too; the program calls it at start.
    static void Start();
    // At exit, after Start: stops the worker (and with it any transfer), then libcurl's global
    // clean-up. Start works again afterwards.
    static void Shutdown();

    // Limits for later requests (a settings file; tests shorten them).
    static void SetLimits(HttpLimits limits);
    [[nodiscard]] static HttpLimits Limits();
};

}  // namespace engine
