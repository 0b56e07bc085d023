// The family through the frame loop on a small flat world: resting at the den, the cub's
// stages, hunger and flight, the mate's orders and name, scent marks and a rival group, and
// what of it all comes back after a reload.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/GameEvents.h"
#include "combat/StatusC.h"
#include "creatures/AIfriendC.h"
#include "creatures/AIsetC.h"
#include "creatures/AnimalWorld.h"
#include "creatures/FollowPlayer.h"
#include "creatures/SpawnSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/services/MinimapMarker.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/GUI.h"
#include "scene/Cub.h"
#include "scene/DayCycle.h"
#include "scene/Den.h"
#include "scene/FamilyMate.h"
#include "scene/RivalGroup.h"
#include "scene/Territory.h"
#include "support/World.h"

using engine::SavedProgress;
using nlohmann::json;

namespace {

constexpr auto kSrc = engine::Input::kScriptSource;

// Distances decide most of these tests. The den is at the origin with a home radius of 10, the
// player starts 30 units from it, and the pack holds 12 units round (30, 0, 30), about 42 from the
// den. So neither the player's start nor the pack's ground is home territory until a test makes it
// so.
json Fixture() {
    json predator = wktest::Predator("Member", {0, 0, 0},
                                     {{"detectRange", 3}, {"attackPoint", {{"ref", "Pack/Member/Mouth"}}}});
    // The member stays inactive as a pattern. The group's test expects two from Members(),
    // although only this one is written here.
    predator["active"] = false;
    predator["tag"] = "Enemy";
    return {
        {"objects",
         {wktest::FlatGround(),
          {{"name", "Director"}, {"components", {{{"type", "DayCycle"}, {"hour", 19.5}}}}},
          wktest::Character("Player", "Player", {0, 0, -30}),
          {{"name", "Den"},
           {"components",
            {{{"type", "Den"}, {"dayCycle", {{"ref", "Director"}}}, {"bed", {{"ref", "Den/Bed"}}}}}},
           {"children", {{{"name", "Bed"}}}}},
          {{"name", "Cub"},
           {"position", {2, 0, 0}},
           {"components",
            {{{"type", "CharacterController"}, {"height", 0.8}, {"radius", 0.4}, {"center", {0, 0.4, 0}}},
             {{"type", "StatusC"}, {"maxHealth", 80}, {"health", 80}},
             {{"type", "FollowPlayer"}, {"master", {{"ref", "Den/Bed"}}}, {"masterDistance", 1.5}},
             {{"type", "AIfriendC"},
              {"enabled", false},
              {"master", {{"ref", "Player"}}},
              {"preyName", "Hare"}},
             {{"type", "AnimalModel"}},
             {{"type", "Cub"}, {"home", {{"ref", "Den/Bed"}}}, {"meat", {{"ref", "Meat"}}}}}}},
          {{"name", "Meat"}, {"active", false}},
          {{"name", "Partner"},
           {"tag", "Ally"},
           {"active", false},
           {"components",
            {{{"type", "CharacterController"}, {"height", 1.0}, {"radius", 0.45}, {"center", {0, 0.5, 0}}},
             {{"type", "StatusC"}, {"maxHealth", 150}, {"health", 150}, {"atk", 12}},
             {{"type", "AIfriendC"},
              {"master", {{"ref", "Player"}}},
              {"approachDistance", 1.8},
              {"detectRange", 25},
              {"speed", 6},
              {"attackAnimation", {"Attack"}},
              {"attackPoint", {{"ref", "Partner/Mouth"}}},
              {"attackPrefab", {{"prefab", "attacks/WolfBite"}}}}}},
           {"children", {{{"name", "Mouth"}, {"position", {0, 0.5, 1.0}}}}}},
          {{"name", "Family"},
           {"components",
            {{{"type", "FamilyMate"},
              {"mate", {{"ref", "Partner"}}},
              {"stayPoint", {{"ref", "Family/StayPoint"}}},
              {"suggestions", {"MateName0", "MateName1"}}},
             {{"type", "Territory"}, {"markTemplate", {{"ref", "Family/Mark"}}}, {"homeRadius", 10}}}},
           {"children",
            {{{"name", "StayPoint"}},
             {{"name", "Mark"}, {"active", false}, {"components", {{{"type", "MinimapMarker"}}}}}}}},
          {{"name", "Pack"},
           {"position", {30, 0, 30}},
           {"components",
            {{{"type", "MinimapMarker"}},
             {{"type", "RivalGroup"},
              {"member", {{"ref", "Pack/Member"}}},
              {"radius", 12},
              {"challengeTerm", "WolfPackChallenge"}}}},
           {"children", {predator}}}}}};
}

// Starts a test from chosen progress. The values go into SavedProgress before Load, because the
// cub's stage, the mate and its naming follow from them. An empty `mateName` writes nothing, so at
// quest 8 the mate still asks for a name. Pointers taken from `w` before a Load belong to the
// earlier scene and must be fetched again after it.
struct Family {
    explicit Family(int quest = 0, int level = 1, const char* mateName = "Zuri") {
        SavedProgress::SetInt("CurrentQuest", quest);
        SavedProgress::SetInt("Level", level);
        if (*mateName) SavedProgress::SetString("MateName", mateName);
        Load();
    }
    // A reload: a fresh engine over the same saved progress (`edit` changes it in between).
    void Load(void (*edit)() = nullptr) {
        // `edit` runs after the reset and before the commit, so the scene loaded next sees the
        // changed values. A failed ASSERT_TRUE leaves only Load; the calling test carries on.
        engine::Engine::Reset(1);
        if (edit) edit();
        SavedProgress::CommitFrame();
        ASSERT_TRUE(w.Load(Fixture()));
        w.Step(2);
    }
    void Tap(const char* button) {
        // Held for one frame and released for another, so that the next tap of the same button
        // counts as a new press.
        engine::Input::PressButton(kSrc, button);
        w.Step(1);
        engine::Input::ReleaseButton(kSrc, button);
        w.Step(1);
    }
    engine::Transform* Player() const { return w.Find("Player")->transform(); }
    void Put(const std::string& path, glm::vec3 p) const { w.Find(path)->transform()->SetPosition(p); }
    game::DayCycle& Day() const { return *w.Get<game::DayCycle>("Director"); }
    game::Cub& Cub() const { return *w.Get<game::Cub>("Cub"); }
    wktest::World w;
};

// The family's line on screen this frame, or "".
std::string Shown() {
    for (const engine::GUIDrawCommand& c : engine::GUI::DrawList())
        if (c.kind == engine::GUIDrawCommand::Kind::Label) return c.text;
    return "";
}

float Flat(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The player's own marks (the rival group leaves marks of its own).
std::vector<engine::SceneObject*> PlayerMarks() {
    std::vector<engine::SceneObject*> out;
    for (engine::SceneObject* o : engine::FindGameObjectsWithTag("ScentMark"))
        if (o->name == "PlayerMark" && !o->destroyPending()) out.push_back(o);
    return out;
}

}  // namespace

TEST(Family, RestingAtTheDenSleepsToMorningSavesAndComesBackAfterAReload) {
    Family f;
    f.Tap("Rest");  // too far from the den
    // Four seconds, as long as the real rest below is given, so a rest begun from 30 units away
    // would show up as a new day.
    f.w.Run(4.0);
    EXPECT_EQ(f.Day().day(), 0);
    EXPECT_EQ(Shown(), "");

    f.Put("Player", {3, 0, 3});
    f.w.Step(1);
    EXPECT_TRUE(f.w.Get<game::Den>("Den")->PlayerNear());
    EXPECT_EQ(Shown(), engine::Localization::Get("DenRestPrompt"));
    f.Tap("Rest");
    EXPECT_TRUE(f.w.Get<game::Den>("Den")->resting);
    f.w.Run(1.5);
    // The rest goes from 19.5 over midnight to 6.5, eleven hours, so the hour wraps on the way: it
    // is above 20 before midnight and below 6.5 after it.
    EXPECT_TRUE(f.Day().hour > 20.f || f.Day().hour < 6.5f) << "the night passes, not a jump";
    f.w.Run(2.5);
    EXPECT_FALSE(f.w.Get<game::Den>("Den")->resting);
    EXPECT_NEAR(f.Day().hour, 6.5f, 0.3f);
    EXPECT_EQ(f.Day().day(), 1);
    EXPECT_EQ(SavedProgress::GetInt("DenRests"), 1);
    EXPECT_EQ(SavedProgress::GetInt("WorldDay"), 1);
    EXPECT_LT(Flat(f.w.Find("Cub")->transform()->position(), {0, 0, 0}), 3.f) << "the cub lies at the den";

    // The clock runs on after waking, so the reload is compared with the hour as it stands now and
    // not with 6.5. The 0.01 leaves room for the frames that Load steps.
    const float hour = f.Day().hour;
    f.Load();
    EXPECT_EQ(f.Day().day(), 1);
    EXPECT_NEAR(f.Day().hour, hour, 0.01f);
    EXPECT_EQ(f.w.Get<game::Den>("Den")->rests, 1);
}

TEST(Family, TheCubsStageFollowsTheCareQuestsAndTheLevel) {
    struct Row {
        int quest, level;
        game::Cub::Stage stage;
    };
    using S = game::Cub::Stage;
    // StageFor takes two quest limits and then two level limits. The quest must be past its limit
    // and the level must reach its own: quest 6 with level 7 is Young, but 6 with 6 and 5 with 9
    // are not. Grown likewise needs quest 16 and level 17 together.
    const Row rows[] = {{0, 1, S::Newborn}, {6, 6, S::Newborn}, {5, 9, S::Newborn}, {6, 7, S::Young},
                        {15, 20, S::Young}, {16, 16, S::Young}, {16, 17, S::Grown}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.quest) + " / " + std::to_string(r.level));
        EXPECT_EQ(game::Cub::StageFor(r.quest, r.level, 5, 15, 7, 17), r.stage);
    }

    Family f(6, 7);
    EXPECT_EQ(f.Cub().stage, S::Young);
    EXPECT_FLOAT_EQ(f.w.Find("Cub")->transform()->localScale().x, f.Cub().stageScale[1]);
    EXPECT_EQ(f.w.Get<game::FollowPlayer>("Cub")->master.get(), f.Player()) << "a young cub follows";
    bool played = false;  // and, waiting by the player, plays
    // Play shows as the Attack action and may be brief, so every frame is looked at until it turns
    // up, for at most 600 frames.
    for (int i = 0; i < 600 && !played; ++i, f.w.Step(1))
        played = f.w.Get<engine::AnimalModel>("Cub")->action == engine::AnimalAction::Attack;
    EXPECT_TRUE(played);
    SavedProgress::SetInt("CurrentQuest", 16);
    SavedProgress::SetInt("Level", 17);
    f.w.Step(2);
    EXPECT_EQ(f.Cub().stage, S::Grown);
    // Two components can steer the cub and they change places here: AIfriendC, off in the fixture,
    // takes over and FollowPlayer stops, so they don't both move it.
    EXPECT_TRUE(f.w.Get<game::AIfriendC>("Cub")->enabled()) << "a grown cub hunts";
    EXPECT_FALSE(f.w.Get<game::FollowPlayer>("Cub")->enabled());
}

