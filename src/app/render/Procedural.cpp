/*
 * Builds, as vertex and index lists, the simple solids, trees, rocks, ground shadows, terrain and
 * water, and supplies the noise and ground colours behind them. Trees and rocks first ask
 * FromModel for a loaded model and, if that fails, are put together from the solids, displaced and
 * passed through Flatten for faceted shading. Variation comes from Hash01, fed with seeds and
 * indices instead of a running random state, so the same input gives the same shape again.
 * SmoothNoise builds on that hash, and TerrainMesh colours each triangle through TerrainColour.
 * Triangles built here are wound counterclockwise as seen from outside or above, and Flatten and
 * the terrain take their normals from that order.
 */
#include "app/render/Procedural.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "platform/render/Model.h"
#include "platform/render/Rock.h"
#include "platform/render/Tree.h"

namespace wildkin::render {
namespace {
constexpr float kPi = 3.14159265f;

// Clamps before converting, since a float outside the byte's range has no defined conversion, and
// adds 0.5 so the cast rounds to nearest: 0.5 gives 128. Leaving out the alpha gives 255.
glm::u8vec4 Rgb(glm::vec3 c, float a = 1.f) {
    c = glm::clamp(c, 0.f, 1.f);
    return {static_cast<std::uint8_t>(c.r * 255.f + 0.5f), static_cast<std::uint8_t>(c.g * 255.f + 0.5f),
            static_cast<std::uint8_t>(c.b * 255.f + 0.5f),
            static_cast<std::uint8_t>(std::clamp(a, 0.f, 1.f) * 255.f + 0.5f)};
}

void Tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A ring-and-rows surface of revolution around Y; profile gives (radius, y) for t in 0..1.
MeshData Revolve(int slices, int rows, const std::function<glm::vec2(float)>& profile,
                 const std::function<glm::vec3(float, float)>& normalAt) {
    // Vertices go in row by row, with slices + 1 in each: the last repeats the first position but
    // has u = 1, so the texture does not run backwards across the closing slice. The profile must
    // rise in y as t grows, because the index order below faces outward only then.
    MeshData m;
    for (int r = 0; r <= rows; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rows);
        glm::vec2 p = profile(t);
        for (int s = 0; s <= slices; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(slices);
            float a = u * 2.f * kPi;
            Vertex v;
            v.position = {p.x * std::cos(a), p.y, p.x * std::sin(a)};
            glm::vec3 n = normalAt(t, a);
            // A zero normal would become NaN when normalized, so it is replaced by straight up.
            v.normal = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0, 1, 0);
            v.uv = {u, t};
            m.vertices.push_back(v);
        }
    }
    const auto w = static_cast<std::uint32_t>(slices + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rows); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(slices); ++s) {
            // `a` and `b` are neighbours on one row, `c` and `d` the same two on the row above. At
            // angle 0, a to c is +y and a to b is +z, whose cross product is +x, outward.
            std::uint32_t a = r * w + s, b = a + 1, c = a + w, d = c + 1;
            Tri(m, a, c, b);
            Tri(m, b, c, d);
        }
    return m;
}

// Closes an end with a fan on vertices of its own, so the flat end does not share the side's
// rounded normals and the edge stays sharp. `up` sets both the normal and the winding; the two
// must agree or the cap faces into the solid.
void Cap(MeshData& m, int slices, float y, float radius, bool up) {
    auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, up ? 1.f : -1.f, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= slices; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(slices) * 2.f * kPi;
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                              {0, up ? 1.f : -1.f, 0},
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(slices); ++s) {
        if (up)
            Tri(m, centre, centre + s + 2, centre + s + 1);
        else
            Tri(m, centre, centre + s + 1, centre + s + 2);
    }
}

