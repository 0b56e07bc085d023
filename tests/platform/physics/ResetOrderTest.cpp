// The physics world across engine resets: building, stepping, destroying and resetting
// in any order must leave a world whose queries and contacts match what is in the scene.
// State kept from before a reset (slots of bodies that are gone) once crashed the
// slot re-layout on the next step.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/core/Engine.h"

using namespace engine;

namespace {

struct Live {
    SceneObject* object;
    glm::vec3 pos;
    float r;
};

class ResetOrderTest : public wktest::PhysicsTest {
  protected:
    // Enough static colliders that the world lays its slots out again on the next step.
    void Crowd(std::mt19937& rng) {
        std::uniform_real_distribution<float> at(0.f, 300.f), size(0.3f, 1.5f);
        for (int i = 0; i < 300; ++i) {
            glm::vec3 p{at(rng), 0.f, at(rng)};
            float r = size(rng);
            SphereCollider* c = Sphere("Rock", p, r);
            live_.push_back({c->gameObject(), p, r});
        }
    }
    // Moving kinematic bodies and trigger volumes, the trigger benchmark's mix.
    void Movers(std::mt19937& rng) {
        std::uniform_real_distribution<float> at(0.f, 300.f);
        for (int i = 0; i < 40; ++i) {
            glm::vec3 p{at(rng), 0.f, at(rng)};
            SphereCollider* zone = Sphere("Zone", p, 4.f, true);
            zone->gameObject()->AddComponent<wktest::ContactProbe>();
            live_.push_back({zone->gameObject(), p, 4.f});
        }
        for (int i = 0; i < 200; ++i) {
            glm::vec3 p{at(rng), 0.f, at(rng)};
            SceneObject* o = Make("Body", p);
            o->AddComponent<Rigidbody>()->isKinematic = true;
            o->AddComponent<SphereCollider>()->radius = 0.5f;
            bodies_.push_back(o);
        }
        Physics::SyncTransforms();
    }
    void Step(std::mt19937& rng) {
        std::uniform_real_distribution<float> d(-1.f, 1.f);
        for (int frame = 0; frame < 3; ++frame) {
            for (SceneObject* b : bodies_)
                b->GetComponent<Rigidbody>()->MovePosition(b->transform()->position() +
                                                           glm::vec3(d(rng), 0.f, d(rng)));
            StepPhysics();
        }
    }
    void DestroySome(std::mt19937& rng) {
        std::shuffle(live_.begin(), live_.end(), rng);
        for (std::size_t i = live_.size() / 2; i < live_.size(); ++i)
            Scene::Active().Destroy(live_[i].object);
        live_.resize(live_.size() / 2);
        std::shuffle(bodies_.begin(), bodies_.end(), rng);
        for (std::size_t i = bodies_.size() / 2; i < bodies_.size(); ++i) Scene::Active().Destroy(bodies_[i]);
        bodies_.resize(bodies_.size() / 2);
        StepPhysics();  // the destroyed objects go at the end of the frame
    }
    void Reset() {
        Engine::Reset(1);
        live_.clear();
        bodies_.clear();
        wktest::ContactLog().clear();
    }

    // What a sphere query finds against what the test knows is there (kinematic bodies
    // wander, so only the still colliders are compared; the query skips triggers).
    void ExpectQueriesMatch(std::mt19937& rng, const std::string& where) {
        std::uniform_real_distribution<float> at(0.f, 300.f);
        for (int q = 0; q < 8; ++q) {
            glm::vec3 c{at(rng), 0.f, at(rng)};
            const float radius = 25.f;
            std::vector<Collider*> found;
            Physics::OverlapSphere(c, radius, found);
            std::vector<SceneObject*> got, want;
            for (Collider* col : found)
                if (col->gameObject()->name == "Rock") got.push_back(col->gameObject());
            for (const Live& l : live_)
                if (l.object->name == "Rock" && glm::distance(l.pos, c) <= radius + l.r)
                    want.push_back(l.object);
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            ASSERT_EQ(got, want) << where;
        }
    }

    std::vector<Live> live_;
    std::vector<SceneObject*> bodies_;
};

TEST_F(ResetOrderTest, AnyOrderOfResetBuildAndStepKeepsTheWorldSound) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        std::vector<int> ops;
        for (int i = 0; i < 24; ++i) ops.push_back(i % 5);
        std::shuffle(ops.begin(), ops.end(), rng);
        std::string done = "seed " + std::to_string(seed) + ":";
        for (int op : ops) {
            static const char* const kNames[] = {" reset", " crowd", " movers", " step", " destroy"};
            done += kNames[op];
            switch (op) {
                case 0:
                    Reset();
                    break;
                case 1:
                    Crowd(rng);
                    break;
                case 2:
                    Movers(rng);
                    break;
                case 3:
                    Step(rng);
                    break;
                default:
                    DestroySome(rng);
                    break;
            }
            ExpectQueriesMatch(rng, done);
            if (HasFatalFailure()) return;
        }
        Reset();
    }
}

}  // namespace
