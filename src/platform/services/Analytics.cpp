/*
 * Appends events to a local log as lines of JSON. LogEvent stamps and serialises on the calling
 * thread and hands only the file write to Worker, so the time is that of the call.
 * CheckDependencies probes the same file from a Worker job.
 */
#include "platform/services/Analytics.h"

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Worker.h"

namespace engine {
namespace {
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Fills the local tm, whereas gmtime would share one static buffer between threads.
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}
}  // namespace

Request<std::string> Analytics::CheckDependencies(const Object* asker) {
    auto [request, resolver] = MakeRequest<std::string>(asker, Timeout::WallClock(30.f));
    Worker::Run([resolver = resolver] {
        if (!Paths::EnsureDataDir()) return resolver.Resolve("unavailable: no data folder");
        // Opened for appending, nothing written: the log can be kept.
        std::ofstream probe(*DataFiles::PathOf(kLogFile), std::ios::app | std::ios::binary);
        resolver.Resolve(probe ? kAvailable : "unavailable: the event log cannot be written");
    });
    return request;
}

void Analytics::LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) {
    nlohmann::json params = nlohmann::json::object();
    // Integers stay JSON numbers and text stays strings; when a name repeats, the last value wins.
    for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    const nlohmann::json line = {
        {"time", UtcNow()}, {"event", std::move(name)}, {"params", std::move(params)}};
    // Text that is not UTF-8 is replaced, so every line stays valid JSON.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The job owns its text, since the caller's locals are gone by then. A failed write ends as a
    // warning; the caller is not told.
    Worker::Run([text = std::move(text)] {
        std::string error;
        if (!DataFiles::AppendLine(kLogFile, text, &error)) Log::Warning("analytics: " + error);
    });
}

}  // namespace engine
