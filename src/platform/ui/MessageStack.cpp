/*
 * Queues timed messages, turns them into copies of a template and lays out whatever is active in
 * one column. Post shows a message at once if a slot is free; otherwise LateUpdate brings it up
 * when an earlier one ends. Expiry, refilling and placing run in that order each frame, so a
 * replacement is placed in the frame it appears.
 */
#include "platform/ui/MessageStack.h"

#include <algorithm>

#include "platform/core/EnableOrder.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

void MessageStack::Reflect(TypeInfo<MessageStack>& t) {
    t.field("messages", &MessageStack::messages)
        .field("banner", &MessageStack::banner)
        .field("top", &MessageStack::top)
        .field("gap", &MessageStack::gap)
        .field("maxPosted", &MessageStack::maxPosted)
        .op("Post", &MessageStack::Post);
}
ENGINE_COMPONENT(MessageStack);

MessageStack* MessageStack::Main() {
    auto live = EnableOrder<MessageStack>::Live();
    return live.empty() ? nullptr : live.front();
}

void MessageStack::OnEnable() {
    EnableOrder<MessageStack>::Add(this);
}
void MessageStack::OnDisable() {
    EnableOrder<MessageStack>::Remove(this);
}

void MessageStack::Post(const std::string& text, float seconds) {
    waiting_.push_back({text, seconds});
    ShowWaiting();
}

void MessageStack::ShowWaiting() {
    const SceneObject* tmpl = banner.get();
    // Without a template nothing can be shown, so the queue is emptied instead of growing.
    if (!tmpl) {
        waiting_.clear();
        return;
    }
    // A limit of 0 or less still lets one post through, so the queue keeps moving.
    while (!waiting_.empty() && static_cast<int>(posted_.size()) < std::max(1, maxPosted)) {
        SceneObject* copy = gameObject()->scene()->Instantiate(tmpl, transform());
        Text* t = copy->GetComponent<Text>();
        if (!t) t = copy->GetComponentInChildren<Text>(true);
        if (t) t->text = waiting_.front().text;
        copy->SetActive(true);
        // The end time is taken here, not in Post, so waiting does not use up a message's seconds.
        posted_.push_back({copy, Time::timeAsDouble() + waiting_.front().seconds});
        waiting_.pop_front();
    }
}

std::vector<RectTransform*> MessageStack::Shown() const {
    std::vector<RectTransform*> out;
    for (const auto& r : order_)
        if (RectTransform* rt = r.get()) out.push_back(rt);
    return out;
}

void MessageStack::LateUpdate() {
    const double now = Time::timeAsDouble();
    for (auto it = posted_.begin(); it != posted_.end();) {
        SceneObject* o = it->obj.get();
        // A post whose object is already gone is dropped early and frees its slot.
        if (o && now < it->until) {
            ++it;
            continue;
        }
        if (o) gameObject()->scene()->Destroy(o);
        it = posted_.erase(it);
    }
    ShowWaiting();

    // Who is up, in the order they came.
    auto up = [](RectTransform* r) { return r && r->gameObject()->activeInHierarchy(); };
    // A message that hides loses its place; shown again, it joins at the bottom.
    std::erase_if(order_, [&](const Ref<RectTransform>& r) { return !up(r.get()); });
    auto note = [&](RectTransform* r) {
        if (!up(r)) return;
        if (std::none_of(order_.begin(), order_.end(),
                         [&](const Ref<RectTransform>& o) { return o.get() == r; }))
            order_.emplace_back(r);
    };
    for (const auto& m : messages) note(m.get());
    for (const auto& p : posted_)
        if (SceneObject* o = p.obj.get()) note(o->GetComponent<RectTransform>());

    float y = top;
    for (const auto& r : order_) {
        RectTransform* rt = r.get();
        const float h = rt->sizeDelta.y * rt->transform()->localScale().y;
        // Places the pivot so that the top edge lands on y: with y 300, height 40 and pivot 0.5 it
        // is 280, and with gap 10 the next top edge is 250.
        rt->anchoredPosition.y = y - h * (1.f - rt->pivot.y);
        y -= h + gap;
    }
}

}  // namespace engine
