/*
 * Walks the player through a list of steps, uncovering one more control at each. Start hides the
 * steps' controls and texts, places the player and shows step 0; after that Next advances x and
 * TutInfo takes down step x - 1 and puts up step x. Past the last step, or on a skip, Finish saves
 * that the tutorial is done and loads the "Loading" scene. TutInfo does not write x, so the caller
 * keeps the two in line.
 */
#include "frontend/Tutorial.h"

#include "frontend/FrontEnd.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;
using engine::SetActive;

namespace {
void SetTextActive(const engine::Ref<engine::Text>& t, bool active) {
    if (auto* p = t.get()) p->gameObject()->SetActive(active);
}

// Showing makes a button unpressable and hiding makes it pressable again, so the control works
// normally once play brings it up. Empty references are skipped, and an object without a Button is
// only shown or hidden.
void ShowPreview(const BtnsInfo& step, bool shown) {
    for (const auto& ref : step.preview) {
        auto* o = ref.get();
        if (!o) continue;
        if (auto* b = o->GetComponent<engine::Button>()) b->interactable = !shown;
        o->SetActive(shown);
    }
}
}  // namespace

void BtnsInfo::Reflect(engine::TypeInfo<BtnsInfo>& t) {
    t.field("Obj", &BtnsInfo::Obj)
        .field("animatedHand", &BtnsInfo::animatedHand)
        .field("infoText", &BtnsInfo::infoText)
        .field("preview", &BtnsInfo::preview);
}

void Tutorial::Reflect(engine::TypeInfo<Tutorial>& t) {
    t.field("InfoPnl", &Tutorial::InfoPnl)
        .field("Nextbtn", &Tutorial::Nextbtn)
        .field("x", &Tutorial::x)
        .field("ins", &Tutorial::ins)
        .op("Next", &Tutorial::Next)
        .op("SkipTutorial", &Tutorial::SkipTutorial)
        .op("TutInfo", &Tutorial::TutInfo);
}

void Tutorial::Start() {
    auto* qm = QuestManager::ins.get();
    if (qm) {
        if (auto* b = qm->pauseBtn.get()) b->gameObject()->SetActive(false);
    }
    for (const BtnsInfo& step : ins) {
        SetActive(step.Obj, false);
        SetTextActive(step.infoText, false);
    }
    if (qm && !qm->Player.empty()) {
        if (auto* player = qm->Player[0].get()) {
            player->SetActive(true);
            // Without a first quest object the player is still shown, but stays where the scene
            // put it.
            auto* start = qm->Quest.empty() ? nullptr : qm->Quest[0].Quest.get();
            if (start) player->transform()->SetPosition(start->transform()->position());
        }
        // The tutorial shows the animal as the player dressed it, like the level after it.
        qm->ReadyPlayer();
    }
    if (ins.empty()) {
        engine::Log::Error("Tutorial: no steps authored");
        return;
    }
    TutInfo(0);
}

// An index outside ins changes nothing. The earlier step's Obj is left on, so controls add up: at
// a = 2 the controls of steps 0, 1 and 2 are visible, but only the hand, text and previews of step
// 2. Since only step a - 1 is cleared, steps have to be taken in order.
void Tutorial::TutInfo(int a) {
    if (a < 0 || a >= static_cast<int>(ins.size())) return;
    if (a > 0) {
        const BtnsInfo& before = ins[static_cast<std::size_t>(a - 1)];
        SetActive(before.animatedHand, false);
        SetActive(InfoPnl, false);
        SetTextActive(before.infoText, false);
        // The old previews go before the new ones appear, so an object listed in both steps ends
        // up shown.
        ShowPreview(before, false);
    }
    const BtnsInfo& step = ins[static_cast<std::size_t>(a)];
    SetActive(step.Obj, true);
    SetActive(step.animatedHand, true);
    SetActive(InfoPnl, true);
    SetTextActive(step.infoText, true);
    ShowPreview(step, true);
    SetActive(Nextbtn, true);
}

// With five steps, the fifth press brings x to 5 and ends the tutorial. The button is hidden first
// and comes back only through TutInfo.
void Tutorial::Next() {
    ++x;
    SetActive(Nextbtn, false);
    if (x < static_cast<int>(ins.size())) {
        TutInfo(x);
        return;
    }
    gameObject()->SetActive(false);
    // A step is normally cleared by the one after it; the last has none, so its hand and previews
    // are cleared here.
    if (!ins.empty()) {
        SetActive(ins.back().animatedHand, false);
        ShowPreview(ins.back(), false);
    }
    engine::Time::timeScale = 1.f;
    Finish();
}

void Tutorial::SkipTutorial() {
    Finish();
}

void Tutorial::Finish() {
    SavedProgress::SetInt("Tutorial", 1);
    engine::SceneManager::LoadScene("Loading");
}

ENGINE_COMPONENT(Tutorial);

}  // namespace game
