/*
 * Turns terrain heights, water rectangles and the boxes of static colliders into a tiled Detour
 * mesh, then answers path, straight-run and area queries on it and steers single walkers along the
 * paths. Build copies the scene into an Input on the calling thread, lets several threads run
 * BuildTile on separate tiles, and joins them before it adds the results to the mesh. Only a
 * complete build is stored in data_ and made current, so queries see a whole mesh or none.
 * NavRoute fetches the current mesh on each call, keeps the corners of its last plan and falls
 * back to the goal when it has none.
 */
#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/WaterSurface.h"

namespace engine {

namespace {

// Longest run of polygons a search may return; findPath gives the start of the way when the whole
// does not fit.
constexpr int kMaxPathPolys = 256;
// The start point takes one of these places too.
constexpr int kMaxCorners = 32;
constexpr float kSearch[3] = {2.f, 4.f, 2.f};  // how far off the mesh an end may lie
constexpr float kBelowGround = 1.f;            // obstacles reach this far under their bounds
constexpr float kAboveGround = 20.f;           // the heightfield's room above the highest ground

// The mesh that last finished building. It may since have been disabled or lost its data, so
// readers go through active(), which checks both.
Ref<NavMesh>& Current() {
    static Ref<NavMesh> mesh;
    return mesh;
}

// What a tile is built from, copied on the frame thread so the workers read nothing live.
struct Ground {
    // The terrain's corner in world space; sample (i, j) stands at base.x + i * cell, base.z + j *
    // cell.
    glm::vec3 base{0.f};
    int n = 0;
    float cell = 1.f;
    std::vector<float> h;  // world heights, row by row along z

    // Indices past the edge read the nearest border sample, so padded tiles and slope lookups may
    // ask outside the terrain. Needs n of at least 1 and n * n heights in h.
    [[nodiscard]] float At(int i, int j) const {
        i = std::clamp(i, 0, n - 1);
        j = std::clamp(j, 0, n - 1);
        return h[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
    }
    // Degrees from level at world (x, z), from the cell's corner heights.
    [[nodiscard]] float SlopeAt(float x, float z) const {
        const int i = static_cast<int>(std::floor((x - base.x) / cell));
        const int j = static_cast<int>(std::floor((z - base.z) / cell));
        // Averages the rise along the cell's two opposite edges. With cell 2 and heights 0, 0 at i
        // and 2, 2 at i + 1, dx is (2 + 2) * 0.5 / 2 = 1, which is 45 degrees when dz is 0. Beyond
        // the last sample both ends clamp to the same height and the slope along that axis is 0.
        const float dx = (At(i + 1, j) - At(i, j) + At(i + 1, j + 1) - At(i, j + 1)) * 0.5f / cell;
        const float dz = (At(i, j + 1) - At(i, j) + At(i + 1, j + 1) - At(i + 1, j)) * 0.5f / cell;
        return glm::degrees(std::atan(std::sqrt(dx * dx + dz * dz)));
    }
};

// A water rectangle seen from above: the second component of lo and hi is world z, while y is the
// height of the surface.
struct Pool {
    glm::vec2 lo, hi;
    float y;
};

// Filled by Build before a worker starts and only read after that, which is why the workers share
// it without a lock.
struct Input {
    Ground ground;
    std::vector<Pool> water;
    std::vector<Bounds> obstacles;
    float minY = 0.f, maxY = 0.f;
};

// A tile's result. Null data means there is nothing to add; otherwise it is Detour's own
// allocation, owned by whoever holds this until addTile takes it over.
struct TileOut {
    int tx = 0, tz = 0;
    unsigned char* data = nullptr;
    int size = 0;
};

// Here too lo.y and hi.y are world z. Edges that merely touch count as overlapping.
bool Overlaps(glm::vec2 lo, glm::vec2 hi, float x0, float z0, float x1, float z1) {
    return lo.x <= x1 && hi.x >= x0 && lo.y <= z1 && hi.y >= z0;
}

// Appends a box as 8 corners and 12 triangles marked unwalkable, so it fills space in the
// heightfield and blocks clearance without offering its top as ground. One area is pushed per
// triangle, because the rasterizer reads tris and areas in step.
void AddBox(const Bounds& b, std::vector<float>& verts, std::vector<int>& tris,
            std::vector<unsigned char>& areas) {
    const glm::vec3 lo = b.min() - glm::vec3(0.f, kBelowGround, 0.f), hi = b.max();
    const int base = static_cast<int>(verts.size() / 3);
    // The bits of k choose the side on each axis: k = 5 is binary 101, giving hi.x, lo.y, hi.z.
    // kFaces relies on this numbering.
    for (int k = 0; k < 8; ++k) {
        verts.push_back((k & 1) ? hi.x : lo.x);
        verts.push_back((k & 2) ? hi.y : lo.y);
        verts.push_back((k & 4) ? hi.z : lo.z);
    }
    static constexpr int kFaces[12][3] = {{0, 4, 1}, {1, 4, 5}, {2, 3, 6}, {3, 7, 6}, {0, 1, 2}, {1, 3, 2},
                                          {4, 6, 5}, {5, 6, 7}, {0, 2, 4}, {2, 6, 4}, {1, 5, 3}, {3, 5, 7}};
    for (const auto& f : kFaces) {
        for (int v : f) tris.push_back(base + v);
        areas.push_back(RC_NULL_AREA);
    }
}

}  // namespace

struct NavMesh::Data {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    // Lives with the built data, so each rebuild may log one failed path again.
    mutable bool warned = false;