TEST(Family, MeatCarriedFromACarcassAndCareMealsFeedTheCubWhoseHungerFallsWithTheHours) {
    Family f;
    f.Cub().hunger = 30.f;
    // Loading here adds to the running scene: the cub and its hunger stay, and the rest of the
    // test relies on them.
    ASSERT_TRUE(
        f.w.Load({{"objects", {{{"name", "Carcass"}, {"tag", "DeathBody"}, {"position", {20, 0, 0}}}}}}));
    f.Put("Player", {21, 0, 0});
    engine::Input::PressButton(kSrc, "Carry");
    f.w.Run(0.5);
    engine::Input::ReleaseButton(kSrc, "Carry");
    f.w.Step(2);
    EXPECT_FALSE(f.Cub().carrying) << "let go too soon";
    engine::Input::PressButton(kSrc, "Carry");
    f.w.Run(1.2);
    engine::Input::ReleaseButton(kSrc, "Carry");
    EXPECT_TRUE(f.Cub().carrying);
    EXPECT_TRUE(f.w.Find("Meat")->activeSelf());
    // Coming within a unit of the cub hands the meat over with no button. The meal is worth 40, so
    // 30 becomes 70, less the little that time has taken.
    f.Put("Player", f.w.Find("Cub")->transform()->position() + glm::vec3(1, 0, 0));
    f.w.Step(2);
    EXPECT_FALSE(f.Cub().carrying);
    EXPECT_NEAR(f.Cub().hunger, 70.f, 0.5f);
    EXPECT_NEAR(SavedProgress::GetFloat("CubHunger"), 70.f, 0.5f);

    game::GameEvents::kidFed.Raise();  // a meal on the care screen
    // No frame is stepped before the check, so the cub has to take the meal inside Raise itself.
    // It brings hunger from 70 to 100, which is full.
    EXPECT_NEAR(f.Cub().hunger, 100.f, 0.5f);
    const double before = game::Den::Clock();
    f.Day().Advance(10.f);
    // The clock counts on across days: ten hours from about 19.5 end near 5.5 the next morning,
    // yet the difference is 10 and not -14.
    EXPECT_NEAR(game::Den::Clock() - before, 10.0, 0.01);
    f.w.Step(1);
    EXPECT_NEAR(f.Cub().hunger, 100.f - 10.f * f.Cub().hungerPerHour, 0.5f);
    f.Load();
    EXPECT_NEAR(f.Cub().hunger, 100.f - 10.f * f.Cub().hungerPerHour, 0.5f);
    EXPECT_EQ(f.Cub().meals, 2);
}

