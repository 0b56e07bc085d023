/*
 * Downloads a URL with libcurl on the worker and answers through a Request. Get runs on the frame
 * thread: it copies the limits and the run number, checks the address, makes sure libcurl is
 * started and queues Fetch. Fetch blocks the worker for one transfer, while OnBody enforces the
 * size cap and OnProgress ends it on shutdown or engine reset. Every path ends in one Fail or
 * Resolve.
 */
#include "platform/services/Http.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/services/Worker.h"

namespace engine {
namespace {
// Guards g_limits only. Fetch works on its own copy, so a transfer never holds this lock.
std::mutex g_limitsMutex;
HttpLimits g_limits;
// Frame thread (Start and Shutdown); the worker only runs after Start.
bool g_started = false;
// Kept apart from g_started so that a failed start is not tried again by each Get; Shutdown clears
// both.
bool g_startedOk = false;

// State the two curl callbacks share with Fetch. It lives on Fetch's stack, which outlasts the
// transfer.
struct Transfer {
    std::size_t maxBytes = 0;
    std::uint64_t run = 0;
    std::vector<std::uint8_t> body;
    bool overCap = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The body never exceeds maxBytes, so the subtraction cannot wrap, whereas adding n to the
    // size could. With a cap of 100 and 90 bytes held, a piece of 20 is over the 10 left and is
    // refused whole.
    if (n > t->maxBytes - t->body.size()) {
        t->overCap = true;
        return 0;  // curl ends the transfer with a write error
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero result makes curl abort the transfer.
    return (Worker::ShuttingDown() || t->run != Engine::RunNumber()) ? 1 : 0;
}

void Fetch(const std::string& url, std::size_t maxBytes, std::uint64_t run, HttpLimits limits,
           const Resolver<HttpResponse>& resolver) {
    CURL* curl = curl_easy_init();
    if (!curl) return resolver.Fail("the HTTP library did not start");
    Transfer t;
    t.maxBytes = maxBytes;
    t.run = run;
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectSeconds * 1000.0));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalSeconds * 1000.0));
    // Refuses early when the server announces a size; OnBody covers answers that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    // Keeps libcurl from using signals for its timeouts, which is not thread-safe.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Without this curl never calls OnProgress.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Wildkin/" WILDKIN_VERSION);
    const CURLcode rc = curl_easy_perform(curl);
    HttpResponse response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    // The string belongs to the handle, so it is copied before the clean-up.
    if (effective) response.url = effective;
    curl_easy_cleanup(curl);

    // Checked before the general error, as curl would report only a write error for a body cut off
    // by OnBody.
    if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED)
        return resolver.Fail(url + ": answer larger than " + std::to_string(maxBytes) + " bytes");
    if (rc != CURLE_OK)
        return resolver.Fail(url + ": " + (curlError[0] ? std::string(curlError) : curl_easy_strerror(rc)));
    // curl counts an HTTP error status as a successful transfer, so it is tested separately.
    if (response.status >= 400)
        return resolver.Fail(url + ": HTTP status " + std::to_string(response.status));
    response.body = std::move(t.body);
    resolver.Resolve(std::move(response));
}
}  // namespace

void Http::Start() {
    if (g_started) return;
    g_started = true;
    // Exit handlers and static destructors run in the reverse order of their registration. The
    // worker first (its pool is made now), then the TLS library's (in curl_global_init), then ours:
    // at exit ours stops the worker while the TLS library is whole, and the pool ends last.
    (void)Worker::ShuttingDown();
    g_startedOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!g_startedOk) Log::Error("HTTP: libcurl did not start; downloads fail");
    // A static, so the handler is registered once even when Start runs again after a Shutdown.
    static const bool atExit = [] { return std::atexit([] { Http::Shutdown(); }) == 0; }();
    (void)atExit;
}

void Http::Shutdown() {
    if (!g_started) return;
    // The worker must stop before the global clean-up, since a transfer may still be using
    // libcurl.
    Worker::Stop();
    if (g_startedOk) curl_global_cleanup();
    g_started = g_startedOk = false;
}

void Http::SetLimits(HttpLimits limits) {
    std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

HttpLimits Http::Limits() {
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

Request<HttpResponse> Http::Get(const Object* asker, std::string url, std::size_t maxBytes) {
    const HttpLimits limits = Limits();
    // The transfer's own limits come first; this only catches a worker held up by another.
    const float seconds = static_cast<float>(limits.connectSeconds + limits.totalSeconds) * 4.f + 5.f;
    // With the default limits this is (10 + 30) * 4 + 5 = 165 seconds.
    auto [request, resolver] = MakeRequest<HttpResponse>(asker, Timeout::WallClock(seconds));
    if (const std::string why = Application::CheckURL(url); !why.empty()) {
        resolver.Fail(url.substr(0, 128) + ": " + why);
        return request;
    }
    Start();
    if (!g_startedOk) {
        resolver.Fail("the HTTP library did not start");
        return request;
    }
    // The run number is taken here, on the frame thread, so a reset while the job waits still
    // makes OnProgress stop it.
    Worker::Run([url = std::move(url), maxBytes, run = Engine::RunNumber(), limits, resolver = resolver] {
        Fetch(url, maxBytes, run, limits, resolver);
    });
    return request;
}

}  // namespace engine
