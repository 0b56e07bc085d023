/*
 * Draws the developer windows with ImGui. Record smooths the incoming frame times and feeds the
 * graph, while the percentiles come from `stats`, which Record does not touch. Draw shows both and
 * walks the scene tree; a click there stores an object id in `selected_`, and Inspector looks that
 * id up again on each frame it is drawn. Only the id is kept between frames, so an object
 * destroyed meanwhile leaves no dangling pointer here.
 */
#include "app/render/DevOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace wildkin::render {

void DevOverlay::Record(const FrameTimes& t) {
    last_ = t;
    // Moves the average a twentieth of the way to the new value: from 10 ms, a 20 ms frame gives
    // 10.5. The averages start at 0, so the first readings are low and take some dozens of frames
    // to climb.
    auto ease = [](double& a, double v) { a += (v - a) * 0.05; };
    ease(average_.update, t.update);
    ease(average_.scene, t.scene);
    ease(average_.ui, t.ui);
    ease(average_.total, t.total);
    history_[static_cast<std::size_t>(next_)] = static_cast<float>(t.total);
    // After this step `next_` is the oldest slot. Draw passes it as the plot's offset, so the
    // graph runs from oldest to newest.
    next_ = (next_ + 1) % static_cast<int>(history_.size());
}

void DevOverlay::Draw(int drawCalls) {
    if (!open) return;
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({360, 520}, ImGuiCond_FirstUseEver);
    // ImGui clears `open` when the close box is clicked. End has to follow whatever Begin returns,
    // hence its place outside the if; the same goes for EndChild.
    if (ImGui::Begin("Developer (F1)", &open)) {
        ImGui::Text("Scene %s   frame %d   time %.1f s   scale %.2f",
                    engine::SceneManager::ActiveSceneName().c_str(), engine::Time::frameCount,
                    static_cast<double>(engine::Time::time), static_cast<double>(engine::Time::timeScale));
        ImGui::Text("frame %.2f ms (%.0f fps)  draws %d", average_.total,
                    average_.total > 0 ? 1000.0 / average_.total : 0.0, drawCalls);
        ImGui::Text("update %.2f   scene %.2f   ui %.2f ms", average_.update, average_.scene, average_.ui);
        // Sorting every frame of a long run each frame would cost more than the overlay.
        if (stats.counted() > 0 && (percentilesAt_ < 0 || stats.counted() - percentilesAt_ >= 30)) {
            p50_ = stats.Percentile(&FrameTimes::total, 50);
            p95_ = stats.Percentile(&FrameTimes::total, 95);
            p99_ = stats.Percentile(&FrameTimes::total, 99);
            // Remembers the count used: after a computation at 10 frames the next one comes at 40.
            percentilesAt_ = stats.counted();
        }
        ImGui::Text("frames %d: p50 %.1f   p95 %.1f   p99 %.1f ms", stats.counted(), p50_, p95_, p99_);
        ImGui::PlotLines("##frames", history_.data(), static_cast<int>(history_.size()), next_, nullptr, 0.f,
                         50.f, {-1, 40});
        ImGui::Separator();
        if (ImGui::BeginChild("tree", {0, 0}, false)) {
            for (engine::SceneObject* root : engine::Scene::Active().Roots()) Tree(root->GetInstanceID());
        }
        ImGui::EndChild();
    }
    ImGui::End();
    if (selected_) Inspector();
}

void DevOverlay::Tree(engine::InstanceId id) {
    auto* o = dynamic_cast<engine::SceneObject*>(engine::detail::LookupObject(id));
    if (!o) return;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o->transform()->childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (id == selected_) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1.f));
    // The id, not the name, identifies the node, so siblings with equal names stay apart and a
    // renamed object keeps its open state.
    bool expanded = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), flags, "%s",
                                      o->name.c_str());
    if (!o->activeInHierarchy()) ImGui::PopStyleColor();
    // Asks about the node just submitted, so no other item may be added in between. A click on the
    // arrow opens the node without selecting it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = id;
    if (expanded) {
        // Children can be destroyed while we walk; copy their ids first.
        std::vector<engine::InstanceId> kids;
        for (const engine::Transform* t : o->transform()->children())
            kids.push_back(t->gameObject()->GetInstanceID());
        for (engine::InstanceId k : kids) Tree(k);
        // Leaf nodes report themselves as expanded too, so they also need this pop.
        ImGui::TreePop();
    }
}

void DevOverlay::Inspector() {
    auto* o = dynamic_cast<engine::SceneObject*>(engine::detail::LookupObject(selected_));
    if (!o) {
        // The object is gone; 0 means no selection, so Draw stops calling here.
        selected_ = 0;
        return;
    }
    ImGui::SetNextWindowPos({380, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({420, 520}, ImGuiCond_FirstUseEver);
    bool keep = true;
    if (ImGui::Begin("Inspector", &keep)) {
        ImGui::Text("%s", o->Path().c_str());
        ImGui::Text("tag %s   layer %d   %s", o->tag.c_str(), o->layer,
                    o->activeInHierarchy() ? "active" : "inactive");
        const glm::vec3 p = o->transform()->position(), e = o->transform()->eulerAngles();
        ImGui::Text("position %.2f %.2f %.2f", static_cast<double>(p.x), static_cast<double>(p.y),
                    static_cast<double>(p.z));
        ImGui::Text("rotation %.1f %.1f %.1f", static_cast<double>(e.x), static_cast<double>(e.y),
                    static_cast<double>(e.z));
        for (const auto& c : o->components()) {
            const engine::TypeInfoBase* t = c->type();
            if (!t || t->name == "Transform") continue;
            if (ImGui::CollapsingHeader(t->name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                // Gives the address that the fields' save functions take; without it the component
                // shows only its header.
                void* self = t->self ? t->self(c.get()) : nullptr;
                if (!self) continue;
                for (const engine::FieldInfo& f : t->fields) {
                    std::string v = f.save(self).dump();
                    if (v.size() > 200) v = v.substr(0, 200) + "...";
                    ImGui::TextWrapped("%s: %s", f.name.c_str(), v.c_str());
                }
            }
        }
    }
    ImGui::End();
    if (!keep) selected_ = 0;
}

}  // namespace wildkin::render
