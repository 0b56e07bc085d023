/*
 * Checks calendar dates as text, as day arithmetic and as an overridable today. Dates are
 * formatted and parsed back, moved across month and year ends, and compared in order. The override
 * belongs to the engine's state, so a reset has to remove it.
 */
#include <gtest/gtest.h>

#include "platform/services/Clock.h"
#include "support/World.h"

using engine::Clock;
using engine::Date;

TEST(Clock, IsoTextRoundTripsAndRefusesWhatIsNotADay) {
    for (const Date d : {Date{2026, 12, 24}, Date{2024, 2, 29}, Date{1, 1, 1}, Date{9999, 12, 31}}) {
        const std::string text = Clock::FormatIsoDate(d);
        auto back = Clock::ParseIsoDate(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, d) << text;
    }
    EXPECT_EQ(Clock::FormatIsoDate({2026, 3, 1}), "2026-03-01");
    // The list mixes wrong shapes with well-formed days that do not exist, such as 29 February in
    // 2025, which is no leap year.
    for (const char* bad :
         {"", "2026-1-01", "2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "26-03-01", "2026/03/01",
          "2026-03-01T00:00", " 2026-03-01", "abcd-ef-gh", "12/24/2026 00:00:00"})
        EXPECT_FALSE(Clock::ParseIsoDate(bad)) << bad;
}

TEST(Clock, CalendarDaysNotHours) {
    EXPECT_EQ(Clock::AddDays({2026, 2, 28}, 1), (Date{2026, 3, 1}));
    EXPECT_EQ(Clock::AddDays({2024, 2, 28}, 1), (Date{2024, 2, 29}));
    EXPECT_EQ(Clock::AddDays({2026, 12, 31}, 1), (Date{2027, 1, 1}));
    EXPECT_EQ(Clock::AddDays({2026, 1, 1}, -1), (Date{2025, 12, 31}));
    EXPECT_LT((Date{2026, 3, 1}), (Date{2026, 3, 2}));
    // The later year wins although its month and day are smaller, so the year must be compared
    // first.
    EXPECT_LT((Date{2025, 12, 31}), (Date{2026, 1, 1}));
}

TEST(Clock, ATestCanSetTodayUntilTheEngineResets) {
    wktest::World w;
    const Date real = Clock::Today();
    EXPECT_TRUE(Clock::IsValid(real));
    Clock::SetToday(Date{2030, 6, 15});
    EXPECT_EQ(Clock::Today(), (Date{2030, 6, 15}));
    engine::Engine::Reset();
    EXPECT_NE(Clock::Today(), (Date{2030, 6, 15}));
}
