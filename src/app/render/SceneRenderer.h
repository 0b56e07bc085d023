#pragma once
// Draws the 3D world for every enabled camera, in increasing depth: sky, terrain,
// primitive meshes, trees and rocks, animals, contact shadows (on the ground only),
// then water and other see-through surfaces, and the senses view's glows on top.
// With anti-aliasing on, the world is drawn multisampled offscreen and resolved into
// the window; a quality preset below full resolution draws it smaller offscreen and
// stretches it into the window (see ui/Quality.h for what each preset draws).
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/render/AnimalBatch.h"
#include "app/render/GlMesh.h"
#include "app/render/Textures.h"
#include "platform/core/Object.h"
#include "platform/ui/Quality.h"

namespace engine {
class Camera;
class TerrainCollider;
class SceneObject;
class WaterSurface;
class Tree;
class Rock;
class Model;
class AnimalModel;
}  // namespace engine

namespace wildkin::render {

class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL context. False with *error when a shader fails.
    bool Init(std::string* error);
    // Draws into the current framebuffer, width x height pixels.
    void Render(int width, int height);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int propCells = 0;    // cells of trees and rocks drawn (near + far)
        int nearAnimals = 0;  // animals at full detail, batched by coat texture
        int farAnimals = 0;   // animals of coarse parts in plain colours, in one batch
    };
    [[nodiscard]] const Stats& stats() const noexcept { return stats_; }
    TextureCache& textures() noexcept { return textures_; }

    // Forget cached meshes (a new scene was loaded).
    void DropCaches();

    // An offscreen framebuffer the world is drawn into.
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };

  private:
    struct Lighting;
    struct View;
    struct Cached {
        std::size_t key = 0;
        GpuMesh mesh;
    };
    void Collect();
    void DrawCamera(const engine::Camera& cam, int width, int height);
    void DrawSky(const View& v);
    void DrawTerrain(const View& v);
    void DrawMeshes(const View& v, bool transparent);
    void DrawProps(const View& v);
    void DrawParticles(const View& v);
    void DrawAnimals(const View& v);
    // A model animal near the camera, skinned on the GPU; false when it has no model.
    bool DrawModelAnimal(const View& v, engine::AnimalModel& a, const glm::mat4& world, int lod,
                         glm::vec3 glow);
    void DrawModelAnimals(const View& v);
    void DrawShadows(const View& v);
    // The near model animals' own shapes as shadows, each with how much of it shows (0..1).
    void DrawModelShadows(const View& v,
                          const std::vector<std::pair<const engine::AnimalModel*, float>>& animals);
    void DrawWater(const View& v);
    void DrawGlows(const View& v);
    // The multisampled target at this size; false (and no multisampling from then on) when
    // the driver cannot make one.
    bool EnsureTarget(int width, int height);
    void ReleaseTarget();
    // The single-sampled target the world is drawn into below full resolution.
    bool EnsureScaled(int width, int height);
    [[nodiscard]] glm::mat4 WaterModel(const engine::WaterSurface& w) const;
    // Makes `p` (lit_ or plain_) the program the drawing calls below set uniforms on.
    void BeginLit(const View& v, Program& p);
    void SetModel(const glm::mat4& model);
    void ResetSurface();
    GpuMesh& CachedMesh(std::unordered_map<engine::InstanceId, Cached>& cache, engine::InstanceId id,
                        std::size_t key, const std::function<MeshData()>& build);
    [[nodiscard]] float WaterLevelOver(const engine::TerrainCollider& t) const;
    [[nodiscard]] bool Ground(glm::vec3 at, float& height, glm::vec3& normal) const;

    Program lit_, plain_, batch_, sky_, water_, skin_;
    // Each model's levels of detail and coat on the GPU, made when first drawn.
    struct ModelGpu {
        GpuMesh lods[3];
        int lodCount = 0;
        GLuint texture = 0;
        std::unordered_map<std::string, GLuint> coats;  // other coats by name; 0: none
        ModelGpu() = default;
        ModelGpu(const ModelGpu&) = delete;
        ModelGpu& operator=(const ModelGpu&) = delete;
        ~ModelGpu();
    };
    ModelGpu& GpuModel(const engine::Model& m);
    // The coat the animal wears: its chosen one (look.bodyTexture) when the model has it.
    GLuint CoatOf(const engine::AnimalModel& a, ModelGpu& gpu);
    std::unordered_map<const engine::Model*, std::unique_ptr<ModelGpu>> models_;
    // Near model animals this frame: drawn one by one after the gathering loop.
    struct NearModel {
        engine::AnimalModel* animal;
        glm::mat4 world;
        int lod;
        glm::vec3 glow;
    };
    std::vector<NearModel> nearModels_;
    // Far model animals, skinned on the CPU at their coarsest detail into one mesh per coat,
    // drawn by the batch shader so that each keeps its own flash (hurt, tint).
    struct FarModelBatch {
        GLuint texture = 0;
        std::vector<CoatVertex> vertices;
        std::vector<std::uint32_t> indices;
        GpuMesh mesh;
    };
    std::vector<FarModelBatch> farModels_;
    std::vector<glm::mat4> skinScratch_;
    Program* cur_ = &lit_;
    GpuMesh box_, sphere_, cylinder_, cone_, capsule_, plane_;
    // Particles: every living one of a frame in one mesh, one draw (rain and snow are thousands).
    MeshData particleShape_, particleBatch_;
    GpuMesh particleMesh_;
    // Animal parts near and far and the shadow disc, on the CPU for the per-frame batches.
    MeshData nearSphereData_, nearLimbData_, nearConeData_;
    MeshData farSphereData_, farLimbData_, farConeData_, boxData_, discData_;
    GpuMesh animalBatch_, shadowBatch_, glowBatch_;  // rebuilt every frame from what is in view
    std::vector<GpuMesh> nearBatches_;               // one per coat texture, rebuilt every frame
    AnimalBatches nearScratch_;
    MeshData batchScratch_;
    GLuint emptyVao_ = 0;
    TextureCache textures_;
    struct TerrainCached {
        std::size_t key = 0;
        struct Chunk {
            GpuMesh lods[3];
            glm::vec3 min, max;
        };
        std::vector<Chunk> chunks;
    };
    std::unordered_map<engine::InstanceId, TerrainCached> terrainCache_;
    std::unordered_map<engine::InstanceId, Cached> waterCache_;
    Target msaa_, scaled_;
    int samples_ = 0;                  // 0: no multisampling
    engine::QualityPreset quality_{};  // this frame's
    float drawScale_ = 1.f;            // world pixels per window pixel this frame
    float desaturate_ = 0.f;
    // Trees and rocks in square cells of the ground, each a world-space mesh at two
    // details, rebuilt only when one of its props changes.
    struct PropCell {
        std::size_t key = 0;
        GpuMesh lods[2];
        glm::vec3 min{0.f}, max{0.f};
    };
    struct PropCellWork {
        std::size_t key = 0;
        std::vector<const engine::Tree*> trees;
        std::vector<const engine::Rock*> rocks;
    };
    std::unordered_map<std::uint64_t, PropCell> propCells_;
    std::unordered_map<std::uint64_t, PropCellWork> propWork_;
    std::unordered_map<engine::InstanceId, GpuMesh> fadedTrees_;  // meshes of the crowns faded now
    void DrawFadedTrees(const View& v, const std::vector<const engine::Tree*>& faded);
    Stats stats_;
    long frames_ = 0;
    bool ready_ = false;

    // What this frame draws, gathered once for all cameras.
    struct Scene;
    std::unique_ptr<Scene> scene_;
};

}  // namespace wildkin::render