TEST(Family, AYoungCubHurtByAPredatorFleesToTheDen) {
    Family f(6, 7);
    // The wolf below stands about 4.2 units from the cub and 5.8 from the player, and the den is
    // some 38 units off, so the cub is the nearer prey with a long way to run.
    f.Put("Player", {0, 0, -40});
    f.Put("Cub", {0, 0, -38});
    // Nearer the cub than the player.
    ASSERT_TRUE(f.w.Load({{"objects", {wktest::Predator("Wolf", {3, 0, -35})}}}));
    game::StatusC* cub = f.w.Get<game::StatusC>("Cub");
    for (int i = 0; i < 600 && !f.Cub().fleeing; ++i) f.w.Step(1);
    EXPECT_TRUE(f.Cub().fleeing);
    EXPECT_LT(cub->health, cub->maxHealth);
    EXPECT_EQ(f.w.Find("Cub")->tag, "Friend") << "out of the predators' sight while it runs";
    f.w.Run(12.0);
    EXPECT_FALSE(f.Cub().fleeing);
    EXPECT_LT(Flat(f.w.Find("Cub")->transform()->position(), {0, 0, 0}), 3.f);
    EXPECT_GT(cub->health, 0);
}

TEST(Family, TheMateJoinsAfterItsQuestFollowsStaysAndFightsAnAttacker) {
    {
        // This world has its own block so that it is gone before the next Family resets the engine
        // they share. Quest 7 is one short of the mate joining.
        Family before(7, 8);
        EXPECT_FALSE(before.w.Find("Partner")->activeSelf());
    }
    Family f(8, 9);
    engine::SceneObject* mate = f.w.Find("Partner");
    ASSERT_TRUE(mate->activeSelf());
    auto* ai = f.w.Get<game::AIfriendC>("Partner");
    EXPECT_EQ(ai->master.get(), f.Player());
    f.w.Run(6.0);
    EXPECT_LT(Flat(mate->transform()->position(), f.Player()->position()), 9.f);

    f.Tap("MateOrder");
    EXPECT_TRUE(f.w.Get<game::FamilyMate>("Family")->stay);
    const glm::vec3 stayed = mate->transform()->position();
    f.Put("Player", f.Player()->position() + glm::vec3(0, 0, 40));
    f.w.Run(6.0);
    EXPECT_LT(Flat(mate->transform()->position(), stayed), 9.f);
    EXPECT_EQ(SavedProgress::GetInt("MateStays"), 1);
    f.Load();
    EXPECT_TRUE(f.w.Get<game::FamilyMate>("Family")->stay);
    // Staying is done by following something else: `master` points at StayPoint in place of the
    // player. The reload has to restore both the flag and this target.
    EXPECT_EQ(f.w.Get<game::AIfriendC>("Partner")->master.get(), f.w.Find("Family/StayPoint")->transform());
    f.Tap("MateOrder");
    EXPECT_FALSE(f.w.Get<game::FamilyMate>("Family")->stay);

    // An attacker comes for the player; the mate strikes it.
    mate = f.w.Find("Partner");
    ASSERT_TRUE(
        f.w.Load({{"objects", {wktest::Predator("Wolf", f.Player()->position() + glm::vec3(4, 0, 0))}}}));
    auto* wolf = f.w.Get<game::StatusC>("Wolf");
    mate->transform()->SetPosition(f.Player()->position() + glm::vec3(6, 0, 0));
    f.w.Run(8.0);
    EXPECT_LT(wolf->health, wolf->maxHealth);
}

