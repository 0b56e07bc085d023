#pragma once
// Pieces of the small worlds the wild-animal tests build.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Scene.h"

namespace wktest {

// Flat ground 100 x 100 centred on the origin, named like the level's terrain.
inline nlohmann::json FlatGround() {
    return {{"name", "Terrain"},
            {"position", {-50, 0, -50}},
            {"components",
             {{{"type", "TerrainCollider"},
               {"terrain", {{"size", {100, 2, 100}}, {"resolution", 9}, {"octaves", 0}}}}}}};
}

// A character the animals can see: a controller and a StatusC.
inline nlohmann::json Character(const std::string& name, const std::string& tag, glm::vec3 at,
                                int health = 100) {
    return {{"name", name},
            {"tag", tag},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}},
              {{"type", "StatusC"}, {"maxHealth", health}, {"health", health}}}}};
}

// A predator without the level's random health bar: it stands until it has a target.
inline nlohmann::json Predator(const std::string& name, glm::vec3 at,
                               nlohmann::json ai = nlohmann::json::object()) {
    nlohmann::json setup = {{"type", "AIsetC"},
                            {"Agressive", true},
                            {"detectRange", 15},
                            {"speed", 4},
                            {"attackAnimation", {"Attack"}},
                            {"attackPoint", {{"ref", name + "/Mouth"}}},
                            {"bulletPrefab", {{"prefab", "attacks/WolfBite"}}}};
    setup.update(ai);
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "CharacterController"}, {"height", 0.9}, {"radius", 0.4}, {"center", {0, 0.45, 0}}},
              {{"type", "StatusC"}, {"maxHealth", 50}, {"health", 50}, {"atk", 5}},
              setup,
              {{"type", "PatrollingAiC"}, {"enabled", false}},
              {{"type", "AudioSource"}}}},
            {"children", {{{"name", "Mouth"}, {"position", {0, 0.5, 1.0}}}}}};
}

// Scene objects tagged `tag` whose names carry `part`.
inline int CountNamed(const std::string& tag, const std::string& part) {
    int n = 0;
    for (engine::SceneObject* o : engine::FindGameObjectsWithTag(tag))
        if (o->name.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace wktest
