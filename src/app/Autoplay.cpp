#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "care/DragDropScript.h"
#include "care/KidCareSystem.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "feeding/GamePlay.h"
#include "feeding/PlayerStatus.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/services/ads/AdOverlay.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "quest/QuestManager.h"
#include "scene/Cub.h"
#include "scene/DayCycle.h"
#include "scene/Den.h"
#include "scene/FamilyMate.h"

namespace wildkin {

namespace {

using engine::SceneObject;

constexpr double kReadSeconds = 1.2;  // a glance at a panel before its button is pressed
constexpr double kTapPause = 0.5;     // between two taps
constexpr float kNeedLow = 0.35f;     // a need bar this empty sends the bot to eat or drink
constexpr float kNeedTopUp = 0.9f;    // an offered meal or drink is taken below this
constexpr float kStrikeReach = 2.6f;  // metres: the attack key is held this close
constexpr float kDefendReach = 1.8f;  // an animal this close is fought whatever the plan
// Prey bolt from a runner at their flight distance (20 m) and outrun it: from this far the bot
// creeps up on one that has not noticed it, until it looks up, then charges.
constexpr float kStalkFrom = 26.f;
constexpr float kReadyToCharge = 13.f;  // the run is switched on for the charge from here
constexpr float kLetGo = 14.f;          // a prey in flight this far ahead is left to settle
constexpr double kStuckCheck = 1.5;     // seconds between two looks at whether the player moves
constexpr double kAvoidSeconds = 60.0;  // a target that could not be reached is left this long
constexpr float kTurnGain = 0.5f;       // "Mouse X" per degree of heading error
constexpr float kMaxTurn = 15.f;
constexpr float kFamilyReach = 150.f;    // metres: the den or the cub this near is minded
constexpr double kFamilyGiveUp = 120.0;  // seconds an errand for the family may take
constexpr double kFamilyPause = 300.0;   // before the next one, after one failed

// An empty part matches nothing here, although find would report it at position 0.
bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// The waits on panels and on a paused level are measured with this clock, so it has to run on
// while timeScale is 0.
double Now() {
    return engine::Time::unscaledTime;
}

// The object that owns a graphic hit by the pointer is the button or one of its children.
bool Owns(const SceneObject* button, const SceneObject* hit) {
    // Climbs from the hit object to the root; the first step compares the hit itself, and a null
    // hit gives false.
    for (const SceneObject* o = hit; o;
         o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
        if (o == button) return true;
    return false;
}

// Both the flag and the health are tested, so an animal at zero health is no longer hunted even if
// dead is not set yet.
bool Alive(SceneObject* o) {
    if (!o || !o->activeInHierarchy() || !o->CompareTag("Enemy")) return false;
    auto* s = o->GetComponent<game::StatusC>();
    return s && !s->dead && s->health > 0;
}

// A case-sensitive match on part of the name, so "Lioness" counts through "Lion".
bool BigCatName(std::string_view n) {
    for (const char* cat : {"Cougar", "Jaguar", "Leopard", "Lion", "Tiger", "Panther", "Lynx"})
        if (Contains(n, cat)) return true;
    return false;
}

// How a person reads a target label: the animal's name, "big" game for the big cats, and
// "hunt" or "kill" for anything.
bool Wanted(std::string_view animal, std::string_view target) {
    // The order decides: "Big" is tested before "Hunt" and "Kill", so "Kill Big Cats" accepts a
    // tiger but not a deer, while "Hunt" without "Big" accepts every name.
    if (target.empty()) return true;
    if (Contains(animal, target)) return true;
    if (Contains(target, "Big")) return BigCatName(animal);
    return Contains(target, "Hunt") || Contains(target, "Kill");
}

// Distances and headings are taken on the ground plane, so a slope or a tall collider does not
// make a goal look farther away.
glm::vec3 Flat(glm::vec3 v) {
    return {v.x, 0.f, v.z};
}

// The point of an object's volume nearest to `from` (its position when it has none).
glm::vec3 NearestPoint(SceneObject* o, glm::vec3 from) {
    // Clamping works per axis: with a box from x 10 to 20, a player at x 4 gets 10 and a player at
    // x 15 keeps 15, so inside the box the distance is zero. A box without extents says nothing
    // about the place, hence the fallback to the position.
    if (auto* c = o->GetComponent<engine::Collider>()) {
        const engine::Bounds b = c->bounds();
        if (b.extents != glm::vec3(0.f)) return glm::clamp(from, b.min(), b.max());
    }
    return o->transform()->position();
}

// Falls back to the position under the same conditions as NearestPoint: no collider, or one with
// zero extents.
glm::vec3 Middle(SceneObject* o) {
    if (auto* c = o->GetComponent<engine::Collider>()) {
        const engine::Bounds b = c->bounds();
        if (b.extents != glm::vec3(0.f)) return b.center;
    }
    return o->transform()->position();
}

// A null root gives false, so a panel the quest controller does not have owns no button.
bool IsDescendant(const SceneObject* o, const SceneObject* root) {
    return root && o && o->transform()->IsChildOf(root->transform());
}

}  // namespace

// The generator picks the side to turn to when the player is stuck, so the seed makes those
// choices repeatable.
Autoplay::Autoplay(unsigned long long seed) : rng_(seed ^ 0x5bd1e995ull) {
    engine::Log::Debug("autoplay: bot starts, seed " + std::to_string(seed));
}

// Keys, axes and the pointer live in the engine's Input, so without this they would stay held
// after the bot is gone.
Autoplay::~Autoplay() {
    ReleaseAll();
}

// Callers report their state every frame; a line equal to the last one is dropped. Clearing
// lastLine_ first forces a repeat into the log.
void Autoplay::Say(const std::string& line) {
    if (line == lastLine_) return;
    lastLine_ = line;
    engine::Log::Debug("autoplay: " + line);
}

// Input is let go before the flag is set; afterwards Tick returns at once, so nothing would
// release it later.
void Autoplay::Stop() {
    if (stopped_) return;
    ReleaseAll();
    stopped_ = true;
    Say("hands control back");
}

void Autoplay::ReleaseAll() {
    Halt();
    HoldCarry(false);
    SetTurn(0.f);
    HoldAttack(false);
    HoldStalk(false);
    if (pointerDown_) {
        engine::Input::PointerUp(0, dragTo_);
        pointerDown_ = false;
    }
    dragFrames_ = 0;
}

// Leaves the attack key as it is; callers decide on that themselves, since the bot may stand still
// and still fight.
void Autoplay::Halt() {
    SetMove(0.f, 0.f);
    SetTurn(0.f);
}

// Input is touched only when a value changes. Zero withdraws this source from the axis instead of
// holding it at 0.
void Autoplay::SetMove(float h, float v) {
    if (h != h_) {
        h_ = h;
        if (h == 0.f)
            engine::Input::ClearAxisSource(kSource, "Horizontal");
        else
            engine::Input::SetAxisSource(kSource, "Horizontal", h);
    }
    if (v != v_) {
        v_ = v;
        if (v == 0.f)
            engine::Input::ClearAxisSource(kSource, "Vertical");
        else
            engine::Input::SetAxisSource(kSource, "Vertical", v);
    }
}

void Autoplay::HoldStalk(bool on) {
    if (on == stalking_) return;
    stalking_ = on;
    if (on)
        engine::Input::PressButton(kSource, "Stalk");
    else
        engine::Input::ReleaseButton(kSource, "Stalk");
    lastLine_.clear();
    Say(on ? "stalks" : "stops stalking");
}

// attacking_ mirrors the key, so a long fight is one press and one release, not a press every
// frame.
void Autoplay::HoldAttack(bool on) {
    if (on == attacking_) return;
    attacking_ = on;
    if (on)
        engine::Input::PressKey(kSource, engine::KeyCode::A);
    else
        engine::Input::ReleaseKey(kSource, engine::KeyCode::A);
}

// Press and release come in the same call, so nothing stays held; the pause then keeps the next
// tap from following at once.
void Autoplay::PressKey(int key, const std::string& why) {
    const auto code = static_cast<engine::KeyCode>(key);
    engine::Input::PressKey(kSource, code);
    engine::Input::ReleaseKey(kSource, code);
    uiReadyAt_ = Now() + kTapPause;
    Say("key " + std::to_string(key) + ": " + why);
}

void Autoplay::Tap(glm::vec2 at, const std::string& what, const std::string& why) {
    engine::Input::PointerDown(0, at);
    engine::Input::PointerUp(0, at);
    uiReadyAt_ = Now() + kTapPause;
    // The same button may be tapped twice in a row, and each tap should reach the log.
    lastLine_.clear();
    Say("tap " + what + ": " + why);
}

std::vector<Autoplay::Seen> Autoplay::VisibleButtons() const {
    std::vector<Seen> out;
    for (engine::Button* b : engine::Button::Live()) {
        SceneObject* o = b->gameObject();
        if (!b->IsInteractable() || o->destroyPending()) continue;
        const engine::Rect r = engine::ScreenRectOf(o);
        if (r.width <= 0.f || r.height <= 0.f) continue;
        const glm::vec2 c = r.center();
        if (c.x < 0.f || c.y < 0.f || c.x > static_cast<float>(engine::Screen::width) ||
            c.y > static_cast<float>(engine::Screen::height))
            continue;
        engine::Graphic* top = engine::EventSystem::RaycastUI(c);
        if (!top || !Owns(o, top->gameObject())) continue;
        out.push_back({b, o->Path(), c});
    }
    return out;
}

// The first match in list order wins. The pointer leads into seen and is valid only as long as
// that vector is.
const Autoplay::Seen* Autoplay::Find(const std::vector<Seen>& seen, const std::string& pathPart) const {
    for (const Seen& s : seen)
        if (Contains(s.path, pathPart)) return &s;
    return nullptr;
}

// False means nothing was pressed, so callers can string several attempts together and stop at the
// first that works.
bool Autoplay::TapIfSeen(const std::vector<Seen>& seen, const std::string& pathPart, const std::string& why) {
    const Seen* s = Find(seen, pathPart);
    if (!s) return false;
    Tap(s->at, s->path, why);
    return true;
}

void Autoplay::Tick() {
    if (stopped_ || finished_) return;
    const std::string& scene = engine::SceneManager::ActiveSceneName();
    // A level reloads itself for the next quest: a new quest controller is a new level.
    const std::uint64_t level = game::QuestManager::ins.get() ? game::QuestManager::ins.id() : 0;
    if (scene != scene_ || level != level_) {
        ReleaseAll();
        if (scene != scene_) Say("sees the scene \"" + scene + "\"");
        scene_ = scene;
        level_ = level;
        panel_.clear();
        goal_.clear();
        goingHome_ = false;
        pauseTaps_ = 0;
        tookDouble_ = triedVideoRevive_ = successSeen_ = false;
        std::fill(std::begin(refused_), std::end(refused_), 0);
        lastDragged_ = -1;
        avoid_.clear();
    }
    // A video on screen is watched to its end; the game reads no input meanwhile.
    if (engine::ads::AdOverlay::Current()) {
        ReleaseAll();
        Say("watches the video");
        return;
    }
    // The mate's name panel: the bot takes the suggested name, as a hurried player would.
    if (const auto* mate = game::FamilyMate::ins.get(); mate && mate->naming) {
        ReleaseAll();
        if (Now() >= uiReadyAt_) PressKey(static_cast<int>(engine::KeyCode::Return), "names the mate");
        return;
    }
    if (pointerDown_ || dragFrames_ > 0) {
        CareTick({});
        return;
    }
    const std::vector<Seen> seen = VisibleButtons();
    if (game::QuestManager::ins.get())
        LevelTick(seen);
    else
        MenuTick(seen);
}

// ---- The front end -------------------------------------------------------------------------

void Autoplay::MenuTick(const std::vector<Seen>& seen) {
    if (Now() < uiReadyAt_ || seen.empty()) return;
    // Pop-ups first: they cover what is behind them.
    if (TapIfSeen(seen, "NamePnl/Save", "keep the name")) return;
    if (TapIfSeen(seen, "LanguagePnl/English", "play in English")) return;
    if (TapIfSeen(seen, "Rate/Later", "no rating now")) return;
    if (TapIfSeen(seen, "getBonusPnl/No", "no bonus")) return;
    if (TapIfSeen(seen, "WatchVideoPanel/No", "no video")) return;
    if (TapIfSeen(seen, "ExitPnl/No", "stay in the game")) return;
    if (TapIfSeen(seen, "Exit/No", "stay in the game")) return;
    if (const Seen* s = Find(seen, "CollectionsPnl/Close"))
        return Tap(s->at, s->path, "close the collections");

    if (chainDone_) {
        // The mission button can be pressed only while today's mission is not done.
        if (const Seen* dm = Find(seen, "DailyMission"); dm && missionsDone_ == 0) {
            Tap(dm->at, dm->path, "play the daily mission");
            return;
        }
        if (Find(seen, "/QuestChain")) {
            Say(missionsDone_ > 0 ? "done: the quest chain and the daily mission are played"
                                  : "done: no daily mission on offer");
            finished_ = true;
            return;
        }
        if (TapIfSeen(seen, "SelectionRoot/Home", "back to the main menu for the daily mission")) return;
        SayButtons(seen);
        return;
    }
    if (TapIfSeen(seen, "/QuestChain", "play the quest chain")) return;
    if (TapIfSeen(seen, "ChoosePlayerPnl/Leopard", "play the leopard")) return;
    if (TapIfSeen(seen, "SelectionRoot/Play", "start the level")) return;
    // A level-selection scene: its first level.
    for (const Seen& s : seen)
        if (Contains(s.path, "Level") && !Contains(s.path, "Locked"))
            return Tap(s.at, s.path, "pick a level");
    SayButtons(seen);
}

void Autoplay::SayButtons(const std::vector<Seen>& seen) {
    std::string list;
    for (const Seen& s : seen) list += (list.empty() ? "" : ", ") + s.path;
    Say("finds nothing to press among: " + list);
}

// ---- The level ------------------------------------------------------------------------------

void Autoplay::GoHome(const std::vector<Seen>& seen, const std::string& why) {
    // Going home takes several calls, each pressing one thing at most: the pause button, then Home
    // once the panel is up.
    if (Now() < uiReadyAt_) return;
    ReleaseAll();
    // Tells PanelTick to press Home on the pause panel; without it the panel would be answered
    // with Resume.
    goingHome_ = true;
    if (TapIfSeen(seen, "PausePanel/Home", why)) return;
    // The pause button first; when a tap on it opened nothing, the Escape key.
    if (pauseTaps_ < 1 && TapIfSeen(seen, "GameBtns/Pause", "open the pause menu to go home")) {
        ++pauseTaps_;
        return;
    }
    PressKey(static_cast<int>(engine::KeyCode::Escape), "open the pause menu to go home");
}

// True means a panel holds the screen, even when nothing was pressed this frame, so LevelTick does
// not play on beneath it.
bool Autoplay::PanelTick(const std::vector<Seen>& seen) {
    auto* qm = game::QuestManager::ins.get();
    // Which panel is up decides; each is read a moment before its button is pressed.
    // Two panels can be up at once (the next quest's instructions under a success panel);
    // the one read is the first whose buttons can be reached, else the first shown.
    const std::pair<const char*, SceneObject*> panels[] = {
        {"tutorial", qm->TutorialPnl.get()}, {"instructions", qm->InstructionPanel.get()},
        {"success", qm->SuccessPanel.get()}, {"end", qm->QuestEndPanel.get()},
        {"revive", qm->RevivePanel.get()},   {"failure", qm->FailurePanel.get()},
        {"pause", qm->pausePanel.get()},     {"dialogue", qm->dialogPnl.get()},
    };
    // panel takes the first entry with a reachable button, firstShown the first that is merely
    // active.
    std::string panel, firstShown;
    for (const auto& entry : panels) {
        const char* name = entry.first;
        SceneObject* root = entry.second;
        if (!root || !root->activeInHierarchy()) continue;
        if (firstShown.empty()) firstShown = name;
        const bool reachable = std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
            return IsDescendant(s.button->gameObject(), root);
        });
        if (reachable) {
            panel = name;
            break;
        }
    }
    // Two cases the table can miss are recognised by button path; the hint panel has no entry in
    // it at all.
    if (panel.empty() && Find(seen, "PausePanel/")) panel = "pause";
    if (panel.empty() && Find(seen, "HintPanel/")) panel = "hint";
    // A panel without a reachable button still counts: the bot stands and waits for it instead of
    // walking about.
    if (panel.empty()) panel = firstShown;
    // The reading time starts over when the panel changes. A closed panel sets the name to empty,
    // so the same one is read again when it reopens.
    if (panel != panel_) {
        panel_ = panel;
        panelSince_ = Now();
        if (!panel.empty()) Say("reads the " + panel + " panel");
    }
    if (panel.empty()) return false;
    ReleaseAll();
    // Both waits must pass: the pause since the last tap, and the time to read this panel.
    if (Now() < uiReadyAt_ || Now() < panelSince_ + kReadSeconds) return true;

