/*
 * Finds the hint for the current quest and, unless it was closed before, runs a delayed sequence
 * that opens the panel. Level carries the matching index from the lookup to the sequence and on to
 * CloseInfo, which takes the display down and saves a flag. That flag is keyed by position in
 * Info, so reordering the list makes flags already saved apply to different hints.
 */
#include "frontend/extraInfoInsideGame.h"

#include "frontend/FrontEnd.h"
#include "platform/core/Reflect.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;
using engine::SetActive;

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
        // Level is an index into Info, not a quest number. With levelNo values 3, 7, 9 and quest 7
        // it becomes 1, and the saved key is "info1". The first match wins.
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
    // Level is a public, reflected field and can change during the wait, so its range is checked
    // before Info is read.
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

ENGINE_COMPONENT(extraInfoInsideGame);

}  // namespace game