// An icosphere, subdivided `levels` times, radius 1.
MeshData Icosphere(int levels) {
    // The twelve corners of an icosahedron come from the golden ratio. Each level splits a
    // triangle into four and pushes the new points out to the unit sphere: 20 faces and 12
    // vertices become 80 and 42 after one level. New points are appended, so the original twelve
    // keep their indices at each level.
    const float t = (1.f + std::sqrt(5.f)) / 2.f;
    std::vector<glm::vec3> p = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::uint32_t> f = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                    4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                    6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (auto& v : p) v = glm::normalize(v);
    for (int l = 0; l < levels; ++l) {
        std::vector<std::uint32_t> g;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> cache;
        auto mid = [&](std::uint32_t a, std::uint32_t b) {
            // The smaller index goes in the high half, so edge 5-11 and edge 11-5 find the same
            // midpoint. Sharing it matters to the tree and rock builders, which move vertices by
            // index: two copies of a point would move apart and open a crack. The search is
            // linear, which suits the low levels used here.
            std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            for (auto& [k, i] : cache)
                if (k == key) return i;
            p.push_back(glm::normalize((p[a] + p[b]) * 0.5f));
            auto i = static_cast<std::uint32_t>(p.size() - 1);
            cache.push_back({key, i});
            return i;
        };
        for (std::size_t i = 0; i < f.size(); i += 3) {
            std::uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            std::uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            // Three corner triangles and the middle one, each in the parent's winding, so the
            // faces still point outward.
            g.insert(g.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        f = std::move(g);
    }
    MeshData m;
    // On a unit sphere the position is also the normal, hence `v` twice.
    for (auto& v : p)
        m.vertices.push_back({v, v, {0.5f + std::atan2(v.z, v.x) / (2 * kPi), 0.5f + v.y * 0.5f}});
    for (std::size_t i = 0; i < f.size(); i += 3) Tri(m, f[i], f[i + 1], f[i + 2]);
    return m;
}

void Tint(MeshData& m, glm::u8vec4 c) {
    for (auto& v : m.vertices) v.color = c;
}
}  // namespace

float Hash01(int a, int b, int c) {
    // Unsigned arithmetic makes negative keys and overflowing products well defined.
    std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^ static_cast<std::uint32_t>(b) * 19349663u ^
                      static_cast<std::uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only 24 bits are kept because a float holds those exactly. The result runs from 0 to 1 with
    // both ends included, so code that scales it into an index must allow for 1.
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffffu);
}

// A cube of side 1 about the origin, with four vertices to a face so that each face keeps its own
// flat normal and full texture square.
MeshData BoxMesh() {
    MeshData m;
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& face : n) {
        // `u` must not be parallel to the face normal, or the cross product below would be zero;
        // top and bottom therefore take x. For face (1,0,0), u is (0,1,0) and v is (0,0,1), and u
        // x v is the face normal again.
        glm::vec3 u = std::abs(face.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(face, u);
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners)
            m.vertices.push_back(
                {(face + u * c.x + v * c.y) * 0.5f, face, {c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f}});
        // Outward-facing: (u x v) points along the face normal.
        if (glm::dot(glm::cross(u, v), face) > 0) {
            Tri(m, base, base + 1, base + 2);
            Tri(m, base, base + 2, base + 3);
        } else {
            Tri(m, base, base + 2, base + 1);
            Tri(m, base, base + 3, base + 2);
        }
    }
    return m;
}

MeshData SphereMesh(int slices, int stacks) {
    return Revolve(
        slices, stacks,
        [](float t) {
            // t from 0 to 1 becomes latitude -90 to +90 degrees, south pole first, which gives
            // Revolve the rising profile it needs. The diameter is 1, so scaling the mesh by a
            // size gives that size.
            float a = (t - 0.5f) * kPi;
            return glm::vec2(0.5f * std::cos(a), 0.5f * std::sin(a));
        },
        [](float t, float a) {
            float e = (t - 0.5f) * kPi;
            return glm::vec3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
        });
}

// Height and diameter are both 1, centred on the origin, so callers scale x and z by the diameter,
// twice the radius.
MeshData CylinderMesh(int slices) {
    MeshData m = Revolve(
        slices, 1, [](float t) { return glm::vec2(0.5f, t - 0.5f); },
        [](float, float a) { return glm::vec3(std::cos(a), 0, std::sin(a)); });
    Cap(m, slices, 0.5f, 0.5f, true);
    Cap(m, slices, -0.5f, 0.5f, false);
    return m;
}

MeshData ConeMesh(int slices) {
    // The side leans in by 0.5 over a height of 1, so the normal leans up by the same ratio: side
    // direction (-0.5, 1) and normal (1, 0.5) have a dot product of 0.
    const float slope = 0.5f;  // radius / height
    MeshData m = Revolve(
        slices, 1, [](float t) { return glm::vec2(0.5f * (1.f - t), t - 0.5f); },
        [slope](float, float a) { return glm::vec3(std::cos(a), slope, std::sin(a)); });
    Cap(m, slices, -0.5f, 0.5f, false);
    return m;
}

