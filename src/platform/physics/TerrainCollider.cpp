/*
 * Gives a physics terrain its heights, from a checked description, from an image or from a
 * caller's own samples. Loading, Awake and Rebuild all pass the description through
 * PrepareTerrainSource, which rejects bad values and reads the image. Rebuild and SetHeights then
 * fill one height field, which BuildShape hands to the physics world by pointer and the sampling
 * methods read directly. After the heights change, a collider the world already knows must be
 * synced again, or the world keeps its old bounds.
 */
#include <cmath>
#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Heightfield.h"
#include "platform/physics/World.h"

namespace engine {

struct TerrainCollider::Field {
    physics::Heightfield hf;
};

void TerrainSource::Reflect(TypeInfo<TerrainSource>& t) {
    t.field("size", &TerrainSource::size)
        .field("resolution", &TerrainSource::resolution)
        .field("seed", &TerrainSource::seed)
        .field("octaves", &TerrainSource::octaves)
        .field("frequency", &TerrainSource::frequency)
        .field("persistence", &TerrainSource::persistence)
        .field("image", &TerrainSource::image);
}

// Returns an empty string when the source can be used, otherwise the message to show. It also
// writes to its argument: for an image source it fills in imageHeights and imageResolution, and
// then skips the noise settings, which such a source does not use.
std::string PrepareTerrainSource(TerrainSource& s) {
    auto fin = [](float v) { return std::isfinite(v); };
    if (!fin(s.size.x) || !fin(s.size.y) || !fin(s.size.z) || s.size.x <= 0.f || s.size.z <= 0.f ||
        s.size.y < 0.f || s.size.x > 1e5f || s.size.z > 1e5f || s.size.y > 1e4f)
        return "size must be positive and at most 100000 across (and 10000 high)";
    if (!s.image.empty()) {
        std::filesystem::path rel(s.image);
        bool escapes = rel.is_absolute();
        for (const auto& part : rel)
            if (part == "..") escapes = true;
        if (escapes) return "image \"" + s.image + "\" must be a path inside the content folder";
        // Heights that are already present are kept, so copies that share the pointer do not read
        // the file again.
        if (!s.imageHeights) {
            int res = 0;
            std::vector<float> v;
            std::string err;
            if (!physics::ReadHeightImage((Paths::ContentDir() / rel).string(), res, v, err)) return err;
            s.imageHeights = std::make_shared<const std::vector<float>>(std::move(v));
            s.imageResolution = res;
        }
        return {};
    }
    if (s.resolution < 2 || s.resolution > 4097)
        return "resolution must be 2 to 4097, is " + std::to_string(s.resolution);
    if (s.octaves < 0 || s.octaves > 12) return "octaves must be 0 to 12, is " + std::to_string(s.octaves);
    // With 0 octaves the frequency is not looked at, so any value passes.
    if (s.octaves > 0 && (!fin(s.frequency) || s.frequency <= 0.f || s.frequency > 1e3f))
        return "frequency must be above 0";
    if (!fin(s.persistence) || s.persistence < 0.f || s.persistence > 1.f)
        return "persistence must be 0 to 1";
    return {};
}

void Codec<TerrainSource>::Load(const nlohmann::json& j, TerrainSource& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, got " + JsonTypeName(j));
    TerrainSource s;
    LoadRecordFields(TypeOf<TerrainSource>(), &s, j, ctx);
    std::string err = PrepareTerrainSource(s);
    if (!err.empty()) ctx.Fail(err);
    v = std::move(s);
}

void Codec<TerrainSource>::Save(const TerrainSource& v, nlohmann::json& out) {
    out = SaveRecordFields(TypeOf<TerrainSource>(), &v);
}

TerrainCollider::TerrainCollider() : field_(std::make_shared<Field>()) {}
TerrainCollider::~TerrainCollider() = default;

void TerrainCollider::Awake() {
    Rebuild();
}

bool TerrainCollider::Rebuild() {
    // Works on a copy, so a rejected source changes neither the component nor the field.
    TerrainSource s = terrain;
    std::string err = PrepareTerrainSource(s);
    if (!err.empty()) {
        Log::Error("terrain \"" + name() + "\": " + err + "; heights unchanged");
        return false;
    }
    // Keeps the decoded image on the component, so the next Rebuild finds it and skips the file.
    terrain.imageHeights = s.imageHeights;
    terrain.imageResolution = s.imageResolution;
    if (s.imageHeights) {
        field_->hf.SetSamples(s.imageResolution, s.size.x, s.size.y, s.size.z, *s.imageHeights);
    } else {
        field_->hf.SetSamples(s.resolution, s.size.x, s.size.y, s.size.z,
                              physics::NoiseHeights(s.resolution, s.size.x, s.size.z, s.seed, s.octaves,
                                                    s.frequency, s.persistence));
    }
    // Before registration there is no proxy to refresh; Register does its own sync.
    if (physics::World::Get().ProxyOf(this)) physics::World::Get().SyncProxy(proxy());
    return true;
}

bool TerrainCollider::SetHeights(int res, const std::vector<float>& normalised) {
    // The samples form a square, so a resolution of 3 needs exactly 9 of them. Everything is
    // checked before the field is touched, so a refused call leaves the old heights in place.
    if (res < 2 || res > 4097 ||
        normalised.size() != static_cast<std::size_t>(res) * static_cast<std::size_t>(res)) {
        Log::Error("terrain \"" + name() + "\": " + std::to_string(normalised.size()) +
                   " heights for resolution " + std::to_string(res) + "; heights unchanged");
        return false;
    }
    for (float v : normalised)
        if (!std::isfinite(v)) {
            Log::Error("terrain \"" + name() + "\": a height is not a number; heights unchanged");
            return false;
        }
    const TerrainSource& s = terrain;
    if (!(std::isfinite(s.size.x) && std::isfinite(s.size.y) && std::isfinite(s.size.z)) || s.size.x <= 0.f ||
        s.size.z <= 0.f || s.size.y < 0.f) {
        Log::Error("terrain \"" + name() + "\": invalid size; heights unchanged");
        return false;
    }
    field_->hf.SetSamples(res, s.size.x, s.size.y, s.size.z, normalised);
    if (physics::World::Get().ProxyOf(this)) physics::World::Get().SyncProxy(proxy());
    return true;
}

float TerrainCollider::SampleHeight(float x, float z) const {
    const physics::Heightfield& f = field_->hf;
    if (f.n < 2) return 0.f;
    // Only the position is applied: x and z are shifted into the field's space, and the object's
    // rotation and scale play no part.
    glm::vec3 o = transform()->position();
    return f.Height(x - o.x, z - o.z);
}

glm::vec3 TerrainCollider::SampleNormal(float x, float z) const {
    const physics::Heightfield& f = field_->hf;
    glm::vec3 o = transform()->position();
    return f.Normal(x - o.x, z - o.z);
}

int TerrainCollider::resolution() const {
    return field_->hf.n;
}
const std::vector<float>& TerrainCollider::heights() const {
    return field_->hf.h;
}

TerrainCollider* TerrainCollider::activeTerrain() {
    return physics::World::Get().ActiveTerrain();
}

bool TerrainCollider::BuildShape(physics::Shape& out) const {
    // The shape borrows a pointer to the field instead of copying the samples, so field_ must
    // outlive its use there. The origin is refreshed on each build, because the shape follows the
    // object's position through it. With fewer than 2 samples a side there is no surface and no
    // shape.
    physics::Heightfield& f = field_->hf;
    if (f.n < 2) return false;
    f.origin = transform()->position();
    out.type = physics::ShapeType::Terrain;
    out.field = &f;
    return true;
}

void TerrainCollider::Reflect(TypeInfo<TerrainCollider>& t) {
    t.base<Collider>().field("terrain", &TerrainCollider::terrain);
}

ENGINE_COMPONENT(TerrainCollider);

}  // namespace engine
