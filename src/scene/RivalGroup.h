#pragma once
// A rival group (a leopard pair, the wolf pack) holding a round territory around its object:
// its members, cloned from an inactive template child, patrol a ring inside it and leave scent
// marks; a player who comes inside is challenged (every member comes for it). When all of
// them are slain or driven off (badly hurt), the player takes the ground over for a while;
// then a new group moves in. Its minimap marker shows the ground in the holder's colour.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace game {

class RivalGroup : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> member;  // the template, an inactive child
    int count = 2;
    float radius = 60.f;       // metres of ground
    float patrolSpeed = 2.f;   // metres per second
    float markSeconds = 25.f;  // game seconds between two marks
    float takenHours = 48.f;   // in-game hours the player holds the ground once it is won
    float drivenOff = 0.25f;   // a member under this share of its health gives up
    std::string challengeTerm, defeatTerm;
    glm::vec4 ownColor{0.8f, 0.3f, 0.3f, 0.35f}, playerColor{0.9f, 0.75f, 0.3f, 0.35f};
    bool challenged = false;
    double takenUntil = 0.0;  // the in-game clock until which the player holds the ground

    void Start() override;
    void Update() override;

    [[nodiscard]] bool Taken() const;
    [[nodiscard]] bool Contains(glm::vec3 p) const;
    // The members still in the group (alive, not driven off).
    [[nodiscard]] std::vector<engine::SceneObject*> Members() const;
    // Gives the ground up at once, as though every member had been beaten.
    void Yield();

    static void Reflect(engine::TypeInfo<RivalGroup>& t);

  private:
    void Spawn();
    void Patrol(engine::SceneObject* m, int i);
    void Challenge(bool on);
    [[nodiscard]] std::string Key() const;
    void Show();

    std::vector<engine::Ref<engine::SceneObject>> members_;
    std::vector<float> detect_;  // the members' own ranges, put back after a challenge
    std::vector<int> waypoint_;
    float markIn_ = 0.f;
};

}  // namespace game