// A capsule of diameter 1 and height 2. Each hemisphere gets `half` rows, at least two, and a
// single row between them forms the straight side. With 8 stacks, half is 4 and there are 9 rows:
// rows 0 to 4 trace the lower hemisphere about y = -0.5, rows 5 to 9 the upper about y = 0.5, and
// the step from 4 to 5 is the side.
MeshData CapsuleMesh(int slices, int stacks) {
    const int half = std::max(2, stacks / 2);
    return Revolve(
        slices, half * 2 + 1,
        [half](float t) {
            int rows = half * 2 + 1;
            float r = t * static_cast<float>(rows);
            if (r <= static_cast<float>(half)) {
                float a = (r / static_cast<float>(half) - 1.f) * kPi * 0.5f;
                return glm::vec2(0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a));
            }
            float a = ((r - static_cast<float>(half) - 1.f) / static_cast<float>(half)) * kPi * 0.5f;
            return glm::vec2(0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        },
        [half](float t, float az) {
            int rows = half * 2 + 1;
            float r = t * static_cast<float>(rows);
            float e;
            if (r <= static_cast<float>(half))
                e = (r / static_cast<float>(half) - 1.f) * kPi * 0.5f;
            else
                e = std::max(0.f, (r - static_cast<float>(half) - 1.f) / static_cast<float>(half)) * kPi *
                    0.5f;
            // Uses the same latitude split as the profile; both ends of the straight row have
            // latitude 0, so the side's normals are horizontal.
            return glm::vec3(std::cos(e) * std::cos(az), std::sin(e), std::cos(e) * std::sin(az));
        });
}

MeshData PlaneMesh() {
    MeshData m;
    m.vertices = {{{-5, 0, -5}, {0, 1, 0}, {0, 0}},
                  {{5, 0, -5}, {0, 1, 0}, {1, 0}},
                  {{5, 0, 5}, {0, 1, 0}, {1, 1}},
                  {{-5, 0, 5}, {0, 1, 0}, {0, 1}}};
    // Taken as 0, 1, 2 the corners would face down, so the order is swapped to face up.
    m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// A flat disc of radius 0.5 whose softness lies in the vertex alpha: 255 at the centre, 190 at
// radius 0.3 and 0 at the rim, blended between. It has no texture seam to keep, so the last slice
// wraps to the first vertices by the modulo below.
MeshData ShadowDiscMesh(int slices) {
    MeshData m;
    m.vertices.push_back({{0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}, {255, 255, 255, 255}});
    for (int ring = 1; ring <= 2; ++ring) {
        float r = ring == 1 ? 0.3f : 0.5f;
        std::uint8_t a = ring == 1 ? 190 : 0;
        for (int s = 0; s < slices; ++s) {
            float ang = static_cast<float>(s) / static_cast<float>(slices) * 2.f * kPi;
            m.vertices.push_back(
                {{r * std::cos(ang), 0, r * std::sin(ang)}, {0, 1, 0}, {0, 0}, {255, 255, 255, a}});
        }
    }
    const auto n = static_cast<std::uint32_t>(slices);
    for (std::uint32_t s = 0; s < n; ++s) {
        std::uint32_t a = 1 + s, b = 1 + (s + 1) % n;
        Tri(m, 0, b, a);
        Tri(m, a, b, a + n);
        Tri(m, b, b + n, a + n);
    }
    return m;
}

// Adds a soft shadow that follows the ground, sampling the height under each of its 49 vertices.
// What `out` already holds stays as it is, so many shadows can share one mesh; `first` shifts the
// new indices past the earlier vertices.
void AppendGroundShadow(MeshData& out, glm::vec3 centre, float radius, float alpha,
                        const std::function<float(float x, float z)>& groundAt) {
    constexpr int kSlices = 12;
    constexpr float kRings[] = {0.f, 0.32f, 0.6f, 0.82f, 1.f};
    constexpr float kAlpha[] = {1.f, 0.93f, 0.72f, 0.38f, 0.f};
    // Raises the shadow slightly off the ground, so the two surfaces do not fight for the same
    // depth.
    constexpr float kLift = 0.05f;
    const auto first = static_cast<std::uint32_t>(out.vertices.size());
    const float a = std::clamp(alpha, 0.f, 1.f) * 255.f;
    auto put = [&](float x, float z, float shade) {
        float y = groundAt(x, z);
        // A height that is not finite falls back to the centre's, since one NaN vertex would spoil
        // each triangle that uses it.
        if (!std::isfinite(y)) y = centre.y;
        out.vertices.push_back({{x, y + kLift, z},
                                {0, 1, 0},
                                {0, 0},
                                {255, 255, 255, static_cast<std::uint8_t>(std::lround(a * shade))}});
    };
    put(centre.x, centre.z, kAlpha[0]);
    for (int ring = 1; ring < 5; ++ring) {
        for (int s = 0; s < kSlices; ++s) {
            const float ang = static_cast<float>(s) / static_cast<float>(kSlices) * 2.f * kPi;
            const float r = kRings[ring] * radius;
            put(centre.x + r * std::cos(ang), centre.z + r * std::sin(ang), kAlpha[ring]);
        }
    }
    const auto n = static_cast<std::uint32_t>(kSlices);
    for (std::uint32_t s = 0; s < n; ++s) {
        const std::uint32_t a0 = first + 1 + s, b0 = first + 1 + (s + 1) % n;
        Tri(out, first, b0, a0);
        // Four rings make three bands of quads; the fan above has already joined the centre to the
        // first ring.
        for (std::uint32_t ring = 0; ring + 1 < 4; ++ring) {
            const std::uint32_t a1 = a0 + ring * n, b1 = b0 + ring * n;
            Tri(out, a1, b1, a1 + n);
            Tri(out, b1, b1 + n, a1 + n);
        }
    }
}

// Gives each triangle three vertices of its own with the face's normal, so it shades as a flat
// facet. The normal comes from the current positions, so call it after any displacement. The
// result has no indices; an input without indices is read as consecutive triples, and leftover
// vertices are dropped.
MeshData Flatten(const MeshData& m) {
    MeshData out;
    auto emit = [&](const Vertex& a, const Vertex& b, const Vertex& c) {
        glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        float len = glm::length(n);
        // A triangle with no area has no direction, so it gets up instead of a division by zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        for (const Vertex* v : {&a, &b, &c}) {
            Vertex w = *v;
            w.normal = n;
            out.vertices.push_back(w);
        }
    };
    if (m.indices.empty()) {
        for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3)
            emit(m.vertices[i], m.vertices[i + 1], m.vertices[i + 2]);
    } else {
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
            emit(m.vertices[m.indices[i]], m.vertices[m.indices[i + 1]], m.vertices[m.indices[i + 2]]);
    }
    return out;
}

