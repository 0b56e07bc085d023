// The level "GamePlay", the open world of the quest chain: where its quests and missions
// put the player and their targets, what starting each quest shows, and its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

#include "combat/CharacterMotorC.h"
#include "combat/StatusC.h"
#include "feeding/GamePlay.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/WaterSurface.h"
#include "platform/services/Minimap.h"
#include "platform/services/MinimapMarker.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "quest/QuestManager.h"
#include "scene/FallRecovery.h"
#include "support/World.h"

namespace {

using engine::SavedProgress;
using engine::SceneObject;
using engine::TerrainCollider;

constexpr float kBound = 530.f;     // inside the fence, with room for a body
constexpr float kClimbable = 38.f;  // degrees between neighbouring samples (the player takes 45)
constexpr float kStandable = 30.f;  // degrees: a start or target a body can stand on
constexpr float kWadeable = 0.7f;   // metres of water a walker crosses on foot (the fords)

struct Level {
    explicit Level(int quest = 0, int level = 1, int mission = -1) {
        SavedProgress::SetInt("Tutorial", 1);
        SavedProgress::SetInt("CurrentQuest", quest);
        SavedProgress::SetInt("Level", level);
        SavedProgress::SetString("MateName", "Amani");  // named when it joined
        if (mission >= 0) {
            SavedProgress::SetInt("DM_Progress", 1);
            SavedProgress::SetInt("Current_DM", mission);
        }
        loaded = w.LoadScene("GamePlay");
        w.Step(2);
    }
    game::QuestManager& qm() const { return *game::QuestManager::ins.get(); }
    // Confirms the quest's instructions as a player would: a cut scene before the quest is
    // skipped first, and the panel's button is pressed once its opening has let it go.
    bool Confirm() {
        if (Active("UI/DialogPanel/Skip")) {
            w.Get<engine::Button>("UI/DialogPanel/Skip")->Click();
        }
        for (int i = 0; i < 300; ++i) {
            if (Active("UI/InstructionPanel/OK") && w.Get<engine::Button>("UI/InstructionPanel/OK")->Click())
                return true;
            w.Step(1);
        }
        return false;
    }
    bool Active(const std::string& path) const {
        auto* o = w.Find(path);
        return o && o->activeInHierarchy();
    }
    wktest::World w;
    bool loaded = false;
};

// What a quest or mission root holds for the player to reach: its check points, carcasses
// and everything it marks on the minimap.
std::vector<SceneObject*> TargetsOf(SceneObject* root) {
    std::vector<SceneObject*> out;
    std::vector<engine::Transform*> open{root->transform()};
    while (!open.empty()) {
        engine::Transform* t = open.back();
        open.pop_back();
        SceneObject* o = t->gameObject();
        if (o != root && (o->CompareTag("CheckPoint") || o->CompareTag("DeathBody") ||
                          o->GetComponent<engine::MinimapMarker>()))
            out.push_back(o);
        for (engine::Transform* c : t->children()) open.push_back(c);
    }
    return out;
}

// Walkable samples of the terrain and which of them a walker reaches from a start.
class Walkability {
  public:
    explicit Walkability(const TerrainCollider& t) : t_(t) {
        n_ = t.resolution();
        base_ = t.transform()->position();
        cell_ = t.terrain.size.x / static_cast<float>(n_ - 1);
        ok_.resize(static_cast<std::size_t>(n_) * n_);
        for (int j = 0; j < n_; ++j)
            for (int i = 0; i < n_; ++i) {
                const glm::vec3 p = World(i, j);
                const auto surface = engine::WaterSurface::SurfaceAt(p.x, p.z);
                const bool deep = surface && *surface - p.y > kWadeable;
                ok_[Index(i, j)] = std::abs(p.x) < kBound && std::abs(p.z) < kBound && !deep;
            }
    }
    [[nodiscard]] glm::vec3 World(int i, int j) const {
        const float h = t_.heights()[static_cast<std::size_t>(j) * n_ + i];
        return {base_.x + i * cell_, base_.y + h, base_.z + j * cell_};
    }
    // Every sample reached on foot from the one nearest `from`.
    [[nodiscard]] std::vector<char> Reach(glm::vec3 from) const {
        std::vector<char> seen(ok_.size(), 0);
        std::deque<std::pair<int, int>> open{Nearest(from)};
        seen[Index(open.front().first, open.front().second)] = 1;
        const float climb = std::tan(glm::radians(kClimbable)) * cell_;
        while (!open.empty()) {
            auto [i, j] = open.front();
            open.pop_front();
            const float h = World(i, j).y;
            for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int a = i + di, b = j + dj;
                if (a < 0 || b < 0 || a >= n_ || b >= n_) continue;
                const std::size_t k = Index(a, b);
                if (seen[k] || !ok_[k] || std::abs(World(a, b).y - h) > climb) continue;
                seen[k] = 1;
                open.emplace_back(a, b);
            }
        }
        return seen;
    }
    // Reached when any corner of the cell holding `p` was.
    [[nodiscard]] bool Reached(const std::vector<char>& seen, glm::vec3 p) const {
        const int i = static_cast<int>(std::floor((p.x - base_.x) / cell_));
        const int j = static_cast<int>(std::floor((p.z - base_.z) / cell_));
        for (int a = i; a <= i + 1; ++a)
            for (int b = j; b <= j + 1; ++b)
                if (a >= 0 && b >= 0 && a < n_ && b < n_ && seen[Index(a, b)]) return true;
        return false;
    }
    [[nodiscard]] std::pair<int, int> Nearest(glm::vec3 p) const {
        return {static_cast<int>(std::lround((p.x - base_.x) / cell_)),
                static_cast<int>(std::lround((p.z - base_.z) / cell_))};
    }