    // The skip below waits 4 * 1.2 = 4.8 seconds from when the panel appeared, not from the last
    // press of Next.
    if (panel == "tutorial") {
        if (TapIfSeen(seen, "TutorialPanel/Next", "next step of the tutorial")) return true;
        // A tutorial without a next button on screen: skip it after reading.
        if (Now() > panelSince_ + 4 * kReadSeconds)
            TapIfSeen(seen, "TutorialPanel/Skip", "skip the tutorial");
        return true;
    }
    if (panel == "instructions") {
        for (const Seen& s : seen)
            if (IsDescendant(s.button->gameObject(), qm->InstructionPanel.get()))
                return Tap(s.at, s.path, "confirm the instructions"), true;
        return true;
    }
    if (panel == "success") {
        // The panel stays up for many frames, but its quest must be counted once; Tick clears the
        // flag for the next level.
        if (!successSeen_) {
            successSeen_ = true;
            if (qm->isInDailyMission)
                ++missionsDone_;
            else
                ++questsDone_;
            Say("quest " + std::to_string(qm->currentQuest - 1) + (qm->isInDailyMission ? " (daily)" : "") +
                " completed, score " + std::to_string(qm->currentScore));
        }
        if (!tookDouble_) {
            if (auto* dbl = qm->DblRwrd.get()) {
                for (const Seen& s : seen)
                    if (s.button == dbl) {
                        tookDouble_ = true;
                        return Tap(s.at, s.path, "double the reward with a video"), true;
                    }
            }
            // The offer gets a single look: if its button is not on screen now, the bot moves on
            // instead of waiting for it.
            tookDouble_ = true;
        }
        if (TapIfSeen(seen, "SuccessPanel/Next", "on to the next quest")) return true;
        for (const Seen& s : seen)
            if (IsDescendant(s.button->gameObject(), qm->SuccessPanel.get()))
                return Tap(s.at, s.path, "leave the success panel"), true;
        return true;
    }
    if (panel == "end") {
        // The branch runs every frame while the panel is up, so the count and the log line sit
        // behind the flag. After a chain that was given up, the flag is already set and nothing is
        // counted.
        if (!chainDone_) {
            chainDone_ = true;
            ++questsDone_;
            Say("the quest chain is finished");
        }
        GoHome(seen, "home for the daily mission");
        return true;
    }
    if (panel == "revive") {
        // Coins are tried first, then one video per level, then declining.
        const int coins = engine::SavedProgress::GetCoins();
        for (const Seen& s : seen) {
            if (!IsDescendant(s.button->gameObject(), qm->RevivePanel.get())) continue;
            const std::string& p = s.path;
            if (coins >= 1000 && (Contains(p, "Coin") || Contains(p, "Cash")))
                return Tap(s.at, p, "revive for 1000 coins"), true;
        }
        // A second death in the same level skips the video and falls through to the decline
        // button.
        if (!triedVideoRevive_) {
            for (const Seen& s : seen) {
                if (!IsDescendant(s.button->gameObject(), qm->RevivePanel.get())) continue;
                if (Contains(s.path, "Video") || Contains(s.path, "Watch")) {
                    triedVideoRevive_ = true;
                    return Tap(s.at, s.path, "revive with a video"), true;
                }
            }
        }
        TapIfSeen(seen, "RevivePanel/Decline", "no revive on offer");
        return true;
    }
    if (panel == "failure") {
        // Retrying makes no sense when the bot is on its way out or the chain is over; a failed
        // daily mission is still retried.
        if (goingHome_ || (chainDone_ && !qm->isInDailyMission)) {
            GoHome(seen, "home after the failure");
            return true;
        }
        TapIfSeen(seen, "FailurePanel/Retry", "try the quest again");
        return true;
    }
    if (panel == "pause") {
        if (goingHome_) {
            TapIfSeen(seen, "PausePanel/Home", "go home");
            return true;
        }
        TapIfSeen(seen, "PausePanel/Resume", "back to play");
        return true;
    }
    // Dialogue and hints: whatever button the panel offers moves it on.
    for (const Seen& s : seen) {
        const bool inPanel = panel == "dialogue" ? IsDescendant(s.button->gameObject(), qm->dialogPnl.get())
                                                 : Contains(s.path, "HintPanel/");
        if (inPanel) return Tap(s.at, s.path, "read the " + panel + " and go on"), true;
    }
    return true;
}

