#pragma once
// The analytics sink: named events with text and integer parameters, kept in a local event
// log in the data folder ("analytics.jsonl", one JSON object a line:
// {"time": "2026-05-01T12:00:00Z", "event": "level_success", "params": {"level_name": "Level: 5", "Score":
// 250}}). Lines are written on the background thread, in the order sent; the frame never waits.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/Request.h"

namespace engine {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t> value;
};

class Analytics {
  public:
    static constexpr const char* kLogFile = "analytics.jsonl";
    // The standard name of the level parameter.
    static constexpr const char* kLevelName = "level_name";
    static constexpr const char* kAvailable = "available";

    // Whether events can be kept (the data folder is writable): "available", else
    // "unavailable: <why>". Answered from the background thread, settled on the frame thread.
    static Request<std::string> CheckDependencies(const Object* asker);
    // Frame thread or any; never blocks on the disk.
    static void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters = {});
};

}  // namespace engine
