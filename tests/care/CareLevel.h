/*
 * Builds a running game world around the care scene and drives it much as a player would: saved
 * progress is written, the scene is loaded, then clicks and drags are played with frames stepped
 * in between. Clicks go straight to a button by its path, while drags go through the input layer
 * at screen points projected by the main camera. Open has to come before any drag, and GetBones
 * before a bone can be fed.
 */
#pragma once
// The care fixture level at its care quest, and a pointer that drags care items.
#include <glm/glm.hpp>
#include <string>

#include "care/DragDropScript.h"
#include "care/KidCareSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"
#include "support/World.h"

namespace caretest {

class CareLevel {
  public:
    // Progress is written before the scene loads, so its objects start up at the wanted quest. The
    // level follows the quest: quest 5 gives 10, quest 3 gives 10 + (3 - 5) = 8.
    explicit CareLevel(int quest = 5) {
        engine::SavedProgress::SetInt("Tutorial", 1);
        engine::SavedProgress::SetInt("CurrentQuest", quest);
        engine::SavedProgress::SetInt("Level", 10 + (quest == 5 ? 0 : quest - 5));
        engine::SavedProgress::SetInt("MaxExp", 1000);
        loaded = w.LoadScene("tests/CareFixture");
        w.Step(2);
    }

    game::QuestManager& qm() const { return *game::QuestManager::ins.get(); }
    game::KidCareSystem* care() const { return game::KidCareSystem::ins.get(); }
    engine::SceneObject* Obj(const std::string& path) const { return w.Find(path); }
    // A path that finds no object counts as inactive, the same as one that is switched off or has
    // an inactive parent.
    bool Active(const std::string& path) const {
        auto* o = Obj(path);
        return o && o->activeInHierarchy();
    }
    std::string Text(const std::string& path) const {
        auto* t = w.Get<engine::Text>(path);
        return t ? t->text : "<no text>";
    }
    // The path must lead to an Image, since the result is used without a check.
    float Fill(const std::string& path) const { return w.Get<engine::Image>(path)->fillAmount(); }
    bool Click(const std::string& path) {
        auto* b = w.Get<engine::Button>(path);
        return b && b->Click();
    }
    // Confirms the instructions and opens the care screen with its button.
    void Open() {
        EXPECT_TRUE(Click("UI/InstructionPanel/OK"));
        w.Step();
        EXPECT_TRUE(Click("UI/GameBtns/Care"));
        w.Step(2);
    }
    // The bone button: four bones in stock.
    void GetBones() {
        EXPECT_TRUE(Click("CareScreen/Canvas/GetBone"));
        w.Step();
    }
    glm::vec3 Local(const std::string& item) const {
        return Obj("CareScreen/" + item)->transform()->localPosition();
    }
    glm::vec2 ScreenOf(const std::string& path) const {
        const glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(Obj(path)->transform()->position());
        return {p.x, p.y};
    }
    // Presses on the item, moves the pointer to `to` over several frames, holds.
    void DragTo(const std::string& item, glm::vec2 to, int finger = 0) {
        const glm::vec2 from = ScreenOf("CareScreen/" + item);
        engine::Input::PointerDown(finger, from);
        w.Step();
        // Stepping a frame after each eighth of the way lets scripts follow the movement; at i = 8
        // the pointer is exactly at `to`. It stays down until Release.
        for (int i = 1; i <= 8; ++i) {
            engine::Input::PointerMove(finger, glm::mix(from, to, i / 8.f));
            w.Step();
        }
    }
    void Release(int finger = 0) {
        engine::Input::PointerUp(finger, engine::Input::mousePosition());
        w.Step();
    }
    // Drags the item onto the object at `area` and lets go.
    void Drop(const std::string& item, const std::string& area) {
        DragTo(item, ScreenOf(area));
        w.Step(2);
        Release();
    }

    wktest::World w;
    bool loaded = false;
};

}  // namespace caretest
