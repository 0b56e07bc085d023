// Cut scenes before chosen quests and daily missions: the staged objects, the dialogue typed
// out letter by letter in game time, and the skip.
#include <string>

#include "creatures/ActiveEnemyAfterTime.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/Localization.h"
#include "platform/services/Localize.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

namespace {
// The length in bytes of the UTF-8 character starting at s[i]: a line is typed by characters,
// never showing half of one.
std::size_t CharLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) n = s.size() - i;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
    return n;
}
}  // namespace

engine::Sequence QuestManager::CutSceneController(int i) {
    if (i < 0 || i >= static_cast<int>(CutScenes.size())) {
        engine::Log::Error("QuestManager: no cut scene " + std::to_string(i) + "; the quest loads at once");
        inCutScene = false;
        loadQuest();
        co_return;
    }
    inCutScene = true;
    engine::Time::timeScale = 1.f;
    SetActive(MainCam, false);
    SetActive(GameBtns, false);
    SetActive(dialogPnl, true);
    SetActive(CutScenes[static_cast<std::size_t>(i)].CutScene, true);
    // A line's localisation comes back when the panel opens; the lines start empty.
    for (const auto& t : dialogueText)
        if (auto* p = t.get()) p->text.clear();

    const std::size_t lines = CutScenes[static_cast<std::size_t>(i)].Dialogues.size();
    if (lines > dialogueText.size())
        engine::Log::Error("QuestManager: cut scene " + std::to_string(i) + " has " + std::to_string(lines) +
                           " lines but the dialogue panel only " + std::to_string(dialogueText.size()) +
                           "; the rest are not shown");
    // The waits count from the start, not from each resumption, so the typing keeps its pace
    // whatever the frame rate.
    double due = engine::Time::timeAsDouble();
    const auto until = [&due](double seconds) {
        due += seconds;
        return engine::Wait(static_cast<float>(due - engine::Time::timeAsDouble()));
    };
    for (std::size_t j = 0; j < lines && j < dialogueText.size(); ++j) {
        engine::Ref<engine::Text> line = dialogueText[j];
        engine::Text* t = line.get();
        if (!t) continue;
        const std::string term = "CS_Ins_" + std::to_string(i) + std::to_string(j);
        if (auto* loc = t->GetComponent<engine::Localize>())
            loc->SetTerm(term);
        else
            t->text = engine::Localization::Get(term);
        const std::string full = t->text;
        t->text.clear();
        for (std::size_t c = 0; c < full.size();) {
            const std::size_t n = CharLength(full, c);
            if (auto* p = line.get()) p->text += full.substr(c, n);
            c += n;
            co_await until(kTypeDelay);
        }
        co_await until(kLinePause);
    }
    co_await until(currentQuest == 0 ? 5.0 : 2.0);
    EndCutScene(i);
}

void QuestManager::SkipCutScene() {
    if (!inCutScene) return;  // the quest is loaded already
    StopAllSequences();
    EndCutScene(cutSceneNo);
}

void QuestManager::EndCutScene(int i) {
    if (!inCutScene) return;
    inCutScene = false;
    if (i >= 0 && i < static_cast<int>(CutScenes.size())) {
        if (auto* staged = CutScenes[static_cast<std::size_t>(i)].CutScene.get()) {
            staged->SetActive(false);
            if (auto* actors = staged->GetComponent<ActiveEnemyAfterTime>()) actors->DeactivateAll();
        }
    }
    SetActive(dialogPnl, false);
    loadQuest();
}

}  // namespace game