namespace {

// A prop's model (tools/art/props.py: one unit high and wide) as a mesh of the renderer,
// through `shape`, each vertex's shade times the colour of its part: alpha 1 the leaves
// (`leaf`), 0 the bark or the stone (`other`). False when the model is missing or broken
// (its loader has said why): the prop is then built from primitive shapes.
bool FromModel(std::string_view name, int detail, const glm::mat4& shape, glm::vec3 leaf, glm::vec3 other,
               MeshData& out) {
    // Both failure cases return before `out` is touched, so the caller can go on to the primitive
    // build.
    const auto model = engine::Models::Get(name);
    if (!model || model->lods.empty()) return false;
    const engine::ModelMesh& mesh =
        model->lods[std::min(static_cast<std::size_t>(std::max(detail, 0)), model->lods.size() - 1)];
    // The scale differs between height and width, and plain multiplication would then tilt the
    // normals off the surface; the inverse transpose keeps them perpendicular.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(shape));
    out.vertices.reserve(mesh.vertices.size());
    for (const engine::ModelVertex& mv : mesh.vertices) {
        Vertex v;
        v.position = glm::vec3(shape * glm::vec4(mv.position, 1.f));
        v.normal = glm::normalize(nm * mv.normal);
        v.uv = mv.uv;
        // The model's alpha only picks the part's colour and is not passed on: Rgb's default
        // leaves the vertex opaque.
        v.color = Rgb((mv.color.a > 127 ? leaf : other) * glm::vec3(mv.color) / 255.f);
        out.vertices.push_back(v);
    }
    out.indices = mesh.indices;
    return true;
}

// Declared early because TreeMesh and RockMesh fall back on them, while their bodies come later in
// the same unnamed namespace.
MeshData PrimitiveTreeMesh(const engine::Tree& t, int detail);
MeshData PrimitiveRockMesh(const engine::Rock& r, int detail);

}  // namespace

