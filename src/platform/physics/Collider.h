#pragma once
// Collision volumes of the 3D world: sphere, box, capsule and terrain.
//
// A collider is a Behaviour: it takes part in the world while it is enabled and its
// object is active (it registers from OnEnable and leaves from OnDisable, which also
// ends its contacts with OnTriggerExit). Shapes follow their object's transform:
// position and rotation, and scale as noted per shape. The world reads the pose of bodies
// and controllers at every physics step; any other collider is static: it costs nothing
// per step and is read again only when a transform above it (or its own) changes, or
// when SettingsChanged() says its numbers did. Also when moved through the physics API
// (see Physics.h).
//
// A trigger (isTrigger) reports contacts but blocks nothing: no controller, body
// or (by default) query stops on it.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Rigidbody;
struct Ray;
struct RaycastHit;
namespace physics {
class World;
struct Shape;
}  // namespace physics

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.f};
    glm::vec3 extents{0.f};  // half the size

    [[nodiscard]] glm::vec3 min() const { return center - extents; }
    [[nodiscard]] glm::vec3 max() const { return center + extents; }
    [[nodiscard]] glm::vec3 size() const { return extents * 2.f; }
    [[nodiscard]] bool Contains(const glm::vec3& p) const;
    [[nodiscard]] bool Intersects(const Bounds& o) const;
};

class Collider : public Behaviour {
  public:
    bool isTrigger = false;

    // The body this collider moves with: a Rigidbody on its object or the nearest parent.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    // World bounds as of the last sync (empty while not in the world).
    [[nodiscard]] Bounds bounds() const;
    // The point of this collider nearest to `p` (p itself when inside).
    [[nodiscard]] glm::vec3 ClosestPoint(const glm::vec3& p) const;
    // Ray against this collider alone, triggers included.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    // After changing a setting of a collider in the world (its size, center, isTrigger, its
    // object's layer): the world reads it again at the next step.
    void SettingsChanged();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeInfo<Collider>& t);

    // --- for the physics world ---------------------------------------------------
    static constexpr int kMaxShapeSettings = 8;
    [[nodiscard]] std::uint64_t serial() const noexcept { return serial_; }
    [[nodiscard]] int proxy() const noexcept { return proxy_; }

    ~Collider() override;

  protected:
    Collider();
    // Fills the world-space shape from the transform; false when it has no volume.
    virtual bool BuildShape(physics::Shape& out) const = 0;
    // The collider's own numbers BuildShape reads (at most kMaxShapeSettings of them), so
    // the world can tell a shape that cannot have changed; 0: rebuild it at every sync.
    virtual int ShapeSettings(float* out) const;

  private:
    friend class physics::World;
    std::uint64_t serial_;  // creation order: orders contact events
    int proxy_ = -1;        // slot in the world while registered
};

// Radius scales with the largest axis of the object's scale.
class SphereCollider final : public Collider {
  public:
    glm::vec3 center{0.f};  // local
    float radius = 0.5f;

    static void Reflect(TypeInfo<SphereCollider>& t);

  protected:
    bool BuildShape(physics::Shape& out) const override;
    int ShapeSettings(float* out) const override;
};

// An oriented box; size scales per axis.
class BoxCollider final : public Collider {
  public:
    glm::vec3 center{0.f};  // local
    glm::vec3 size{1.f};

    static void Reflect(TypeInfo<BoxCollider>& t);

  protected:
    bool BuildShape(physics::Shape& out) const override;
    int ShapeSettings(float* out) const override;
};

// A capsule along a local axis (direction 0 = X, 1 = Y, 2 = Z). `height` is the whole
// length tip to tip; it is never shorter than two radii.
class CapsuleCollider final : public Collider {
  public:
    glm::vec3 center{0.f};  // local
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    static void Reflect(TypeInfo<CapsuleCollider>& t);

  protected:
    bool BuildShape(physics::Shape& out) const override;
    int ShapeSettings(float* out) const override;
};