void Autoplay::LevelTick(const std::vector<Seen>& seen) {
    // Panels come first because a person would have to answer them before playing; the quest state
    // below is read only with the screen clear.
    if (PanelTick(seen)) return;
    auto* qm = game::QuestManager::ins.get();
    // Reached after TrackProgress has given up on a quest. In the daily mission chainDone_ is
    // normal, hence the second test.
    if (chainDone_ && !qm->isInDailyMission) {
        GoHome(seen, "home for the daily mission");
        return;
    }
    if (CareTick(seen)) return;
    SceneObject* player = qm->ControlledPlayer();
    // Without an active object tagged "Player", or with time stopped, movement would go nowhere,
    // so the held input is let go.
    if (!player || !player->activeInHierarchy() || !player->CompareTag("Player") ||
        engine::Time::timeScale == 0.f) {
        Halt();
        HoldAttack(false);
        // Three seconds of quiet after the last tap's pause are required. PressKey moves
        // uiReadyAt_ on by 0.5, so the next Escape follows 3.5 seconds later at the earliest.
        if (engine::Time::timeScale == 0.f && Now() > uiReadyAt_ + 3.0 && !Find(seen, "PausePanel/")) {
            // Paused with nothing to read: a pause the bot did not ask for.
            PressKey(static_cast<int>(engine::KeyCode::Escape), "resume the paused game");
        }
        return;
    }
    WorldTick(seen);
}