    ~Data() {
        // The query keeps a pointer to the mesh, so it goes first. Both calls accept null, which a
        // half-finished build leaves here.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

void NavMesh::Reflect(TypeInfo<NavMesh>& t) {
    using N = NavMesh;
    t.field("cellSize", &N::cellSize)
        .field("cellHeight", &N::cellHeight)
        .field("tileSize", &N::tileSize)
        .field("agentRadius", &N::agentRadius)
        .field("agentHeight", &N::agentHeight)
        .field("agentClimb", &N::agentClimb)
        .field("maxSlope", &N::maxSlope)
        .field("steepSlope", &N::steepSlope)
        .field("deepWater", &N::deepWater)
        .field("shallowCost", &N::shallowCost)
        .field("steepCost", &N::steepCost)
        .field("threads", &N::threads);
}

// Defined here and not in the header, because unique_ptr needs the complete Data type to destroy
// it.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

NavMesh* NavMesh::active() {
    NavMesh* m = Current().get();
    // A disabled mesh counts as none, so routes go straight to their goals until it is enabled
    // again.
    return m && m->built() && m->isActiveAndEnabled() ? m : nullptr;
}

bool NavMesh::built() const {
    return data_ && data_->query;
}

void NavMesh::Start() {
    Build();
}

void NavMesh::OnDestroy() {
    // Another mesh may have become current since; that one is left in place.
    if (Current().get() == this) Current().reset();
    data_.reset();
}

namespace {

// One tile: its terrain cells, the obstacles and water over it, through Recast's steps.
TileOut BuildTile(const Input& in, const rcConfig& base, const NavMesh& s, int tx, int tz) {
    TileOut out{tx, tz, nullptr, 0};
    // A private copy: the bounds differ per tile and base is shared between threads.
    rcConfig cfg = base;
    const float tile = static_cast<float>(cfg.tileSize) * cfg.cs;
    // Each tile is built with a margin of its neighbours' ground, so erosion and regions at the
    // seam see what lies beyond. With the default settings the border is 4 cells of 0.5 m, so tile
    // 1 covers x from 62 to 130 m instead of 64 to 128.
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = in.ground.base.x + static_cast<float>(tx) * tile - pad;
    cfg.bmin[2] = in.ground.base.z + static_cast<float>(tz) * tile - pad;
    cfg.bmax[0] = in.ground.base.x + static_cast<float>(tx + 1) * tile + pad;
    cfg.bmax[2] = in.ground.base.z + static_cast<float>(tz + 1) * tile + pad;
    cfg.bmin[1] = in.minY;
    cfg.bmax[1] = in.maxY;
    const float x0 = cfg.bmin[0], z0 = cfg.bmin[2], x1 = cfg.bmax[0], z1 = cfg.bmax[2];

    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    // The terrain's cells under the tile, split as the terrain splits them.
    const Ground& g = in.ground;
    // Rounds outwards to whole terrain cells and clips to the samples that exist, so the ground
    // covers the padded tile wherever there is terrain.
    const int i0 = std::max(0, static_cast<int>(std::floor((x0 - g.base.x) / g.cell)));
    const int j0 = std::max(0, static_cast<int>(std::floor((z0 - g.base.z) / g.cell)));
    const int i1 = std::min(g.n - 1, static_cast<int>(std::ceil((x1 - g.base.x) / g.cell)));
    const int j1 = std::min(g.n - 1, static_cast<int>(std::ceil((z1 - g.base.z) / g.cell)));
    // The tile lies beyond the terrain; it returns without data and is skipped later.
    if (i1 <= i0 || j1 <= j0) return out;
    const int w = i1 - i0 + 1;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            verts.push_back(g.base.x + static_cast<float>(i) * g.cell);
            verts.push_back(g.At(i, j));
            verts.push_back(g.base.z + static_cast<float>(j) * g.cell);
        }
    for (int j = 0; j < j1 - j0; ++j)
        for (int i = 0; i < i1 - i0; ++i) {
            // Wound so that the normals point up, which the slope test needs to accept a triangle.
            // In a row of w = 3 samples the first cell has a = 0, b = 1, c = 3, d = 4.
            const int a = j * w + i, b = a + 1, c = a + w, d = c + 1;
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
    const int terrainTris = static_cast<int>(tris.size() / 3);
    areas.resize(static_cast<std::size_t>(terrainTris));
    rcContext ctx(false);
    // The areas start as 0, the null area, and this marks only triangles gentler than maxSlope. It
    // runs before the boxes are appended, so their flat tops are not marked as ground.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), static_cast<int>(verts.size() / 3),
                            tris.data(), terrainTris, areas.data());
    std::vector<const Bounds*> here;
    for (const Bounds& b : in.obstacles)
        if (Overlaps({b.min().x, b.min().z}, {b.max().x, b.max().z}, x0, z0, x1, z1)) {
            AddBox(b, verts, tris, areas);
            here.push_back(&b);
        }
    std::vector<const Pool*> pools;
    for (const Pool& p : in.water)
        if (Overlaps(p.lo, p.hi, x0, z0, x1, z1)) pools.push_back(&p);

    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Shared exit for success and failure. The free calls accept null, so it can run after any
    // step, and out carries data only if the last step filled it.
    const auto done = [&] {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
        return out;
    };
    const int nt = static_cast<int>(tris.size() / 3);
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                              areas.data(), nt, *hf, cfg.walkableClimb))
        return done();
    // The order matters: this filter may make spans walkable again when they are a small step
    // above walkable ground, and the next two then remove ledges and places with too little
    // headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    chf = rcAllocCompactHeightfield();
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return done();
    // Obstacles stand on the ground whatever their shape's underside does.
    for (const Bounds* b : here) {
        const glm::vec3 lo = b->min() - glm::vec3(0.f, kBelowGround, 0.f), hi = b->max();
        // Clears the floor spans that lie within the lowered box, so ground beneath a raised
        // underside is blocked up to kBelowGround below it.
        rcMarkBoxArea(&ctx, &lo.x, &hi.x, RC_NULL_AREA, *chf);
    }
    // Water and slopes, before the erosion so the agent keeps its radius from deep water too.
    for (int z = 0; z < chf->height; ++z)
        for (int x = 0; x < chf->width; ++x) {
            const rcCompactCell& cell = chf->cells[x + z * chf->width];
            const float wx = chf->bmin[0] + (static_cast<float>(x) + 0.5f) * chf->cs;
            const float wz = chf->bmin[2] + (static_cast<float>(z) + 0.5f) * chf->cs;
            // Stands for no water: the depth then comes out hugely negative and the cell is judged
            // by slope alone.
            float surface = -1e30f;
            // Where pools overlap, the highest surface counts.
            for (const Pool* p : pools)
                if (wx >= p->lo.x && wx <= p->hi.x && wz >= p->lo.y && wz <= p->hi.y)
                    surface = std::max(surface, p->y);
            // Taken from the terrain's shape, so one answer serves all spans in the column.
            const bool steep = g.SlopeAt(wx, wz) > s.steepSlope;
            for (unsigned k = cell.index, e = cell.index + cell.count; k < e; ++k) {
                unsigned char& area = chf->areas[k];
                // Already ruled out by slope, headroom or an obstacle; setting an area below would
                // make it walkable again.
                if (area == RC_NULL_AREA) continue;
                // Water surface minus floor height. With the surface at 10, bmin at 5 and cells
                // 0.2 high, a span at 20 has its floor at 9 and depth 1, too deep by default; one
                // at 24 has depth 0.2 and is shallow. Shallow is tested before steep, so a steep
                // bank under water gets the shallow cost.
                const float depth = surface - (chf->bmin[1] + static_cast<float>(chf->spans[k].y) * chf->ch);
                if (depth > s.deepWater)
                    area = RC_NULL_AREA;
                else if (depth > 0.05f)
                    area = NavMesh::kShallow;
                else
                    area = steep ? NavMesh::kSteep : NavMesh::kGround;
            }
        }
    // Monotone partitioning needs no distance field, so none is built. The border cells are kept
    // out of the regions here.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
        !rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return done();
    cset = rcAllocContourSet();
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return done();
    pmesh = rcAllocPolyMesh();
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) || pmesh->npolys == 0)
        return done();
    dmesh = rcAllocPolyMeshDetail();
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return done();
    // Flag 1 is the bit the query filter asks for in Build; a polygon without it would not be
    // found by a search.
    for (int k = 0; k < pmesh->npolys; ++k) pmesh->flags[k] = pmesh->areas[k] == RC_NULL_AREA ? 0 : 1;

