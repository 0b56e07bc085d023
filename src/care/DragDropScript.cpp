/*
 * Picks an item up, trails it behind the pointer and glides it home, telling the care controller
 * about pick-ups and drops so that it can show or hide the highlight. Start has to run first,
 * because it records the home position and the camera depth that dragging relies on. The kid
 * reacts when the item enters a tagged area, which can happen while it is still held, and not
 * because it is let go.
 */
#include "care/DragDropScript.h"

#include <glm/gtx/compatibility.hpp>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Camera.h"

namespace game {

void DragDropScript::Reflect(engine::TypeInfo<DragDropScript>& t) {
    using D = DragDropScript;
    t.field("item", &D::item)
        .field("Draggable", &D::Draggable)
        .field("DragPosOffset", &D::DragPosOffset)
        .op("ButtonBackOnPosition", &D::ButtonBackOnPosition);
}
ENGINE_COMPONENT(DragDropScript);

void DragDropScript::Start() {
    KidCare = KidCareSystem::ins;
    engine::SceneObject* o = gameObject();
    if (Draggable) {
        if (auto* s = o->GetComponent<engine::SpriteRenderer>()) OwnLayerOrder = s->sortingOrder;
        // A body is added only where there is none: kinematic and without gravity or rotation, so
        // physics does not pull the item away from where the drag puts it.
        if (!o->GetComponent<engine::Rigidbody2D>()) {
            auto* body = o->AddComponent<engine::Rigidbody2D>();
            body->gravityScale = 0.f;
            body->SetKinematic(true);
            body->freezeRotation = true;
        }
        if (!o->GetComponent<engine::Collider2D>()) o->AddComponent<engine::BoxCollider2D>();
    }
    // Kept in the parent's frame. The controller's ResetItem also puts the item back here.
    InitialPos = transform()->localPosition();
    if (auto* cam = engine::Camera::main())
        MousePositionOffsetZ = transform()->position().z - cam->transform()->position().z;
}

void DragDropScript::SetDrawOrder(int order) {
    if (auto* s = gameObject()->GetComponent<engine::SpriteRenderer>()) s->sortingOrder = order;
}

void DragDropScript::OnMouseDown() {
    if (auto* k = KidCare.get()) k->CheckWhatIsPickedOrDropped(item, false);
    SetDrawOrder(2);
}

void DragDropScript::OnMouseDrag() {
    if (!Draggable) return;
    auto* cam = engine::Camera::main();
    if (!cam) return;
    const glm::vec2 pointer = engine::Input::mousePosition();
    glm::vec3 p = cam->ScreenToWorldPoint({pointer.x, pointer.y, MousePositionOffsetZ});
    // The finger's point in the item's own frame, so a screen placed away from the origin drags true.
    if (auto* parent = transform()->parent()) p = parent->InverseTransformPoint(p);
    const glm::vec3 local = transform()->localPosition();
    // Covers 80% of the remaining way per call, so the item trails a little: from x 0 with the
    // pointer at 10 it goes to 8, then to 9.6. The offset is added on every call, and z stays at
    // -2 until the way home restores it.
    transform()->SetLocalPosition({glm::lerp(local.x, p.x, 0.8f) + DragPosOffset.x,
                                   glm::lerp(local.y, p.y, 0.8f) + DragPosOffset.y, -2.f});
}

void DragDropScript::OnMouseUp() {
    if (Draggable)
        StartSequence(ButtonBackOnPosition());
    else
        SetDrawOrder(OwnLayerOrder);
}

engine::Sequence DragDropScript::ButtonBackOnPosition() {
    if (auto* k = KidCare.get()) k->CheckWhatIsPickedOrDropped(item, true);
    // Each frame covers a share of what is left: 0.02 s gives 0.02 * 5 = 10%. The cap at 1 keeps a
    // frame longer than 0.2 s from overshooting. Because the steps keep shrinking, the loop
    // settles for being within 0.01.
    while (Draggable && glm::distance(transform()->localPosition(), InitialPos) >= 0.01f) {
        transform()->SetLocalPosition(glm::mix(transform()->localPosition(), InitialPos,
                                               glm::min(1.f, engine::Time::smoothDeltaTime * 5.f)));
        co_await engine::NextFrame();
    }
    // Home exactly: a leftover offset would shift the item a little after every drag.
    if (Draggable) transform()->SetLocalPosition(InitialPos);
    SetDrawOrder(OwnLayerOrder);
}

void DragDropScript::OnTriggerEnter2D(engine::Collider2D* other) {
    auto* k = KidCare.get();
    if (!k || !other) return;
    const std::string& tag = other->gameObject()->tag;
    // A matching tag is only a request: PerformAction still checks stock, bar and running action,
    // and takes this item so it can hide and reset it.
    if (tag == "ForToys" && (item == Item_Type::Toy || item == Item_Type::Wash))
        k->PerformAction(item, this);
    else if (tag == "ForFood" && (item == Item_Type::Cake || item == Item_Type::Bones))
        k->PerformAction(item, this);
}

}  // namespace game
