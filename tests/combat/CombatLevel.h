/*
 * Gives combat tests a running level to drive. The constructor writes the saved values, loads the
 * fixture scene and steps two frames, so a test meets components that have already started. A test
 * then changes component fields or feeds input, advances frames, and reads the result back through
 * object paths. Frames advanced through this class last kDt, and its key and button input carries
 * one source id, so a release undoes the matching press.
 */
#pragma once
// The combat fixture level with saved progress set up before it loads.
#include <initializer_list>
#include <string>
#include <utility>

#include "combat/AttackTriggerC.h"
#include "combat/BulletShotC.h"
#include "combat/StatusC.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/World.h"

namespace combattest {

using Saved = std::initializer_list<std::pair<const char*, int>>;
constexpr std::uint64_t kSrc = 0xC0FFEE;
constexpr double kDt = 1.0 / 60.0;

class CombatLevel {
  public:
    explicit CombatLevel(Saved saved = {}, unsigned long long seed = 1) : w(seed) {
        for (const auto& [key, value] : saved) engine::SavedProgress::SetInt(key, value);
        // A failed load is only recorded; a test that depends on the scene checks loaded itself.
        loaded = w.LoadScene("tests/CombatFixture");
        w.Step(2, kDt);
    }
    // Dereferenced unchecked, so the scene must hold a Player with this component. Deer() hands
    // out the pointer instead and may return null.
    game::AttackTriggerC& attack() const { return *w.Get<game::AttackTriggerC>("Player"); }
    game::StatusC& player() const { return *w.Get<game::StatusC>("Player"); }
    game::StatusC* Deer(int i) const { return w.Get<game::StatusC>("Deer/Deer" + std::to_string(i)); }
    std::string Text(const std::string& path) const {
        auto* t = w.Get<engine::Text>(path);
        return t ? t->text : "<no text>";
    }
    bool Active(const std::string& path) const {
        auto* o = w.Find(path);
        return o && o->activeInHierarchy();
    }
    bool Click(const std::string& path) {
        // False covers both a missing button and a Click() that reports false.
        auto* b = w.Get<engine::Button>(path);
        return b && b->Click();
    }
    void Step(int n = 1) { w.Step(n, kDt); }
    void Run(double s) { w.Run(s, kDt); }
    void Hold(engine::KeyCode k) { engine::Input::PressKey(kSrc, k); }
    void Release(engine::KeyCode k) { engine::Input::ReleaseKey(kSrc, k); }
    void PressFire2() {
        engine::Input::PressButton(kSrc, "Fire2");
        // The button must be down while a frame runs. The release comes after that frame, so the
        // next one is the first to see it.
        Step();
        engine::Input::ReleaseButton(kSrc, "Fire2");
    }
    // Moves the deer out of the line of fire, so a projectile stays in flight.
    void ClearTheWay() {
        // Deer1 goes to x 20 and Deer2 to x 40, both at z -20.
        for (int i = 1; i <= 2; ++i)
            w.Find("Deer/Deer" + std::to_string(i))->transform()->SetPosition({20.f * i, 0, -20});
        Step();
    }
    // Projectiles in flight.
    int Flying() const { return static_cast<int>(engine::FindObjectsOfType<game::BulletShotC>().size()); }

    wktest::World w;
    bool loaded = false;
};

}  // namespace combattest
