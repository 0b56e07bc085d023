/*
 * Drives the animal senses by hand: a scene of tagged objects is loaded, game::UpdateSenses is
 * called with the key's state and a time slice, and the shared Senses::amount and Senses::glows
 * are read back. The fade builds up from call to call, so the order of the calls matters. KindOf
 * and Glows match a glow to its object by instance id.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/render/Senses.h"
#include "scene/SensesView.h"
#include "support/World.h"

using engine::SenseKind;
using engine::Senses;

namespace {
nlohmann::json Obj(const std::string& name, const std::string& tag, std::vector<float> at,
                   nlohmann::json components = nlohmann::json::array()) {
    return {{"name", name}, {"tag", tag}, {"position", at}, {"components", std::move(components)}};
}
SenseKind KindOf(wktest::World& w, const std::string& name) {
    const auto id = w.Find(name)->GetInstanceID();
    auto it =
        std::find_if(Senses::glows.begin(), Senses::glows.end(), [&](const auto& g) { return g.id == id; });
    EXPECT_NE(it, Senses::glows.end()) << name << " glows";
    // The check above only records a failure, so the end of the list must not be read here. Prey
    // is merely a filler for that case.
    return it == Senses::glows.end() ? SenseKind::Prey : it->kind;
}
bool Glows(wktest::World& w, const std::string& name) {
    const auto id = w.Find(name)->GetInstanceID();
    return std::any_of(Senses::glows.begin(), Senses::glows.end(), [&](const auto& g) { return g.id == id; });
}
}  // namespace

TEST(SensesView, HoldingTheKeyLightsUpWhatTheAnimalWouldSense) {
    wktest::World w;
    ASSERT_TRUE(
        w.Load({{"objects",
                 {Obj("Player", "Player", {0, 0, 0}), Obj("Doe", "Enemy", {0, 0, 12}, {{{"type", "AIsetC"}}}),
                  Obj("Wolf", "Enemy", {8, 0, 0}, {{{"type", "AIsetC"}, {"Agressive", true}}}),
                  Obj("FarWolf", "Enemy", {0, 0, 200}, {{{"type", "AIsetC"}, {"Agressive", true}}}),
                  Obj("Carcass", "DeathBody", {-5, 0, 0}), Obj("Scent", "ScentMark", {0, 0, -20}),
                  // The lake's middle is far, its shore near: the nearest point counts.
                  Obj("Lake", "Untagged", {0, 0, 100}, {{{"type", "WaterSurface"}, {"size", {40, 180}}}}),
                  Obj("Rock", "Rock", {2, 0, 2})}}}));
    w.Step();
    EXPECT_EQ(Senses::amount, 0.f);
    EXPECT_TRUE(Senses::glows.empty());

    game::UpdateSenses(true, 0.1f);
    EXPECT_GT(Senses::amount, 0.f);
    EXPECT_LT(Senses::amount, 1.f) << "it fades in";
    // One slice of 0.1 seconds leaves the fade part way and a second completes it.
    game::UpdateSenses(true, 0.1f);
    EXPECT_EQ(Senses::amount, 1.f);
    EXPECT_EQ(KindOf(w, "Doe"), SenseKind::Prey);
    // Doe and Wolf have the same tag and component; only the `Agressive` flag makes one prey and
    // the other a predator.
    EXPECT_EQ(KindOf(w, "Wolf"), SenseKind::Predator);
    EXPECT_EQ(KindOf(w, "Carcass"), SenseKind::Carcass);
    // The lake is 180 long about z = 100, so its near shore is at z = 10.
    EXPECT_EQ(KindOf(w, "Lake"), SenseKind::Water);
    EXPECT_EQ(KindOf(w, "Scent"), SenseKind::Scent);
    EXPECT_FALSE(Glows(w, "FarWolf")) << "out of range";
    EXPECT_FALSE(Glows(w, "Rock"));
    EXPECT_FALSE(Glows(w, "Player"));

    // Let go: it fades out and nothing glows.
    game::UpdateSenses(false, 0.1f);
    EXPECT_GT(Senses::amount, 0.f);
    game::UpdateSenses(false, 0.2f);
    EXPECT_EQ(Senses::amount, 0.f);
    EXPECT_TRUE(Senses::glows.empty());

    // Without a player (a menu) there is nobody to sense with.
    w.Find("Player")->tag = "Untagged";
    // Half a second would be more than enough to fade in fully if there were a player.
    game::UpdateSenses(true, 0.5f);
    EXPECT_EQ(Senses::amount, 0.f);
    EXPECT_TRUE(Senses::glows.empty());
}