  private:
    [[nodiscard]] std::size_t Index(int i, int j) const { return static_cast<std::size_t>(j) * n_ + i; }
    const TerrainCollider& t_;
    int n_ = 0;
    float cell_ = 1.f;
    glm::vec3 base_{0.f};
    std::vector<char> ok_;
};

// A place a body stands on: inside the fence, on dry ground no steeper than kStandable.
::testing::AssertionResult Standable(const TerrainCollider& t, glm::vec3 p) {
    const float ground = t.transform()->position().y + t.SampleHeight(p.x, p.z);
    const auto surface = engine::WaterSurface::SurfaceAt(p.x, p.z);
    const float slope = glm::degrees(std::acos(std::clamp(t.SampleNormal(p.x, p.z).y, -1.f, 1.f)));
    if (std::abs(p.x) >= kBound || std::abs(p.z) >= kBound)
        return ::testing::AssertionFailure() << "outside the fence";
    if (surface && *surface > ground)
        return ::testing::AssertionFailure() << "under water by " << *surface - ground;
    if (slope > kStandable) return ::testing::AssertionFailure() << "on a slope of " << slope << " degrees";
    if (std::abs(p.y - ground) > 1.5f)
        return ::testing::AssertionFailure() << "at " << p.y << ", the ground at " << ground;
    return ::testing::AssertionSuccess();
}

TEST(World, EveryStartAndTargetIsOnDryGroundInsideAndReachableOnFoot) {
    Level l;
    ASSERT_TRUE(l.loaded);
    auto* terrain = l.w.Get<TerrainCollider>("Terrain");
    ASSERT_NE(terrain, nullptr);
    const float across = terrain->terrain.size.x;
    EXPECT_GE(across, 1000.f) << "at least a kilometre across";
    const Walkability walk(*terrain);
    auto& qm = l.qm();
    ASSERT_GE(qm.Quest.size(), 18u) << "17 playable quests and the closing record";
    std::vector<std::pair<std::string, SceneObject*>> roots;
    for (std::size_t q = 0; q + 1 < qm.Quest.size(); ++q)
        roots.emplace_back("quest " + std::to_string(q), qm.Quest[q].Quest.get());
    for (std::size_t m = 0; m < qm.DailyMission.size(); ++m)
        roots.emplace_back("mission " + std::to_string(m), qm.DailyMission[m].Mission.get());
    for (const auto& [what, root] : roots) {
        SCOPED_TRACE(what);
        ASSERT_NE(root, nullptr);
        const glm::vec3 start = root->transform()->position();
        EXPECT_TRUE(Standable(*terrain, start)) << "the start";
        const std::vector<char> seen = walk.Reach(start);
        for (SceneObject* target : TargetsOf(root)) {
            const glm::vec3 p = target->transform()->position();
            EXPECT_TRUE(Standable(*terrain, p)) << target->name;
            EXPECT_TRUE(walk.Reached(seen, p)) << target->name << " is not reached on foot from the start";
        }
    }
    // The quests that need something to reach have something to reach.
    for (std::size_t q = 0; q + 1 < qm.Quest.size(); ++q) {
        const auto& r = qm.Quest[q];
        const bool care = q == 5 || q == 15;
        if (!care) {
            EXPECT_FALSE(TargetsOf(r.Quest.get()).empty()) << "quest " << q;
        }
        if (r.CheckPointsInLevel > 0 && !care) {
            int points = 0;
            for (SceneObject* t : TargetsOf(r.Quest.get()))
                points += t->CompareTag("CheckPoint") || t->CompareTag("DeathBody");
            EXPECT_GE(points, r.CheckPointsInLevel) << "quest " << q;
        }
    }
}

