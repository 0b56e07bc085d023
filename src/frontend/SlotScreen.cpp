/*
 * Shows one row for each save slot and lets the player switch to a slot or delete it. Refresh
 * builds the rows from slot summaries, with row i standing for slot i + 1. Deleting takes two
 * steps: AskDelete keeps the slot in pending_ and locks the rows, then ConfirmDelete or
 * CancelDelete ends the question. Changing or deleting the slot in play reloads the main menu,
 * while deleting another only refreshes the rows.
 */
#include "frontend/SlotScreen.h"

#include "frontend/FrontEnd.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/services/Localization.h"
#include "platform/services/Localize.h"
#include "platform/services/PlayerSettings.h"
#include "platform/store/SaveSlots.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

using engine::Localization;
using engine::SaveSlots;

void SlotRow::Reflect(engine::TypeInfo<SlotRow>& t) {
    t.field("info", &SlotRow::info).field("play", &SlotRow::play).field("remove", &SlotRow::remove);
}

void SlotScreen::Reflect(engine::TypeInfo<SlotScreen>& t) {
    using S = SlotScreen;
    t.field("rows", &S::rows)
        .field("confirm", &S::confirm)
        .field("menu", &S::menu)
        .op("Open", &S::Open)
        .op("Close", &S::Close)
        .op("Choose", &S::Choose)
        .op("AskDelete", &S::AskDelete)
        .op("ConfirmDelete", &S::ConfirmDelete)
        .op("CancelDelete", &S::CancelDelete);
}

void SlotScreen::OnEnable() {
    Refresh();
}

void SlotScreen::Open() {
    engine::SetActive(menu, false);
    gameObject()->SetActive(true);
    // Refreshes even if the screen was already active, when switching it on changes nothing.
    Refresh();
}

void SlotScreen::Close() {
    // An unanswered question is dropped first, so the rows are not still locked at the next
    // opening.
    CancelDelete();
    gameObject()->SetActive(false);
    engine::SetActive(menu, true);
}

void SlotScreen::Refresh() {
    const auto data = engine::Paths::DataDir();
    // Stops at the last row or the first invalid slot, whichever comes first; rows beyond that are
    // left as they are.
    for (int i = 0; i < static_cast<int>(rows.size()) && SaveSlots::Valid(i + 1); ++i) {
        const int slot = i + 1;
        const SaveSlots::Summary s = SaveSlots::Peek(data, slot);
        std::string text = Localization::Get("Slot") + " " + std::to_string(slot);
        if (slot == SaveSlots::Active()) text += " (" + Localization::Get("SlotPlaying") + ")";
        text += "\n";
        // Readability is tested first, so the name, level and coins are used only from a summary
        // that could be read.
        if (!s.readable)
            text += Localization::Get("SlotUnreadable");
        else if (!s.used)
            text += Localization::Get("SlotEmpty");
        else
            text += (s.name.empty() ? Localization::Get("Leopard") : s.name) + "  ·  " +
                    Localization::Get("SlotLevel") + " " + std::to_string(s.level) + "  ·  " +
                    std::to_string(s.coins) + " " + Localization::Get("Coins");
        frontend::SetText(rows[i].info, text);
        if (auto* b = rows[i].play.get())
            if (auto* label = b->gameObject()->GetComponentInChildren<engine::Localize>(true))
                label->SetTerm(s.used && s.readable ? "SlotContinue" : "SlotNew");
        // Depends on use alone, so a used slot that cannot be read can still be deleted.
        if (auto* b = rows[i].remove.get()) b->gameObject()->SetActive(s.used);
    }
}

void SlotScreen::Choose(int slot) {
    if (!SaveSlots::Valid(slot)) return;
    // The slot in play needs no switch or reload; choosing it just returns to the menu.
    if (slot == SaveSlots::Active()) {
        Close();
        return;
    }
    // The slot is switched before the scene loads, so that the new menu reads the chosen progress.
    // The number is also saved in the settings.
    SaveSlots::Use(engine::Paths::DataDir(), slot);
    auto& settings = engine::PlayerSettings::Current();
    settings.slot = slot;
    engine::PlayerSettings::Save();
    engine::Log::Info("save slots: playing slot " + std::to_string(slot));
    // Everything the menu shows is read again from the slot's own progress.
    engine::SceneManager::LoadScene("MainMenu");
}

void SlotScreen::AskDelete(int slot) {
    if (!SaveSlots::Valid(slot)) return;
    // Kept until the answer, since ConfirmDelete is not told which slot was meant.
    pending_ = slot;
    engine::SetActive(confirm, true);
    // The question is answered before anything else on the screen is pressed.
    for (const SlotRow& r : rows) {
        frontend::SetInteractable(r.play, false);
        frontend::SetInteractable(r.remove, false);
    }
}

void SlotScreen::CancelDelete() {
    // Slots count from 1, so 0 means no question is open.
    pending_ = 0;
    engine::SetActive(confirm, false);
    for (const SlotRow& r : rows) {
        frontend::SetInteractable(r.play, true);
        frontend::SetInteractable(r.remove, true);
    }
}

void SlotScreen::ConfirmDelete() {
    // Copied first because CancelDelete clears pending_. A confirmation with no question open
    // therefore carries 0 and stops at the validity test.
    const int slot = pending_;
    CancelDelete();
    if (!SaveSlots::Valid(slot)) return;
    SaveSlots::Delete(engine::Paths::DataDir(), slot);
    // The animal being played is gone: the menu starts again with the empty slot.
    if (slot == SaveSlots::Active())
        engine::SceneManager::LoadScene("MainMenu");
    else
        Refresh();
}

ENGINE_COMPONENT(SlotScreen);

}  // namespace game
