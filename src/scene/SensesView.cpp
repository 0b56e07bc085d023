/*
 * Decides what glows around the player while the senses view is held, and how strongly. A hook
 * registered at static initialisation calls UpdateSenses once the frame's updates are done. That
 * eases Senses::amount and, while it is above zero, rebuilds Senses::glows from SenseCandidates.
 * The weather reads the same amount to thin its fog.
 */
#include "scene/SensesView.h"

#include <algorithm>

#include "creatures/AIsetC.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/WaterSurface.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SenseCandidate;
using engine::SenseKind;
using engine::Senses;

namespace {
constexpr float kFadeSpeed = 5.f;  // per second: a fifth of a second to come and to go

// Climbs the parents starting at `o` itself, so the root counts as inside. A null root means no
// quest is running and gives false.
bool Inside(const engine::SceneObject* o, const engine::SceneObject* root) {
    if (!root) return false;
    for (const engine::Transform* t = o->transform(); t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

[[maybe_unused]] const bool kHooked = [] {
    engine::Engine::AddHook(
        engine::Phase::AfterUpdate, 50,
        [] { UpdateSenses(engine::Input::GetButton("Senses"), engine::Time::unscaledDeltaTime); },
        "senses.update");
    return true;
}();
}  // namespace

std::vector<SenseCandidate> SenseCandidates(const engine::Scene& scene, glm::vec3 from) {
    const engine::SceneObject* questRoot = nullptr;
    // In a daily mission, or with no current quest, questRoot stays null and nothing gets a Quest
    // glow.
    if (QuestManager* q = QuestManager::ins.get(); q && q->isActiveAndEnabled() && !q->isInDailyMission)
        if (QuestReqs* r = q->CurrentQuestRecord()) questRoot = r->Quest.get();
    std::vector<SenseCandidate> out;
    for (const auto& up : scene.objects()) {
        const engine::SceneObject* o = up.get();
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        const glm::vec3 p = o->transform()->position();
        const bool enemy = o->CompareTag("Enemy"), carcass = o->CompareTag("DeathBody");
        if (enemy) {
            if (const auto* ai = o->GetComponent<AIsetC>())
                out.push_back({o->GetInstanceID(),
                               ai->Agressive ? SenseKind::Predator
                               : ai->Wary()  ? SenseKind::Wary
                                             : SenseKind::Prey,
                               p});
        } else if (carcass) {
            out.push_back({o->GetInstanceID(), SenseKind::Carcass, p});
        } else if (o->CompareTag("ScentMark")) {
            out.push_back({o->GetInstanceID(), SenseKind::Scent, p});
        }
        if (const auto* w = o->GetComponent<engine::WaterSurface>(); w && w->isActiveAndEnabled()) {
            const glm::vec2 half = w->size * 0.5f;
            // Clamps the viewer into the water's rectangle: with water centred at x 0 and a half
            // width of 20, a viewer at 30 gets the shore at 20, one at 5 gets 5.
            const glm::vec3 nearest(std::clamp(from.x, p.x - half.x, p.x + half.x), p.y,
                                    std::clamp(from.z, p.z - half.y, p.z + half.y));
            out.push_back({o->GetInstanceID(), SenseKind::Water, nearest});
        }
        // Not an else branch: a quest animal is listed twice under one id, as its own kind and as
        // Quest.
        if ((enemy || carcass || o->CompareTag("CheckPoint")) && Inside(o, questRoot))
            out.push_back({o->GetInstanceID(), SenseKind::Quest, p});
    }
    return out;
}

void UpdateSenses(bool held, float dt) {
    const engine::SceneObject* player = engine::FindWithTag("Player");
    held = held && player;
    // Capping dt at 0.1 lets one long frame move the fade by at most half.
    const float step = std::clamp(dt, 0.f, 0.1f) * kFadeSpeed;
    Senses::amount = std::clamp(Senses::amount + (held ? step : -step), 0.f, 1.f);
    // A missing player ends the view at once instead of fading it. While fading out with a player
    // present, the glows are still selected afresh below.
    if (Senses::amount <= 0.f || !player) {
        Senses::glows.clear();
        if (!player) Senses::amount = 0.f;
        return;
    }
    const glm::vec3 from = player->transform()->position();
    Senses::glows = Senses::Select(SenseCandidates(engine::Scene::Active(), from), from);
}

}  // namespace game
