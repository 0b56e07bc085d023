#pragma once
// Reading the running game by name, for traces, wait-until and the state hash.
//
// Names: "Component@Object/Path.field" (that object's component), "Component.field"
// (the first such component in the scene, active or not: the singletons), and
// "Time.timeScale" / "Time.time" / "Time.frameCount" / "Time.unscaledTime", an object's
// "Object@Path.active" / ".activeInHierarchy" / ".tag" / ".layer", its transform's
// "Transform@Path.position" / ".eulerAngles" / ".localPosition" / ".localEulerAngles" / ".localScale"
// (world and local, degrees), the store's "Store.coins" and "Store.KEY" (any saved key, as it is
// now), and class-wide values of a component type ("GlobalConditionC.freezeAll").
// After the field, ".key" or ".index" steps into records and lists
// ("QuestManager.QuestList.2.level"); vectors also by axis ("Transform@Player.position.y").
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace wildkin {

class ValueName {
  public:
    // False with *error when the component type or its field is unknown.
    static bool Parse(const std::string& text, ValueName& out, std::string* error);
    // The value now; null when the object or component is not there (yet).
    [[nodiscard]] nlohmann::json Read() const;
    [[nodiscard]] const std::string& text() const { return text_; }

  private:
    std::string text_, type_, objectPath_, field_;
    std::vector<std::string> steps_;
};

// Truthy like a script would expect: true, a non-zero number, a non-empty string.
bool Truthy(const nlohmann::json& v);

// Hash of the scene's reflected state and the saved progress: objects in creation order
// with their active flags, tags, layers, transforms (rounded to 1e-4) and component fields.
std::string StateHash();
// The state the hash is made from, as text (for diffing two runs).
std::string StateText();

}  // namespace wildkin