void Autoplay::TrackProgress() {
    auto* qm = game::QuestManager::ins.get();
    // A fingerprint of the quest state: one more kill, check point, meal or point of experience
    // changes the text and so counts as progress.
    const std::string now = std::to_string(qm->currentQuest) + "/" + std::to_string(qm->PlayerLevel) + "/" +
                            std::to_string(qm->enemyDead) + "/" + std::to_string(qm->checkPoints) + "/" +
                            std::to_string(qm->EatCount) + "/" +
                            std::to_string(qm->status.get() ? qm->status.get()->exp : 0);
    // Grows only while the world or the care screen is played, so menus, panels and videos do not
    // use up the patience for a quest.
    inPlay_ += engine::Time::deltaTime;
    if (now != progress_) {
        progress_ = now;
        progressAt_ = inPlay_;
        return;
    }
    // Giving up only sets chainDone_; LevelTick reads it on a later frame and goes home. The daily
    // mission is exempt, as there is nothing to leave it for.
    if (inPlay_ - progressAt_ > kGiveUpSeconds && !qm->isInDailyMission && !chainDone_) {
        chainDone_ = true;
        ++givenUp_;
        engine::Log::Warning("autoplay: no progress on quest " + std::to_string(qm->currentQuest) + " in " +
                             std::to_string(static_cast<int>(kGiveUpSeconds)) +
                             " s; leaving the chain for the daily mission");
        lastLine_.clear();
    }
}