// Where a terrain's heights come from, as authored in content:
//   {"size": [500, 60, 500], "resolution": 257, "seed": 7, "octaves": 5,
//    "frequency": 0.01, "persistence": 0.5}
// or with "image": "terrain/island.pgm" (a binary PGM, 8 or 16 bit, square, relative to
// the content folder): the heights are its grey values (black = base, white = size.y)
// and the resolution is the image's. Without an image, value noise of the given
// octaves (octaves 0: flat), normalised to 0..size.y. Loading checks the ranges and the
// image, so a bad description fails the scene load with the reason.
struct TerrainSource {
    glm::vec3 size{100.f, 20.f, 100.f};  // x and z extent, y the highest height
    int resolution = 129;                // samples per side, 2..4097
    int seed = 1;
    int octaves = 4;           // 0..12
    float frequency = 0.02f;   // of the first octave, per world unit
    float persistence = 0.5f;  // 0..1: amplitude of each octave against the one before
    std::string image;         // optional height image

    // The image's samples, read once by the loader (or on first build).
    std::shared_ptr<const std::vector<float>> imageHeights;
    int imageResolution = 0;

    static void Reflect(TypeInfo<TerrainSource>& t);
};

// A heightfield lying on its object's position (the base corner, min x and z) and
// extending over size.x by size.z; the object's rotation and scale are ignored.
// Heights are sampled on a square grid and interpolated over two triangles per cell.
class TerrainCollider final : public Collider {
  public:
    TerrainSource terrain;

    TerrainCollider();
    ~TerrainCollider() override;

    // The height at world (x, z) above the terrain's base (its object's y is not added);
    // positions outside the terrain clamp to its edge.
    [[nodiscard]] float SampleHeight(float x, float z) const;
    [[nodiscard]] float SampleHeight(const glm::vec3& worldPosition) const {
        return SampleHeight(worldPosition.x, worldPosition.z);
    }
    // World-space surface normal at (x, z).
    [[nodiscard]] glm::vec3 SampleNormal(float x, float z) const;

    // Replaces the heights: resolution x resolution values in 0..1 (times size.y), row by
    // row along +z, x fastest. False (and nothing changes) when the sizes disagree or a
    // value is not finite.
    bool SetHeights(int resolution, const std::vector<float>& normalised);
    // Rebuilds the heights from `terrain` (done at Awake; call after changing it).
    // False (heights unchanged, logged) when the description is invalid.
    bool Rebuild();

    [[nodiscard]] int resolution() const;
    [[nodiscard]] const std::vector<float>& heights() const;  // world units above base

    // The terrain enabled last, or nullptr (the level's main terrain).
    [[nodiscard]] static TerrainCollider* activeTerrain();

    void Awake() override;

    static void Reflect(TypeInfo<TerrainCollider>& t);

  protected:
    bool BuildShape(physics::Shape& out) const override;

  private:
    struct Field;
    std::shared_ptr<Field> field_;
};

// Checks a terrain description and reads its image if it has one (into imageHeights);
// an empty text when it is usable, else what is wrong.
std::string PrepareTerrainSource(TerrainSource& s);

// Content codec: the record's fields, then the checks above (so a bad terrain stops the load).
template <>
struct Codec<TerrainSource> {
    static void Load(const nlohmann::json& j, TerrainSource& v, LoadContext& ctx);
    static void Save(const TerrainSource& v, nlohmann::json& out);
    static void Visit(TerrainSource&, const RefVisitor&) {}
};

// One point of a contact between two colliders.
struct ContactPoint {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // from the other collider towards this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0.f;  // negative: depth of penetration
};

// What OnCollisionEnter is told: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    SceneObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other's body, if any
    glm::vec3 relativeVelocity{0.f};
    std::vector<ContactPoint> contacts;

    [[nodiscard]] Transform* transform() const;
};

}  // namespace engine
