/*
 * Sets up a quest level for a test: the chosen saved progress is written first, then the scene is
 * loaded and stepped twice. The helpers look things up by path in the one world on each call and
 * cache nothing, so they still work after a button has reloaded the scene.
 */
#pragma once
// The quest fixture level with saved progress set up before it loads.
#include <initializer_list>
#include <string>
#include <utility>

#include "combat/StatusC.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/services/Localize.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"
#include "support/World.h"

namespace questtest {

using Saved = std::initializer_list<std::pair<const char*, int>>;

class QuestLevel {
  public:
    explicit QuestLevel(Saved saved = {}, unsigned long long seed = 1) : w(seed) {
        // Written before the caller's pairs, so a pair with the same key replaces it.
        engine::SavedProgress::SetInt("Tutorial", 1);
        for (const auto& [key, value] : saved) engine::SavedProgress::SetInt(key, value);
        // Fatal assertions cannot be used in a constructor, so the result is kept for the test to
        // check.
        loaded = w.LoadScene("tests/QuestFixture");
        w.Step(2);
    }

    // After a reload this gives the new manager; a reference kept from before does not follow.
    game::QuestManager& qm() const { return *game::QuestManager::ins.get(); }
    engine::SceneObject* Obj(const std::string& path) const { return w.Find(path); }
    bool Active(const std::string& path) const {
        auto* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    game::StatusC* Status(const std::string& path) const { return w.Get<game::StatusC>(path); }
    game::StatusC* Player() const { return Status("Player"); }
    std::string Text(const std::string& path) const {
        auto* t = w.Get<engine::Text>(path);
        return t ? t->text : "<no text>";
    }
    std::string InstructionTerm() const {
        auto* l = w.Get<engine::Localize>("UI/InstructionPanel/Description");
        return l ? l->term : "<no localize>";
    }
    bool Click(const std::string& path) {
        auto* b = w.Get<engine::Button>(path);
        return b && b->Click();
    }
    void Confirm() {
        EXPECT_TRUE(Click("UI/InstructionPanel/OK"));
        w.Step();
    }
    // A hit far above any animal's health.
    void Kill(const std::string& animal) {
        auto* s = Status("WildAnimals/" + animal);
        // A failed assertion leaves only this function, so the calling test carries on.
        ASSERT_NE(s, nullptr) << animal;
        s->OnDamage(10000, 0);
    }

    wktest::World w;
    bool loaded = false;
};

}  // namespace questtest
