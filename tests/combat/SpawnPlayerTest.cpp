// Placing the player at a level's spawn point.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/ARPGcameraC.h"
#include "combat/SpawnPlayerC.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "support/Cases.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr double kDt = 0.02;

// spawnPointName is matched against the name of a scene object. Maincam refers to an object called
// PlayerCam, so scenes using this player also add a camera of that name.
json Player(const std::string& spawnPointName, glm::vec3 at) {
    return {{"name", "Player"},
            {"tag", "Player"},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "StatusC"}, {"spawnPointName", spawnPointName}},
              {{"type", "AttackTriggerC"}, {"Maincam", {{"ref", "PlayerCam"}}}}}}};
}

json SpawnPoint(const std::string& name, glm::vec3 at, float yaw) {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {0, yaw, 0}},
            {"components", {{{"type", "SpawnPlayerC"}}}}};
}

json Camera(const std::string& name) {
    return {{"name", name},
            {"tag", "MainCamera"},
            {"components", {{{"type", "Camera"}}, {{"type", "ARPGcameraC"}}}}};
}

// The fallback of -99 is a coordinate that none of the tests use, so a position that was never
// saved fails the comparison instead of passing by chance.
glm::vec3 Saved() {
    return {engine::SavedProgress::GetFloat("PlayerX", -99.f),
            engine::SavedProgress::GetFloat("PlayerY", -99.f),
            engine::SavedProgress::GetFloat("PlayerZ", -99.f)};
}

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct ArrivalCase {
    const char* what;
    const char* spawnPointName;
    bool onLoadGame;
    bool moves;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.what;
}

class Arrival : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(Arrival, MovesOnlyToAnExistingSpawnPointAndAlwaysRecordsThePosition) {
    const ArrivalCase& c = GetParam();
    wktest::World w;
    // The flag is static and must be set before the scene is loaded and stepped, because the spawn
    // point acts within the single frame that follows.
    game::SpawnPlayerC::onLoadGame = c.onLoadGame;
    // The two places differ on all three axes, so a move that copies only part of the position is
    // caught.
    const glm::vec3 from{1.f, 2.f, 3.f}, gate{20.f, 0.f, -5.f};
    ASSERT_TRUE(
        w.Load({{"objects",
                 {Player(c.spawnPointName, from), Camera("PlayerCam"), SpawnPoint("Gate", gate, 90.f)}}}));
    w.Step(1, kDt);
    const glm::vec3 now = w.Find("Player")->transform()->position();
    ExpectNear(now, c.moves ? gate : from);
    if (c.moves) {
        EXPECT_NEAR(w.Find("Player")->transform()->eulerAngles().y, 90.f, 1e-3f);
    }
    // Holds in all four cases: a player who stays where it is has its own position recorded.
    ExpectNear(Saved(), now);
    // The flag serves one arrival only. Were it left set, the next level would also keep the
    // player in place instead of using its spawn point.
    EXPECT_FALSE(game::SpawnPlayerC::onLoadGame);
}

// The first and last rows differ only in onLoadGame, which shows that a loaded game takes
// precedence over a spawn point that does exist.
INSTANTIATE_TEST_SUITE_P(Table, Arrival,
                         ::testing::Values(ArrivalCase{"named_point", "Gate", false, true},
                                           ArrivalCase{"missing_point_stays", "Nowhere", false, false},
                                           ArrivalCase{"no_name_stays", "", false, false},
                                           ArrivalCase{"loaded_game_keeps_its_place", "Gate", true, false}),
                         wktest::NameByWhat());

TEST(SpawnPlayerTest, AfterASceneChangeOnlyThePlayersOwnCameraRemains) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Player("Gate", {0.f, 0.f, 0.f}), Camera("PlayerCam")}}}));
    w.Step(1, kDt);
    // Player and camera are marked to survive before the scene objects are destroyed, as in a
    // level change. The first scene has no spawn point, so the move to (5, 0, 5) can only come
    // from the second one.
    engine::DontDestroyOnLoad(w.Find("Player"));
    engine::DontDestroyOnLoad(w.Find("PlayerCam"));
    engine::Scene::Active().DestroySceneObjects();
    ASSERT_TRUE(w.Load({{"objects", {Camera("LevelCam"), SpawnPoint("Gate", {5.f, 0.f, 5.f}, 0.f)}}}));
    w.Step(2, kDt);
    auto cams = engine::FindGameObjectsWithTag("MainCamera");
    // Fatal, because the next line reads the first element. PlayerCam is the one that must remain,
    // since the player's Maincam refers to it, and LevelCam has to go.
    ASSERT_EQ(cams.size(), 1u);
    EXPECT_EQ(cams[0]->name, "PlayerCam");
    ExpectNear(w.Find("Player")->transform()->position(), {5.f, 0.f, 5.f});
}

TEST(SpawnPlayerTest, WithoutAPlayerTheTemplateIsCreatedAndFollowed) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab("tests/SpawnedAnimal", {{"root", {{"name", "Animal"}, {"tag", "Player"}}}}));
    json point = SpawnPoint("Start", {3.f, 1.f, 4.f}, 45.f);
    // Component 0 is the SpawnPlayerC that SpawnPoint writes. The template is tagged Player, which
    // is how the created animal is found below.
    point["components"][0]["player"] = {{"prefab", "tests/SpawnedAnimal"}};
    ASSERT_TRUE(w.Load({{"objects", {Camera("LevelCam"), point}}}));
    w.Step(1, kDt);
    auto* animal = engine::FindWithTag("Player");
    ASSERT_NE(animal, nullptr);
    ExpectNear(animal->transform()->position(), {3.f, 1.f, 4.f});
    EXPECT_NEAR(animal->transform()->eulerAngles().y, 45.f, 1e-3f);
    // The level's camera is not removed here; it is given the new animal's transform to follow.
    EXPECT_EQ(w.Get<game::ARPGcameraC>("LevelCam")->target.get(), animal->transform());
    ExpectNear(Saved(), {3.f, 1.f, 4.f});
    EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::visible);
}

}  // namespace