void Autoplay::WorldTick(const std::vector<Seen>& seen) {
    auto* qm = game::QuestManager::ins.get();
    SceneObject* player = qm->ControlledPlayer();
    TrackProgress();
    const glm::vec3 pos = player->transform()->position();
    const double now = Now();
    avoid_.erase(std::remove_if(avoid_.begin(), avoid_.end(), [&](const auto& a) { return a.second < now; }),
                 avoid_.end());
    auto avoided = [&](const SceneObject* o) {
        return std::any_of(avoid_.begin(), avoid_.end(),
                           [&](const auto& a) { return a.first == o->GetInstanceID(); });
    };

    float hunger = 1.f, thirst = 1.f;
    if (auto* ps = game::PlayerStatus::ins.get()) {
        if (ps->EatStatus > 0) hunger = ps->CurrentEatStatus / static_cast<float>(ps->EatStatus);
        if (ps->DrinkStatus > 0) thirst = ps->CurrentDrinkStatus / static_cast<float>(ps->DrinkStatus);
    }
    auto* gp = game::GamePlay::ins.get();
    if (gp && gp->inAction) {  // a meal runs
        Halt();
        HoldAttack(false);
        Say("eats");
        return;
    }
    if (FamilyTick(player)) return;
    // Meals and drinks on offer.
    if (gp && now >= uiReadyAt_) {
        for (const Seen& s : seen) {
            if (s.button->gameObject() == gp->EatBtn.get() && hunger < kNeedTopUp) {
                Halt();
                return Tap(s.at, s.path,
                           "eat (hunger " + std::to_string(static_cast<int>(hunger * 100)) + "%)");
            }
            if (s.button->gameObject() == gp->DrinkBtn.get() && thirst < kNeedTopUp) {
                Halt();
                return Tap(s.at, s.path,
                           "drink (thirst " + std::to_string(static_cast<int>(thirst * 100)) + "%)");
            }
        }
    }

    // What to go for.
    SceneObject* goal = nullptr;
    glm::vec3 goalAt{0.f};
    float reach = 0.5f;
    bool fight = false;
    std::string why;
    float best = std::numeric_limits<float>::max();
    auto consider = [&](SceneObject* o, glm::vec3 at) {
        const float d = glm::length(Flat(at - pos));
        if (d < best) {
            best = d;
            goal = o;
            goalAt = at;
        }
    };
    // Water is walked into at its nearest edge; anything else is aimed at its middle.
    auto nearestTagged = [&](const char* tag, const SceneObject* within = nullptr) {
        best = std::numeric_limits<float>::max();
        goal = nullptr;
        const bool edge = std::string_view(tag) == "Water";
        for (SceneObject* o : engine::FindGameObjectsWithTag(tag)) {
            if (!o->activeInHierarchy() || avoided(o) || (within && !IsDescendant(o, within))) continue;
            auto* c = o->GetComponent<engine::Collider>();
            if (c && !c->enabled()) continue;
            consider(o, edge ? NearestPoint(o, pos) : Middle(o));
        }
        return goal != nullptr;
    };
    auto nearestAnimal = [&](const std::string& target) {
        best = std::numeric_limits<float>::max();
        goal = nullptr;
        SceneObject* kept = nullptr;
        float keptAt = 0.f;
        for (SceneObject* o : engine::FindGameObjectsWithTag("Enemy")) {
            if (!Alive(o) || avoided(o) || !Wanted(o->name, target)) continue;
            consider(o, o->transform()->position());
            if (o->GetInstanceID() == prey_) {
                kept = o;
                keptAt = glm::length(Flat(o->transform()->position() - pos));
            }
        }
        // The animal being chased stays the prey unless another is much nearer.
        if (kept && goal != kept && best > 0.6f * keptAt) {
            goal = kept;
            goalAt = kept->transform()->position();
        }
        if (goal) prey_ = goal->GetInstanceID();
        return goal != nullptr;
    };

    const bool mission = qm->isInDailyMission;
    const game::QuestReqs* quest = mission ? nullptr : qm->CurrentQuestRecord();
    const game::DailyMission* dm = mission ? qm->CurrentMission() : nullptr;
    const bool questRuns = dm || (quest && !qm->GameEnd && qm->PlayerLevel == quest->SetAfterLevel);
    const int needKills = dm ? dm->EnemyKillInLevel : quest ? quest->EnemyKillInLevel : 0;
    const int needChecks = dm ? dm->CheckPointsInLevel : quest ? quest->CheckPointsInLevel : 0;
    const int needEats = quest ? quest->EatsInLevel : 0;
    const std::string target = dm ? dm->TargetName : quest ? quest->TargetName : "";
    // The quest's own places (a race's finish line, the carcasses to collect) before any other.
    const SceneObject* questRoot = dm ? dm->Mission.get() : quest ? quest->Quest.get() : nullptr;
    const bool careQuest = questRuns && needEats > 0 && qm->CareBtn.get();

    if (thirst < kNeedLow && nearestTagged("Water")) {
        why = "drink at " + goal->name;
    } else if (hunger < kNeedLow && nearestTagged("DeathBody")) {
        why = "eat the carcass " + goal->name;
        reach = 0.3f;
    } else if (careQuest && (needEats > qm->EatCount || needChecks > qm->checkPoints)) {
        for (const Seen& s : seen)
            if (s.button == qm->CareBtn.get() && now >= uiReadyAt_)
                return Halt(), Tap(s.at, s.path, "open the kid care for \"" + target + "\"");
        Say("waits for the care button");
        Halt();
        return;
    } else if (questRuns && needChecks > qm->checkPoints &&
               ((questRoot &&
                 (nearestTagged("CheckPoint", questRoot) || nearestTagged("DeathBody", questRoot))) ||
                nearestTagged("CheckPoint"))) {
        why = "check point " + goal->Path() + " for \"" + target + "\"";
        reach = 0.3f;
    } else if (questRuns && needKills > qm->enemyDead && (nearestAnimal(target) || nearestAnimal(""))) {
        why = "hunt " + goal->name + " for \"" + target + "\"";
        fight = true;
    } else if (nearestAnimal("")) {
        why = std::string(questRuns ? "hunt " : "free play: hunt ") + goal->name + " for experience";
        fight = true;
    } else if (hunger < kNeedTopUp && nearestTagged("DeathBody")) {
        why = "nothing to hunt: eat " + goal->name;
        reach = 0.3f;
    }

    // Any animal at the player's throat is fought first.
    SceneObject* closeEnemy = nullptr;
    for (SceneObject* o : engine::FindGameObjectsWithTag("Enemy"))
        if (Alive(o) && glm::length(Flat(o->transform()->position() - pos)) < kDefendReach) closeEnemy = o;

    if (!goal) {
        Halt();
        HoldStalk(false);
        HoldAttack(closeEnemy != nullptr);
        Say("nothing to do: waits");
        return;
    }
    const std::string goalKey = why;
    if (goalKey != goal_) {
        goal_ = goalKey;
        stuckCount_ = 0;
        lastPos_ = pos;
        lastPosAt_ = now;
        lastLine_.clear();
        Say(why);
    }

    // Stuck: pushing forward without getting anywhere. Turn aside and jump; after a few tries
    // the goal is left alone for a while.
    if (now < unstickUntil_) {
        SetTurn(unstickTurn_ * 4.f);
        SetMove(0.f, 1.f);
        HoldAttack(closeEnemy != nullptr);
        return;
    }
    if (now - lastPosAt_ > kStuckCheck) {
        const bool pushing = v_ > 0.5f;
        const float moved = glm::length(Flat(pos - lastPos_));
        lastPos_ = pos;
        lastPosAt_ = now;
        if (pushing && moved < 0.4f && !closeEnemy) {
            if (++stuckCount_ >= 4) {
                avoid_.emplace_back(goal->GetInstanceID(), now + kAvoidSeconds);
                Say("cannot reach " + goal->Path() + " from " + std::to_string(static_cast<int>(pos.x)) +
                    "," + std::to_string(static_cast<int>(pos.z)) + ": leaves it for now");
                goal_.clear();
                return;
            }
            unstickTurn_ = std::uniform_int_distribution<int>(0, 1)(rng_) ? 1.f : -1.f;
            unstickUntil_ = now + 1.0;
            engine::Input::PressButton(kSource, "Jump");
            engine::Input::ReleaseButton(kSource, "Jump");
            Say("stuck on the way to " + goal->name + ": turns aside and jumps");
            return;
        }
        if (!pushing || moved >= 0.4f) stuckCount_ = 0;
    }

    const float dist = glm::length(Flat(goalAt - pos));
    // A prey is hunted as a person hunts it: stalked while it grazes, charged once it looks up;
    // one that got away is left to settle before the next approach.
    const auto* preyAi = fight && !closeEnemy ? goal->GetComponent<game::AIsetC>() : nullptr;
    if (preyAi && preyAi->Agressive) preyAi = nullptr;
    // Near a herd every mate's eyes count: the bot creeps while any unwary prey is that near.
    bool stalk = false;
    if (preyAi)
        for (SceneObject* o : engine::FindGameObjectsWithTag("Enemy")) {
            const auto* ai = Alive(o) ? o->GetComponent<game::AIsetC>() : nullptr;
            if (ai && !ai->Agressive && !ai->Wary() &&
                glm::length(Flat(o->transform()->position() - pos)) < kStalkFrom)
                stalk = true;
        }
    const bool settle = preyAi && preyAi->Wary() && dist > kLetGo;
    HoldStalk(stalk);
    // Run to what is far while there is stamina; walk the last steps. The game drops a tired
    // animal to a walk by itself.
    if (now >= runToggleAt_ && player->GetComponent<game::PlayerMecanimAnimationC>()) {
        const game::StatusC* st = qm->status.get();
        const float stamina = st && st->maxMana > 0 ? st->mana / static_cast<float>(st->maxMana) : 0.f;
        const bool running = game::PlayerMecanimAnimationC::isRunning;
        // Two thresholds, so the gait does not flip at one distance.
        const float runFrom = fight ? 6.f : 10.f, walkBelow = fight ? 3.f : 5.f;
        bool wantRun = running ? dist > walkBelow : dist > runFrom && stamina > 0.5f;
        if (stalk) wantRun = dist < kReadyToCharge;
        if (settle) wantRun = false;
        if (running != wantRun) {
            engine::Input::PressKey(kSource, engine::KeyCode::R);
            engine::Input::ReleaseKey(kSource, engine::KeyCode::R);
            runToggleAt_ = now + 1.0;
            lastLine_.clear();
            Say(running ? "walks" : "runs");
        }
    }
    if (settle) {
        Halt();
        HoldAttack(false);
        Say("lets " + goal->name + " settle");
        return;
    }
    if (fight || closeEnemy) {
        SceneObject* foe = closeEnemy ? closeEnemy : goal;
        const glm::vec3 at = foe->transform()->position();
        const float d = glm::length(Flat(at - pos));
        Steer(player, at, kStrikeReach * 0.6f);
        HoldAttack(d < kStrikeReach);
        return;
    }
    HoldAttack(false);
    if (dist <= reach + 0.2f && reach > 0.f) {
        Halt();
        // Standing on it and nothing happens: it is not what it looks like; try another.
        if (atGoalSince_ < 0) atGoalSince_ = now;
        if (now - atGoalSince_ > 4.0) {
            avoid_.emplace_back(goal->GetInstanceID(), now + kAvoidSeconds);
            Say("at " + goal->Path() + " and nothing happens: leaves it for now");
            goal_.clear();
            atGoalSince_ = -1;
        }
        return;
    }
    atGoalSince_ = -1;
    Steer(player, goalAt, reach);
}

