#pragma once
// The calendar: today's date and dates as ISO text ("2026-12-24").
//
// Days are compared as calendar dates, never as spans of hours, so a day that is 23 or
// 25 hours long (a clock change) still counts as one day. Today is the player's local date;
// tests set it with SetToday. Frame thread only.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Date {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Clock {
  public:
    // The local calendar date, or the date a test set.
    [[nodiscard]] static Date Today();
    // Fixes today's date (tests, test modes); nullopt returns to the system clock.
    // An engine reset returns to the system clock as well.
    static void SetToday(std::optional<Date> date);

    // "YYYY-MM-DD". Anything else, or a day that does not exist (2026-02-30), gives nullopt.
    [[nodiscard]] static std::optional<Date> ParseIsoDate(std::string_view text);
    [[nodiscard]] static std::string FormatIsoDate(const Date& date);
    [[nodiscard]] static bool IsValid(const Date& date);
    // The calendar day after / before.
    [[nodiscard]] static Date AddDays(const Date& date, int days);
};

}  // namespace engine
