#include "frontend/Tutorial.h"

#include "frontend/FrontEnd.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;
using frontend::SetActive;

namespace {
void SetTextActive(const engine::Ref<engine::Text>& t, bool active) {
    if (auto* p = t.get()) p->gameObject()->SetActive(active);
}
}  // namespace

void BtnsInfo::Reflect(engine::TypeInfo<BtnsInfo>& t) {
    t.field("Obj", &BtnsInfo::Obj)
        .field("animatedHand", &BtnsInfo::animatedHand)
        .field("infoText", &BtnsInfo::infoText);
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
            auto* start = qm->Quest.empty() ? nullptr : qm->Quest[0].Quest.get();
            if (start) player->transform()->SetPosition(start->transform()->position());
        }
    }
    if (ins.empty()) {
        engine::Log::Error("Tutorial: no steps authored");
        return;
    }
    TutInfo(0);
}

void Tutorial::TutInfo(int a) {
    if (a < 0 || a >= static_cast<int>(ins.size())) return;
    if (a > 0) {
        const BtnsInfo& before = ins[static_cast<std::size_t>(a - 1)];
        SetActive(before.animatedHand, false);
        SetActive(InfoPnl, false);
        SetTextActive(before.infoText, false);
    }
    const BtnsInfo& step = ins[static_cast<std::size_t>(a)];
    SetActive(step.Obj, true);
    SetActive(step.animatedHand, true);
    SetActive(InfoPnl, true);
    SetTextActive(step.infoText, true);
    SetActive(Nextbtn, true);
}

void Tutorial::Next() {
    ++x;
    SetActive(Nextbtn, false);
    if (x < static_cast<int>(ins.size())) {
        TutInfo(x);
        return;
    }
    gameObject()->SetActive(false);
    if (!ins.empty()) SetActive(ins.back().animatedHand, false);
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

void extraInfo::Reflect(engine::TypeInfo<extraInfo>& t) {
    t.field("levelNo", &extraInfo::levelNo)
        .field("instruction", &extraInfo::instruction)
        .field("Hand", &extraInfo::Hand);
}

void extraInfoInsideGame::Reflect(engine::TypeInfo<extraInfoInsideGame>& t) {
    t.field("Info", &extraInfoInsideGame::Info)
        .field("infoPnl", &extraInfoInsideGame::infoPnl)
        .field("InfoField", &extraInfoInsideGame::InfoField)
        .field("waitTime", &extraInfoInsideGame::waitTime)
        .field("Level", &extraInfoInsideGame::Level)
        .op("CloseInfo", &extraInfoInsideGame::CloseInfo)
        .op("CheckIfInfoAvailable", &extraInfoInsideGame::CheckIfInfoAvailable);
}

void extraInfoInsideGame::Start() {
    if (auto* qm = QuestManager::ins.get()) CheckIfInfoAvailable(qm->currentQuest);
}

void extraInfoInsideGame::CheckIfInfoAvailable(int no) {
    for (std::size_t i = 0; i < Info.size(); ++i) {
        if (Info[i].levelNo != no) continue;
        Level = static_cast<int>(i);
        if (SavedProgress::GetInt("info" + std::to_string(Level)) == 1)
            gameObject()->SetActive(false);
        else
            StartSequence(ShowHint());
        return;
    }
}

engine::Sequence extraInfoInsideGame::ShowHint() {
    co_await engine::Wait(waitTime);
    if (Level < 0 || Level >= static_cast<int>(Info.size())) co_return;
    if (auto* qm = QuestManager::ins.get()) qm->TagPlayer(false);
    SetActive(infoPnl, true);
    const extraInfo& hint = Info[static_cast<std::size_t>(Level)];
    SetActive(hint.Hand, true);
    frontend::SetText(InfoField, engine::Localization::Get(hint.instruction));
}

void extraInfoInsideGame::CloseInfo() {
    if (auto* qm = QuestManager::ins.get()) qm->TagPlayer(true);
    gameObject()->SetActive(false);
    SetActive(infoPnl, false);
    if (Level >= 0 && Level < static_cast<int>(Info.size()))
        SetActive(Info[static_cast<std::size_t>(Level)].Hand, false);
    frontend::SetText(InfoField, "");
    SavedProgress::SetInt("info" + std::to_string(Level), 1);
}

void questOpenClose::Reflect(engine::TypeInfo<questOpenClose>& t) {
    t.field("anim", &questOpenClose::anim)
        .field("isOpen", &questOpenClose::isOpen)
        .field("questTray", &questOpenClose::questTray)
        .field("openCloseBtn", &questOpenClose::openCloseBtn)
        .op("OpenClose", &questOpenClose::OpenClose);
}

void questOpenClose::Start() {
    anim = gameObject()->GetComponent<engine::Animator>();
}

void questOpenClose::OpenClose() {
    const bool wasOpen = isOpen;
    isOpen = !isOpen;
    if (auto* a = anim.get()) a->Play(wasOpen ? "QuestSlide" : "QuestSlideR");
    StartSequence(SetSprite(wasOpen ? 1 : 0));
}

engine::Sequence questOpenClose::SetSprite(std::size_t entry) {
    co_await engine::Wait(1.5f);
    auto* b = openCloseBtn.get();
    if (!b || entry >= questTray.size()) co_return;
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->sprite = questTray[entry];
}

ENGINE_COMPONENT(Tutorial);
ENGINE_COMPONENT(extraInfoInsideGame);
ENGINE_COMPONENT(questOpenClose);

}  // namespace game