void Autoplay::HoldCarry(bool on) {
    if (on == carrying_) return;
    carrying_ = on;
    if (on)
        engine::Input::PressButton(kSource, "Carry");
    else
        engine::Input::ReleaseButton(kSource, "Carry");
}

// A hungry cub ("Your cub is hungry") gets a piece of meat carried from the nearest carcass,
// and a night near the den is slept through there. An errand that takes too long is dropped
// for a while, so the quests go on.
bool Autoplay::FamilyTick(SceneObject* player) {
    const glm::vec3 pos = player->transform()->position();
    const double now = Now();
    auto near = [&](glm::vec3 a, float r) { return glm::length(Flat(a - pos)) <= r; };
    game::Den* den = game::Den::ins.get();
    if (den && den->resting) {
        Halt();
        HoldAttack(false);
        Say("sleeps at the den");
        return true;
    }
    auto done = [&] {
        HoldCarry(false);
        familySince_ = -1;
        return false;
    };
    if (now < familyPauseUntil_) return done();
    auto busy = [&](const std::string& line) {
        if (familySince_ < 0) familySince_ = now;
        if (now - familySince_ > kFamilyGiveUp) {
            familyPauseUntil_ = now + kFamilyPause;
            Say("gives up " + line + " for now");
            return done();
        }
        HoldAttack(false);
        Say(line);
        return true;
    };
    const game::DayCycle* day = den ? den->dayCycle.get() : nullptr;
    if (day && day->period() == game::DayCycle::Period::Night && near(den->BedPosition(), kFamilyReach)) {
        HoldCarry(false);
        if (!den->PlayerNear()) {
            Steer(player, den->BedPosition(), 3.f);
            return busy("goes home to the den for the night");
        }
        Halt();
        if (now >= uiReadyAt_) {
            engine::Input::PressButton(kSource, "Rest");
            engine::Input::ReleaseButton(kSource, "Rest");
            uiReadyAt_ = now + kTapPause;
        }
        return busy("rests at the den for the night");
    }
    game::Cub* cub = game::Cub::ins.get();
    if (!cub || !(cub->carrying || cub->hunger < kNeedLow * 100.f) ||
        !near(cub->transform()->position(), kFamilyReach))
        return done();
    if (cub->carrying) {
        HoldCarry(false);
        Steer(player, cub->transform()->position(), 1.2f);
        return busy("carries meat to the cub");
    }
    SceneObject* carcass = nullptr;
    float best = kFamilyReach;
    for (SceneObject* o : engine::FindGameObjectsWithTag("DeathBody")) {
        const float d = glm::length(Flat(o->transform()->position() - pos));
        if (o->activeInHierarchy() && !o->destroyPending() && d < best) {
            best = d;
            carcass = o;
        }
    }
    if (!carcass) return done();
    if (best <= 2.f) {
        Halt();
        HoldCarry(true);
        return busy("takes a piece of meat for the cub");
    }
    HoldCarry(false);
    Steer(player, carcass->transform()->position(), 1.f);
    return busy("fetches meat for the cub from " + carcass->name);
}

