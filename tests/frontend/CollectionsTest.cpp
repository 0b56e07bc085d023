/*
 * Plays finished videos into the pack panel and checks when packs unlock, what is shown and what
 * is saved. Panel builds the scene in code, one text and one button per pack. watchAnAd chooses a
 * pack; VideoCompleted then reports a finished video without naming one, so it counts for the last
 * choice. Two similar keys hold the progress: Pack0 is the count and Pack_0 the unlock flag.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FrontendFixture.h"
#include "frontend/collectionsController.h"

using engine::SavedProgress;

namespace {
// Three packs: 3 videos, 1 video, and the complete collection with 5.
nlohmann::json PackButton(const std::string& name) {
    // The children's names matter: Locked looks up Ribbon by its path under the button.
    return {{"name", name},
            {"components", {{{"type", "Button"}}}},
            {"children", {{{"name", "A"}}, {{"name", "B"}}, {{"name", "Ribbon"}}}}};
}
// Holds one world and fills it on construction; lookups go through the scene each time, so they
// still work after a restart.
struct Panel {
    Panel() { Build(); }
    // Clears the scene but not the saved progress, so the rebuilt panel shows what was stored.
    void Restart() {
        engine::Scene::Active().DestroySceneObjects();
        Build();
    }
    void Build() {
        nlohmann::json packs = nlohmann::json::array();
        const int needed[] = {3, 1, 5};
        for (int i = 0; i < 3; ++i)
            packs.push_back({{"PackID", "Pack_" + std::to_string(i)},
                             {"AdsToWatch", needed[i]},
                             {"infoField", {{"ref", "Info" + std::to_string(i)}}},
                             {"Btn", {{"ref", "Btn" + std::to_string(i)}}}});
        nlohmann::json objects = {
            {{"name", "Collections"},
             {"components", {{{"type", "collectionsController"}, {"Collection", packs}}}}}};
        for (int i = 0; i < 3; ++i) {
            objects.push_back({{"name", "Info" + std::to_string(i)}, {"components", {{{"type", "Text"}}}}});
            objects.push_back(PackButton("Btn" + std::to_string(i)));
        }
        EXPECT_TRUE(w.Load({{"objects", objects}}));
        w.Step();
    }
    std::string Info(int i) const { return w.Get<engine::Text>("Info" + std::to_string(i))->text; }
    // Needs both a usable button and a visible ribbon, so a false result may mean that just one of
    // them has changed.
    bool Locked(int i) const {
        const std::string b = "Btn" + std::to_string(i);
        return w.Get<engine::Button>(b)->interactable && w.Find(b + "/Ribbon")->activeSelf();
    }
    game::collectionsController& c() const { return *w.Get<game::collectionsController>("Collections"); }
    wktest::World w;
};
}  // namespace

TEST(Collections, APackUnlocksExactlyAtItsCount) {
    Panel p;
    EXPECT_EQ(p.Info(0), "0 / 3");
    // A single choice serves for the three videos that follow.
    p.c().watchAnAd(0);
    fetest::Front::VideoCompleted();
    EXPECT_EQ(p.Info(0), "1 / 3");
    fetest::Front::VideoCompleted();
    EXPECT_EQ(p.Info(0), "2 / 3");
    EXPECT_TRUE(p.Locked(0));
    fetest::Front::VideoCompleted();
    EXPECT_EQ(p.Info(0), "Unlocked");
    EXPECT_FALSE(p.Locked(0));
    EXPECT_EQ(SavedProgress::GetInt("Pack_0"), 1);
    EXPECT_TRUE(p.Locked(1));
    // A pack needing one video unlocks with its first.
    p.c().watchAnAd(1);
    fetest::Front::VideoCompleted();
    EXPECT_FALSE(p.Locked(1));
    EXPECT_EQ(SavedProgress::GetInt("Pack1"), 1);
}

TEST(Collections, TheCompleteCollectionUnlocksEveryPackAndStaysUnlocked) {
    {
        Panel p;
        p.c().watchAnAd(0);
        fetest::Front::VideoCompleted();
        p.c().watchAnAd(2);
        // Four videos stop one short of the five needed, to show that nothing unlocks early.
        for (int i = 0; i < 4; ++i) fetest::Front::VideoCompleted();
        EXPECT_EQ(p.Info(2), "4 / 5");
        EXPECT_TRUE(p.Locked(0));
        fetest::Front::VideoCompleted();
        // Pack 0 had one of its three videos and pack 1 had none, so both owe their unlock to the
        // complete collection.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.Info(i), "Unlocked") << i;
            EXPECT_FALSE(p.Locked(i)) << i;
            EXPECT_EQ(SavedProgress::GetInt("Pack_" + std::to_string(i)), 1) << i;
        }
        EXPECT_EQ(SavedProgress::GetInt("Pack0"), 1) << "the counts stay as they were";
    }
}

TEST(Collections, AVideoForAnotherScreenCountsForTheLastChosenPack) {
    Panel p;
    fetest::Front::VideoCompleted();  // pack 0 before any choice
    EXPECT_EQ(p.Info(0), "1 / 3");
    // Counts and unlocks show again when the panel starts over.
    SavedProgress::SetInt("Pack_1", 1);
    // Only the flag of pack 1 was set, with no videos counted, so the rebuilt panel must go by the
    // flag.
    p.Restart();
    EXPECT_EQ(p.Info(0), "1 / 3");
    EXPECT_EQ(p.Info(1), "Unlocked");
    EXPECT_FALSE(p.Locked(1));
}
