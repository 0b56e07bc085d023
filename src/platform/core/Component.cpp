/*
 * Ties a component to its owner: identity lookups and messages go through the owning object,
 * sequences go to the sequencer under this component's name as runner, and switching a behaviour
 * moves it on or off its scene's lists. Without an owner, lookups yield null, an empty string or
 * false, and messages are dropped.
 */
#include "platform/core/Component.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const noexcept {
    return owner_ ? owner_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return owner_ ? owner_->name : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return owner_ ? owner_->tag : none;
}

bool Component::CompareTag(std::string_view t) const {
    return owner_ && owner_->tag == t;
}

SequenceHandle Component::StartSequence(Sequence seq) {
    return Sequencer::Start(this, std::move(seq));
}
void Component::StopSequence(SequenceHandle h) {
    Sequencer::Stop(h);
}
void Component::StopAllSequences() {
    Sequencer::StopAll(this);
}

void Component::SendMessage(std::string_view op, const Value& arg) const {
    if (owner_) owner_->SendMessage(op, arg);
}

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    SceneObject* o = gameObject();
    // The flag is already stored, so for a held, asset, inactive or doomed object only the setting
    // changes and no hook runs.
    if (!o || o->lifecycleHeld_ || o->asset_ || !o->activeInHierarchy_ || destroyPending_) return;
    Scene& s = *o->scene_;
    if (e) {
        s.List_(this);
        OnEnable();
        if (!started_) s.QueueStart(this);
    } else if (listed_) {
        s.Unlist(this);
        OnDisable();
    }
}

}  // namespace engine
