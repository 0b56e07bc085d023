/*
 * Ties a group of animals to a trigger sphere that answers to colliders tagged Player. Start
 * decides from the current quest whether the sphere works and sizes it; entering wakes the front
 * part of Objects and may show a warning, and leaving deactivates whatever is still active. Other
 * colliders are dropped from the sphere's contacts as they show up.
 */
#include "creatures/ActivateOnCollision.h"

#include <algorithm>
#include "platform/core/Reflect.h"

#include "combat/QuestFlow.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/services/MinimapMarker.h"

namespace game {

void ActivateOnCollision::Reflect(engine::TypeInfo<ActivateOnCollision>& t) {
    using A = ActivateOnCollision;
    t.field("Objects", &A::Objects)
        .field("activeDistance", &A::activeDistance)
        .field("stopCollision", &A::stopCollision)
        .field("dontWorkInLevel", &A::dontWorkInLevel)
        .field("useInDM", &A::useInDM)
        .field("dontWorkInDM", &A::dontWorkInDM)
        .field("hasLegendaryAnimal", &A::hasLegendaryAnimal)
        .field("x", &A::x);
}

void ActivateOnCollision::Start() {
    auto* sphere = GetComponent<engine::SphereCollider>();
    if (!sphere) return;
    if (stopCollision)
        if (const QuestFlow* qm = QuestFlow::current.get()) {
            const int q = qm->currentQuest;
            // A daily mission checks the single number dontWorkInDM, and that only with useInDM
            // set; otherwise the list decides. With dontWorkInLevel {3, 7}, quest 7 outside a
            // daily mission switches the sphere off.
            const bool off = qm->isInDailyMission ? useInDM && dontWorkInDM == q
                                                  : std::find(dontWorkInLevel.begin(), dontWorkInLevel.end(),
                                                              q) != dontWorkInLevel.end();
            if (off) sphere->SetEnabled(false);
        }
    if (sphere->enabled()) {
        sphere->radius = activeDistance;
        sphere->SettingsChanged();
    }
}

void ActivateOnCollision::OnTriggerStay(engine::Collider* other) {
    if (!other || other->CompareTag("Player")) return;
    if (auto* sphere = GetComponent<engine::SphereCollider>())
        engine::Physics::IgnoreCollision(sphere, other);
}

void ActivateOnCollision::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    const int n = static_cast<int>(Objects.size());
    x = engine::Random::Range(1, n);  // never the whole group of two or more
    // The size is random but the members are not: with five objects and x = 3, indices 0 to 2
    // wake. The test against n keeps an empty list from being indexed.
    for (int k = 0; k < x && k < n; ++k)
        if (engine::Transform* o = Objects[static_cast<std::size_t>(k)].get())
            o->gameObject()->SetActive(true);
    if (!hasLegendaryAnimal) return;
    QuestFlow* qm = QuestFlow::current.get();
    engine::SceneObject* warning = qm ? qm->legendaryAnimalWarning.get() : nullptr;
    // A warning already on screen is left alone, so coming back in does not start a second
    // sequence on it.
    if (warning && !warning->activeSelf()) {
        warning->SetActive(true);
        StartSequence(TextInfo(warning, 2.5f));
    }
}

void ActivateOnCollision::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    // Goes through the whole list rather than the first x, because a later entry may have drawn a
    // smaller x than the one that woke the group.
    for (const auto& ref : Objects) {
        engine::Transform* t = ref.get();
        if (!t || !t->gameObject()->activeSelf()) continue;
        t->gameObject()->SetActive(false);
        if (auto* marker = t->gameObject()->GetComponentInChildren<engine::MinimapMarker>(true))
            marker->Hide();
    }
}

engine::Sequence ActivateOnCollision::TextInfo(engine::Ref<engine::SceneObject> info, float sec) {
    return QuestFlow::TextInfo(info, sec);
}

ENGINE_COMPONENT(ActivateOnCollision);

}  // namespace game