TEST(World, TheChainHoldsItsFixedQuests) {
    Level l;
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    ASSERT_GE(qm.Quest.size(), 18u);
    for (std::size_t q = 1; q < qm.Quest.size(); ++q)
        EXPECT_GT(qm.Quest[q].SetAfterLevel, qm.Quest[q - 1].SetAfterLevel) << "levels rise along the chain";
    // Quest 3 collects hare carcasses; 5 and 15 are the care quests; races have rivals.
    int hares = 0;
    for (SceneObject* t : TargetsOf(qm.Quest[3].Quest.get()))
        hares += t->CompareTag("DeathBody") && t->name.find("Hare") != std::string::npos;
    EXPECT_EQ(hares, qm.Quest[3].CheckPointsInLevel);
    for (int q : {5, 15}) EXPECT_GT(qm.Quest[static_cast<std::size_t>(q)].EatsInLevel, 0) << q;
    EXPECT_NE(qm.Quest[4].Quest->transform()->Find("Rival1"), nullptr);
    EXPECT_GT(qm.Unlock_Clan_At, 0);
    EXPECT_LT(qm.Unlock_Pet_At, static_cast<int>(qm.Quest.size()) - 1);
    EXPECT_EQ(qm.DailyMission.size(), 6u);
}

TEST(World, TheFenceHoldsThePlayerAndAFallPutsItBack) {
    Level l;
    ASSERT_TRUE(l.loaded);
    SceneObject* player = l.w.Find("Player");
    auto* cc = player->GetComponent<engine::CharacterController>();
    auto* terrain = l.w.Get<TerrainCollider>("Terrain");
    ASSERT_TRUE(cc && terrain);
    ASSERT_TRUE(l.Confirm());
    struct Case {
        glm::vec3 from, step;
    };
    // Straight at the cliffs and the fence, to the east, the north and a corner.
    for (const Case c : {Case{{470, 0, 20}, {0.4f, 0, 0}}, Case{{-60, 0, 470}, {0, 0, 0.4f}},
                         Case{{-470, 0, -470}, {-0.3f, 0, -0.3f}}}) {
        glm::vec3 p = c.from;
        p.y = terrain->SampleHeight(p.x, p.z) + 0.5f;
        player->transform()->SetPosition(p);
        l.w.Step();
        for (int i = 0; i < 900; ++i) {
            cc->Move(c.step + glm::vec3(0, -0.5f, 0));
            if (i % 10 == 0) l.w.Step();
        }
        const glm::vec3 end = player->transform()->position();
        EXPECT_LT(std::max(std::abs(end.x), std::abs(end.z)), 540.f)
            << "through the fence at " << end.x << ", " << end.z;
        EXPECT_GT(end.y, terrain->SampleHeight(end.x, end.z) - 1.f) << "not under the ground";
    }
    // Dropped under the valley floor, it comes back to where it last stood.
    auto* fall = player->GetComponent<game::FallRecovery>();
    ASSERT_NE(fall, nullptr);
    player->transform()->SetPosition({0.f, terrain->SampleHeight(0.f, -40.f) + 0.5f, -40.f});
    l.w.Step(30);
    const int before = fall->recoveries;
    player->transform()->SetPosition({30.f, terrain->SampleHeight(30.f, -40.f) - 20.f, -40.f});
    l.w.Step();
    EXPECT_EQ(fall->recoveries, before + 1);
    EXPECT_GT(player->transform()->position().y,
              terrain->SampleHeight(player->transform()->position()) - 0.5f);
}

