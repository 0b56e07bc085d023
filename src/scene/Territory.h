#pragma once
// The ground the player holds: a circle round the den, one round every scent mark it leaves
// ("Mark"; a mark lasts a few in-game days and fades), and any rival ground it has won. Rival
// groups leave marks of their own. Marks show in the senses view and, with the grounds, on the
// map. Spawn zones inside held ground are favoured: the prey killed there are made up there.
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class Territory : public engine::Behaviour {
  public:
    static inline engine::Ref<Territory> ins;

    struct Mark {
        std::string owner;  // "Player" or the rival group's name
        glm::vec3 position{0.f};
        double placed = 0.0;  // the in-game clock
        engine::Ref<engine::SceneObject> shown;
    };

    engine::Ref<engine::SceneObject> markTemplate;  // an inactive object with a marker (tag ScentMark)
    float homeRadius = 45.f;                        // metres round the den
    float markRadius = 30.f;                        // metres a mark holds
    float markHours = 72.f;                         // in-game hours a mark lasts
    float markSpacing = 6.f;  // metres: a new mark this near one of the player's renews it
    glm::vec4 playerColor{0.9f, 0.75f, 0.3f, 0.5f};
    std::vector<Mark> marks;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Leaves a mark of `owner` at `p`.
    void AddMark(const std::string& owner, glm::vec3 p, glm::vec4 color);
    // True where the player holds the ground.
    [[nodiscard]] bool Holds(glm::vec3 p) const;
    // The marks written to the saved progress ("owner,x,y,z,placed;..."); bad entries are left out.
    [[nodiscard]] static std::vector<Mark> ParseMarks(const std::string& text);
    [[nodiscard]] std::string FormatMarks() const;

    static void Reflect(engine::TypeInfo<Territory>& t);

  private:
    void Expire(double clock);
    void Favour();
    void Save();
    float favourIn_ = 0.f;
};

}  // namespace game
