/*
 * Fills an area with prefab clones at Awake, as its seed and fields decide. Expand first runs
 * CheckContent and relies on what it proved, then turns area and density into a number of
 * candidates. Each candidate draws a point from Area, must pass the ground and spacing tests,
 * picks a species by weight and is cloned into one scene batch, committed at the end. Each has its
 * own random stream, so a rejected one doesn't disturb the next. Within a stream the order of
 * draws is part of the result: adding or moving one changes existing layouts.
 */
#include "platform/content/Scatter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace engine {

void ScatterVary::Reflect(TypeInfo<ScatterVary>& t) {
    t.field("field", &ScatterVary::field).field("from", &ScatterVary::from).field("to", &ScatterVary::to);
}

void ScatterSpecies::Reflect(TypeInfo<ScatterSpecies>& t) {
    using S = ScatterSpecies;
    t.field("prefab", &S::prefab)
        .field("name", &S::name)
        .field("weight", &S::weight)
        .field("scale", &S::scale)
        .field("stretchMin", &S::stretchMin)
        .field("stretchMax", &S::stretchMax)
        .field("sink", &S::sink)
        .field("randomYaw", &S::randomYaw)
        .field("vary", &S::vary);
}

void ScatterPath::Reflect(TypeInfo<ScatterPath>& t) {
    t.field("points", &ScatterPath::points).field("width", &ScatterPath::width);
}

void Scatter::Reflect(TypeInfo<Scatter>& t) {
    t.field("seed", &Scatter::seed)
        .field("density", &Scatter::density)
        .field("radius", &Scatter::radius)
        .field("polygon", &Scatter::polygon)
        .field("band", &Scatter::band)
        .field("spacing", &Scatter::spacing)
        .field("mix", &Scatter::mix)
        .field("terrain", &Scatter::terrain)
        .field("maxSlope", &Scatter::maxSlope)
        .field("avoidWater", &Scatter::avoidWater)
        .field("waterLevel", &Scatter::waterLevel)
        .field("waterMargin", &Scatter::waterMargin)
        .field("clearings", &Scatter::clearings)
        .field("paths", &Scatter::paths)
        .check(&Scatter::CheckContent);
}

namespace {

// SplitMix64: small, fast, and the same on every machine and compiler (the standard
// distributions are not).
class Draw {
  public:
    explicit Draw(std::uint64_t s) : state_(s) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1), from the top 24 bits, which a float holds exactly.
    float Unit() { return static_cast<float>(Next() >> 40) * (1.f / 16777216.f); }
    // Equal bounds still use up one draw, so fixing a scale or stretch leaves the values drawn
    // after it unchanged.
    float Range(float a, float b) { return a + (b - a) * Unit(); }

  private:
    std::uint64_t state_;
};

bool Finite(float v) {
    return std::isfinite(v);
}

// Counts the edges crossed by a ray from p towards +x; an odd count means inside. In a square from
// (0,0) to (4,4), the point (1,2) crosses only the edge at x = 4. The uneven comparison counts a
// corner shared by two edges once and skips level edges, so b.y - a.y is never zero in the
// division.
bool InPolygon(const std::vector<glm::vec2>& poly, glm::vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const glm::vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The clamp keeps the nearest point on the segment: for p (5,3) and a segment (0,0) to (4,0), t is
// 1.25, cut to 1, and the distance is about 3.16. A segment of no length is treated as the point
// a.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    const float len2 = glm::dot(d, d);
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + t * d));
}

float EdgeDistance(const std::vector<glm::vec2>& poly, glm::vec2 p) {
    float best = INFINITY;
    // Starting j at the last corner includes the edge that closes the polygon.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        best = std::min(best, SegmentDistance(p, poly[j], poly[i]));
    return best;
}

// The area candidates are drawn from, in the scatter's own (x, z).
struct Area {
    // Held by reference, so an Area must not outlive its scatter. The bounds below are taken once,
    // in the constructor.
    const Scatter& s;
    glm::vec2 lo{0.f}, hi{0.f};