TEST(World, TheLakesAreForSwimmingAndTheirShoresForDrinking) {
    Level l;
    ASSERT_TRUE(l.loaded);
    ASSERT_TRUE(l.Confirm());
    SceneObject* player = l.w.Find("Player");
    auto* terrain = l.w.Get<TerrainCollider>("Terrain");
    auto* gp = player->GetComponent<game::GamePlay>();
    ASSERT_TRUE(terrain && gp);
    // Out from the east lake's middle to the first dry ground just above the water.
    const glm::vec2 centre{300.f, -250.f};
    const auto surface = engine::WaterSurface::SurfaceAt(centre.x, centre.y);
    ASSERT_TRUE(surface.has_value());
    glm::vec3 shore{0.f};
    for (float d = 0.f; d < 200.f; d += 0.5f) {
        const float x = centre.x - d, z = centre.y;
        const float h = terrain->SampleHeight(x, z);
        if (h > *surface + 0.2f) {
            shore = {x, h + 0.1f, z};
            break;
        }
    }
    ASSERT_GT(shore.y, 0.f);
    player->transform()->SetPosition(shore);
    l.w.Step(5);
    EXPECT_FALSE(gp->swimming);
    EXPECT_TRUE(gp->DrinkBtn.get() && gp->DrinkBtn->activeInHierarchy()) << "the drink button on the shore";
    player->transform()->SetPosition({centre.x, *surface - 0.6f, centre.y});
    l.w.Step(5);
    EXPECT_TRUE(gp->swimming) << "in the lake";
}

// Walked across every lake and the river, from dry ground to dry ground: wherever the water is
// deeper than half the body, the player swims at its depth and never walks on the bed.
TEST(World, NoWaterIsWalkedUnder) {
    Level l;
    ASSERT_TRUE(l.loaded);
    ASSERT_TRUE(l.Confirm());
    SceneObject* player = l.w.Find("Player");
    auto* cc = player->GetComponent<engine::CharacterController>();
    auto* motor = player->GetComponent<game::CharacterMotorC>();
    auto* gp = player->GetComponent<game::GamePlay>();
    auto* terrain = l.w.Get<TerrainCollider>("Terrain");
    ASSERT_TRUE(cc && motor && gp && terrain);
    const float half = cc->height * player->transform()->lossyScale().y / 2.f;
    const auto dry = [&](glm::vec2 p) {
        const auto surface = engine::WaterSurface::SurfaceAt(p.x, p.y);
        return !surface || terrain->SampleHeight(p.x, p.y) > *surface + 0.2f;
    };
    // From a point in the water out along a line both ways to the first dry ground.
    const auto shore = [&](glm::vec2 middle, glm::vec2 dir) {
        for (float d = 0.f; d < 300.f; d += 0.5f)
            if (dry(middle + dir * d)) return middle + dir * (d + 3.f);
        return middle;
    };
    struct Crossing {
        const char* water;
        glm::vec2 middle, dir;
    };
    // Each lake along both axes through its middle (the east lake's middle lies on a seam of
    // the water tiles), and the river across three of its reaches away from the fords.
    const Crossing crossings[] = {
        {"SpringLake", {-360, 360}, {1, 0}}, {"SpringLake", {-360, 360}, {0, 1}},
        {"EastLake", {300, -250}, {1, 0}},   {"EastLake", {300, -250}, {0, 1}},
        {"ReedLake", {-350, -200}, {1, 0}},  {"ReedLake", {-350, -200}, {0, 1}},
        {"DenPond", {40, -10}, {1, 0}},      {"River", {-250, 250}, {0.7f, -0.7f}},
        {"River", {110, 66}, {0.5f, 0.85f}}, {"River", {240, -110}, {1, 0}},
    };
    for (const Crossing& c0 : crossings) {
        const glm::vec2 d = glm::normalize(c0.dir);
        struct {
            const char* water;
            glm::vec2 from, to;
        } c{c0.water, shore(c0.middle, -d), shore(c0.middle, d)};
        ASSERT_FALSE(dry(c0.middle)) << c.water << ": the middle of a crossing is in the water";
        const glm::vec2 dir = glm::normalize(c.to - c.from);
        const float length = glm::distance(c.from, c.to);
        player->transform()->SetPosition(
            {c.from.x, terrain->SampleHeight(c.from.x, c.from.y) + 0.2f, c.from.y});
        l.w.Step(3);
        int deep = 0, wrong = 0;
        float worst = 0.f;
        for (float d = 0.f; d < length; d += 0.25f) {
            cc->Move(glm::vec3(dir.x, 0.f, dir.y) * 0.25f);
            l.w.Step();
            const glm::vec3 p = player->transform()->position();
            const auto surface = engine::WaterSurface::SurfaceAt(p.x, p.z);
            const float depth = surface ? *surface - terrain->SampleHeight(p.x, p.z) : 0.f;
            if (depth < half) continue;
            ++deep;
            // Deeper than it swims, or wading in water well over half its height (a body still
            // dropping from a steep shore is not in the water yet).
            const float under = *surface - motor->swimDepth - p.y;
            if (under > 0.3f || (!gp->swimming && depth > half + 0.5f && p.y < *surface - 0.25f)) {
                ++wrong;
                worst = std::max(worst, under);
            }
        }
        EXPECT_GT(deep, 0) << c.water << ": the crossing never reached deep water";
        EXPECT_EQ(wrong, 0) << c.water << ": walked " << wrong << " steps under the water, down to " << worst
                            << " m below the swimming depth";
    }
}

