/*
 * Decides in Start whether the daily mission button can be used, by comparing the day saved in
 * "C_Date" with the current one. The state lives in "DM_Progress": a new day sets it to 0,
 * PlayDailyMission sets it to 1, and 2 blocks the button until the next new day.
 */
#include "frontend/DailyMissionTimer.h"

#include "frontend/FrontEnd.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"

namespace game {

using engine::Clock;
using engine::SavedProgress;

namespace {
// Valid values of "Current_DM" run from 0 to 5.
constexpr int kMissionsInTurn = 6;
// A stored date that cannot be read counts as a day long past.
constexpr engine::Date kLongAgo{1, 1, 1};
}  // namespace

void DailyMissionTimer::Reflect(engine::TypeInfo<DailyMissionTimer>& t) {
    t.field("DailyMissionButton", &DailyMissionTimer::DailyMissionButton)
        .field("DateInLogs", &DailyMissionTimer::DateInLogs)
        .field("MissionStatus", &DailyMissionTimer::MissionStatus)
        .field("Test", &DailyMissionTimer::Test)
        .field("TestNewDate", &DailyMissionTimer::TestNewDate)
        .op("PlayDailyMission", &DailyMissionTimer::PlayDailyMission);
}

void DailyMissionTimer::Start() {
    CheckAvailability();
}

void DailyMissionTimer::CheckAvailability() {
    const engine::Date today = Clock::Today();
    MissionStatus = SavedProgress::GetInt("DM_Progress", 0);
    // Without a stored date no day could ever roll over, so the first check stores one.
    if (!SavedProgress::HasKey("C_Date")) SavedProgress::SetString("C_Date", Clock::FormatIsoDate(today));
    DateInLogs = SavedProgress::GetString("C_Date", Clock::FormatIsoDate(today));

    TodaysDate = today;
    // The test date replaces only the day used in the comparison; what gets stored further down is
    // still the real one.
    if (Test) {
        if (auto d = Clock::ParseIsoDate(TestNewDate))
            TodaysDate = *d;
        else
            engine::Log::Warning("DailyMissionTimer: test date \"" + TestNewDate +
                                 "\" is not YYYY-MM-DD; using today");
    }
    if (auto d = Clock::ParseIsoDate(DateInLogs)) {
        SavedDate = *d;
    } else {
        engine::Log::Warning("DailyMissionTimer: saved \"C_Date\" \"" + DateInLogs +
                             "\" is not a date; counting it as long past");
        // With the tutorial done, this makes the check below see a new day, which replaces the
        // unreadable text with a valid date.
        SavedDate = kLongAgo;
    }

    // The day must be strictly later, so a second visit on the same day or a clock set back resets
    // nothing. Until the tutorial is done the stored date stays as it is.
    if (SavedProgress::GetInt("Tutorial") == 1 && TodaysDate > SavedDate) {
        frontend::SetInteractable(DailyMissionButton, true);
        MissionStatus = 0;
        SavedProgress::SetInt("DM_Progress", 0);
        SavedDate = today;
        SavedProgress::SetString("C_Date", Clock::FormatIsoDate(today));
    }
    // This has to follow the reset above: a 2 left from an earlier day has become 0 by now, so
    // only a mission finished since the last reset disables the button.
    if (SavedProgress::GetInt("DM_Progress") == 2 || SavedProgress::GetInt("Tutorial") == 0)
        frontend::SetInteractable(DailyMissionButton, false);
}

void DailyMissionTimer::PlayDailyMission() {
    const int current = SavedProgress::GetInt("Current_DM", 0);
    // A stored 5 is kept, while 6 or -1 starts again at 0. The number is not advanced here.
    SavedProgress::SetInt("Current_DM", current >= kMissionsInTurn || current < 0 ? 0 : current);
    SavedProgress::SetInt("DM_Progress", 1);
    engine::SceneManager::LoadScene("Loading");
}

ENGINE_COMPONENT(DailyMissionTimer);

}  // namespace game
