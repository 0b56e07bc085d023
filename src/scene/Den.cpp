/*
 * Runs the family's home: the rest by the bed, and a line of text that other classes can set.
 * Update or the Rest operation starts Resting, a sequence that drives the day cycle to the morning
 * over several frames, then heals, saves and clears the resting flag that FamilyMate watches. Say
 * stores a localisation term in static fields and OnGUI draws it until its time is up. Awake has
 * to set ins before Clock can give a real time.
 */
#include "scene/Den.h"

#include <cmath>

#include "combat/StatusC.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Screen.h"
#include "quest/QuestManager.h"
#include "scene/DayCycle.h"
#include "scene/FamilyMate.h"

namespace game {

using engine::SavedProgress;

namespace {

// Distance over the ground; height is left out, so a slope or a jump does not count.
float Flat(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

void Den::Reflect(engine::TypeInfo<Den>& t) {
    t.field("dayCycle", &Den::dayCycle)
        .field("bed", &Den::bed)
        .field("restRadius", &Den::restRadius)
        .field("morningHour", &Den::morningHour)
        .field("restSeconds", &Den::restSeconds)
        .field("resting", &Den::resting)
        .field("rests", &Den::rests)
        .op("Rest", &Den::Rest);
}

void Den::Awake() {
    ins = this;
    // The message is static and outlives the scene, so a line from the level before is dropped
    // here.
    saying_.clear();
}

void Den::OnDestroy() {
    // A newer den may have taken over ins before this one goes; only its own entry is cleared.
    if (ins.get() == this) ins.reset();
}

// A saved clock carries the day over quests and sessions; a damaged one is left alone.
void Den::Start() {
    rests = SavedProgress::GetInt("DenRests", 0);
}

double Den::Clock() {
    const Den* d = ins.get();
    const DayCycle* dc = d ? d->dayCycle.get() : nullptr;
    return dc ? dc->clock() : 0.0;
}

void Den::Say(const std::string& term, float seconds, const std::string& name) {
    saying_ = term;
    sayName_ = name;
    sayUntil_ = engine::Time::timeAsDouble() + seconds;
}

const std::string& Den::Saying() {
    // A lasting empty string, so the returned reference stays valid when there is nothing to say.
    static const std::string none;
    return engine::Time::timeAsDouble() < sayUntil_ ? saying_ : none;
}

glm::vec3 Den::Beside(const engine::Transform* who, float side) {
    const glm::vec3 f = who->forward();
    // Forward turned a quarter to the right: facing (0, 0, 1) gives (1, 0, 0). The tiny offset
    // keeps normalize from dividing by zero when the animal faces straight up or down. With side
    // 1.5 and `who` at the origin, the place is (1.5, 0.2, -2.5).
    const glm::vec3 right = glm::normalize(glm::vec3(f.z, 0.f, -f.x) + glm::vec3(1e-6f, 0.f, 0.f));
    return who->position() - glm::vec3(f.x, 0.f, f.z) * 2.5f + right * side + glm::vec3(0.f, 0.2f, 0.f);
}

void Den::KeepUp(engine::Transform* member, const engine::Transform* player, float side) {
    if (member && player && Flat(member->position(), player->position()) > kLeftBehind)
        member->SetPosition(Beside(player, side));
}

// Prefers the quest controller's own player and falls back to the tag. PlayerNear and Resting use
// the tag alone.
engine::SceneObject* Den::Player() {
    if (const QuestManager* qm = QuestManager::ins.get())
        if (engine::SceneObject* p = qm->ControlledPlayer()) return p;
    return engine::FindWithTag("Player");
}

glm::vec3 Den::BedPosition() const {
    const engine::Transform* b = bed.get();
    return b ? b->position() : transform()->position();
}

glm::vec3 Den::Spot(int i) const {
    // Places lie on a circle of 1.8 m, 1.7 radians (about 97 degrees) apart, so neighbouring
    // numbers are about 2.7 m from each other.
    const float a = 0.9f + static_cast<float>(i) * 1.7f;
    return BedPosition() + glm::vec3(std::cos(a) * 1.8f, 0.3f, std::sin(a) * 1.8f);
}

bool Den::PlayerNear() const {
    const engine::SceneObject* p = engine::FindWithTag("Player");
    return p && Flat(p->transform()->position(), BedPosition()) <= restRadius;
}

void Den::Update() {
    if (!resting && !FamilyMate::Naming() && PlayerNear() && engine::Input::GetButtonDown("Rest")) Rest();
}

void Den::Rest() {
    // Checked again because Rest can be called without going through Update.
    if (resting || !PlayerNear()) return;
    StartSequence(Resting());
}

engine::Sequence Den::Resting() {
    resting = true;
    Say("DenSleeping", restSeconds + 0.5f);
    DayCycle* dc = dayCycle.get();
    float hours = 0.f;
    if (dc) {
        // Hours until the next morning; the added 48 keeps the value positive. At 22:00 with a
        // morning at 6.5 it is 32.5, which leaves 8.5.
        hours = std::fmod(morningHour - dc->hour + 48.f, 24.f);
        if (hours < 0.5f) hours += 24.f;  // just woken: a whole day more
    }
    // The night runs by quickly while the family sleeps, so the light passes through dusk and dawn.
    float done = 0.f;
    // Without a day cycle hours is 0, so the loop is skipped and the rest ends at once. An 8.5
    // hour night over 3 s moves about 0.057 hours in a frame of 0.02 s, and the last step is cut
    // to what is left.
    while (done < hours) {
        co_await engine::NextFrame{};
        const float dt = engine::Time::deltaTime;
        const float step =
            restSeconds > 0.f ? std::min(hours - done, hours * dt / restSeconds) : hours - done;
        // Fetched anew each frame, because the day cycle may have gone while the sequence waited.
        if (auto* d = dayCycle.get()) d->Advance(step);
        done += step;
    }
    if (engine::SceneObject* p = engine::FindWithTag("Player"))
        if (auto* s = p->GetComponent<StatusC>()) s->Heal(s->maxHealth, s->maxMana);
    rests += 1;
    SavedProgress::SetInt("DenRests", rests);
    if (auto* d = dayCycle.get()) d->SaveClock();
    if (QuestManager* qm = QuestManager::ins.get()) qm->saveData();
    // Cleared only after the saving: until then Rest refuses a second start.
    resting = false;
    Say("DenMorning", 4.f);
}

// `top` shares out the height left over by the box: 0 puts it at the upper edge, 0.5 in the
// middle. At 1080 pixels, a 64 pixel box with 0.42 starts at about 427. The style is changed for
// the caller, who may adjust it further between lines.
engine::Rect Den::Panel(float w, float h, float top, engine::GUIStyle& style) {
    style.fontSize = 26;
    style.alignment = engine::TextAnchor::MiddleCenter;
    style.wordWrap = true;
    const engine::Rect box{(static_cast<float>(engine::Screen::width) - w) * 0.5f,
                           (static_cast<float>(engine::Screen::height) - h) * top, w, h};
    engine::GUI::Box(box, "", style);
    return box;
}

void Den::OnGUI() {
    std::string line = Saying();
    // A running message takes the place of the prompt; the prompt shows only when Rest would be
    // accepted.
    if (line.empty() && !resting && PlayerNear()) line = "DenRestPrompt";
    if (line.empty()) return;
    engine::GUIStyle style;
    // Below the quest's goal and the chain button on the left, above the animal.
    const engine::Rect box = Panel(760.f, 64.f, 0.42f, style);
    std::string text = engine::Localization::Get(line);
    if (const auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, sayName_);
    engine::GUI::Label(box, text, style);
}

ENGINE_COMPONENT(Den);

}  // namespace game