TEST(World, TheSpawnZonesFillTheWorldWithEverySpecies) {
    Level l;
    ASSERT_TRUE(l.loaded);
    ASSERT_TRUE(l.Confirm());
    l.w.Run(30.0, 1.0 / 20.0);
    int pooled = 0;
    std::set<std::string> species;
    for (SceneObject* o : engine::FindGameObjectsWithTag("Enemy")) {
        if (o->name.find("_Pooled") != std::string::npos) ++pooled;
        if (const auto* s = o->GetComponent<game::StatusC>()) species.insert(s->characterName);
    }
    EXPECT_GE(pooled, 20) << "the zones keep a population";
    for (const char* name : {"Deer", "Zebra", "Hare", "Boar", "Wolf", "Cougar", "Tiger", "Bear"})
        EXPECT_TRUE(species.count(name)) << name;
}

// What a player does for a quest or mission: touch its check points and carcasses, and slay
// `kills` of its animals whose names hold the target's.
void DoTargets(Level& l, SceneObject* root, int kills, const std::string& target) {
    SceneObject* player = l.w.Find("Player");
    for (SceneObject* t : TargetsOf(root)) {
        if (t->CompareTag("CheckPoint") || t->CompareTag("DeathBody")) {
            player->transform()->SetPosition(t->transform()->position() + glm::vec3(0.f, 0.3f, 0.f));
            l.w.Step(3);
            continue;
        }
        auto* status = t->GetComponent<game::StatusC>();
        if (status && kills > 0 && t->name.find(target) != std::string::npos) {
            status->OnDamage(100000, 0);
            --kills;
            l.w.Step();
        }
    }
}

// Each quest started from the saved progress: the player at its start, its targets on the
// minimap, and then done by the game's own rules: its prey slain, its check points and
// carcasses touched by the player (the care quests open the kid's care, whose screen has
// its own tests; the races set their rivals off first).
class WorldQuest : public ::testing::TestWithParam<int> {};