MeshData TreeMesh(const engine::Tree& t, int detail) {
    using engine::TreeKind;
    // Smallest sizes, so that a zero height or crown cannot flatten the matrix below, whose
    // inverse the normals need.
    const float h = std::max(0.5f, t.height), cr = std::max(0.2f, t.crownRadius);
    // Each tree turned its own way about its trunk, so a forest of one model is not in step.
    const float turn = Hash01(t.seed, 3, 11) * 2.f * kPi;
    const bool birch = t.kind == TreeKind::Birch;
    const glm::mat4 shape = glm::scale(glm::rotate(glm::mat4(1.f), turn, {0, 1, 0}),
                                       {cr * (birch ? 0.8f : 1.f), h, cr * (birch ? 0.8f : 1.f)});
    const std::string_view model =
        t.kind == TreeKind::Pine ? "Pine" : (t.kind == TreeKind::Bush ? "Bush" : "Broadleaf");
    // Leaves a shade apart from tree to tree, as the primitive build has them.
    const glm::vec3 leaf = t.leafColor * (1.f + (Hash01(t.seed, 100) - 0.5f) * 0.24f);
    // Birch borrows the broadleaf model, made narrower, and replaces the tree's own trunk colour
    // with a fixed pale one.
    const glm::vec3 bark = birch ? glm::vec3(0.88f, 0.86f, 0.8f) : t.trunkColor;
    MeshData out;
    if (FromModel(model, detail, shape, leaf, bark, out)) return out;
    return PrimitiveTreeMesh(t, detail);
}

MeshData RockMesh(const engine::Rock& r, int detail) {
    static constexpr std::string_view kRocks[] = {"Rock1", "Rock2", "Rock3"};
    const int seed = r.seed;
    const glm::mat4 shape =
        glm::scale(glm::rotate(glm::mat4(1.f), Hash01(seed, 5, 13) * 2.f * kPi, {0, 1, 0}), r.size);
    MeshData out;
    // The unsigned cast keeps the index in range for negative seeds: -1 becomes 4294967295, which
    // leaves 0, while a signed remainder would be -1. Leaf and other colour are the same, so the
    // model's part mask makes no difference to a rock.
    if (FromModel(kRocks[static_cast<unsigned>(seed) % 3u], detail, shape, r.color, r.color, out)) return out;
    return PrimitiveRockMesh(r, detail);
}

namespace {

MeshData PrimitiveTreeMesh(const engine::Tree& t, int detail) {
    using engine::TreeKind;
    // The distant build keeps the silhouette (same tiers and blobs) with fewer facets.
    const bool coarse = detail > 0;
    MeshData out;
    const int seed = t.seed;
    // A factor within `amount` of 1, fixed for a given seed and `i`: with amount 0.12, a hash of
    // 0.75 gives 1.06.
    auto jitter = [&](int i, float amount) { return 1.f + (Hash01(seed, i) - 0.5f) * 2.f * amount; };
    const float h = std::max(0.5f, t.height), cr = std::max(0.2f, t.crownRadius),
                tr = std::max(0.03f, t.trunkRadius);
    // Leaf 0 uses hash key 100 with a spread of 0.12, the same as TreeMesh, so a tree has the same
    // base shade whether it comes from a model or from primitives.
    auto leaf = [&](int i) { return Rgb(t.leafColor * jitter(100 + i, 0.12f)); };
    const glm::u8vec4 bark = Rgb(t.trunkColor);

    float trunkTop =
        t.kind == TreeKind::Pine ? h * 0.35f : (t.kind == TreeKind::Bush ? h * 0.15f : h * 0.55f);
    {
        MeshData trunk = CylinderMesh(coarse ? 4 : 7);
        Tint(trunk, t.kind == TreeKind::Birch ? Rgb({0.88f, 0.86f, 0.8f}) : bark);
        glm::mat4 m = glm::translate(glm::mat4(1.f), {0, trunkTop * 0.5f, 0});
        // The cylinder is centred on half of trunkTop but is longer by 0.3 of the crown radius, so
        // it overshoots by half of that at each end. A broadleaf of height 10 and crown 2 has
        // trunkTop 5.5 and a trunk from -0.3 to 5.8, its foot below ground.
        m = glm::scale(m, {tr * 2.f, trunkTop + cr * 0.3f, tr * 2.f});
        out.Append(trunk, m);
    }
    switch (t.kind) {
        case TreeKind::Pine: {
            // Three stacked cones, narrower towards the top.
            const int tiers = 3;
            float y = trunkTop * 0.8f;
            // Puts the last tip exactly at the tree's height. Each cone starts 0.6 of a tier above
            // the one before, so three span 0.6 + 0.6 + 1 = 2.2 tiers, which is tiers - 0.8. At
            // height 10, y is 2.8 and a tier 3.27, with bases at 2.8, 4.76 and 6.73. Another tier
            // count or overlap needs another constant.
            float tierH = (h - y) / (tiers - 0.8f);
            for (int i = 0; i < tiers; ++i) {
                MeshData cone = ConeMesh(coarse ? 5 : 8);
                Tint(cone, leaf(i));
                float r = cr * (1.f - 0.25f * static_cast<float>(i)) * jitter(i, 0.1f);
                glm::mat4 m = glm::translate(glm::mat4(1.f), {0, y + tierH * 0.5f, 0});
                m = glm::rotate(m, Hash01(seed, i, 7) * 2.f * kPi, {0, 1, 0});
                m = glm::scale(m, {r * 2.f, tierH, r * 2.f});
                out.Append(cone, m);
                y += tierH * 0.6f;
            }
            break;
        }
        case TreeKind::Broadleaf:
        case TreeKind::Birch:
        case TreeKind::Bush: {
            const int blobs = t.kind == TreeKind::Bush ? 3 : 4;
            // The first blob is the largest and sits on the trunk's axis; the others are smaller
            // and spread around it, so the crown has a solid core.
            float centreY = t.kind == TreeKind::Bush ? h * 0.5f : h - cr * 0.95f;
            for (int i = 0; i < blobs; ++i) {
                MeshData blob = Icosphere(coarse ? 0 : 1);
                // Moves each vertex in or out by up to an eighth, keyed by its index. The coarse
                // blob's twelve vertices have the same indices in the fine one, so both get the
                // same bumps and the outline holds when the detail changes.
                for (auto& v : blob.vertices)
                    v.position *=
                        1.f + (Hash01(seed, i, static_cast<int>(&v - blob.vertices.data())) - 0.5f) * 0.25f;
                Tint(blob, leaf(i));
                float a = Hash01(seed, i, 1) * 2.f * kPi;
                float d = i == 0 ? 0.f : cr * 0.45f;
                float r = cr * (i == 0 ? 0.85f : 0.6f) * jitter(i + 10, 0.15f);
                glm::vec3 c(d * std::cos(a),
                            centreY + (i == 0 ? 0.f : (Hash01(seed, i, 2) - 0.4f) * cr * 0.6f),
                            d * std::sin(a));
                glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.f), c),
                                         {r, r * (t.kind == TreeKind::Birch ? 1.25f : 0.9f), r});
                out.Append(blob, m);
            }
            break;
        }
    }
    return Flatten(out);
}