    explicit Area(const Scatter& sc) : s(sc) {
        if (s.polygon.empty()) {
            lo = glm::vec2(-s.radius);
            hi = glm::vec2(s.radius);
        } else {
            lo = hi = s.polygon.front();
            for (glm::vec2 p : s.polygon) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
    }
    // The band is measured inward from the edge. Radius 50 with band 10 keeps distances from 40 to
    // 50; a band of 0 keeps the whole shape.
    [[nodiscard]] bool Contains(glm::vec2 p) const {
        if (s.polygon.empty()) {
            const float r = glm::length(p);
            return r <= s.radius && (s.band <= 0.f || r >= s.radius - s.band);
        }
        return InPolygon(s.polygon, p) && (s.band <= 0.f || EdgeDistance(s.polygon, p) <= s.band);
    }
    // Square metres. A circle's is exact; any other shape is counted on a fine grid, which
    // is exact enough for a density and costs nothing beside the placing.
    [[nodiscard]] double Size() const {
        constexpr double kPi = 3.14159265358979323846;
        const double r = s.radius;
        if (s.polygon.empty()) {
            // A band wider than the radius leaves no hole. Radius 50 with band 10 gives pi * (2500
            // - 1600), about 2827 square metres.
            const double inner = s.band > 0.f ? std::max(0.0, r - s.band) : 0.0;
            return kPi * (r * r - inner * inner);
        }
        // Tests the centre of each of 128 x 128 cells of the bounding box and adds up the area of
        // those inside.
        constexpr int kGrid = 128;
        const glm::vec2 cell = (hi - lo) / static_cast<float>(kGrid);
        int in = 0;
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i)
                if (Contains(lo +
                             cell * glm::vec2(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f)))
                    ++in;
        return static_cast<double>(in) * static_cast<double>(cell.x) * static_cast<double>(cell.y);
    }
    // A point of the area, or false after a few misses (a thin band in a big box).
    bool Pick(Draw& d, glm::vec2& out) const {
        // The square root evens out the density: a draw of 0.25 lands at half the radius, and the
        // disc within half the radius holds a quarter of the area.
        if (s.polygon.empty() && s.band <= 0.f) {
            // Uniform over the disc without rejection.
            const float a = d.Unit() * 6.28318531f, r = s.radius * std::sqrt(d.Unit());
            out = {std::cos(a) * r, std::sin(a) * r};
            return true;
        }
        for (int tries = 0; tries < 64; ++tries) {
            glm::vec2 p{d.Range(lo.x, hi.x), d.Range(lo.y, hi.y)};
            if (Contains(p)) {
                out = p;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// Returns the first problem found, or an empty string when the content is usable. The area limit
// comes last because Size needs a radius or polygon that has already passed.
std::string Scatter::CheckContent() const {
    // %g keeps messages short: 0.5 prints as 0.5, where std::to_string would give 0.500000.
    auto num = [](float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return std::string(b);
    };
    // Finite is tested as well as the range here and below, because NaN < 0 is false and would
    // pass a range test alone.
    if (!Finite(density) || density < 0.f) return "density must be zero or more, got " + num(density);
    // Far beyond any forest; keeps one component from making millions of objects.
    constexpr double kMaxObjects = 200000;
    if (polygon.empty()) {
        if (!Finite(radius) || radius <= 0.f) return "the area needs a radius above zero or a polygon";
    } else {
        if (polygon.size() < 3)
            return "a polygon needs at least 3 corners, got " + std::to_string(polygon.size());
        for (glm::vec2 p : polygon)
            if (!Finite(p.x) || !Finite(p.y)) return "a polygon corner is not a number";
    }
    if (!Finite(band) || band < 0.f) return "band must be zero or more, got " + num(band);
    if (!Finite(spacing) || spacing < 0.f) return "spacing must be zero or more, got " + num(spacing);
    if (!Finite(maxSlope) || maxSlope < 0.f) return "maxSlope must be zero or more, got " + num(maxSlope);
    if (!Finite(waterLevel) || !Finite(waterMargin) || waterMargin < 0.f)
        return "waterLevel must be a number and waterMargin zero or more";
    for (std::size_t i = 0; i < clearings.size(); ++i)
        if (!Finite(clearings[i].x) || !Finite(clearings[i].y) || !Finite(clearings[i].z) ||
            clearings[i].z < 0.f)
            return "clearing " + std::to_string(i) + " needs x, z and a radius of zero or more";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].points.size() < 2) return "path " + std::to_string(i) + " needs at least 2 points";
        if (!Finite(paths[i].width) || paths[i].width < 0.f)
            return "path " + std::to_string(i) + " needs a width of zero or more";
    }
    if (mix.empty()) return "the mix is empty: name at least one prefab to place";
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const ScatterSpecies& m = mix[i];
        const std::string at = "mix " + std::to_string(i) + ": ";
        const SceneObject* tmpl = m.prefab.get();
        if (!tmpl) return at + "needs a prefab ({\"prefab\": \"name\"})";
        if (!Finite(m.weight) || m.weight <= 0.f)
            return at + "weight must be above zero, got " + num(m.weight);
        if (!Finite(m.scale.x) || !Finite(m.scale.y) || m.scale.x <= 0.f || m.scale.y < m.scale.x)
            return at + "scale must be [low, high] with 0 < low <= high";
        for (int k = 0; k < 3; ++k)
            if (!Finite(m.stretchMin[k]) || !Finite(m.stretchMax[k]) || m.stretchMin[k] <= 0.f ||
                m.stretchMax[k] < m.stretchMin[k])
                return at + "stretchMin and stretchMax must be above zero, low <= high";
        if (!Finite(m.sink)) return at + "sink must be a number";
        // Resolves each "Type.field" on the prefab, so that Expand can use the same names on the
        // clones without testing for null.
        for (std::size_t v = 0; v < m.vary.size(); ++v) {
            const ScatterVary& sv = m.vary[v];
            const std::string vat = at + "vary " + std::to_string(v) + ": ";
            auto dot = sv.field.find('.');
            if (dot == std::string::npos)
                return vat + "field must be \"Type.field\", got \"" + sv.field + "\"";
            const Component* c = tmpl->GetComponent(sv.field.substr(0, dot));
            if (!c) return vat + "prefab \"" + tmpl->name + "\" has no " + sv.field.substr(0, dot);
            const FieldInfo* f = c->type()->FindField(sv.field.substr(dot + 1));
            if (!f) return vat + c->type()->name + " has no field \"" + sv.field.substr(dot + 1) + "\"";
            // The field's saved JSON shows its shape: a number needs one value in from and to, an
            // array as many as it has elements. Anything else, an empty array included, gives 0
            // and is refused.
            const nlohmann::json now = f->save(c->type()->self(const_cast<Component*>(c)));
            const std::size_t n = now.is_number() ? 1 : (now.is_array() ? now.size() : 0);
            if (n == 0 || (now.is_array() &&
                           !std::all_of(now.begin(), now.end(), [](const auto& e) { return e.is_number(); })))
                return vat + sv.field + " is not a number or a vector";
            if (sv.from.size() != n || sv.to.size() != n)
                return vat + "from and to need " + std::to_string(n) + " number" + (n == 1 ? "" : "s");
            for (std::size_t k = 0; k < n; ++k)
                if (!Finite(sv.from[k]) || !Finite(sv.to[k])) return vat + "from and to must be numbers";
        }
    }
    // Density counts objects per 10000 square metres. The limit applies to candidates, before
    // clearings, slope, water or spacing remove some.
    if (Area(*this).Size() / 10000.0 * density > kMaxObjects)
        return "density " + num(density) + " over this area would place more than 200000 objects";
    return {};
}