TEST_P(WorldQuest, StartsAtItsPointShowsItsTargetsAndCompletes) {
    const int q = GetParam();
    Level l(q, q + 1);  // each quest opens at the level after its index
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    const auto& r = qm.Quest[static_cast<std::size_t>(q)];
    ASSERT_EQ(r.SetAfterLevel, q + 1);
    const int last = static_cast<int>(qm.Quest.size()) - 2;
    ASSERT_TRUE(l.Confirm());
    l.w.Step(2);
    SceneObject* root = r.Quest.get();
    SceneObject* player = l.w.Find("Player");
    const glm::vec3 start = root->transform()->position();
    const glm::vec3 at = player->transform()->position();
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(start.x, start.z)), 0.5f);
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_TRUE(l.Active("UI/TargetPanel"));
    auto* map = engine::Minimap::Main();
    ASSERT_NE(map, nullptr);
    std::vector<const SceneObject*> shown;
    for (const auto& b : map->Blips()) shown.push_back(b.marker->gameObject());
    for (SceneObject* t : TargetsOf(root)) {
        const auto* m = t->GetComponent<engine::MinimapMarker>();
        if (!m || !m->clampToEdge || !t->activeInHierarchy()) continue;  // the quest's own markers
        EXPECT_NE(std::find(shown.begin(), shown.end(), t), shown.end())
            << t->name << " is not on the minimap";
    }
    if (q == 5 || q == 15) {
        ASSERT_TRUE(l.w.Get<engine::Button>("UI/GameBtns/Care")->Click());
        l.w.Step(2);
        EXPECT_TRUE(l.Active("CareScreen/Canvas"));
        return;
    }
    if (auto* rival = root->transform()->Find("Rival1")) {
        const glm::vec3 from = rival->position();
        l.w.Run(1.0);
        EXPECT_GT(
            glm::distance(glm::vec2(from.x, from.z), glm::vec2(rival->position().x, rival->position().z)),
            2.f)
            << "the rivals run";
    }

    DoTargets(l, root, r.EnemyKillInLevel, r.TargetName);
    EXPECT_EQ(qm.enemyDead, r.EnemyKillInLevel);
    EXPECT_EQ(qm.checkPoints, r.CheckPointsInLevel);
    const std::string panel = q == last ? "UI/QuestEndPanel" : "UI/SuccessPanel";
    for (int i = 0; i < 40 && !l.Active(panel); ++i) l.w.Run(0.5, 1.0 / 20.0);
    EXPECT_TRUE(l.Active(panel));
    EXPECT_FALSE(l.Active("UI/FailurePanel"));
}

INSTANTIATE_TEST_SUITE_P(World, WorldQuest, ::testing::Range(0, 17), ::testing::PrintToStringParamName());

// Each daily mission, played from the main menu's start: the player at its start with the
// mission's life, and done with its own targets for the success panel.
class WorldMission : public ::testing::TestWithParam<int> {};

TEST_P(WorldMission, StartsWithItsLifeAndCompletes) {
    const int m = GetParam();
    Level l(0, 1, m);
    ASSERT_TRUE(l.loaded);
    auto& qm = l.qm();
    ASSERT_TRUE(qm.isInDailyMission);
    const auto& r = qm.DailyMission[static_cast<std::size_t>(m)];
    ASSERT_TRUE(l.Confirm());
    l.w.Step(2);
    SceneObject* root = r.Mission.get();
    const glm::vec3 at = l.w.Find("Player")->transform()->position();
    EXPECT_LT(glm::distance(at, root->transform()->position()), 0.6f);
    EXPECT_EQ(l.w.Get<game::StatusC>("Player")->maxHealth, r.PlayerMaxLife);
    DoTargets(l, root, r.EnemyKillInLevel, r.TargetName);
    EXPECT_EQ(qm.enemyDead, r.EnemyKillInLevel);
    EXPECT_EQ(qm.checkPoints, r.CheckPointsInLevel);
    for (int i = 0; i < 40 && !l.Active("UI/SuccessPanel"); ++i) l.w.Run(0.5, 1.0 / 20.0);
    EXPECT_TRUE(l.Active("UI/SuccessPanel"));
    EXPECT_EQ(SavedProgress::GetInt("DM_Progress"), 2);
}

INSTANTIATE_TEST_SUITE_P(World, WorldMission, ::testing::Range(0, 6), ::testing::PrintToStringParamName());

}  // namespace