MeshData PrimitiveRockMesh(const engine::Rock& r, int detail) {
    MeshData m = Icosphere(detail > 0 ? 0 : 1);
    // At the 0.6 limit the factor below stays between 0.4 and 1.6, so no vertex can pass through
    // the centre and turn the rock inside out.
    const float rough = std::clamp(r.roughness, 0.f, 0.6f);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        auto& v = m.vertices[i];
        float k = 1.f + (Hash01(r.seed, static_cast<int>(i)) - 0.5f) * 2.f * rough;
        v.position = v.position * k * 0.5f;
        // Rocks sit in the ground: flatten the underside.
        if (v.position.y < -0.15f) v.position.y = -0.15f + (v.position.y + 0.15f) * 0.3f;
        v.position *= r.size;
        float shade = 0.9f + Hash01(r.seed, static_cast<int>(i), 3) * 0.2f;
        v.color = Rgb(r.color * shade);
    }
    return Flatten(m);
}

}  // namespace

// Hashes the four whole-number corners around the point and blends them, giving 0 to 1.
// Neighbouring cells share corners, so there are no steps between them; at a whole point such as
// (2, 3) the result is that corner's hash. Divide world coordinates by the wanted patch width
// before calling.
float SmoothNoise(float x, float z, int seed) {
    // Floor, not a plain cast: -0.5 belongs to cell -1, whereas truncation would put it in cell 0
    // and make that cell twice as wide.
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(z));
    float fx = x - std::floor(x), fz = z - std::floor(z);
    fx = fx * fx * (3.f - 2.f * fx);
    fz = fz * fz * (3.f - 2.f * fz);
    const float a = Hash01(i, j, seed), b = Hash01(i + 1, j, seed), c = Hash01(i, j + 1, seed),
                d = Hash01(i + 1, j + 1, seed);
    return glm::mix(glm::mix(a, b, fx), glm::mix(c, d, fx), fz);
}