bool Autoplay::Steer(SceneObject* player, glm::vec3 goal, float reach) {
    engine::Transform* t = player->transform();
    // Sets turn and speed for one frame, so it has to be called again every frame with the goal's
    // current place.
    const glm::vec3 to = Flat(goal - t->position());
    const float dist = glm::length(to);
    const glm::vec3 fwd = t->forward();
    // With x before z the angle is 0 along +z and 90 along +x, the same for both headings.
    const float heading = glm::degrees(std::atan2(fwd.x, fwd.z));
    const float wanted = glm::degrees(std::atan2(to.x, to.z));
    // Wraps the difference to the short way round: heading -170 and wanted 170 give 340, then 880
    // mod 360 = 160, then -20, so the player turns 20 degrees and not 340. Adding 540 keeps the
    // value above zero, as fmod would keep a minus sign.
    const float err = std::fmod(wanted - heading + 540.f, 360.f) - 180.f;
    // Turning is the mouse, as a person aims; it is not smoothed, so a share of the error a
    // frame brings the heading round without swinging past it.
    SetTurn(std::abs(err) < 2.f ? 0.f : std::clamp(err * kTurnGain, -kMaxTurn, kMaxTurn));
    // Full speed below 40 degrees of error, a slow 0.3 up to 90, and beyond that turning on the
    // spot, so the player does not circle the goal.
    float forward = 0.f;
    if (dist > reach) forward = std::abs(err) < 40.f ? 1.f : std::abs(err) < 90.f ? 0.3f : 0.f;
    // Close to the goal the player must not run past it.
    if (dist < 2.f && forward > 0.f) forward = std::max(0.3f, forward * dist / 2.f);
    // At 1 metre a full step has become 0.5; at 0.4 metres it would be 0.2 and is raised to 0.3,
    // so the last bit is still covered.
    SetMove(0.f, forward);
    return dist <= reach;
}

// As in SetMove, an unchanged value is not sent again and zero withdraws the source.
void Autoplay::SetTurn(float mouseX) {
    if (mouseX == turn_) return;
    turn_ = mouseX;
    if (mouseX == 0.f)
        engine::Input::ClearAxisSource(kSource, "Mouse X");
    else
        engine::Input::SetAxisSource(kSource, "Mouse X", mouseX);
}

// ---- The kid care screen --------------------------------------------------------------------

