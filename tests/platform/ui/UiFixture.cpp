/*
 * Builds the JSON objects that UI test scenes are made of, and binds Receiver's methods to the
 * names they can be called by.
 */
#include "UiFixture.h"

#include "platform/core/Reflect.h"

namespace uitest {

void Receiver::Reflect(engine::TypeInfo<Receiver>& t) {
    t.op("Count", &Receiver::Count)
        .op("SetLevel", &Receiver::SetLevel)
        .op("Scale", &Receiver::Scale)
        .op("Named", &Receiver::Named);
}

nlohmann::json Widget(const std::string& name, glm::vec2 pos, glm::vec2 size, nlohmann::json components,
                      nlohmann::json children) {
    nlohmann::json rt = {
        {"type", "RectTransform"}, {"anchoredPosition", {pos.x, pos.y}}, {"sizeDelta", {size.x, size.y}}};
    // json::array is spelled out because a braced list holding a single json value may be read as
    // that value itself. The rect stays at index 0 and the caller's components follow in order.
    nlohmann::json comps = nlohmann::json::array({rt});
    for (auto& c : components) comps.push_back(c);
    return {{"name", name}, {"components", comps}, {"children", children}};
}

nlohmann::json CanvasObject(const std::string& name, int sortingOrder, nlohmann::json children) {
    return {{"name", name},
            {"components", {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}}}},
            {"children", children}};
}

}  // namespace uitest

using uitest::MouseProbe;
using uitest::Receiver;
ENGINE_COMPONENT(Receiver);
ENGINE_COMPONENT(MouseProbe);