// Paints in layers, each over the last, so the order decides which ground wins: grass and meadow,
// high rock, steep rock, snow, then sand or lake bed. `slope` is 1 minus the normal's y, 0 on flat
// ground. `top` must be above zero since heights are divided by it, and `h` and `waterLevel` must
// share one origin.
glm::vec3 TerrainColour(float h, float slope, float top, float waterLevel, const TerrainColours& c,
                        float patch, float grain) {
    // Meadow grows with the noise and with height: patch 0.5 at half height gives 0.6 + 0.25 -
    // 0.45, so 40 percent meadow.
    glm::vec3 col =
        glm::mix(c.grass, c.meadow, std::clamp(patch * 1.2f + (h / top) * 0.5f - 0.45f, 0.f, 1.f));
    float high = std::clamp((h / top - 0.7f) / 0.2f, 0.f, 1.f);
    col = glm::mix(col, c.rock * 1.05f, high * 0.6f);
    // Bare rock begins at slope 0.18, about 35 degrees, and is complete at 0.32, about 47.
    col = glm::mix(col, c.rock, std::clamp((slope - 0.18f) / 0.14f, 0.f, 1.f));
    col =
        glm::mix(col, c.snow, std::clamp((h / top - 0.88f) / 0.06f, 0.f, 1.f) * (slope < 0.3f ? 1.f : 0.3f));
    // A very low level stands for no water at all; the map painter starts from -1e9 when it finds
    // none.
    if (waterLevel > -1e8f) {
        float above = h - waterLevel;
        // Full sand up to 0.4 above the water, fading out by 1.2. Below the surface the earlier
        // layers are replaced, starting again from sand, so the colour does not jump at the
        // shoreline.
        col = glm::mix(col, c.sand, std::clamp(1.f - (above - 0.4f) / 0.8f, 0.f, 1.f));
        if (above < 0.f) col = glm::mix(c.sand, c.lakeBed, std::clamp(-above / 2.5f, 0.f, 1.f));
    }
    return col * (0.97f + grain * 0.06f);
}

