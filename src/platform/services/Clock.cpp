/*
 * Supplies today's date and checks, parses, formats and shifts calendar dates. Date is a plain
 * struct, so ToYmd turns it into a std::chrono date where calendar rules matter, and AddDays
 * converts back. g_today, when set, wins over the system clock; it has no lock, and the Reset hook
 * clears it.
 */
#include "platform/services/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/core/Engine.h"

namespace engine {
namespace {
std::optional<Date> g_today;

[[maybe_unused]] const bool kResetHooked = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { g_today.reset(); }, "clock.reset");
    return true;
}();

std::chrono::year_month_day ToYmd(const Date& d) {
    return std::chrono::year{d.year} / std::chrono::month{static_cast<unsigned>(d.month)} /
           std::chrono::day{static_cast<unsigned>(d.day)};
}
}  // namespace

Date Clock::Today() {
    if (g_today) return *g_today;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Clock::SetToday(std::optional<Date> date) {
    g_today = date;
}

bool Clock::IsValid(const Date& date) {
    // The ranges come before ToYmd because chrono keeps month and day in a byte, where 257 could
    // wrap to 1 and look real.
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > 31)
        return false;
    return ToYmd(date).ok();
}

std::optional<Date> Clock::ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Takes digits and nothing else, so a sign or a space inside a field is refused.
    auto number = [&](std::size_t from, std::size_t len, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    Date d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return std::nullopt;
    if (!IsValid(d)) return std::nullopt;
    return d;
}

std::string Clock::FormatIsoDate(const Date& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

Date Clock::AddDays(const Date& date, int days) {
    // Counting in sys_days carries over months and leap days: 2026-12-31 plus 1 gives 2027-01-01.
    // The date itself is not checked here.
    const std::chrono::sys_days d = std::chrono::sys_days{ToYmd(date)} + std::chrono::days{days};
    const std::chrono::year_month_day ymd{d};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace engine
