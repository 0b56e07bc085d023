/*
 * Lets a test build a small world from one-line helpers, move time on and compare what happened
 * with expected text. The helpers for spheres, boxes and controllers sync transforms before they
 * return, so queries see the new shapes without a step. StepPhysics then runs the world, probes
 * append to the shared log, and TakeContacts hands the lines over.
 */
#pragma once
// Small scenes for the physics tests: objects with colliders made in code, and a
// behaviour that writes down every contact callback it gets.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody.h"
#include "support/World.h"

namespace wktest {

// Every contact callback appends "<object>.<Hook>(<other object>)" to one shared log.
std::vector<std::string>& ContactLog();
// Returns a copy and clears the log, so a call covers just what happened since the previous one.
std::vector<std::string> TakeContacts();

class ContactProbe : public engine::Behaviour {
  public:
    void OnTriggerEnter(engine::Collider* o) override { Note("Enter", o->gameObject()->name); }
    void OnTriggerStay(engine::Collider* o) override { Note("Stay", o->gameObject()->name); }
    void OnTriggerExit(engine::Collider* o) override { Note("Exit", o->gameObject()->name); }
    void OnCollisionEnter(const engine::Collision& c) override { Note("Collision", c.gameObject->name); }
    void OnControllerColliderHit(const engine::ControllerColliderHit& h) override {
        // Stored even when quiet, so a long walk can inspect its hits without filling the log.
        hits.push_back(h);
        Note("Hit", h.gameObject->name);
    }
    void OnTriggerEnter2D(engine::Collider2D* o) override { Note("Enter2D", o->gameObject()->name); }
    void OnTriggerExit2D(engine::Collider2D* o) override { Note("Exit2D", o->gameObject()->name); }
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        Note("Collision2D", c.gameObject->name);
    }

    std::vector<engine::ControllerColliderHit> hits;
    bool quiet = false;  // hits only, no log lines (for long walks)

  private:
    void Note(const char* hook, const std::string& other) {
        // The object that got the callback comes first and the other one in brackets, as in
        // "Mouth.Enter2D(Bone)".
        if (!quiet) ContactLog().push_back(gameObject()->name + "." + hook + "(" + other + ")");
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    // The log is static and outlives a test. A fixture that overrides SetUp must call this one, or
    // it may start with lines from the test before.
    void SetUp() override { ContactLog().clear(); }

    engine::SceneObject* Make(const std::string& name, const glm::vec3& pos,
                              engine::Transform* parent = nullptr) {
        engine::SceneObject* o = engine::Scene::Active().CreateObject(name, parent);
        o->transform()->SetPosition(pos);
        return o;
    }
    engine::SphereCollider* Sphere(const std::string& name, const glm::vec3& pos, float r,
                                   bool trigger = false) {
        auto* c = Make(name, pos)->AddComponent<engine::SphereCollider>();
        c->radius = r;
        c->isTrigger = trigger;
        // Comes after the radius and trigger flag are set, so the world takes in the finished
        // shape and not the component's defaults.
        engine::Physics::SyncTransforms();
        return c;
    }
    engine::BoxCollider* Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size,
                             bool trigger = false) {
        auto* c = Make(name, pos)->AddComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        engine::Physics::SyncTransforms();
        return c;
    }
    engine::CharacterController* Controller(const std::string& name, const glm::vec3& pos) {
        auto* o = Make(name, pos);
        auto* cc = o->AddComponent<engine::CharacterController>();
        engine::Physics::SyncTransforms();
        return cc;
    }
    // A terrain from a procedural description, its base corner at `base`.
    engine::TerrainCollider* Terrain(const glm::vec3& base, const engine::TerrainSource& src) {
        auto* o = engine::Scene::Active().CreateObject("Terrain");
        o->SetActive(false);  // so the description is in place before Awake builds it
        o->transform()->SetPosition(base);
        auto* t = o->AddComponent<engine::TerrainCollider>();
        t->terrain = src;
        o->SetActive(true);
        return t;
    }
    static engine::TerrainSource Hills(float height = 8.f) {
        engine::TerrainSource s;
        // 101 samples over 200 units put one every 2 units, and the fixed seed repeats the same
        // hills on each run.
        s.size = {200.f, height, 200.f};
        s.resolution = 101;
        s.seed = 3;
        s.octaves = 3;
        s.frequency = 0.03f;
        return s;
    }
    static engine::TerrainSource Flat() {
        engine::TerrainSource s;
        // Height 0 and no octaves give a level surface with a sample every 10 units. A test that
        // sets its own heights must raise size.y first, or they are scaled to 0.
        s.size = {100.f, 0.f, 100.f};
        s.resolution = 11;
        s.octaves = 0;
        return s;
    }
    // One physics step per frame.
    void StepPhysics(int steps = 1) { world.Step(steps, engine::Time::fixedDeltaTime); }

    // GoogleTest makes a new fixture object for each test, so each test has its own World.
    World world;
};

}  // namespace wktest