// Cuts the heightfield into chunks, each holding every detail level and a bounding box. A
// resolution under 2 or too few heights gives an empty list.
std::vector<TerrainChunk> TerrainMesh(const std::vector<float>& heights, int resolution, glm::vec3 size,
                                      float waterLevel, const TerrainColours& c, int maxCells,
                                      int chunkCells) {
    std::vector<TerrainChunk> chunks;
    if (resolution < 2 ||
        heights.size() < static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution))
        return chunks;
    const int cellsIn = resolution - 1;
    // Rounds up, so the grid never exceeds maxCells, which must be positive: 300 cells with a
    // limit of 256 take every second sample and give 150.
    const int step = std::max(1, (cellsIn + maxCells - 1) / maxCells);
    const int cells = cellsIn / step;
    const float dx = size.x / static_cast<float>(cellsIn), dz = size.z / static_cast<float>(cellsIn);
    auto H = [&](int i, int j) {
        i = std::clamp(i, 0, resolution - 1);
        j = std::clamp(j, 0, resolution - 1);
        return heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(resolution) +
                       static_cast<std::size_t>(i)];
    };
    // `i` and `j` are samples of the full heightfield, not cells of the thinned grid, so callers
    // multiply by `step` first.
    auto P = [&](int i, int j) {
        return glm::vec3(static_cast<float>(i) * dx, H(i, j), static_cast<float>(j) * dz);
    };
    const float top = std::max(size.y, 1e-3f);
    auto colourAt = [&](glm::vec3 centre, glm::vec3 n, int i, int j) {
        // Large soft patches of meadow, and a faint grain so the facets still read.
        float patch = SmoothNoise(centre.x / 14.f, centre.z / 14.f, 3) * 0.7f +
                      SmoothNoise(centre.x / 5.f, centre.z / 5.f, 4) * 0.3f;
        return TerrainColour(centre.y, 1.f - n.y, top, waterLevel, c, patch, Hash01(i, j, 11));
    };
    // Zero would keep the loops below from advancing.
    chunkCells = std::max(1, chunkCells);
    for (int c0j = 0; c0j < cells; c0j += chunkCells)
        for (int c0i = 0; c0i < cells; c0i += chunkCells) {
            TerrainChunk chunk;
            // Starts inside out, so the first vertex sets both corners.
            chunk.min = glm::vec3(1e30f);
            chunk.max = glm::vec3(-1e30f);
            const int c1i = std::min(cells, c0i + chunkCells), c1j = std::min(cells, c0j + chunkCells);
            for (int lod = 0; lod < kTerrainLods; ++lod) {
                MeshData& m = chunk.lods[lod];
                const int k = 1 << lod;  // cells of the full grid per cell of this level
                for (int cj = c0j; cj < c1j; cj += k)
                    for (int ci = c0i; ci < c1i; ci += k) {
                        int i = ci * step, j = cj * step;
                        // Shortens the last cell to end at the chunk's edge: six cells at k = 4
                        // become one of 4 and one of 2. Each level thus covers the same ground.
                        const int s2 = std::min(k, c1i - ci) * step, t2 = std::min(k, c1j - cj) * step;
                        glm::vec3 a = P(i, j), b = P(i + s2, j), cc = P(i + s2, j + t2), d = P(i, j + t2);
                        // Split like the collider's cells, along (i+1, j)-(i, j+1), so feet meet the drawn
                        // ground.
                        const glm::vec3 tris[2][3] = {{a, d, b}, {b, d, cc}};
                        for (int t = 0; t < 2; ++t) {
                            const glm::vec3* v = tris[t];
                            glm::vec3 n = glm::normalize(glm::cross(v[1] - v[0], v[2] - v[0]));
                            // One colour for the whole triangle, taken at its centre; ci * 2 + t
                            // gives the two halves of a cell different grain.
                            glm::u8vec4 col = Rgb(colourAt((v[0] + v[1] + v[2]) / 3.f, n, ci * 2 + t, cj));
                            for (int q = 0; q < 3; ++q) {
                                m.vertices.push_back({v[q], n, {v[q].x / size.x, v[q].z / size.z}, col});
                                chunk.min = glm::min(chunk.min, v[q]);
                                chunk.max = glm::max(chunk.max, v[q]);
                            }
                        }
                    }
                // A skirt hanging from the chunk's rim hides the cracks where a coarse
                // chunk meets a fine one.
                auto skirt = [&](glm::vec3 p0, glm::vec3 p1, glm::vec3 outward) {
                    const float drop = 1.5f;
                    glm::vec3 q0 = p0 - glm::vec3(0, drop, 0), q1 = p1 - glm::vec3(0, drop, 0);
                    glm::u8vec4 col = Rgb(c.grass * 0.8f);
                    glm::vec3 quad[6] = {p0, q0, p1, p1, q0, q1};
                    // Opposite sides are walked in the same direction, so one of each pair comes
                    // out facing inward; swapping two corners in both triangles turns it round.
                    if (glm::dot(glm::cross(q0 - p0, p1 - p0), outward) < 0.f) {
                        std::swap(quad[1], quad[2]);
                        std::swap(quad[4], quad[5]);
                    }
                    for (glm::vec3 v : quad) m.vertices.push_back({v, outward, {0, 0}, col});
                };
                // Steps by the same `k` as the surface, so the skirt's top edge follows this
                // level's rim exactly.
                for (int ci = c0i; ci < c1i; ci += k) {
                    const int s2 = std::min(k, c1i - ci) * step;
                    skirt(P(ci * step, c0j * step), P(ci * step + s2, c0j * step), {0, 0, -1});
                    skirt(P(ci * step, c1j * step), P(ci * step + s2, c1j * step), {0, 0, 1});
                }
                for (int cj = c0j; cj < c1j; cj += k) {
                    const int t2 = std::min(k, c1j - cj) * step;
                    skirt(P(c0i * step, cj * step), P(c0i * step, cj * step + t2), {-1, 0, 0});
                    skirt(P(c1i * step, cj * step), P(c1i * step, cj * step + t2), {1, 0, 0});
                }
            }
            chunks.push_back(std::move(chunk));
        }
    return chunks;
}

// A level grid centred on the origin, size.y running along z. Texture coordinates are distances,
// not 0 to 1, so the pattern keeps its scale on a lake of any size.
MeshData WaterMesh(glm::vec2 size, int cells, const std::function<float(float, float)>& depthAt) {
    MeshData m;
    cells = std::max(1, cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            float x = (static_cast<float>(i) / static_cast<float>(cells) - 0.5f) * size.x;
            float z = (static_cast<float>(j) / static_cast<float>(cells) - 0.5f) * size.y;
            // Alpha carries the depth: 0 at the shore or over land, full from 4 units down, so a
            // depth of 1 gives 63. Without a depth function the water counts as deep everywhere.
            float depth = depthAt ? std::clamp(depthAt(x, z) / 4.f, 0.f, 1.f) : 1.f;
            m.vertices.push_back(
                {{x, 0, z}, {0, 1, 0}, {x, z}, {255, 255, 255, static_cast<std::uint8_t>(depth * 255.f)}});
        }
    const auto w = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
            std::uint32_t a = j * w + i, b = a + 1, c = a + w, d = c + 1;
            Tri(m, a, c, b);
            Tri(m, b, c, d);
        }
    return m;
}

}  // namespace wildkin::render