TEST(Family, TheMateIsNamedByKeyboardOrPad) {
    struct Row {
        const char* how;
        bool pad;
        const char* expected;
    };
    // Typed letters only type, even those the play keys use (T marks, B orders the mate).
    const Row rows[] = {{"typed", false, "Tabitha"}, {"picked on the pad", true, "Zuri"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        Family f(8, 9, "");
        auto* mate = f.w.Get<game::FamilyMate>("Family");
        ASSERT_TRUE(mate->naming);
        // Naming stops game time while the frames below still read text and buttons, so its input
        // can't depend on scaled time. Closing it must give the time back, or the level would stay
        // frozen.
        EXPECT_EQ(engine::Time::timeScale, 0.f);
        if (r.pad) {
            engine::Input::Device().OnControllerButton("dpright", true);  // the next suggestion
            f.w.Step(1);
            engine::Input::Device().OnControllerButton("dpright", false);
            f.w.Step(1);
            f.Tap("Jump");
        } else {
            mate->draft.clear();
            engine::Input::QueueText("Tabitha");
            // The text gets a frame of its own before Return, so that it is in the draft when the
            // name is confirmed.
            f.w.Step(1);
            engine::Input::PressKey(kSrc, engine::KeyCode::Return);
            f.w.Step(1);
            engine::Input::ReleaseKey(kSrc, engine::KeyCode::Return);
        }
        f.w.Step(1);
        EXPECT_FALSE(mate->naming);
        EXPECT_EQ(mate->mateName, r.expected);
        EXPECT_EQ(SavedProgress::GetString("MateName"), r.expected);
        EXPECT_EQ(engine::Time::timeScale, 1.f);
    }
}

TEST(Family, AScentMarkExtendsTheTerritoryFadesAndIsKept) {
    Family f;
    const glm::vec3 far{0, 0, -30};
    auto* t = f.w.Get<game::Territory>("Family");
    // (5, 0, 5) lies about 7.1 from the den, inside the home radius of 10. The other point is 30
    // away, so only a mark can make it held.
    EXPECT_TRUE(t->Holds({5, 0, 5}));  // round the den
    EXPECT_FALSE(t->Holds(far));
    f.Put("Player", far);
    f.Tap("Mark");
    EXPECT_TRUE(t->Holds(far));
    ASSERT_EQ(PlayerMarks().size(), 1u);
    EXPECT_FLOAT_EQ(PlayerMarks()[0]->GetComponent<engine::MinimapMarker>()->radius, t->markRadius);

    f.Load();
    t = f.w.Get<game::Territory>("Family");
    EXPECT_TRUE(t->Holds(far));
    f.Day().Advance(t->markHours * 0.5f);
    f.w.Step(1);
    const float half = PlayerMarks()[0]->GetComponent<engine::MinimapMarker>()->color.a;
    EXPECT_LT(half, t->playerColor.a);
    f.Day().Advance(t->markHours * 0.5f + 1.f);
    f.w.Step(2);
    EXPECT_FALSE(t->Holds(far));
    EXPECT_TRUE(PlayerMarks().empty());
    EXPECT_EQ(SavedProgress::GetString("ScentMarks"), "");
}

TEST(Family, DamagedSavedMarksAreLeftOut) {
    struct Row {
        const char* text;
        std::size_t kept;
    };
    // A saved mark is a name and four numbers, and each entry is judged alone: in the eighth row
    // the nan entry is dropped and the next is kept, even with no closing semicolon. Too few
    // fields, a field that isn't a number, text after the last number, an empty name or a negative
    // fourth number drops the entry.
    const Row rows[] = {{"Player,1,2,3,4;", 1},
                        {"Player,1,2,3,4;Player,5,6,7,8;", 2},
                        {"Player,1,2;", 0},
                        {"Player,a,b,c,d;", 0},
                        {"Player,1,2,3,-1;", 0},
                        {"Player,1,2,3,4x;", 0},
                        {",1,2,3,4;", 0},
                        {"Player,nan,2,3,4;Player,1,2,3,4", 1},
                        {"", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(game::Territory::ParseMarks(r.text).size(), r.kept);
    }
}

TEST(Family, HeldGroundFavoursItsSpawnZones) {
    Family f;
    ASSERT_TRUE(f.w.Load(
        {{"objects",
          {{{"name", "Home"}, {"position", {3, 0, 3}}, {"components", {{{"type", "SpawnSystem"}}}}},
           {{"name", "Away"}, {"position", {40, 0, -40}}, {"components", {{{"type", "SpawnSystem"}}}}}}}}));
    // Home is about 4.2 units from the den and Away about 57. No mark has been left, so the home
    // circle alone decides.
    f.w.Run(2.5);
    EXPECT_TRUE(f.w.Get<game::SpawnSystem>("Home")->favoured);
    EXPECT_FALSE(f.w.Get<game::SpawnSystem>("Away")->favoured);
}

TEST(Family, ARivalGroupPatrolsChallengesAndGivesUpItsGroundWhenBeaten) {
    Family f;
    auto* g = f.w.Get<game::RivalGroup>("Pack");
    std::vector<engine::SceneObject*> members = g->Members();
    ASSERT_EQ(members.size(), 2u);
    const glm::vec3 start = members[0]->transform()->position();
    f.w.Run(4.0);
    EXPECT_GT(Flat(members[0]->transform()->position(), start), 2.f) << "on patrol";
    EXPECT_TRUE(g->Contains(members[0]->transform()->position()));
    EXPECT_FALSE(g->challenged);

    // Eight units from the group's centre, inside its radius of 12.
    f.Put("Player", {30, 0, 22});
    f.w.Step(2);
    EXPECT_TRUE(g->challenged);
    EXPECT_EQ(game::Den::Saying(), "WolfPackChallenge");
    f.w.Run(1.0);
    EXPECT_EQ(members[1]->GetComponent<game::AIsetC>()->followTarget.get(), f.Player());

    // Beaten doesn't have to mean killed: each member keeps one point of health, and the group
    // still has to give up its ground.
    for (engine::SceneObject* m : g->Members()) m->GetComponent<game::StatusC>()->health = 1;  // driven off
    f.w.Step(2);
    EXPECT_TRUE(g->Taken());
    // This point is about 42 from the den and the player has left no mark there, so it is held
    // only because the group's ground was taken.
    EXPECT_TRUE(f.w.Get<game::Territory>("Family")->Holds({30, 0, 30}));
    EXPECT_GT(SavedProgress::GetFloat("RivalTakenPack"), 0.f);

    f.Load();
    g = f.w.Get<game::RivalGroup>("Pack");
    EXPECT_TRUE(g->Taken());
    EXPECT_TRUE(g->Members().empty());
    f.Day().Advance(g->takenHours + 1.f);
    f.w.Step(2);
    EXPECT_FALSE(g->Taken());
    EXPECT_EQ(g->Members().size(), 2u) << "a new group moves in";
}

TEST(Family, DamagedSavedValuesFallBackToAFreshStart) {
    struct Row {
        const char* what;
        void (*damage)();
        bool (*fresh)(Family&);
    };
    // A bad value is refused, not pulled into range: a hunger of 250 gives the starting 70 and not
    // 100. Day and hour stand or fall together, so a valid hour of 7 is dropped along with day -3
    // and the fixture's 19.5 is used.
    const Row rows[] = {
        {"a hunger beyond full", [] { SavedProgress::SetFloat("CubHunger", 250.f); },
         [](Family& f) { return std::abs(f.Cub().hunger - 70.f) < 0.1f; }},
        {"an hour past midnight", [] { SavedProgress::SetFloat("WorldHour", 30.f); },
         [](Family& f) { return std::abs(f.Day().hour - 19.5f) < 0.01f && f.Day().day() == 0; }},
        {"a negative day",
         [] { SavedProgress::SetInt("WorldDay", -3), SavedProgress::SetFloat("WorldHour", 7.f); },
         [](Family& f) { return std::abs(f.Day().hour - 19.5f) < 0.01f; }},
        {"a hold before the start", [] { SavedProgress::SetFloat("RivalTakenPack", -5.f); },
         [](Family& f) { return f.w.Get<game::RivalGroup>("Pack")->Members().size() == 2u; }},
        {"a name too long", [] { SavedProgress::SetString("MateName", std::string(40, 'x')); },
         [](Family& f) { return f.w.Get<game::FamilyMate>("Family")->naming; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Family f(8, 9, "");
        f.Load(r.damage);
        EXPECT_TRUE(r.fresh(f));
    }
}