bool Autoplay::CareTick(const std::vector<Seen>& seen) {
    // A drag in progress: move the finger a step a frame, then let go.
    if (pointerDown_ || dragFrames_ > 0) {
        if (dragFrames_ > 0) {
            // The share grows as the frames run out, which makes equal steps: over 120 pixels the
            // first covers 120/12 = 10, the next 110/11 = 10. The last share is 1 and lands
            // exactly on the target.
            const float k = 1.f / static_cast<float>(dragFrames_);
            dragFrom_ = glm::mix(dragFrom_, dragTo_, k);
            engine::Input::PointerMove(0, dragFrom_);
            --dragFrames_;
        } else {
            engine::Input::PointerUp(0, dragTo_);
            pointerDown_ = false;
            // The drop needs time to take effect before the counters are compared with those from
            // before the drag.
            careWaitUntil_ = Now() + 1.0;
        }
        return true;
    }
    auto* care = game::KidCareSystem::ins.get();
    auto* qm = game::QuestManager::ins.get();
    // False leaves the frame to WorldTick, which is what opens this screen in the first place.
    if (!care || !care->gameObject()->activeInHierarchy() || !qm) return false;
    Halt();
    HoldAttack(false);
    TrackProgress();
    if (Now() < uiReadyAt_ || Now() < careWaitUntil_ || care->inAction) return true;
    if (auto* guide = care->GuidePnl.get(); guide && guide->activeInHierarchy()) {
        for (const Seen& s : seen)
            if (IsDescendant(s.button->gameObject(), guide))
                return Tap(s.at, s.path, "next step of the care guide"), true;
        return true;
    }
    // A daily mission gives no record here, so both wishes below are false and the screen is
    // closed.
    const game::QuestReqs* q = qm->isInDailyMission ? nullptr : qm->CurrentQuestRecord();
    const bool wantFood = q && qm->EatCount < q->EatsInLevel;
    const bool wantPlay = q && qm->checkPoints < q->CheckPointsInLevel;
    if (!wantFood && !wantPlay) {
        for (const Seen& s : seen)
            if (IsDescendant(s.button->gameObject(), care->gameObject()) && Contains(s.path, "Close"))
                return Tap(s.at, s.path, "the kid is cared for: close the care screen"), true;
        return true;
    }
    // Without bones there is nothing to feed, so they are fetched first; if no such button is
    // visible, the search below goes on.
    if (wantFood && care->BonesCount <= 0) {
        for (const Seen& s : seen)
            if (IsDescendant(s.button->gameObject(), care->gameObject()) && Contains(s.path, "Bone"))
                return Tap(s.at, s.path, "get bones for the kid"), true;
    }
    // The item to drag and where it goes.
    const char* area = nullptr;
    game::DragDropScript* item = nullptr;
    auto* cam = engine::Camera::main();
    if (!cam) return true;
    // A drag that changed nothing (the kid refuses the item) counts against that item.
    const int state = qm->EatCount + qm->checkPoints + care->BonesCount + care->ToysCount + care->washCount;
    if (lastDragged_ >= 0 && state == careState_) ++refused_[lastDragged_];
    // Cleared after the comparison, so each drag is judged once.
    lastDragged_ = -1;
    // After three refusals an item type is left alone until Tick sees a new scene or level.
    auto usable = [&](game::Item_Type t) { return refused_[static_cast<int>(t)] < 3; };
    // An item a press would not reach (something on the screen covers it) cannot be dragged.
    auto reachable = [&](game::DragDropScript* d) {
        const glm::vec3 p = cam->WorldToScreenPoint(d->transform()->position());
        const glm::vec2 at{p.x, p.y};
        if (engine::Graphic* ui = engine::EventSystem::RaycastUI(at)) {
            Say(d->gameObject()->name + " is covered by " + ui->gameObject()->Path());
            return false;
        }
        // With no UI in the way, the world pick must also hit this very item, or the press would
        // grab something else.
        return engine::EventSystem::PickWorld(at) == d->gameObject();
    };
    // Starting at zero means a toy or a wash with no stock left is not chosen.
    int bestStock = 0;
    for (game::DragDropScript* d : care->gameObject()->GetComponentsInChildren<game::DragDropScript>()) {
        const auto type = d->item;
        if (!usable(type) || !reachable(d)) continue;
        // Feeding goes before play and settles the search; toys and washing are looked at only
        // when no food is wanted.
        if (wantFood && care->BonesCount > 0 && type == game::Item_Type::Bones) {
            item = d, area = "ForFood";
            break;
        }
        if (wantPlay && !wantFood && (type == game::Item_Type::Toy || type == game::Item_Type::Wash)) {
            // The item with more left first, so toys and washing take turns.
            const int stock = type == game::Item_Type::Toy ? care->ToysCount : care->washCount;
            // With 3 toys and 2 washes the toy is taken; at 2 and 2 the one found first stays.
            if (stock > bestStock) {
                bestStock = stock;
                item = d, area = "ForToys";
            }
        }
    }
    if (!item) {
        for (const Seen& s : seen)
            if (IsDescendant(s.button->gameObject(), care->gameObject()) && Contains(s.path, "Close"))
                return Tap(s.at, s.path, "the kid takes nothing more: close the care screen"), true;
        return true;
    }
    // The tag may be used elsewhere in the scene, so only an active area under the care screen
    // will do.
    SceneObject* drop = nullptr;
    if (area)
        for (SceneObject* o : engine::FindGameObjectsWithTag(area))
            if (o->activeInHierarchy() && IsDescendant(o, care->gameObject())) drop = o;
    if (!item || !drop) {
        Say("nothing to drag on the care screen");
        return true;
    }
    const glm::vec3 from = cam->WorldToScreenPoint(item->transform()->position());
    const glm::vec3 to = cam->WorldToScreenPoint(drop->transform()->position());
    dragFrom_ = {from.x, from.y};
    dragTo_ = {to.x, to.y};
    // Twelve moves and one release, each on its own tick; Tick sends those frames straight back to
    // the top of this method.
    dragFrames_ = 12;
    pointerDown_ = true;
    lastDragged_ = static_cast<int>(item->item);
    // The counters from before the drag are kept for the comparison once the item has been
    // dropped.
    careState_ = state;
    engine::Input::PointerDown(0, dragFrom_);
    lastLine_.clear();
    Say("drag " + item->gameObject()->name + " to " + drop->name);
    return true;
}

}  // namespace wildkin