void Scatter::Awake() {
    const auto t0 = std::chrono::steady_clock::now();
    Expand();
    expandSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", expandSeconds_ * 1e3);
    Log::Debug("scatter \"" + name() + "\": " + std::to_string(placed_) + " objects in " + ms + " ms");
}

void Scatter::Expand() {
    // Content was checked at load; a scatter made in code gets the same answer here.
    if (std::string err = CheckContent(); !err.empty()) {
        Log::Error("scatter \"" + name() + "\": " + err + "; nothing placed");
        return;
    }
    TerrainCollider* ground = terrain.get();
    // The terrain builds its heights at its own Awake, which may come after ours.
    if (ground && ground->resolution() < 2) ground->Rebuild();
    // Only the scatter's position shifts the area; its rotation and scale don't turn or stretch
    // the points. heightAt takes a point relative to that origin and returns a world height, or
    // the origin's own height when there is no terrain.
    const glm::vec3 origin = transform()->position();
    const float baseY = ground ? ground->transform()->position().y : origin.y;
    auto heightAt = [&](glm::vec2 p) {
        return ground ? baseY + ground->SampleHeight(origin.x + p.x, origin.z + p.y) : origin.y;
    };
    // Slopes are compared as cosines, which fall as the ground gets steeper. A maxSlope of 30
    // gives 0.866, so a normal with y = 0.8, about 37 degrees, is refused. At 90 or more the slope
    // test is skipped.
    const float cosMax = std::cos(glm::radians(std::min(maxSlope, 90.f)));

    const Area area(*this);
    // An upper bound on what is placed, since rejected candidates aren't replaced. Radius 100 at
    // density 100 is 3.14 units of 10000 square metres, so 314 candidates.
    const auto candidates = static_cast<std::uint64_t>(std::llround(area.Size() / 10000.0 * density));
    float totalWeight = 0.f;
    for (const ScatterSpecies& m : mix) totalWeight += m.weight;

    // Clearings hold x, z and a radius in that order, and a path's width is the full width, hence
    // the half. A point exactly on either border is kept.
    auto kept = [&](glm::vec2 p) {
        for (const glm::vec3& c : clearings)
            if (glm::length(p - glm::vec2(c.x, c.y)) < c.z) return false;
        for (const ScatterPath& path : paths)
            for (std::size_t i = 1; i < path.points.size(); ++i)
                if (SegmentDistance(p, path.points[i - 1], path.points[i]) < path.width * 0.5f) return false;
        if (ground && maxSlope < 90.f && ground->SampleNormal(origin.x + p.x, origin.z + p.y).y < cosMax)
            return false;
        if (avoidWater) {
            if (heightAt(p) < waterLevel) return false;
            // Samples the ground at eight points, 45 degrees apart, on a circle of waterMargin
            // around p; one below the water level is enough to refuse it.
            if (waterMargin > 0.f)
                for (int k = 0; k < 8; ++k) {
                    const float a = static_cast<float>(k) * 0.785398163f;
                    if (heightAt(p + waterMargin * glm::vec2(std::cos(a), std::sin(a))) < waterLevel)
                        return false;
                }
        }
        return true;
    };

    // Kept points by spacing-sized cell, for the spacing rule.
    std::unordered_map<std::uint64_t, std::vector<glm::vec2>> near;
    // Packs a cell's two indices into one key. floor keeps the cells either side of zero apart:
    // with spacing 2, x = -0.5 falls in cell -1 and x = 0.5 in cell 0. The mask stops a negative
    // cz from flipping the bits that hold cx. Needs a spacing above zero, which crowded checks
    // first.
    auto cellOf = [&](glm::vec2 p, int dx, int dz) {
        const auto cx = static_cast<std::int64_t>(std::floor(p.x / spacing)) + dx;
        const auto cz = static_cast<std::int64_t>(std::floor(p.y / spacing)) + dz;
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cz & 0xFFFFFFFF);
    };
    // Not just a test: a point that passes is stored and blocks later ones, so the earlier
    // candidate wins. Cells are as wide as the spacing, so a point that is too close can only be
    // in the 3 x 3 cells around p.
    auto crowded = [&](glm::vec2 p) {
        if (spacing <= 0.f) return false;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                if (auto it = near.find(cellOf(p, dx, dz)); it != near.end())
                    for (glm::vec2 q : it->second)
                        if (glm::length(p - q) < spacing) return true;
        near[cellOf(p, 0, 0)].push_back(p);
        return false;
    };

    Scene& scene = Scene::Active();
    // Nothing returns between here and CommitBatch; a rejected candidate moves on with continue,
    // so the batch is committed even when nothing was placed.
    Scene::Batch* batch = scene.BeginBatch();
    // Going through 32 bits keeps a negative seed from being sign-extended: -1 becomes 4294967295.
    const std::uint64_t base =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 0xD1B54A32D192ED03ull;
    for (std::uint64_t k = 0; k < candidates; ++k) {
        // The stream depends only on the seed and k. Raising the density over the same area
        // therefore adds candidates after the existing ones and leaves those where they were.
        Draw d(base ^ (k * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull));
        glm::vec2 p;
        // crowded must come last, or points refused by kept would be stored and hold their
        // neighbours away.
        if (!area.Pick(d, p) || !kept(p) || crowded(p)) continue;
        float w = d.Unit() * totalWeight;
        // Walks the weights until w fits. With weights 3 and 1, a draw of 0.8 gives w = 3.2, which
        // passes the first and leaves 0.2 for the second. Stopping at the last entry covers
        // rounding in the total.
        std::size_t which = 0;
        while (which + 1 < mix.size() && w >= mix[which].weight) w -= mix[which++].weight;
        const ScatterSpecies& m = mix[which];
        const float s = d.Range(m.scale.x, m.scale.y);
        glm::vec3 scale;
        // One size for the whole object times a stretch per axis: a size of 1.2 and a y stretch of
        // 0.5 give a y scale of 0.6.
        for (int a = 0; a < 3; ++a) scale[a] = s * d.Range(m.stretchMin[a], m.stretchMax[a]);
        // A species without random yaw draws nothing here, so switching it changes the values its
        // vary entries get.
        const float yaw = m.randomYaw ? d.Unit() * 360.f : 0.f;

        SceneObject* o = scene.CloneIntoBatch(m.prefab.get(), transform());
        char number[16];
        // Numbers count placed objects, not candidates, so names have no gaps: 7 becomes 0007, and
        // numbers above 9999 simply grow longer.
        std::snprintf(number, sizeof number, "%04d", placed_);
        o->name = (m.name.empty() ? m.prefab->name : m.name) + number;
        Transform* t = o->transform();
        // The sink grows with the object's height scale: 0.2 at a y scale of 1.5 lowers it by 0.3.
        t->SetPosition({origin.x + p.x, heightAt(p) - m.sink * scale.y, origin.z + p.y});
        // With the yaw on the left, the prefab's own rotation applies first, so a tilted prefab
        // turns about the vertical and not about its tilted axis.
        t->SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0.f, 1.f, 0.f)) *
                       m.prefab->transform()->localRotation());
        t->SetLocalScale(m.prefab->transform()->localScale() * scale);
        for (const ScatterVary& v : m.vary) {
            // One draw serves the whole field, so a vector moves along the line between from and
            // to. From [0, 0, 0] to [1, 0.5, 0], a draw of 0.5 gives [0.5, 0.25, 0]. Separate vary
            // entries draw separately.
            const float u = d.Unit();
            const auto dot = v.field.find('.');
            Component* c = o->GetComponent(v.field.substr(0, dot));
            const FieldInfo* f = c->type()->FindField(v.field.substr(dot + 1));
            void* self = c->type()->self(c);
            const nlohmann::json now = f->save(self);
            auto value = [&](std::size_t i, const nlohmann::json& was) -> nlohmann::json {
                const float x = v.from[i] + (v.to[i] - v.from[i]) * u;
                // An integer field gets an integer back, rounded to nearest with halves away from
                // zero: 2.5 becomes 3.
                if (was.is_number_integer()) return std::lround(x);
                return x;
            };
            nlohmann::json next;
            if (now.is_number()) {
                next = value(0, now);
            } else {
                next = nlohmann::json::array();
                for (std::size_t i = 0; i < now.size(); ++i) next.push_back(value(i, now[i]));
            }
            // Loading a field takes a context. The values here are only numbers, so this one
            // ignores references and finds no prefabs.
            struct Quiet final : LoadContext {
                void DeferRef(const std::string&, RefBase&, RefBinder) override {}
                SceneObject* Prefab(const std::string&) override { return nullptr; }
            } ctx;
            f->load(self, next, ctx);
        }
        ++placed_;
    }
    scene.CommitBatch(batch);
}

ENGINE_COMPONENT(Scatter);

}  // namespace engine
