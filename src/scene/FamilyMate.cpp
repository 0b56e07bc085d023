/*
 * Brings the companion into the level, has the player name it, and decides whom it follows. Start
 * reads the saved state and hides the mate; Update then calls Arrive until it succeeds and waits
 * for the companion's AI to start before doing more. While no name is saved, the game is held
 * still and input goes to UpdateNaming until ConfirmName. After that each frame handles the stay
 * order, the master chosen by Lead, catching up and healing. The den's resting flag overrides both
 * staying and following.
 */
#include "scene/FamilyMate.h"

#include <algorithm>

#include "combat/StatusC.h"
#include "creatures/AIfriendC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/GUI.h"
#include "scene/Den.h"

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::SavedProgress;

namespace {
constexpr float kBrave = 0.3f;  // below this share of its health it can no longer be hurt until healed
// Protection ends at this share. The gap between the two limits keeps it from switching on and off
// around a single value.
constexpr float kHealed = 0.6f;

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t Characters(const std::string& s) {
    // An "é" is the two bytes C3 A9; A9 is a continuation byte, so the pair counts as one.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Removes bytes from the end up to and including the first that is not a continuation byte, so no
// half character stays behind. For "é" that is A9, then C3. An empty string is left as it is.
void PopCharacter(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
}  // namespace

void FamilyMate::Reflect(engine::TypeInfo<FamilyMate>& t) {
    t.field("mate", &FamilyMate::mate)
        .field("stayPoint", &FamilyMate::stayPoint)
        .field("joinAfterQuest", &FamilyMate::joinAfterQuest)
        .field("suggestions", &FamilyMate::suggestions)
        .field("regenPerSecond", &FamilyMate::regenPerSecond)
        .field("joined", &FamilyMate::joined)
        .field("stay", &FamilyMate::stay)
        .field("naming", &FamilyMate::naming)
        .field("mateName", &FamilyMate::mateName)
        .op("ToggleStay", &FamilyMate::ToggleStay)
        .op("ConfirmName", &FamilyMate::ConfirmName);
}

// True while the name panel is open; Den::Update uses it to ignore the rest button.
bool FamilyMate::Naming() {
    const FamilyMate* m = ins.get();
    return m && m->naming;
}

void FamilyMate::Awake() {
    ins = this;
}

void FamilyMate::OnDestroy() {
    if (ins.get() == this) ins.reset();
}

void FamilyMate::Start() {
    // Strictly greater: with joinAfterQuest at 5 the mate is there from quest 6 on. This is
    // decided at the start, not each frame.
    joined = SavedProgress::GetInt("CurrentQuest", 0) > joinAfterQuest;
    mateName = SavedProgress::GetString("MateName", "");
    if (Characters(mateName) > kNameLimit) mateName.clear();  // a damaged name is asked for again
    stay = SavedProgress::GetInt("MateStays", 0) == 1;
    if (engine::Transform* p = stayPoint.get(); p && stay)
        p->SetPosition({SavedProgress::GetFloat("MateStayX", 0.f), SavedProgress::GetFloat("MateStayY", 0.f),
                        SavedProgress::GetFloat("MateStayZ", 0.f)});
    SetActive(mate, false);  // it comes in with the first update, once the player is placed
}

void FamilyMate::Arrive() {
    engine::SceneObject* m = mate.get();
    // Once the player is in play: a cut scene or a panel before it may still move it.
    const engine::SceneObject* p = engine::FindWithTag("Player");
    // Leaves arrived_ false, so Update tries again next frame until both the mate and the player
    // are found.
    if (!m || !p) return;
    arrived_ = true;
    // The companion starts at its master: the stay point, beside the player unless it was told to stay.
    if (!stay && stayPoint.get()) stayPoint->SetPosition(Den::Beside(p->transform(), 1.5f));
    // Must come before SetActive, so that the AI has its master when it wakes up.
    if (auto* ai = m->GetComponent<AIfriendC>(); ai && stayPoint.get()) ai->master = stayPoint;
    m->SetActive(true);
}

// Chooses the master in order: the bed during a rest, the stay point when told to stay, otherwise
// the player. If none can be found the last master is kept.
void FamilyMate::Lead() {
    engine::SceneObject* m = mate.get();
    auto* ai = m ? m->GetComponent<AIfriendC>() : nullptr;
    // Until the AI has started, the stay point given by Arrive must remain its master.
    if (!ai || !ai->started()) return;
    const Den* den = Den::ins.get();
    if (den && den->resting)
        ai->master = den->bed.get() ? den->bed : den->transform();
    else if (stay && stayPoint.get())
        ai->master = stayPoint;
    else if (engine::SceneObject* p = Den::Player())
        ai->master = p->transform();
}

void FamilyMate::ToggleStay() {
    engine::SceneObject* m = mate.get();
    if (!joined || !m) return;
    stay = !stay;
    // The spot is stored only when staying begins, and the point is moved before Lead makes it the
    // master. Start reads the same keys to put it back.
    if (engine::Transform* p = stayPoint.get(); p && stay) {
        const glm::vec3 at = m->transform()->position();
        p->SetPosition(at);
        SavedProgress::SetFloat("MateStayX", at.x);
        SavedProgress::SetFloat("MateStayY", at.y);
        SavedProgress::SetFloat("MateStayZ", at.z);
    }
    SavedProgress::SetInt("MateStays", stay ? 1 : 0);
    Lead();
    Den::Say(stay ? "MateStays" : "MateFollows", 3.f, mateName);
}

void FamilyMate::Pick(int step) {
    if (suggestions.empty()) return;
    const int n = static_cast<int>(suggestions.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: from 0 a step of -1 with 5 names gives -1, then 4. A step of 0 loads the current name
    // again. Whatever was typed is replaced.
    suggestion = ((suggestion + step) % n + n) % n;
    draft = engine::Localization::Get(suggestions[static_cast<std::size_t>(suggestion)]);
}

void FamilyMate::ConfirmName() {
    // If everything was erased, the current suggestion is used, and the default name when there
    // are no suggestions. An empty name would make Update ask again.
    if (draft.empty()) Pick(0);
    mateName = draft.empty() ? engine::Localization::Get("MateNameDefault") : draft;
    SavedProgress::SetString("MateName", mateName);
    naming = false;
    // Undoes the hold that Update placed on the game when it opened the panel.
    engine::Time::timeScale = 1.f;
    Den::Say("MateNamed", 3.f, mateName);
}

void FamilyMate::UpdateNaming() {
    const std::string& typed = Input::inputString();
    // A pad's A confirms; the space bar types a space (it shares the "Jump" button).
    const bool padConfirm = Input::GetButtonDown("Jump") && typed.find(' ') == std::string::npos;
    for (char c : typed) {
        // Control characters such as backspace and return are not part of the name. Without the
        // cast, bytes above 0x7F would be negative where char is signed and would be dropped as
        // well.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        if (Characters(draft) >= kNameLimit && (static_cast<unsigned char>(c) & 0xC0) != 0x80) continue;
        draft.push_back(c);
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) PopCharacter(draft);
    // The arrows or the D-pad step through the suggestions, once per press (letters only type).
    const float h = Input::GetAxisRaw("UI Horizontal");
    const int dir = h < -0.5f ? -1 : (h > 0.5f ? 1 : 0);
    if (dir != 0 && dir != pickDir_) Pick(dir);
    // Remembering the direction makes a held stick count once; it must return to within 0.5 or
    // swing to the other side to step again.
    pickDir_ = dir;
    // Comes last, so letters typed in the same frame are already in the draft.
    if (Input::GetKeyDown(KeyCode::Return) || padConfirm) ConfirmName();
}

void FamilyMate::Update() {
    if (!joined) return;
    engine::SceneObject* m = mate.get();
    if (!arrived_) Arrive();
    // From here on the mate exists and its AI runs, so naming and orders do not begin earlier.
    if (auto* ai = m ? m->GetComponent<AIfriendC>() : nullptr; !ai || !ai->started()) return;
    if (naming) {
        UpdateNaming();
        return;
    }
    if (mateName.empty() && engine::FindWithTag("Player")) {
        // The name is asked for once the player is in play, with the game held still.
        naming = true;
        suggestion = 0;
        Pick(0);
        engine::Time::timeScale = 0.f;
        return;
    }
    if (Input::GetButtonDown("MateOrder")) ToggleStay();
    const Den* den = Den::ins.get();
    const bool resting = den && den->resting;
    // Moved to the bedding once, in the first frame of the rest; after that only its master holds
    // it there.
    if (m && resting && !wasResting_) m->transform()->SetPosition(den->Spot(0));
    // Awake, the master is chosen again each frame, so a change of player animal is picked up.
    // During a rest once is enough.
    if (resting != wasResting_ || !resting) Lead();
    // Left out while staying or resting, since it would pull the mate away from its place to the
    // player.
    if (const engine::SceneObject* p = engine::FindWithTag("Player"); m && p && !stay && !resting)
        Den::KeepUp(m->transform(), p->transform(), 1.5f);
    wasResting_ = resting;
    if (auto* st = m ? m->GetComponent<StatusC>() : nullptr; st && st->maxHealth > 0) {
        // Heal takes whole points, so fractions are saved up: 2 per second at 0.02 s adds 0.04 a
        // frame, and a point is healed about every 25 frames. The remainder carries over.
        regen_ += regenPerSecond * engine::Time::deltaTime;
        const int whole = static_cast<int>(regen_);
        regen_ -= static_cast<float>(whole);
        if (!st->dead && whole > 0) st->Heal(whole, 0);
        const float share = static_cast<float>(st->health) / static_cast<float>(st->maxHealth);
        // With 100 health, 29 turns the protection on, 45 leaves it as it was and 60 turns it off.
        // The share is read after this frame's healing.
        if (share < kBrave) st->immortal = true;
        if (share >= kHealed) st->immortal = false;
    }
}

void FamilyMate::OnGUI() {
    if (!naming) return;
    engine::GUIStyle style;
    const engine::Rect box = Den::Panel(720.f, 220.f, 0.5f, style);
    const float x = box.x, y = box.y, w = box.width;
    engine::GUI::Label({x, y + 10.f, w, 50.f}, engine::Localization::Get("MateNameTitle"), style);
    style.fontSize = 36;
    // The underscore is only a cursor on the screen and does not enter the name.
    engine::GUI::Label({x, y + 70.f, w, 60.f}, draft + "_", style);
    style.fontSize = 20;
    engine::GUI::Label({x, y + 150.f, w, 60.f}, engine::Localization::Get("MateNameHint"), style);
}

ENGINE_COMPONENT(FamilyMate);

}  // namespace game
