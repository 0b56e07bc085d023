/*
 * Checks the notice that tells a player progress is not being saved. The first test locks the
 * store through a second SQLite connection, runs the world until the notice appears, and follows
 * it through a language change, a scene change and the end of the lock. The second looks up a text
 * for each trouble and language. Store, language and scene are shared by the whole process, so the
 * steps build on one another.
 */
#include "platform/services/SaveNotice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Text.h"
#include "support/World.h"

namespace {
using engine::SavedProgress;
using engine::SaveNotice;

// What the notice says now, or "" when none is shown.
std::string Shown() {
    auto* notice = SaveNotice::Current();
    auto* strip = notice ? notice->strip.get() : nullptr;
    // A missing notice and a hidden strip both read as "", while a visible strip without a Text
    // reads as "<no text>" and so cannot pass for nothing shown.
    if (!strip || !strip->activeInHierarchy()) return "";
    auto* text = strip->GetComponentInChildren<engine::Text>();
    return text ? text->text : "<no text>";
}

TEST(SaveNoticeTest, TellsThePlayerWhyProgressIsNotSavedInEverySceneUntilSavingWorks) {
    wktest::World w;
    const auto file = w.dataDir() / "progress.db";
    SavedProgress::SetInt("Level", 3);
    SavedProgress::Close();
    ASSERT_TRUE(w.LoadScene("MainMenu"));
    w.Run(2.0);
    EXPECT_EQ(SaveNotice::Current(), nullptr) << "a notice while nothing is wrong";

    // A second copy of the game holds the store.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_FALSE(SavedProgress::Open(w.dataDir()));
    w.Run(0.5);
    EXPECT_EQ(Shown(), "") << "shown before the trouble lasted";
    // Makes 1.5 s in all since the failed open, so the delay lies between 0.5 and 1.5 s.
    w.Run(1.0);
    EXPECT_EQ(Shown(), "Progress is not being saved: another copy of Wildkin is using it");
    ASSERT_TRUE(engine::Localization::SetLanguage("de"));
    w.Step();
    EXPECT_EQ(Shown(), "Der Fortschritt wird nicht gespeichert: Eine andere Wildkin-Kopie verwendet ihn");

    // It stays over the next scene, a level.
    const SaveNotice* notice = SaveNotice::Current();
    engine::SceneManager::LoadScene("Sandbox");
    w.Step(3);
    EXPECT_EQ(SaveNotice::Current(), notice);
    EXPECT_FALSE(Shown().empty());

    // The other copy quits: the next try saves, and the notice goes at once.
    SavedProgress::SetInt("Level", 4);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // In exclusive locking mode COMMIT keeps the lock; closing the connection is what frees the
    // store for Retry.
    sqlite3_close(other);
    EXPECT_TRUE(SavedProgress::Retry());
    w.Step();
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(SavedProgress::Dump().contains("unsaved"));
}

TEST(SaveNoticeTest, EveryTroubleHasATermInEveryLanguage) {
    wktest::World w;
    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(engine::Localization::SetLanguage(language));
        for (auto t : {SavedProgress::Trouble::DiskFull, SavedProgress::Trouble::ReadOnly,
                       SavedProgress::Trouble::Locked, SavedProgress::Trouble::Other}) {
            SCOPED_TRACE(std::string(language) + " " + SaveNotice::TermFor(t));
            EXPECT_TRUE(engine::Localization::Has(SaveNotice::TermFor(t)));
        }
    }
}

}  // namespace