    dtNavMeshCreateParams p;
    // The zeros also say that there are no off-mesh links, user id or tile layer.
    std::memset(&p, 0, sizeof p);
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the fields of the same names in cfg, which count cells.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = tz;
    // The bounds come from the polygon mesh, which has the border taken off again; those in cfg
    // would still include the padding and the tiles would not line up.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    // Detour packs everything into its own block, so the Recast meshes can be freed straight
    // afterwards.
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) out.data = nullptr;
    return done();
}

}  // namespace

bool NavMesh::Build() {
    const auto t0 = std::chrono::steady_clock::now();
    // The old mesh goes first, so a failed rebuild leaves this component without one and queries
    // report that.
    data_.reset();
    tiles_ = polygons_ = 0;
    TerrainCollider* terrain = TerrainCollider::activeTerrain();
    if (!terrain || terrain->resolution() < 2 || cellSize <= 0.f || cellHeight <= 0.f ||
        tileSize < cellSize * 8.f) {
        Log::Warning("NavMesh on \"" + name() +
                     "\": no terrain to build on (or no sensible cell and tile sizes)");
        return false;
    }
    Physics::SyncTransforms();
    Input in;
    Ground& g = in.ground;
    g.base = terrain->transform()->position();
    g.n = terrain->resolution();
    g.cell = terrain->terrain.size.x / static_cast<float>(g.n - 1);
    g.h = terrain->heights();
    // The terrain's heights are relative to its transform; the tiles work in world heights.
    for (float& y : g.h) y += g.base.y;
    const auto [lo, hi] = std::minmax_element(g.h.begin(), g.h.end());
    // One height range for all tiles. Ground from 3 to 40 gives 1 to 60, and the parts of
    // obstacles outside it are clipped.
    in.minY = *lo - kBelowGround - 1.f;
    in.maxY = *hi + kAboveGround;
    for (const WaterSurface* w : Scene::Active().FindObjectsOfType<WaterSurface>()) {
        if (!w->isActiveAndEnabled()) continue;
        const glm::vec3 c = w->transform()->position();
        in.water.push_back({{c.x - w->size.x * 0.5f, c.z - w->size.y * 0.5f},
                            {c.x + w->size.x * 0.5f, c.z + w->size.y * 0.5f},
                            c.y});
    }
    // What never moves: no trigger, nothing carried by a body, nothing on a walker.
    for (Collider* c : Scene::Active().FindObjectsOfType<Collider>()) {
        if (c->isTrigger || !c->isActiveAndEnabled() || dynamic_cast<TerrainCollider*>(c) ||
            dynamic_cast<CharacterController*>(c) || c->attachedRigidbody() ||
            c->gameObject()->GetComponentInParent<CharacterController>())
            continue;
        const Bounds b = c->bounds();
        // A box without extent on both x and z covers no ground.
        if (b.extents.x > 0.f || b.extents.z > 0.f) in.obstacles.push_back(b);
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = cellSize;
    cfg.ch = cellHeight;
    cfg.walkableSlopeAngle = maxSlope;
    // Height and radius round up and climb rounds down, so rounding to cells does not let the
    // agent through a gap or up a step that the settings forbid.
    cfg.walkableHeight = static_cast<int>(std::ceil(agentHeight / cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(agentClimb / cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(agentRadius / cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.f / cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Region sizes count cells, so they change with cellSize: at 0.5 m, 64 cells are 16 square
    // metres. Smaller isolated patches are dropped, and regions under 400 cells are merged with a
    // neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = static_cast<int>(tileSize / cellSize);
    // Wide enough for the erosion by the agent's radius, with 3 cells to spare.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cellSize * 6.f;
    cfg.detailSampleMaxError = cellHeight;

    // The real side of a tile after rounding down to whole cells: tileSize 64 with cellSize 0.3
    // gives 213 cells, or 63.9 m. Detour must get this value, or tile positions would drift from
    // the geometry.
    const float tile = static_cast<float>(cfg.tileSize) * cellSize;
    const int tw = static_cast<int>(std::ceil(terrain->terrain.size.x / tile));
    const int th = static_cast<int>(std::ceil(terrain->terrain.size.z / tile));
    auto data = std::make_unique<Data>();
    data->mesh = dtAllocNavMesh();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    rcVcopy(params.orig, &g.base.x);
    params.tileWidth = params.tileHeight = tile;
    // Finds the bits needed to number the tiles. A polygon reference shares 32 bits between tile,
    // polygon and salt, so tiles and polygons together get at most 22. A 16 by 16 grid takes 8
    // bits, leaving 14 for 16384 polygons per tile; more than 12 tile bits are refused.
    int tileBits = 1;
    while ((1 << tileBits) < tw * th) ++tileBits;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << std::min(16, 22 - tileBits);
    if (tileBits > 12 || !data->mesh || dtStatusFailed(data->mesh->init(&params))) {
        Log::Warning("NavMesh on \"" + name() + "\": too many tiles for the level; make them larger");
        return false;
    }

    // One slot per tile, each written by a single worker, so the results need no lock and are
    // added in the same order whatever the timing.
    std::vector<TileOut> done(static_cast<std::size_t>(tw * th));
    // Hands out tile numbers; a worker that finishes early just takes the next. With tw = 16,
    // number 35 is tile x 3, z 2.
    std::atomic<int> nextTile{0};
    const auto work = [&] {
        for (int k = nextTile++; k < tw * th; k = nextTile++)
            done[static_cast<std::size_t>(k)] = BuildTile(in, cfg, *this, k % tw, k / tw);
    };
    // hardware_concurrency may return 0 when unknown; the clamp then still leaves one worker.
    const int workers =
        std::clamp(std::min(threads, static_cast<int>(std::thread::hardware_concurrency())), 1, tw * th);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too.
    for (int k = 1; k < workers; ++k) pool.emplace_back(work);
    work();
    // The workers hold references to locals of this function, and their results are read next, so
    // all must have ended by here.
    for (std::thread& t : pool) t.join();
    for (TileOut& t : done) {
        if (!t.data) continue;
        // Adding links a tile to its neighbours and changes the shared mesh, so it happens on one
        // thread. On success the mesh owns the data and frees it; on failure it is still ours.
        if (dtStatusFailed(data->mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(t.data);
            continue;
        }
        ++tiles_;
    }
    for (int k = 0; k < data->mesh->getMaxTiles(); ++k) {
        // The cast picks the public const overload of getTile. Slots without a tile have no
        // header.
        const dtMeshTile* t = static_cast<const dtNavMesh*>(data->mesh)->getTile(k);
        if (t && t->header) polygons_ += t->header->polyCount;
    }
    data->query = dtAllocNavMeshQuery();
    if (!data->query || dtStatusFailed(data->query->init(data->mesh, 2048))) {
        // Set to null after freeing, because Data's destructor frees the query again when this
        // returns.
        dtFreeNavMeshQuery(data->query);
        data->query = nullptr;
        Log::Warning("NavMesh on \"" + name() + "\": the path search could not be set up");
        return false;
    }
    data->filter.setIncludeFlags(1);
    // Costs multiply distance: 10 m of shallow water at 3 weighs as much as 30 m of dry ground, so
    // a shorter dry detour wins. The search's distance estimate assumes costs of at least 1.
    data->filter.setAreaCost(kGround, 1.f);
    data->filter.setAreaCost(kShallow, shallowCost);
    data->filter.setAreaCost(kSteep, steepCost);
    data_ = std::move(data);
    Current() = this;
    buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Log::Info("NavMesh: " + std::to_string(tiles_) + " tiles, " + std::to_string(polygons_) + " polygons, " +
              std::to_string(static_cast<int>(buildSeconds_ * 1000.0)) + " ms");
    return true;
}

bool NavMesh::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const {
    corners.clear();
    if (!built()) return false;
    ++queries_;
    const dtNavMeshQuery& q = *data_->query;
    const dtQueryFilter& f = data_->filter;
    dtPolyRef a = 0, b = 0;
    float sa[3], sb[3];
    // Moves each end to the closest point on the mesh within kSearch; the reference stays 0 when
    // there is none. The glm vectors are passed as three consecutive floats.
    q.findNearestPoly(&from.x, kSearch, &f, &a, sa);
    q.findNearestPoly(&to.x, kSearch, &f, &b, sb);
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    // When b cannot be reached, this still returns the way to the polygon nearest to it, so n is
    // above 0 and the last polygon is not b.
    if (a && b) q.findPath(a, b, sa, sb, &f, polys, &n, kMaxPathPolys);
    if (n == 0) {
        if (!data_->warned) {
            data_->warned = true;
            Log::Info("NavMesh: no path from (" + std::to_string(from.x) + ", " + std::to_string(from.z) +
                      ") to (" + std::to_string(to.x) + ", " + std::to_string(to.z) +
                      "); walkers head straight for their goals where there is none");
        }
        return false;
    }
    // A goal that cannot be reached: as near to it as the mesh goes.
    if (polys[n - 1] != b) q.closestPointOnPoly(polys[n - 1], sb, sb, nullptr);
    // Pulls the chain of polygons tight into the few points where the path bends. The first is the
    // start itself, moved onto the mesh.
    float straight[kMaxCorners * 3];
    int m = 0;
    q.findStraightPath(sa, sb, polys, n, straight, nullptr, nullptr, &m, kMaxCorners);
    for (int k = 0; k < m; ++k)
        corners.emplace_back(straight[k * 3], straight[k * 3 + 1], straight[k * 3 + 2]);
    return !corners.empty();
}

std::optional<float> NavMesh::ClearAhead(glm::vec3 from, glm::vec3 direction, float reach) const {
    if (!built()) return std::nullopt;
    ++queries_;
    const dtNavMeshQuery& q = *data_->query;
    dtPolyRef a = 0;
    float sa[3];
    q.findNearestPoly(&from.x, kSearch, &data_->filter, &a, sa);
    if (!a) return std::nullopt;
    direction.y = 0.f;
    // Without a horizontal direction there is nothing to normalize, and dividing by its zero
    // length would give NaN.
    if (glm::dot(direction, direction) < 1e-8f) return 0.f;
    // Starts from the point on the mesh, not from `from`, which may lie up to kSearch away.
    const glm::vec3 end = glm::vec3(sa[0], sa[1], sa[2]) + glm::normalize(direction) * reach;
    float t = 0.f, normal[3];
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    q.raycast(a, sa, &end.x, &data_->filter, &t, normal, path, &n, kMaxPathPolys);
    // t is the fraction of the ray before a wall, or a huge value when it meets none. With reach
    // 10, t = 0.35 gives 3.5 m.
    return t > 1.f ? reach : t * reach;
}

int NavMesh::AreaAt(glm::vec3 p) const {
    if (!built()) return 0;
    // A tighter box than kSearch, so a point well away from the mesh reads as off it instead of
    // borrowing a distant polygon's area.
    const float near[3] = {0.5f, 2.f, 0.5f};
    dtPolyRef r = 0;
    float at[3];
    data_->query->findNearestPoly(&p.x, near, &data_->filter, &r, at);
    unsigned char area = 0;
    if (!r || dtStatusFailed(data_->mesh->getPolyArea(r, &area))) return 0;
    return area;
}

ENGINE_COMPONENT(NavMesh);

// --- NavRoute -------------------------------------------------------------------------

namespace {
// Horizontal length; height is ignored so that a goal or walker above the mesh surface does not
// seem farther off.
float Flat(glm::vec3 d) {
    return std::sqrt(d.x * d.x + d.z * d.z);
}
}  // namespace

void NavRoute::Clear() {
    corners_.clear();
    next_ = 0;
    // Far enough in the past that the next call to Next may plan at once.
    plannedAt_ = -1e9f;
}

glm::vec3 NavRoute::Next(glm::vec3 from, glm::vec3 goal) {
    const NavMesh* nav = NavMesh::active();
    if (!nav) {
        // Drops the old corners, so onPath() turns false and a mesh that appears later gets a
        // fresh plan.
        corners_.clear();
        return goal;
    }
    const float now = Time::time;
    // The tolerance grows with distance: a goal 40 m off may shift 10 m before a new plan, one 2 m
    // off only 1 m.
    const bool moved = Flat(goal - planned_) > std::max(1.f, 0.25f * Flat(goal - from));
    // A failed plan leaves the corners empty, so it is tried again, but only once every replan
    // seconds.
    if ((corners_.empty() || moved) && now - plannedAt_ >= replan) {
        plannedAt_ = now;
        planned_ = goal;
        next_ = 0;
        nav->FindPath(from, goal, corners_);
    }
    if (corners_.empty()) return goal;
    // The first corner is where the walk began; a corner is passed when the walker is at it.
    while (next_ + 1 < corners_.size() && Flat(corners_[next_] - from) < 0.75f) ++next_;
    // On the last leg the live goal is returned instead of the stored corner, so shifts too small
    // for a new plan are still followed.
    if (next_ + 1 >= corners_.size()) return goal;
    return corners_[next_];
}

}  // namespace engine
