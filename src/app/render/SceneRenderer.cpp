/*
 * Draws the game world with OpenGL, one frame per Render call. The scene's components are gathered
 * once into per-type lists, then each camera draws those lists in a fixed order: ground, props,
 * solid meshes, animals, sky, shadows, water, see-through meshes, particles, glows. The order
 * matters, because passes hand on the depth buffer, stencil marks and the current shader program,
 * which BeginLit sets and the helpers write to. Meshes that are costly to build stay in caches
 * keyed by hashes of their inputs. Nothing is drawn until Init has succeeded.
 */
#include "app/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "app/render/Culling.h"
#include "app/render/Procedural.h"
#include "app/render/Shaders.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Rock.h"
#include "platform/render/SeasonLook.h"
#include "platform/render/Senses.h"
#include "platform/render/Skybox.h"
#include "platform/render/TerrainLook.h"
#include "platform/render/Tree.h"
#include "platform/render/WaterSurface.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Screen.h"

namespace wildkin::render {

using engine::TypeOf;

// What the lit, sky and water shaders need to know about the scene's light. Collect starts each
// frame from these defaults, so a scene without a Light, Skybox or SeasonLook still draws with
// sensible values.
struct SceneRenderer::Lighting {
    // The way the light travels, not the way to the sun: DrawSky negates it to place the sun, and
    // shadows are pushed along it.
    glm::vec3 dir{0.4f, -0.8f, 0.45f};
    glm::vec3 color{1.f, 0.96f, 0.88f};
    glm::vec3 ambientSky{0.45f, 0.52f, 0.62f};
    glm::vec3 ambientGround{0.28f, 0.25f, 0.2f};
    float shadow = 0.55f;
    struct {
        glm::vec3 zenithColor{0.26f, 0.47f, 0.78f};
        glm::vec3 horizonColor{0.72f, 0.83f, 0.92f};
        glm::vec3 groundColor{0.42f, 0.45f, 0.42f};
        float sunSize = 1.f, fogStart = 60.f, fogEnd = 260.f;
    } sky;                  // colours and fog (the defaults when the scene has no Skybox)
    glm::vec3 season{0.f};  // snow, autumn, wetness (engine::SeasonLook)
};

// One frame's worth of components, sorted by type so that the passes need not search the scene
// again. The pointers are borrowed from the engine's objects and are refilled by Collect at the
// start of each Render, so they must not be kept beyond the frame.
struct SceneRenderer::Scene {
    Lighting light;
    std::vector<engine::TerrainCollider*> terrains;
    std::vector<engine::MeshRenderer*> meshes;
    std::vector<engine::Tree*> trees;
    std::vector<engine::Rock*> rocks;
    std::vector<engine::AnimalModel*> animals;
    std::vector<engine::WaterSurface*> water;
    std::vector<engine::ParticleEffect*> particles;
};

// Everything a pass needs to know about the camera being drawn. DrawCamera builds one on its stack
// and hands it down, so two cameras in a frame can differ in mask, frustum and distance while they
// share the collected scene.
struct SceneRenderer::View {
    glm::mat4 view, proj, viewProj;
    glm::vec3 eye;
    Frustum frustum;
    float viewDistance = 300.f;  // props, animals and meshes further off are not drawn
    // One bit per layer; -1 has every bit set and so shows all layers.
    int mask = -1;
    engine::QualityPreset quality{};

    // Tests the frustum alone, without the view distance. Animals, particles and shadow blobs use
    // it because they set their own limits or have none.
    [[nodiscard]] bool Visible(glm::vec3 c, float r) const { return frustum.SphereVisible(c, r); }
    // In the frustum and within the view distance.
    [[nodiscard]] bool InView(glm::vec3 c, float r) const {
        // The distance is measured to the near edge of the sphere, so a large object does not
        // vanish while part of it is in range: a 10 m sphere centred 305 m away gives 295 and
        // passes a limit of 300.
        return glm::length(c - eye) - r <= viewDistance && frustum.SphereVisible(c, r);
    }
    // The layer is wrapped into 0 to 31 before the shift, since shifting an int by 32 or more is
    // undefined. Layer 33, for example, tests bit 1.
    [[nodiscard]] bool Drawn(const engine::SceneObject* o) const {
        return (mask & (1 << (o->layer & 31))) != 0;
    }
};

namespace {
// These overloads let the compiler pick the GL call from the value's type. GL writes to the
// program in use, so that program must be the one the location came from.
void Uniform(GLint loc, const glm::vec3& v) {
    glUniform3fv(loc, 1, glm::value_ptr(v));
}
void Uniform(GLint loc, const glm::vec4& v) {
    glUniform4fv(loc, 1, glm::value_ptr(v));
}
// GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
void Uniform(GLint loc, const glm::mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}
void Uniform(GLint loc, const glm::mat3& m) {
    glUniformMatrix3fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

// Folds one more value into a running hash. The old hash enters through its shifts too, so the
// order counts: the same trees hashed in another order give another key.
std::size_t HashMix(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
std::size_t HashFloat(std::size_t h, float f) {
    return HashMix(h, std::hash<float>{}(f));
}
std::size_t HashVec(std::size_t h, glm::vec3 v) {
    return HashFloat(HashFloat(HashFloat(h, v.x), v.y), v.z);
}

// The longest of the three axis columns, which is the largest axis scale whatever the rotation.
// Callers multiply a local radius by it to get a culling radius in world units.
float MaxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Turns a 0 to 1 colour into bytes, rounding to nearest: 0.5 becomes 127.5 + 0.5 = 128 and 1
// becomes 255.5, cut to 255. The clamp comes first because glows can push a colour above 1, which
// would not fit a byte.
glm::u8vec4 Byte4(glm::vec4 c) {
    c = glm::clamp(c, 0.f, 1.f) * 255.f + 0.5f;
    return glm::u8vec4(c);
}

// Props are grouped in square cells this wide: small enough that a cell's detail fits
// all its trees, large enough that the forest is a few dozen draws.
constexpr float kPropCell = 48.f;
// Nearer than this (to a cell's bounds) trees and rocks get their full build.
constexpr float kPropNear = 70.f;
// Contact shadows fade out over the last part of this distance.
constexpr float kShadowDistance = 90.f;
constexpr float kShapedShadowDistance = 35.f;  // animals nearer cast their own shape

// Packs both cell coordinates into one map key, x in the high half and y in the low. Going through
// uint32_t stops a negative y from spreading its sign bits over x: (-1, 2) gives
// 0xFFFFFFFF00000002, so no two cells share a key.
std::uint64_t CellId(glm::ivec2 c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) |
           static_cast<std::uint32_t>(c.y);
}
}  // namespace

// Defaulted here, after Scene is complete, because scene_ owns a Scene and code that can destroy
// it needs the full type.
SceneRenderer::SceneRenderer() = default;

namespace {
// Frees what the target holds and zeroes its names and size. After that a second call does
// nothing, and the size checks in EnsureScaled and EnsureTarget no longer match, so the target is
// made anew when next wanted.
void Release(SceneRenderer::Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

// A colour and depth-stencil target of this size (multisampled when samples > 0); false,
// and none, when the driver cannot make it.
bool Make(SceneRenderer::Target& t, int width, int height, int samples) {
    // An old target goes first, so a window resize does not leak its buffers.
    Release(t);
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    // Allocates for whichever renderbuffer is bound at the time of the call, so each call must
    // follow its own bind. Both buffers get the same sample count, which GL requires for a
    // complete framebuffer.
    auto storage = [&](GLenum format) {
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    storage(GL_RGBA8);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // The stencil part is not optional: the shadow passes read the ground marks from it.
    storage(GL_DEPTH24_STENCIL8);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // Completeness is the test of whether the driver accepts the formats and sample count. The
    // window's framebuffer is bound again before the result is used, so neither outcome leaves
    // this target bound.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Release(t);
        return false;
    }
    // The size is recorded only on success, so a failed target can never be mistaken for a
    // reusable one.
    t.width = width;
    t.height = height;
    return true;
}
}  // namespace

// Makes GL calls, so the context must still be current when the renderer is destroyed.
SceneRenderer::~SceneRenderer() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    ReleaseTarget();
    Release(scaled_);
}

void SceneRenderer::ReleaseTarget() {
    Release(msaa_);
}

// Keeps the low-resolution target at the wanted size and remakes it only when the size changes. It
// has no multisampling because GL refuses to resolve samples and stretch in the same blit, and
// Render stretches this one into the window.
bool SceneRenderer::EnsureScaled(int width, int height) {
    if (scaled_.fbo && scaled_.width == width && scaled_.height == height) return true;
    if (Make(scaled_, width, height, 0)) return true;
    engine::Log::Warning("cannot draw the world at a lower resolution on this graphics driver");
    return false;
}

// Keeps the multisampled target at the window's size. A failure sets samples_ to 0, so later calls
// return at the first line: the warning appears once and the driver is not asked again every
// frame.
bool SceneRenderer::EnsureTarget(int width, int height) {
    if (samples_ <= 0) return false;
    if (msaa_.fbo && msaa_.width == width && msaa_.height == height) return true;
    if (Make(msaa_, width, height, samples_)) return true;
    engine::Log::Warning("anti-aliasing is not available on this graphics driver; drawing without it");
    samples_ = 0;
    return false;
}

// Builds the shaders and the shared shapes; it needs a current GL context. It stops at the first
// shader that fails and leaves ready_ false, in which case Render only resets its statistics.
bool SceneRenderer::Init(std::string* error) {
    if (!lit_.Build(shaders::kLitVertex, shaders::kLitFragment, error)) return false;
    // The lit shader is one source compiled in variants by a define put in front: PLAIN for
    // terrain, props and shadows, BATCH for textured animal batches, SKIN for models posed on the
    // GPU.
    if (!plain_.Build(shaders::kLitVertex, shaders::kLitFragment, error, "#define PLAIN\n")) return false;
    if (!batch_.Build(shaders::kLitVertex, shaders::kLitFragment, error, "#define BATCH\n")) return false;
    if (!sky_.Build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!water_.Build(shaders::kWaterVertex, shaders::kWaterFragment, error)) return false;
    if (!skin_.Build(shaders::kLitVertex, shaders::kLitFragment, error, "#define SKIN\n")) return false;
    box_.Upload(BoxMesh());
    sphere_.Upload(SphereMesh(20, 12));
    // The shapes ending in Data_ stay in main memory, because batches copy their vertices,
    // transformed, into one larger mesh each frame. The uploaded shapes are drawn directly with a
    // model matrix.
    nearSphereData_ = SphereMesh(10, 7);
    nearLimbData_ = CylinderMesh(7);
    nearConeData_ = ConeMesh(10);
    particleShape_ = SphereMesh(6, 4);
    cylinder_.Upload(CylinderMesh(10));
    cone_.Upload(ConeMesh(10));
    capsule_.Upload(CapsuleMesh(16, 8));
    plane_.Upload(PlaneMesh());
    // Coarser versions of the same shapes, for distant animals, glows and markers, where fewer
    // triangles do not show.
    farSphereData_ = SphereMesh(7, 5);
    farLimbData_ = CylinderMesh(5);
    farConeData_ = ConeMesh(5);
    boxData_ = BoxMesh();
    discData_ = ShadowDiscMesh(16);
    // The sky triangle has no vertex data, but a core profile still requires some vertex array to
    // be bound when drawing.
    glGenVertexArrays(1, &emptyVao_);
    // GL may return null here, so both uses below check it before reading the string.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    engine::Quality::softwareRenderer = renderer && engine::Quality::IsSoftwareRenderer(renderer);
    engine::Log::Info(std::string("graphics: ") + (renderer ? renderer : "unknown renderer") + ", quality " +
                      engine::Quality::Name(engine::Quality::Effective()));
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At most 4 samples, or what the driver offers if less: a limit of 8 gives 4 and a limit of 2
    // gives 2. Below 2 there is nothing to gain, and 0 turns the multisampled target off.
    samples_ = maxSamples >= 2 ? std::min(4, static_cast<int>(maxSamples)) : 0;
    scene_ = std::make_unique<Scene>();
    ready_ = true;
    return true;
}

// Forgets the built ground, water and prop meshes; the next draw finds its caches empty and builds
// them again. Model meshes and textures are kept, as they do not depend on the scene.
void SceneRenderer::DropCaches() {
    terrainCache_.clear();
    waterCache_.clear();
    propCells_.clear();
}

// Walks the active scene once and sorts its live, enabled components into the lists. For Light,
// SeasonLook and Skybox the first one met wins and later ones are ignored, so the order of objects
// in the scene decides between duplicates.
void SceneRenderer::Collect() {
    Scene& s = *scene_;
    // Starts from an empty Scene, so nothing from the last frame survives: no pointer to a
    // destroyed component, and no light settings from a Light that has since been switched off.
    s = Scene{};
    bool haveLight = false, haveSky = false, haveSeason = false;
    for (const auto& up : engine::Scene::Active().objects()) {
        engine::SceneObject* o = up.get();
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        for (const auto& cp : o->components()) {
            engine::Component* c = cp.get();
            // Compared by exact type, which is what makes the static_casts below valid. A class
            // derived from one of these types would match none of the branches.
            const engine::TypeInfoBase* t = c->type();
            if (!t || c->destroyPending()) continue;
            // A component that is not a Behaviour has no enabled switch and is passed over.
            auto* b = dynamic_cast<engine::Behaviour*>(c);
            if (!b || !b->enabled()) continue;
            if (t == &TypeOf<engine::MeshRenderer>())
                s.meshes.push_back(static_cast<engine::MeshRenderer*>(c));
            else if (t == &TypeOf<engine::Tree>())
                s.trees.push_back(static_cast<engine::Tree*>(c));
            else if (t == &TypeOf<engine::Rock>())
                s.rocks.push_back(static_cast<engine::Rock*>(c));
            else if (t == &TypeOf<engine::AnimalModel>())
                s.animals.push_back(static_cast<engine::AnimalModel*>(c));
            else if (t == &TypeOf<engine::WaterSurface>())
                s.water.push_back(static_cast<engine::WaterSurface*>(c));
            else if (t == &TypeOf<engine::ParticleEffect>())
                s.particles.push_back(static_cast<engine::ParticleEffect*>(c));
            else if (t == &TypeOf<engine::TerrainCollider>())
                s.terrains.push_back(static_cast<engine::TerrainCollider*>(c));
            else if (t == &TypeOf<engine::Light>() && !haveLight) {
                auto* l = static_cast<engine::Light*>(c);
                s.light.dir = l->direction();
                // Intensity is folded into the colour, so channels may exceed 1 from here on.
                s.light.color = l->color * l->intensity;
                s.light.ambientSky = l->ambientSky;
                s.light.ambientGround = l->ambientGround;
                s.light.shadow = l->shadowStrength;
                haveLight = true;
            } else if (t == &TypeOf<engine::SeasonLook>() && !haveSeason) {
                const auto* k = static_cast<engine::SeasonLook*>(c);
                // Kept within 0 to 1 so that the shader gets plain shares, whatever a script has
                // set.
                s.light.season = glm::clamp(glm::vec3(k->snow, k->autumn, k->wetness), 0.f, 1.f);
                haveSeason = true;
            } else if (t == &TypeOf<engine::Skybox>() && !haveSky) {
                const auto* k = static_cast<engine::Skybox*>(c);
                s.light.sky.zenithColor = k->zenithColor;
                s.light.sky.horizonColor = k->horizonColor;
                s.light.sky.groundColor = k->groundColor;
                s.light.sky.sunSize = k->sunSize;
                s.light.sky.fogStart = k->fogStart;
                s.light.sky.fogEnd = k->fogEnd;
                haveSky = true;
            }
        }
    }
}

// Draws every camera into a target of the chosen resolution and copies the result into the window
// at width by height. It leaves the window's framebuffer bound, with its full viewport and no
// scissor, ready for the interface.
void SceneRenderer::Render(int width, int height) {
    stats_ = {};
    if (!ready_) return;
    Collect();
    // Meshes of objects that are gone (a scene change, a felled tree) are let go now and then.
    if (++frames_ % 300 == 0) {
        // The caches are keyed by instance id, so an id that no longer resolves marks an entry
        // nobody can ask for again. Prop cells need no such sweep, as DrawProps drops empty ones
        // itself.
        auto gone = [](const auto& kv) { return engine::detail::LookupObject(kv.first) == nullptr; };
        std::erase_if(terrainCache_, gone);
        std::erase_if(waterCache_, gone);
    }
    // Full senses take away 85% of the colour, so a little always remains; an amount of 0.5 gives
    // 0.425.
    desaturate_ = std::clamp(engine::Senses::amount, 0.f, 1.f) * 0.85f;
    quality_ = engine::Quality::Preset();
    // Below full resolution the world is drawn small offscreen and stretched into the window
    // (the interface then draws sharp over it); multisampling only at full resolution.
    const float scale = std::clamp(quality_.renderScale, 0.25f, 1.f);
    // A 1280 by 720 window at scale 0.75 is drawn at 960 by 540. The floor of 1 keeps a very small
    // window from asking for a buffer of no size.
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    // The target is only asked for when the size really differs and the window has an area; a
    // minimised window may have none. If the driver cannot make it, scaled is false and the world
    // is drawn at full size instead.
    const bool scaled = (sw != width || sh != height) && width > 0 && height > 0 && EnsureScaled(sw, sh);
    const bool multisampled = !scaled && engine::Screen::antiAliasing && quality_.antiAliasing && width > 0 &&
                              height > 0 && EnsureTarget(width, height);
    const int drawW = scaled ? sw : width, drawH = scaled ? sh : height;
    // DrawCamera multiplies camera rectangles by this, since they are given in window pixels and
    // the target may be smaller.
    drawScale_ = scaled ? static_cast<float>(sw) / static_cast<float>(width) : 1.f;
    glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? msaa_.fbo : scaled ? scaled_.fbo : 0);
    glViewport(0, 0, drawW, drawH);
    // glClear obeys the scissor box and the stencil write mask, so both must be opened first or
    // parts of the last frame would stay. The black shows where no camera draws.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Cameras share one target and later ones draw over earlier ones; each decides through its
    // clear flags how much of the picture so far it keeps.
    for (engine::Camera* cam : engine::Camera::allCameras()) {
        DrawCamera(*cam, drawW, drawH);
        ++stats_.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Linear filtering smooths the enlargement. Only colour is copied, so the window's depth
        // buffer does not hold the world's depth.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (multisampled) {
        // Resolve into the window; the interface draws over it there.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Source and destination must be the same size here: GL does not allow a multisampled
        // source to be stretched.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Draws the scene as one camera sees it, inside that camera's rectangle. The passes rely on each
// other's GL state, so moving one means checking the program, stencil, blend and depth-write
// settings that it inherits and leaves behind.
void SceneRenderer::DrawCamera(const engine::Camera& cam, int width, int height) {
    engine::Rect r = cam.pixelRect();
    r = {r.x * drawScale_, r.y * drawScale_, r.width * drawScale_, r.height * drawScale_};
    // Position is rounded down and size up, so scaling does not leave an uncovered line at the
    // edge. At half scale, x = 101 and width = 301 become 50.5 and 150.5, drawn as 50 and 151,
    // which reaches the true right edge at 201.
    int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
    int w = static_cast<int>(std::ceil(r.width)), h = static_cast<int>(std::ceil(r.height));
    // Position is clamped before size, because the room left for the size is worked out from it. A
    // camera wholly outside the target ends up with no width or height and is skipped.
    x = std::clamp(x, 0, width);
    y = std::clamp(y, 0, height);
    w = std::clamp(w, 0, width - x);
    h = std::clamp(h, 0, height - y);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear, so without the scissor a camera in a corner would wipe
    // the whole target.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);

    View v;
    v.view = cam.worldToCameraMatrix();
    v.proj = cam.projectionMatrix();
    v.viewProj = v.proj * v.view;
    v.eye = cam.transform()->position();
    v.mask = cam.cullingMask;
    v.frustum = Frustum::FromViewProj(v.viewProj);
    // The shortest of what the far plane, the fog and the quality setting allow, so a lower
    // quality can only bring the limit closer.
    v.viewDistance =
        std::min(ViewDistance(cam.farClipPlane, scene_->light.sky.fogEnd), quality_.drawDistance);
    v.quality = quality_;

    switch (cam.clearFlags) {
        // Colour is left alone: DrawSky paints the pixels that stay uncovered.
        case engine::CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::SolidColor:
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b,
                         cam.backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        // Keeps the picture drawn so far but forgets its depth, so this camera's objects appear on
        // top of it.
        case engine::CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case engine::CameraClearFlags::Nothing:
            break;
    }

    glEnable(GL_DEPTH_TEST);
    // LEQUAL, unlike LESS, lets a fragment at exactly the cleared depth of 1 pass.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our world is left-handed (+Z forward), so outward faces come out clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // The stencil marks the ground (1) where the opaque world shows it, so the contact
    // shadows fall on it and nowhere else: not on the sky past a hill, not on bodies.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // The mark is written only where a fragment passes the depth test as well, so ground hidden
    // behind a closer body does not mark that pixel.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    BeginLit(v, plain_);
    DrawTerrain(v);
    // From here solid things write 0 over the ground's 1 wherever they cover it. Floors made from
    // planes are the exception; see DrawMeshes.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    DrawProps(v);
    BeginLit(v, lit_);
    DrawMeshes(v, false);
    DrawAnimals(v);  // leaves lit_ current
    // The sky goes after the opaque world, so it is only shaded where it shows.
    if (cam.clearFlags == engine::CameraClearFlags::Skybox) DrawSky(v);
    // The marks are complete, so the stencil turns from written to read: shadows draw only where
    // it holds 1.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    // Needed even though the shadows use a program that was set up earlier, because the animal
    // pass and the sky have switched programs since.
    BeginLit(v, plain_);
    if (v.quality.shadows) DrawShadows(v);
    // The blended passes that follow may cover anything, ground or not. They come after the
    // shadows so that water and glass lie over a shaded ground.
    glDisable(GL_STENCIL_TEST);
    DrawWater(v);
    // DrawWater has its own program, so the lit one is set again. Particles and glows then draw
    // with it too, without calling BeginLit themselves, and so depend on following this pass.
    BeginLit(v, lit_);
    DrawMeshes(v, true);
    DrawParticles(v);
    DrawGlows(v);
    // Depth writes must be back on when a camera is done, since glClear skips the depth buffer
    // while they are off and the next camera would inherit stale depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

// Fills the pixels no solid thing has covered with one triangle that takes no vertex data. The
// inverse matrix leads from screen positions back to world directions. It binds its own program
// without touching cur_, so a lit pass that follows has to go through BeginLit.
void SceneRenderer::DrawSky(const View& v) {
    const Lighting& l = scene_->light;
    sky_.Use();
    Uniform(sky_.Loc("uInvViewProj"), glm::inverse(v.viewProj));
    Uniform(sky_.Loc("uZenith"), l.sky.zenithColor);
    Uniform(sky_.Loc("uHorizon"), l.sky.horizonColor);
    Uniform(sky_.Loc("uGround"), l.sky.groundColor);
    Uniform(sky_.Loc("uSunDir"), -l.dir);
    // The cap stops a very strong light from blowing out the sun's colour.
    Uniform(sky_.Loc("uSunColor"), glm::min(l.color, glm::vec3(1.2f)));
    glUniform1f(sky_.Loc("uSunSize"), l.sky.sunSize);
    glUniform1f(sky_.Loc("uDesaturate"), desaturate_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against depth but writes none, so it never hides what is drawn later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Makes p the program that SetModel, ResetSurface and the passes write to through cur_, and loads
// the camera and light into it. GL keeps uniform values per program, so switching to another
// variant means sending them again.
void SceneRenderer::BeginLit(const View& v, Program& p) {
    const Lighting& l = scene_->light;
    cur_ = &p;
    p.Use();
    Uniform(cur_->Loc("uViewProj"), v.viewProj);
    Uniform(cur_->Loc("uLightDir"), l.dir);
    Uniform(cur_->Loc("uLightColor"), l.color);
    Uniform(cur_->Loc("uAmbientSky"), l.ambientSky);
    Uniform(cur_->Loc("uAmbientGround"), l.ambientGround);
    Uniform(cur_->Loc("uCameraPos"), v.eye);
    // Fog takes the sky's horizon colour, so distant ground melts into the sky behind it.
    Uniform(cur_->Loc("uFogColor"), l.sky.horizonColor);
    glUniform2f(cur_->Loc("uFog"), l.sky.fogStart, l.sky.fogEnd);
    glUniform1i(cur_->Loc("uTexture"), 0);
    glUniform1f(cur_->Loc("uDesaturate"), desaturate_);
    // Only the land (the plain pass: terrain and props) wears the season; DrawTerrain and
    // DrawProps say how.
    Uniform(cur_->Loc("uSeason"), glm::vec4(0.f));
    ResetSurface();
}

// Puts the per-surface uniforms back to neutral: white, no texture, no pattern, lit, no glow.
// Uniforms keep their value from draw to draw, so a pass that changes one has to restore it or the
// next pass inherits it.
void SceneRenderer::ResetSurface() {
    Uniform(cur_->Loc("uColor"), glm::vec4(1.f));
    glUniform1i(cur_->Loc("uUseTexture"), 0);
    glUniform4f(cur_->Loc("uUVTransform"), 0.f, 0.f, 1.f, 1.f);
    Uniform(cur_->Loc("uBelly"), glm::vec4(0.f));
    glUniform2i(cur_->Loc("uCoat"), 0, 0);
    Uniform(cur_->Loc("uFlash"), glm::vec3(0.f));
    glUniform1i(cur_->Loc("uUnlit"), 0);
    glUniform1i(cur_->Loc("uGlow"), 0);
    Uniform(cur_->Loc("uPartNormal"), glm::mat3(1.f));
    Uniform(cur_->Loc("uPartSize"), glm::vec3(1.f));
    Uniform(cur_->Loc("uPartSeed"), glm::vec3(0.f));
}

// Normals get the inverse transpose rather than the model matrix itself. Under a scale such as (1,
// 2, 1) the plain matrix would tilt them off the surface, and the lighting would be wrong.
void SceneRenderer::SetModel(const glm::mat4& model) {
    Uniform(cur_->Loc("uModel"), model);
    Uniform(cur_->Loc("uNormalMat"), glm::inverseTranspose(glm::mat3(model)));
}

// Returns the mesh stored under id, calling build only when there is none yet or the key has
// changed. The key must therefore cover every input that build reads, or a change would go
// unnoticed. The reference holds until that entry is erased.
GpuMesh& SceneRenderer::CachedMesh(std::unordered_map<engine::InstanceId, Cached>& cache,
                                   engine::InstanceId id, std::size_t key,
                                   const std::function<MeshData()>& build) {
    Cached& c = cache[id];
    if (c.mesh.empty() || c.key != key) {
        c.mesh.Upload(build());
        c.key = key;
    }
    return c.mesh;
}

// Finds the highest water surface lying over this terrain, as a height above the terrain's own
// base: water at y = 12 over a base at y = 2 gives 10. With no water it returns -1e9, below any
// real ground. Here size.y of a WaterSurface is its extent along z.
float SceneRenderer::WaterLevelOver(const engine::TerrainCollider& t) const {
    const glm::vec3 base = t.transform()->position();
    const glm::vec3 size = t.terrain.size;
    float level = -1e9f;
    for (const engine::WaterSurface* w : scene_->water) {
        glm::vec3 p = w->transform()->position();
        if (p.x + w->size.x * 0.5f < base.x || p.x - w->size.x * 0.5f > base.x + size.x ||
            p.z + w->size.y * 0.5f < base.z || p.z - w->size.y * 0.5f > base.z + size.z)
            continue;
        level = std::max(level, p.y - base.y);
    }
    return level;
}

// Looks up the ground under a point from x and z alone; at.y plays no part. The first terrain that
// contains the point answers. On false, height and normal are left untouched, so callers must
// supply their own fallback.
bool SceneRenderer::Ground(glm::vec3 at, float& height, glm::vec3& normal) const {
    for (const engine::TerrainCollider* t : scene_->terrains) {
        const glm::vec3 base = t->transform()->position();
        const glm::vec3 size = t->terrain.size;
        if (at.x < base.x || at.z < base.z || at.x > base.x + size.x || at.z > base.z + size.z) continue;
        // Fewer than two samples a side do not make a single cell to read a height from.
        if (t->resolution() < 2) continue;
        height = base.y + t->SampleHeight(at.x, at.z);
        normal = t->SampleNormal(at.x, at.z);
        return true;
    }
    return false;
}

void SceneRenderer::DrawTerrain(const View& v) {
    // Grass turns golden less than leaves do; snow lies on all but the steepest ground.
    const glm::vec3 season = scene_->light.season;
    Uniform(cur_->Loc("uSeason"), glm::vec4(season.x, season.y * 0.45f, season.z, 0.35f));
    for (engine::TerrainCollider* t : scene_->terrains) {
        if (!v.Drawn(t->gameObject())) continue;
        const auto& heights = t->heights();
        const int res = t->resolution();
        if (res < 2 || heights.empty()) continue;
        const float water = WaterLevelOver(*t);
        TerrainColours colours;
        // The key gathers what the mesh is built from: resolution, sampled heights, colours, water
        // level and size. Position is left out because the model matrix applies it, so moving a
        // terrain does not by itself force a rebuild.
        std::size_t key = HashMix(static_cast<std::size_t>(res), heights.size());
        if (const auto* look = t->GetComponent<engine::TerrainLook>()) {
            colours = {look->grassColor, look->meadowColor,  look->rockColor,
                       look->sandColor,  look->lakeBedColor, look->snowColor};
        }
        for (glm::vec3 c :
             {colours.grass, colours.meadow, colours.rock, colours.sand, colours.lakeBed, colours.snow})
            key = HashVec(key, c);
        key = HashVec(HashFloat(key, water), t->terrain.size);
        // The heights can be replaced at run time; a sparse sample catches that cheaply.
        const std::size_t stride = std::max<std::size_t>(1, heights.size() / 509);
        // A 257 by 257 terrain has 66049 heights, which gives a stride of 129 and 513 samples.
        // Small terrains get a stride of 1 and are hashed in full.
        for (std::size_t i = 0; i < heights.size(); i += stride) key = HashFloat(key, heights[i]);
        TerrainCached& cached = terrainCache_[t->GetInstanceID()];
        if (cached.key != key || cached.chunks.empty()) {
            cached.chunks.clear();
            // Full detail up to 256 cells a side: near the player the drawn ground is the collider's.
            for (TerrainChunk& c : TerrainMesh(heights, res, t->terrain.size, water, colours, 256, 32))
                cached.chunks.push_back(
                    {{GpuMesh(c.lods[0]), GpuMesh(c.lods[1]), GpuMesh(c.lods[2])}, c.min, c.max});
            cached.key = key;
        }
        const glm::vec3 base = t->transform()->position();
        // Chunks are built in the terrain's own space and only moved, never turned or scaled,
        // which is why adding base to their bounds below is enough for culling.
        SetModel(glm::translate(glm::mat4(1.f), base));
        for (const TerrainCached::Chunk& c : cached.chunks) {
            if (!v.frustum.BoxVisible(base + c.min, base + c.max)) continue;
            // Far chunks have cells smaller than a few pixels at full detail. The ground is
            // drawn to the far plane: cut at the fog it would leave a hole in the hills.
            const float d = DistanceToBox(v.eye, base + c.min, base + c.max);
            const float detail = v.quality.terrainDetail;
            // With a detail of 1 the finest mesh is used up to 40 m from the chunk's box and the
            // middle one up to 160 m. A detail of 0.5 halves both, to 20 and 80 m.
            c.lods[d <= 40.f * detail ? 0 : d <= 160.f * detail ? 1 : 2].Draw();
            ++stats_.drawCalls;
        }
    }
}

// Called twice per camera, once for solid materials and once for see-through ones, split at an
// alpha of 0.999. The first call runs while the stencil marks are being made, the second after the
// water.
void SceneRenderer::DrawMeshes(const View& v, bool transparent) {
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through surfaces are still hidden by solid ones, but must not hide each other, so
        // they test depth without writing it.
        glDepthMask(GL_FALSE);
    }
    std::vector<std::pair<float, engine::MeshRenderer*>> order;
    for (engine::MeshRenderer* r : scene_->meshes) {
        if ((r->material.color.a < 0.999f) != transparent || !v.Drawn(r->gameObject())) continue;
        const glm::mat4 m = r->transform()->localToWorldMatrix();
        // Planes are much wider than the other primitives at the same scale and need a larger
        // culling radius, or they would vanish while still on screen.
        const float radius = MaxScale(m) * (r->mesh == engine::PrimitiveMesh::Plane ? 7.1f : 1.1f);
        if (!v.InView(glm::vec3(m[3]), radius)) continue;
        order.push_back({glm::length(glm::vec3(m[3]) - v.eye), r});
    }
    // See-through surfaces go back to front.
    if (transparent)
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [dist, r] : order) {
        const engine::Material& mat = r->material;
        Uniform(cur_->Loc("uColor"), mat.color);
        // A texture name of 0 stands for no texture, and the plain material colour is used.
        GLuint tex = textures_.Get(mat.mainTexture);
        glUniform1i(cur_->Loc("uUseTexture"), tex ? 1 : 0);
        if (tex) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        glUniform4f(cur_->Loc("uUVTransform"), mat.mainTextureOffset.x, mat.mainTextureOffset.y,
                    mat.mainTextureScale.x, mat.mainTextureScale.y);
        SetModel(r->transform()->localToWorldMatrix());
        switch (r->mesh) {
            case engine::PrimitiveMesh::Box:
                box_.Draw();
                break;
            case engine::PrimitiveMesh::Sphere:
                sphere_.Draw();
                break;
            case engine::PrimitiveMesh::Capsule:
                capsule_.Draw();
                break;
            case engine::PrimitiveMesh::Cylinder: {
                // The unit cylinder is 1 m tall; the primitive is 2 m.
                SetModel(glm::scale(r->transform()->localToWorldMatrix(), {1.f, 2.f, 1.f}));
                cylinder_.Draw();
                break;
            }
            case engine::PrimitiveMesh::Plane:
                // A floor: the ground the shadows fall on.
                if (!transparent) glStencilFunc(GL_ALWAYS, 1, 0xFF);
                // A plane has a single layer of triangles, so with culling on it would disappear
                // when seen from below. The stencil value is set back to 0 afterwards so that the
                // next mesh does not count as ground.
                glDisable(GL_CULL_FACE);
                plane_.Draw();
                glEnable(GL_CULL_FACE);
                if (!transparent) glStencilFunc(GL_ALWAYS, 0, 0xFF);
                break;
        }
        ++stats_.drawCalls;
    }
    ResetSurface();
    if (transparent) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

// Bakes all visible particles into one world-space mesh with their colours in the vertices, so the
// whole pass costs one draw call.
void SceneRenderer::DrawParticles(const View& v) {
    // Additive blobs: sparks and flames brighten what is behind them, and the order of
    // drawing does not matter, so nothing needs sorting.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glUniform1i(cur_->Loc("uUnlit"), 1);
    particleBatch_.vertices.clear();
    particleBatch_.indices.clear();
    for (engine::ParticleEffect* e : scene_->particles) {
        if (!v.Drawn(e->gameObject())) continue;
        for (const auto& p : e->particles()) {
            // A spark of size 0.2 moving at 10 m/s with a stretch of 0.05 has r = 0.1 and half =
            // 0.1 + 0.5 * 10 * 0.05 = 0.35: 0.7 m long and 0.2 m wide.
            const float r = e->SizeOf(p) * 0.5f;
            const float speed = glm::length(p.velocity);
            // A stretched particle is drawn along its motion, a blob as long as it moves in
            // `stretch` seconds (and as wide as its size).
            const float half = r + 0.5f * speed * std::max(e->stretch, 0.f);
            if (r <= 0.f || !v.Visible(p.position, half)) continue;
            glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.f), p.position), glm::vec3(r));
            // Very slow particles stay round, because their direction comes from dividing by the
            // speed.
            if (half > r && speed > 1e-4f) {
                const glm::vec3 along = p.velocity / speed;
                // Any axis across the motion will do. World up serves unless the particle flies
                // nearly straight up or down, where the cross product would shrink towards zero
                // and could not be normalised; then the x axis stands in.
                const glm::vec3 side = glm::normalize(
                    glm::cross(along, std::abs(along.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
                m = glm::mat4(glm::vec4(side * r, 0.f), glm::vec4(along * half, 0.f),
                              glm::vec4(glm::cross(side, along) * r, 0.f), glm::vec4(p.position, 1.f));
            }
            const glm::vec4 c = glm::clamp(e->ColorOf(p), 0.f, 1.f) * 255.f + 0.5f;
            particleBatch_.Append(particleShape_, m, glm::u8vec4(c));
        }
    }
    if (!particleBatch_.vertices.empty()) {
        particleMesh_.Upload(particleBatch_, true);
        Uniform(cur_->Loc("uColor"), glm::vec4(1.f));  // the colours are the vertices'
        SetModel(glm::mat4(1.f));
        particleMesh_.Draw();
        ++stats_.drawCalls;
    }
    ResetSurface();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Draws each tree that the camera is fading by itself, at full detail and with its own alpha.
// DrawProps calls it even with an empty list, because that is what frees the meshes of trees that
// have stopped fading.
void SceneRenderer::DrawFadedTrees(const View& v, const std::vector<const engine::Tree*>& faded) {
    std::erase_if(fadedTrees_, [&](const auto& kv) {
        return std::none_of(faded.begin(), faded.end(),
                            [&](const engine::Tree* t) { return t->GetInstanceID() == kv.first; });
    });
    if (faded.empty()) return;
    // See-through, and writing no depth: the animal behind shows whole.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const engine::Tree* t : faded) {
        if (!v.InView(t->transform()->position(), t->height + t->crownRadius)) continue;
        GpuMesh& mesh = fadedTrees_[t->GetInstanceID()];
        // Built once, when a tree starts to fade, and in the tree's own space. That is why it is
        // drawn with the tree's matrix, unlike the prop cells, whose vertices are already in world
        // space.
        if (mesh.empty()) mesh.Upload(TreeMesh(*t, 0));
        SetModel(t->transform()->localToWorldMatrix());
        Uniform(cur_->Loc("uColor"), glm::vec4(1.f, 1.f, 1.f, std::clamp(t->fade, 0.f, 1.f)));
        mesh.Draw();
        ++stats_.drawCalls;
    }
    // The code after this relies on white and an identity matrix, so both are put back.
    Uniform(cur_->Loc("uColor"), glm::vec4(1.f));
    SetModel(glm::mat4(1.f));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Works in three steps: sort the visible trees and rocks into cells while hashing all that shapes
// them, rebuild the cells whose hash has changed, then draw each cell at the detail its distance
// calls for. The hashing runs for every camera; the building seldom does.
void SceneRenderer::DrawProps(const View& v) {
    // Crowns and rocks catch snow on every face that looks at all upward.
    const glm::vec3 season = scene_->light.season;
    Uniform(cur_->Loc("uSeason"), glm::vec4(season, 0.05f));
    // Trees and rocks rarely move, and the software renderer pays dearly per draw call:
    // each cell of the ground holds its props as one world-space mesh, at full detail and
    // at a coarse one, rebuilt only when one of them changes (a felled tree, a new scene).
    auto hashMatrix = [](std::size_t h, const glm::mat4& m) {
        // Covers all sixteen numbers of the matrix, so moving, turning or scaling a prop changes
        // its cell's key.
        for (int c = 0; c < 4; ++c) h = HashVec(HashFloat(h, m[c][3]), glm::vec3(m[c]));
        return h;
    };
    // The work lists are emptied rather than destroyed, so their vectors keep their memory from
    // frame to frame. The key starts from the camera's mask because the mask decides which props
    // are in the cell.
    for (auto& [id, w] : propWork_) {
        w.key = static_cast<std::size_t>(v.mask);
        w.trees.clear();
        w.rocks.clear();
    }
    auto work = [&](const engine::Transform* t) -> PropCellWork& {
        const glm::vec3 p = t->position();
        return propWork_[CellId(GridCell(p.x, p.z, kPropCell))];
    };
    std::vector<const engine::Tree*> faded;
    for (const engine::Tree* t : scene_->trees) {
        if (!v.Drawn(t->gameObject())) continue;
        // A crown the camera fades is drawn on its own, over the rest (see below).
        if (t->fade < 0.999f) {
            // A fading tree enters neither the list nor the key, so its cell is rebuilt without it
            // when the fade starts and with it again when the fade ends.
            faded.push_back(t);
            continue;
        }
        std::size_t k = HashMix(static_cast<std::size_t>(t->kind), static_cast<std::size_t>(t->seed));
        // A thinner forest drops the same trees every frame: a share of them by where they stand.
        if (v.quality.treeDensity < 1.f) {
            // The hash depends on kind, seed and position, so a tree that stands still always gets
            // the same verdict and the forest does not flicker. At a density of 0.6, trees whose
            // hash modulo 1000 is 600 or more are left out.
            const glm::vec3 at = t->transform()->position();
            const std::size_t h = HashFloat(HashFloat(k, at.x), at.z);
            if (static_cast<float>(h % 1000u) >= v.quality.treeDensity * 1000.f) continue;
        }
        // Whatever TreeMesh reads from the tree should be hashed here, or a change to it would not
        // show until something else rebuilt the cell.
        k = HashVec(HashVec(k, t->trunkColor), t->leafColor);
        k = HashFloat(HashFloat(HashFloat(k, t->height), t->crownRadius), t->trunkRadius);
        PropCellWork& w = work(t->transform());
        w.key = hashMatrix(HashMix(w.key, k), t->transform()->localToWorldMatrix());
        w.trees.push_back(t);
    }
    for (const engine::Rock* r : scene_->rocks) {
        if (!v.Drawn(r->gameObject())) continue;
        std::size_t k =
            HashFloat(HashVec(HashVec(static_cast<std::size_t>(r->seed), r->size), r->color), r->roughness);
        PropCellWork& w = work(r->transform());
        w.key = hashMatrix(HashMix(w.key, k), r->transform()->localToWorldMatrix());
        w.rocks.push_back(r);
    }
    // Cells that lost all their props go, with their meshes.
    std::erase_if(propWork_,
                  [](const auto& kv) { return kv.second.trees.empty() && kv.second.rocks.empty(); });
    // Run after the work lists have been pruned, so that a cell whose last prop has gone loses its
    // mesh as well.
    std::erase_if(propCells_, [this](const auto& kv) { return !propWork_.contains(kv.first); });
    if (propWork_.empty()) return DrawFadedTrees(v, faded);
    // The vertices already carry their world positions, so every cell is drawn with the identity.
    SetModel(glm::mat4(1.f));
    const LodRanges ranges{kPropNear, v.viewDistance};
    for (const auto& [id, w] : propWork_) {
        PropCell& cell = propCells_[id];
        // Both levels are rebuilt together under one key. This comes before the visibility tests,
        // so a cell behind the camera is ready when the player turns round.
        if (cell.key != w.key || (cell.lods[0].empty() && cell.lods[1].empty())) {
            for (int lod = 0; lod < 2; ++lod) {
                MeshData all;
                for (const engine::Tree* t : w.trees)
                    all.Append(TreeMesh(*t, lod), t->transform()->localToWorldMatrix());
                for (const engine::Rock* r : w.rocks)
                    all.Append(RockMesh(*r, lod), r->transform()->localToWorldMatrix());
                if (lod == 0) {
                    // An inside-out box, so the first vertex sets both corners and the rest can
                    // only widen it. The full-detail mesh supplies the bounds for both levels.
                    cell.min = glm::vec3(1e30f);
                    cell.max = glm::vec3(-1e30f);
                    for (const Vertex& vx : all.vertices) {
                        cell.min = glm::min(cell.min, vx.position);
                        cell.max = glm::max(cell.max, vx.position);
                    }
                }
                cell.lods[lod].Upload(all);
            }
            cell.key = w.key;
        }
        if (!v.frustum.BoxVisible(cell.min, cell.max)) continue;
        // Measured to the cell's box, so a camera standing inside a cell is at distance 0 and gets
        // full detail. A negative level means the cell is too far away to draw.
        const int lod = SelectLod(DistanceToBox(v.eye, cell.min, cell.max), ranges);
        if (lod < 0) continue;
        cell.lods[lod].Draw();
        ++stats_.drawCalls;
        ++stats_.propCells;
    }
    DrawFadedTrees(v, faded);
}

namespace {
constexpr float kModelCloseUp = 6.f;  // body lengths within which a model shows its finest mesh

// Each vertex of `mesh` posed by `skin` and placed by `world`: emit(vertex, position, normal).
template <typename Emit>
void SkinOnCpu(const engine::ModelMesh& mesh, const std::vector<glm::mat4>& skin, const glm::mat4& world,
               Emit&& emit) {
    // Normals need the inverse transpose of the placement, as in SetModel. It is the same for the
    // whole mesh, so it is worked out once outside the loop.
    const glm::mat3 worldNormal = glm::inverseTranspose(glm::mat3(world));
    for (const engine::ModelVertex& mv : mesh.vertices) {
        // A vertex follows up to four joints, blended by weight: weights of 0.75 and 0.25 take
        // three quarters of one joint's movement and a quarter of the other's. The modulo keeps a
        // joint number beyond the pose inside the array.
        glm::mat4 sk(0.f);
        for (int k = 0; k < 4; ++k)
            if (mv.weights[k] > 0.f && !skin.empty()) sk += mv.weights[k] * skin[mv.joints[k] % skin.size()];
        // Without a pose or any weight the sum would be a zero matrix and pull the vertex to the
        // origin, so such a vertex keeps its own position.
        if (skin.empty() || mv.weights.x + mv.weights.y + mv.weights.z + mv.weights.w <= 0.f)
            sk = glm::mat4(1.f);
        emit(mv, glm::vec3(world * (sk * glm::vec4(mv.position, 1.f))),
             worldNormal * (glm::mat3(sk) * mv.normal));
    }
}
}  // namespace

// Owns the model's texture and its coats. A coat may be stored as 0, meaning it could not be
// loaded, and has nothing to free.
SceneRenderer::ModelGpu::~ModelGpu() {
    if (texture) glDeleteTextures(1, &texture);
    for (auto& [name, t] : coats)
        if (t) glDeleteTextures(1, &t);
}

// Picks the texture for one animal: the coat named in its look, or the model's own texture when no
// coat is named or the named one is unavailable. The animal must have a model.
GLuint SceneRenderer::CoatOf(const engine::AnimalModel& a, ModelGpu& gpu) {
    const std::string& coat = a.look.bodyTexture;
    if (coat.empty()) return gpu.texture;
    auto it = gpu.coats.find(coat);
    if (it == gpu.coats.end()) {
        const auto image = engine::Models::Coat(a.asset()->name, coat);
        // A failed load is stored as 0 too, so a missing coat is looked for once and not on every
        // frame.
        it = gpu.coats.emplace(coat, image ? UploadTexture(*image, true, false) : 0).first;
    }
    return it->second ? it->second : gpu.texture;
}

// Uploads a model the first time it is drawn and returns the same copy afterwards, so all animals
// of one model share its meshes. Entries are found by the model's address, which must therefore
// stay put for as long as the entry is used.
SceneRenderer::ModelGpu& SceneRenderer::GpuModel(const engine::Model& m) {
    auto& slot = models_[&m];
    if (!slot) {
        slot = std::make_unique<ModelGpu>();
        // The slot has room for three levels; further ones in the asset are not uploaded.
        slot->lodCount = std::min<int>(3, static_cast<int>(m.lods.size()));
        for (int i = 0; i < slot->lodCount; ++i)
            slot->lods[i].Upload(m.lods[static_cast<std::size_t>(i)].vertices,
                                 m.lods[static_cast<std::size_t>(i)].indices);
        if (!m.texture.pixels.empty()) slot->texture = UploadTexture(m.texture, true, false);
    }
    return *slot;
}

// Sorts one animal into a queue and draws nothing itself: close ones go to nearModels_, the others
// are posed into a batch in farModels_. DrawModelAnimals has to run afterwards to draw and empty
// both. Returns false when the animal has no model.
bool SceneRenderer::DrawModelAnimal(const View& v, engine::AnimalModel& a, const glm::mat4& world, int lod,
                                    glm::vec3 glow) {
    const engine::Model* m = a.asset();
    if (!m) return false;
    // Only an animal close to the camera gets its finest mesh, skinned on the GPU, one draw
    // each; the rest are posed on the CPU into one batch per coat (a herd is one draw on a
    // renderer that pays per draw), at middle detail while near, the coarsest when far.
    const float d = glm::length(glm::vec3(world[3]) - v.eye);
    // The body length in world units, so large animals keep their finest mesh from further away: a
    // 2 m body switches at 12 m. Lengths under 1 count as 1 before scaling.
    const float size = std::max(1.f, m->boundsMax().z - m->boundsMin().z) * MaxScale(world);
    const int last = static_cast<int>(m->lods.size()) - 1;
    // With three meshes, a distant animal gets mesh 2, a near one mesh 1, and one within the
    // close-up range mesh 0. A model with a single mesh always gets 0 and so takes the GPU path.
    const int meshLod = lod > 0 ? last : d < kModelCloseUp * size ? 0 : std::min(1, last);
    if (meshLod > 0) {
        engine::ClipSample samples[2];
        // The pose lands in a scratch buffer shared by the drawing, shadow and glow code, so it
        // must be used up before the next call to Pose.
        m->Pose(std::span(samples, static_cast<std::size_t>(a.ClipSamples(samples))), skinScratch_);
        const GLuint coat = CoatOf(a, GpuModel(*m));
        // One batch per texture. There are few coats at a time, so a plain search is enough.
        auto it = std::find_if(farModels_.begin(), farModels_.end(),
                               [&](const FarModelBatch& b) { return b.texture == coat; });
        if (it == farModels_.end()) {
            farModels_.emplace_back();
            farModels_.back().texture = coat;
            it = farModels_.end() - 1;
        }
        FarModelBatch& out = *it;
        const engine::ModelMesh& mesh = m->lods[static_cast<std::size_t>(meshLod)];
        // Each mesh numbers its vertices from 0, so its indices are shifted by what the batch
        // already holds: after 500 vertices, index 3 becomes 503.
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        const glm::vec4 coatKind(0.f, 0.f, coat ? 1.f : 0.f, 0.f);  // the texture, no pattern, no belly
        SkinOnCpu(mesh, skinScratch_, world,
                  [&](const engine::ModelVertex& mv, glm::vec3 at, glm::vec3 normal) {
                      CoatVertex w{};
                      w.position = at;
                      w.normal = normal;
                      w.uv = mv.uv;
                      w.coat = coatKind;
                      w.flash = glow;
                      out.vertices.push_back(w);
                  });
        for (std::uint32_t i : mesh.indices) out.indices.push_back(base + i);
        return true;
    }
    // Keeps a pointer to the animal, so the queue must be drawn within the same frame.
    nearModels_.push_back({&a, world, 0, glow});
    return true;
}

// Draws what DrawModelAnimal has queued and empties the queues, so that the next camera does not
// draw the same animals again. Whenever it has switched programs it ends with lit_ current, as
// DrawAnimals promises its caller.
void SceneRenderer::DrawModelAnimals(const View& v) {
    if (!nearModels_.empty()) {
        BeginLit(v, skin_);
        // The constant value used for attribute 3 when a mesh supplies no array for it; white
        // leaves colours unchanged when multiplied.
        glVertexAttrib4f(3, 1.f, 1.f, 1.f, 1.f);
        for (const NearModel& n : nearModels_) {
            const engine::Model& m = *n.animal->asset();
            ModelGpu& gpu = GpuModel(m);
            engine::ClipSample samples[2];
            m.Pose(std::span(samples, static_cast<std::size_t>(n.animal->ClipSamples(samples))),
                   skinScratch_);
            // The upload below takes the address of the first matrix, so an unposed model gets one
            // identity joint.
            if (skinScratch_.empty()) skinScratch_.push_back(glm::mat4(1.f));
            glUniformMatrix4fv(cur_->Loc("uJoints[0]"), static_cast<GLsizei>(skinScratch_.size()), GL_FALSE,
                               glm::value_ptr(skinScratch_[0]));
            SetModel(n.world);
            const GLuint coat = CoatOf(*n.animal, gpu);
            glUniform1i(cur_->Loc("uUseTexture"), coat ? 1 : 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, coat);
            Uniform(cur_->Loc("uFlash"), n.glow);
            gpu.lods[0].Draw();
            ++stats_.drawCalls;
        }
        nearModels_.clear();
        BeginLit(v, lit_);
    }
    // The program switch waits for the first batch that holds something, so a view without distant
    // models pays nothing for it.
    bool begun = false;
    for (FarModelBatch& b : farModels_) {
        if (b.vertices.empty()) continue;
        if (!begun) {
            BeginLit(v, batch_);
            // The vertices were placed in the world when they were posed.
            SetModel(glm::mat4(1.f));
            begun = true;
        }
        glUniform1i(cur_->Loc("uUseTexture"), b.texture ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        b.mesh.Upload(b.vertices, b.indices, true);
        b.mesh.Draw();
        ++stats_.drawCalls;
        // Only the contents go. The batch, its texture and its GPU mesh stay for the next frame.
        b.vertices.clear();
        b.indices.clear();
    }
    if (begun) BeginLit(v, lit_);
}

void SceneRenderer::DrawAnimals(const View& v) {
    using Paint = engine::AnimalPart::Paint;
    using Shape = engine::AnimalPart::Shape;
    // Near animals keep their coat patterns and textures, batched by texture; far ones,
    // where a pattern is a pixel or two, go into one batch of coarse parts in plain
    // colours. Every draw call and triangle costs on a software renderer.
    batchScratch_.vertices.clear();
    batchScratch_.indices.clear();
    // Both scratch batches are refilled for every camera, since each sees other animals at other
    // levels of detail.
    nearScratch_.Clear();
    const AnimalShapes nearShapes{&nearSphereData_, &nearLimbData_, &nearConeData_, &boxData_};
    for (engine::AnimalModel* a : scene_->animals) {
        if (!v.Drawn(a->gameObject())) continue;
        const engine::AnimalLook& look = a->look;
        glm::mat4 world = a->transform()->localToWorldMatrix();
        // A full crouch of 1 lowers the body to 70% of its height, along its own up axis.
        if (a->crouch > 0.f) world = glm::scale(world, glm::vec3(1.f, 1.f - 0.3f * a->crouch, 1.f));
        // The lengths of the body parts added end to end, which gives a generous radius for
        // culling in whatever way the animal is bent.
        const float reach = look.bodyLength + look.neckLength + look.headLength + look.legLength;
        const glm::vec3 at(world[3]);
        const float radius = reach * MaxScale(world);
        if (!v.Visible(at, radius)) continue;
        // Small animals leave the view sooner: a hare at 150 m is a speck.
        const LodRanges ranges{30.f * std::max(1.f, look.bodyLength),
                               std::min(v.viewDistance, 120.f + 50.f * look.bodyLength)};
        const int lod = SelectLod(std::max(0.f, glm::length(at - v.eye) - radius), ranges);
        if (lod < 0) continue;
        const float flash = a->hurtFlash();
        // Added to the colour rather than multiplied, so a hurt flash shows on dark coats as well.
        const glm::vec3 glow = glm::vec3(0.55f, 0.06f, 0.04f) * flash + a->tint;
        // Animals with a model asset are queued for DrawModelAnimals; the rest are put together
        // from simple shapes below.
        if (a->asset()) {
            ++(lod == 0 ? stats_.nearAnimals : stats_.farAnimals);
            DrawModelAnimal(v, *a, world, lod, glow);
            continue;
        }
        if (lod == 0) {
            ++stats_.nearAnimals;
            nearScratch_.Add(a->Pose(), look, world, textures_.Get(look.bodyTexture), glow, nearShapes);
            continue;
        }
        ++stats_.farAnimals;
        for (const engine::AnimalPart& part : a->Pose()) {
            glm::vec3 colour = look.bodyColor;
            switch (part.paint) {
                case Paint::Coat:
                    break;
                case Paint::Belly:
                    colour = look.bellyColor;
                    break;
                case Paint::Hoof:
                    colour = look.hoofColor;
                    break;
                case Paint::Eye:
                case Paint::Nose:
                    colour = glm::vec3(0.07f, 0.05f, 0.05f);
                    break;
                case Paint::Horn:
                    colour = glm::vec3(0.82f, 0.76f, 0.64f);
                    break;
                case Paint::Inner:
                    colour = glm::vec3(0.85f, 0.6f, 0.58f);
                    break;
                case Paint::Mane:
                    colour = look.patternColor;
                    break;
            }
            const MeshData& shape = part.shape == Shape::Ellipsoid  ? farSphereData_
                                    : part.shape == Shape::Cylinder ? farLimbData_
                                    : part.shape == Shape::Cone     ? farConeData_
                                                                    : boxData_;
            // Posed, placed and coloured here, so all distant animals built from parts share one
            // draw. Byte4 clamps the sum of colour and glow.
            batchScratch_.Append(shape, world * part.matrix, Byte4(glm::vec4(colour + glow, 1.f)));
        }
    }
    // Drawn with lit_, still current from the solid meshes. The scratch batch is uploaded at once,
    // because the shadow pass fills it again.
    if (!batchScratch_.vertices.empty()) {
        SetModel(glm::mat4(1.f));
        animalBatch_.Upload(batchScratch_, true);
        animalBatch_.Draw();
        ++stats_.drawCalls;
    }
    const auto& batches = nearScratch_.batches();
    // Only ever grows, so the GPU meshes from busier frames are used again.
    if (nearBatches_.size() < batches.size()) nearBatches_.resize(batches.size());
    bool begun = false;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const AnimalBatches::Batch& b = batches[i];
        if (b.vertices.empty()) continue;
        if (!begun) {
            BeginLit(v, batch_);
            SetModel(glm::mat4(1.f));
            begun = true;
        }
        glUniform1i(cur_->Loc("uUseTexture"), b.texture ? 1 : 0);
        if (b.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture);
        }
        nearBatches_[i].Upload(b.vertices, b.indices, true);
        nearBatches_[i].Draw();
        ++stats_.drawCalls;
    }
    // Returns to lit_ for callers that go on drawing with it.
    if (begun) BeginLit(v, lit_);
    DrawModelAnimals(v);
}

// Takes the animals close enough for a shaped shadow, each with a 0 to 1 share that blends it in.
// DrawShadows calls it with blending, polygon offset and the unlit setting already on, and after
// the blobs, since the marks cleared here would block any shadow drawn later.
void SceneRenderer::DrawModelShadows(
    const View& v, const std::vector<std::pair<const engine::AnimalModel*, float>>& animals) {
    // The body's own shape cast along the sunlight onto the ground under it: its coarsest
    // mesh, posed as it stands, flattened onto the ground. Where the body overlaps itself
    // the shadow must not darken twice: the first shadow on a ground pixel clears its mark.
    if (animals.empty()) return;
    // A low sun (or a light that points nowhere in particular) would stretch the shape out
    // of all measure: such a light casts it mostly down, leaning away as the blobs do.
    glm::vec3 light = scene_->light.dir;
    // Written as a negated test so that a y that is not a number takes this branch too. A light of
    // (0.8, -0.2, 0) becomes (0.4, -1, 0) before it is normalised.
    if (!(light.y < -0.5f)) light = glm::normalize(glm::vec3(light.x * 0.5f, -1.f, light.z * 0.5f));
    batchScratch_.vertices.clear();
    batchScratch_.indices.clear();
    const float strength = scene_->light.shadow;
    for (const auto& [a, amount] : animals) {
        if (!v.Drawn(a->gameObject())) continue;
        const glm::mat4 world = a->transform()->localToWorldMatrix();
        const glm::vec3 at(world[3]);
        const float alpha = strength * amount;
        const engine::Model& m = *a->asset();
        // The radius is twice the body length, because the shadow can reach well beyond the body
        // that casts it.
        if (alpha <= 0.f || !v.Visible(at, (m.boundsMax().z - m.boundsMin().z) * MaxScale(world) * 2.f))
            continue;
        float groundY;
        glm::vec3 n;
        // Away from any terrain, on a floor for instance, the shadow falls on a level plane at the
        // animal's own height.
        if (!Ground(at, groundY, n)) {
            groundY = at.y;
            n = {0.f, 1.f, 0.f};
        }
        // Lifted off the ground, a body's shadow thins out as it does under a leap.
        const float fade = std::clamp(1.f - (at.y - groundY) / 4.f, 0.f, 1.f);
        // How squarely the light meets the ground: -1 is straight down and 0 is along the surface.
        // Near 0 the division below would throw the shadow towards infinity, so slopes turned away
        // from the light or barely touched by it get no shape.
        const float across = glm::dot(n, light);
        if (fade <= 0.f || across > -0.1f) continue;
        engine::ClipSample samples[2];
        m.Pose(std::span(samples, static_cast<std::size_t>(a->ClipSamples(samples))), skinScratch_);
        const engine::ModelMesh& mesh = m.lods.back();
        const auto base = static_cast<std::uint32_t>(batchScratch_.vertices.size());
        const glm::u8vec4 colour = Byte4(glm::vec4(1.f, 1.f, 1.f, alpha * fade));
        // Onto the ground's plane under the animal, a little above it.
        const glm::vec3 plane(at.x, groundY + 0.03f, at.z);
        SkinOnCpu(mesh, skinScratch_, world, [&](const engine::ModelVertex&, glm::vec3 p, glm::vec3) {
            // Slides the vertex along the light until it meets the plane. With level ground, light
            // (0.6, -0.8, 0) and a point 0.8 m above the plane, the factor is -0.8 / -0.8 = 1, so
            // the point drops 0.8 m and moves 0.6 m in x.
            const glm::vec3 q = p + light * (glm::dot(n, plane - p) / across);
            batchScratch_.vertices.push_back({q, n, {0.f, 0.f}, colour});
        });
        for (std::uint32_t i : mesh.indices) batchScratch_.indices.push_back(base + i);
    }
    if (batchScratch_.vertices.empty()) return;
    glDisable(GL_CULL_FACE);  // flattened, half the triangles face down
    // The first fragment to land on a marked pixel sets the mark to 0, and later ones then fail
    // the test for 1. This also stops the shapes of two animals from adding up.
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    Uniform(cur_->Loc("uColor"), glm::vec4(0.05f, 0.06f, 0.04f, 1.f));
    SetModel(glm::mat4(1.f));
    shadowBatch_.Upload(batchScratch_, true);
    shadowBatch_.Draw();
    ++stats_.drawCalls;
    // The mark is left alone again for whatever uses the stencil next.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_CULL_FACE);
}

// Darkens the ground under things: one batch of soft blobs for everything, then real outlines for
// near animals. It relies on the ground marks in the stencil and on plain_ being current.
void SceneRenderer::DrawShadows(const View& v) {
    const float strength = scene_->light.shadow;
    if (strength <= 0.f) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets draw the shadows slightly nearer than they are, so they win the depth test
    // against the ground they lie on instead of flickering through it.
    glPolygonOffset(-1.f, -2.f);
    glUniform1i(cur_->Loc("uUnlit"), 1);
    // Every blob in view goes into one batch: thousands of trees must not be thousands of draws.
    batchScratch_.vertices.clear();
    batchScratch_.indices.clear();
    const glm::vec3 light = scene_->light.dir;
    // A sun low in the sky stretches and pushes shadows away from it.
    const glm::vec2 push = glm::vec2(light.x, light.z) / std::max(0.35f, -light.y);
    auto groundAt = [this](float x, float z) {
        float h;
        glm::vec3 n;
        // Not a number marks a place without terrain, as no real height could.
        return Ground({x, 0.f, z}, h, n) ? h : std::numeric_limits<float>::quiet_NaN();
    };
    // Each shadow is laid over the ground it falls on, so past a crest it bends down
    // behind the hill (hidden there by the hill itself) instead of sticking out flat; the
    // stencil keeps it off everything that is not ground.
    auto blob = [&](const engine::SceneObject* o, glm::vec3 at, float radius, float height, float alpha) {
        if (!v.Drawn(o)) return;
        // Distant shadows fade out instead of popping.
        const float away = glm::length(at - v.eye) - radius;
        // Full strength up to 63 m from the blob's edge, falling evenly to nothing at 90 m.
        alpha *= std::clamp((kShadowDistance - away) / (kShadowDistance * 0.3f), 0.f, 1.f);
        if (alpha <= 0.f) return;
        float groundY;
        glm::vec3 n;
        if (!Ground(at, groundY, n)) groundY = at.y;
        const float lift = at.y - groundY;
        // The higher a thing is off the ground, the fainter its shadow: 1 m up leaves 75%, 4 m or
        // more leaves none. Something sunk into the ground keeps full strength.
        const float fade = std::clamp(1.f - lift / 4.f, 0.f, 1.f);
        if (fade <= 0.f) return;
        const glm::vec3 centre(at.x + push.x * height * 0.25f, groundY, at.z + push.y * height * 0.25f);
        if (!v.Visible(centre, radius * 1.5f)) return;
        AppendGroundShadow(batchScratch_, centre, radius, strength * alpha * fade, groundAt);
    };
    // Props beyond the shadow distance are skipped before their matrices are worked out.
    auto near = [&](const engine::Component* c) {
        // The blob measures from its edge and this from the centre, so the extra 20 m keeps wide
        // crowns from being dropped too early.
        return glm::length(c->transform()->position() - v.eye) < kShadowDistance + 20.f;
    };
    for (const engine::Tree* t : scene_->trees) {
        if (!near(t)) continue;
        const float s = MaxScale(t->transform()->localToWorldMatrix());
        blob(t->gameObject(), t->transform()->position(), t->crownRadius * 1.15f * s, t->height * s, 0.9f);
    }
    for (const engine::Rock* r : scene_->rocks) {
        if (!near(r)) continue;
        const float s = MaxScale(r->transform()->localToWorldMatrix());
        blob(r->gameObject(), r->transform()->position(), std::max(r->size.x, r->size.z) * 0.75f * s,
             r->size.y * s, 0.8f);
    }
    // Animals with a model cast their own shape (DrawModelShadows) over a faint blob that
    // keeps them on the ground.
    std::vector<std::pair<const engine::AnimalModel*, float>> outlined;  // and how much
    for (const engine::AnimalModel* a : scene_->animals) {
        // Only near ones: a shape costs a posed mesh a frame, and far off a blob reads the
        // same. Over the last stretch the shape fades into the blob.
        const float d = glm::length(a->transform()->position() - v.eye);
        // Full shape within 24.5 m, none from 35 m on, blended in between.
        const float shaped =
            a->asset() ? std::clamp((kShapedShadowDistance - d) / (kShapedShadowDistance * 0.3f), 0.f, 1.f)
                       : 0.f;
        if (shaped > 0.f) outlined.emplace_back(a, shaped);
        const float s = MaxScale(a->transform()->localToWorldMatrix());
        const float len = a->look.bodyLength + a->look.neckLength * 0.5f;
        // As the shape takes over, the blob shrinks from 0.62 to 0.5 of the length and fades to
        // 40%, so the two together do not look too dark.
        blob(a->gameObject(), a->transform()->position(), len * (0.62f - 0.12f * shaped) * s,
             a->look.legLength * s, 1.f - 0.6f * shaped);
    }
    for (const engine::MeshRenderer* r : scene_->meshes) {
        // Planes are floors that receive shadows, so they cast none.
        if (!r->castShadows || r->mesh == engine::PrimitiveMesh::Plane) continue;
        const glm::mat4 m = r->transform()->localToWorldMatrix();
        // Only the two level axes count for the blob's width; the upright one serves as the height
        // that pushes it away from the light.
        const float s = std::max(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[2])));
        blob(r->gameObject(), glm::vec3(m[3]), s * 0.65f, glm::length(glm::vec3(m[1])), 0.8f);
    }
    if (!batchScratch_.vertices.empty()) {
        Uniform(cur_->Loc("uColor"), glm::vec4(0.05f, 0.06f, 0.04f, 1.f));
        SetModel(glm::mat4(1.f));
        shadowBatch_.Upload(batchScratch_, true);
        shadowBatch_.Draw();
        ++stats_.drawCalls;
    }
    // The blobs have been uploaded by now, so the scratch batch they used is free to be filled
    // again.
    DrawModelShadows(v, outlined);
    glUniform1i(cur_->Loc("uUnlit"), 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    ResetSurface();
}

// Places a water surface by position and yaw alone, so it stays level however its object is
// tilted, and the object's scale has no effect. DrawWater and DrawGlows share it so that the glow
// lies exactly on the water.
glm::mat4 SceneRenderer::WaterModel(const engine::WaterSurface& w) const {
    const float yaw = glm::radians(w.transform()->eulerAngles().y);
    return glm::rotate(glm::translate(glm::mat4(1.f), w.transform()->position()), yaw, {0, 1, 0});
}

// Adds the light of the player's senses on top of the finished picture, using the lit program left
// current by the passes before. It has to come last: its batch ignores depth and would be painted
// over by anything solid drawn later.
void SceneRenderer::DrawGlows(const View& v) {
    const float amount = std::clamp(engine::Senses::amount, 0.f, 1.f);
    if (amount <= 0.f || engine::Senses::glows.empty()) return;
    // Seen through everything: no depth test, added light, a rim brighter at the outline.
    // Bodies and markers go into one batch coloured per vertex.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has no say in this blend, so strength is worked into the colour itself.
    glBlendFunc(GL_ONE, GL_ONE);
    glUniform1i(cur_->Loc("uGlow"), 1);
    batchScratch_.vertices.clear();
    batchScratch_.indices.clear();
    // Adds one glowing ball to the batch, unless it is out of view.
    auto marker = [&](glm::vec3 at, float size, glm::vec3 colour) {
        if (!v.Visible(at, size)) return;
        batchScratch_.Append(farSphereData_, glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(size)),
                             Byte4(glm::vec4(colour, 1.f)));
    };
    for (const engine::SenseGlow& g : engine::Senses::glows) {
        // Glows name their object by id, because it may have been destroyed since; the lookup then
        // gives null and the glow is skipped.
        auto* o = dynamic_cast<engine::SceneObject*>(engine::detail::LookupObject(g.id));
        if (!o || !o->activeInHierarchy() || !v.Drawn(o)) continue;
        const glm::vec3 colour =
            glm::min(engine::Senses::ColourOf(g.kind) * (g.strength * amount), glm::vec3(1.f));
        if (const auto* a = o->GetComponent<engine::AnimalModel>()) {
            const glm::mat4 world = a->transform()->localToWorldMatrix();
            const float reach =
                a->look.bodyLength + a->look.neckLength + a->look.headLength + a->look.legLength;
            if (!v.Visible(glm::vec3(world[3]), reach * MaxScale(world))) continue;
            if (const engine::Model* m = a->asset()) {
                // The animal's own outline, posed as it stands, at its coarsest detail.
                engine::ClipSample samples[2];
                m->Pose(std::span(samples, static_cast<std::size_t>(a->ClipSamples(samples))), skinScratch_);
                const engine::ModelMesh& mesh = m->lods.back();
                const auto base = static_cast<std::uint32_t>(batchScratch_.vertices.size());
                const glm::u8vec4 tint = Byte4(glm::vec4(colour, 1.f));
                SkinOnCpu(mesh, skinScratch_, world,
                          [&](const engine::ModelVertex&, glm::vec3 at, glm::vec3 normal) {
                              batchScratch_.vertices.push_back({at, normal, {0.f, 0.f}, tint});
                          });
                if (batchScratch_.indices.empty() && base > 0)
                    for (std::uint32_t i = 0; i < base; ++i) batchScratch_.indices.push_back(i);
                for (std::uint32_t i : mesh.indices) batchScratch_.indices.push_back(base + i);
                continue;
            }
            for (const engine::AnimalPart& part : a->Pose()) {
                const MeshData& shape = part.shape == engine::AnimalPart::Shape::Ellipsoid  ? farSphereData_
                                        : part.shape == engine::AnimalPart::Shape::Cylinder ? farLimbData_
                                        : part.shape == engine::AnimalPart::Shape::Cone     ? farConeData_
                                                                                            : boxData_;
                batchScratch_.Append(shape, world * part.matrix, Byte4(glm::vec4(colour, 1.f)));
            }
            continue;
        }
        if (const auto* w = o->GetComponent<engine::WaterSurface>()) {
            // The surface where it shows (a lake reaches under the hills around it), and a
            // bright drop at its nearest shore that shows through everything.
            auto it = waterCache_.find(w->GetInstanceID());
            if (it != waterCache_.end() && !it->second.mesh.empty()) {
                // Drawn at once, while the depth test is still on, so hills in front hide the
                // surface. The mesh is borrowed from the water cache, so a lake that has never
                // been drawn shows only its marker.
                Uniform(cur_->Loc("uColor"), glm::vec4(colour * 0.12f, 1.f));
                SetModel(WaterModel(*w));
                glDisable(GL_CULL_FACE);
                it->second.mesh.Draw();
                glEnable(GL_CULL_FACE);
                ++stats_.drawCalls;
            }
            marker(g.position + glm::vec3(0.f, 0.6f, 0.f), 0.9f, colour);
            continue;
        }
        // Anything else (a check point, a carcass without a body): a glowing ball where it is.
        marker(o->transform()->position() + glm::vec3(0.f, 1.f, 0.f), 1.4f, colour);
    }
    if (!batchScratch_.vertices.empty()) {
        // Only the batch is seen through walls, so the depth test goes off just for this draw.
        glDisable(GL_DEPTH_TEST);
        Uniform(cur_->Loc("uColor"), glm::vec4(1.f));
        SetModel(glm::mat4(1.f));
        glowBatch_.Upload(batchScratch_, true);
        glowBatch_.Draw();
        ++stats_.drawCalls;
        glEnable(GL_DEPTH_TEST);
    }
    ResetSurface();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Draws the lakes, blended over the shaded ground. It must follow DrawTerrain, whose cache keys
// tell it when the lake bed has changed. It binds its own program without updating cur_, so a lit
// pass after it must start with BeginLit.
void SceneRenderer::DrawWater(const View& v) {
    if (scene_->water.empty()) return;
    const Lighting& l = scene_->light;
    water_.Use();
    Uniform(water_.Loc("uViewProj"), v.viewProj);
    Uniform(water_.Loc("uLightDir"), l.dir);
    Uniform(water_.Loc("uLightColor"), l.color);
    Uniform(water_.Loc("uAmbientSky"), l.ambientSky);
    Uniform(water_.Loc("uCameraPos"), v.eye);
    Uniform(water_.Loc("uSkyColor"), glm::mix(l.sky.horizonColor, l.sky.zenithColor, 0.35f));
    Uniform(water_.Loc("uFogColor"), l.sky.horizonColor);
    glUniform2f(water_.Loc("uFog"), l.sky.fogStart, l.sky.fogEnd);
    glUniform1f(water_.Loc("uDesaturate"), desaturate_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Water is hidden by what stands in front of it but leaves no depth behind, so see-through
    // things drawn later still show below its surface.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (engine::WaterSurface* w : scene_->water) {
        if (!v.Drawn(w->gameObject())) continue;
        const glm::vec3 p = w->transform()->position();
        // Half the diagonal covers the surface whichever way it is turned, and the extra metre
        // leaves room for waves.
        if (!v.InView(p, glm::length(w->size) * 0.5f + 1.f)) continue;
        const float yaw = glm::radians(w->transform()->eulerAngles().y);
        const glm::mat4 model = WaterModel(*w);
        // Depth under each vertex from the terrain, baked once: shallow edges, foam, deep middle.
        std::size_t key = HashFloat(HashFloat(HashVec(0, p), w->size.x), w->size.y);
        key = HashFloat(key, yaw);
        // The depths are baked from the ground, so a rebuilt terrain changes this key and has the
        // shores worked out again.
        for (const auto& [id, c] : terrainCache_) key = HashMix(key, c.key);
        // About one cell per 1.5 m of the longer side, between 8 and 96: a 30 by 60 m lake gets 40
        // cells a side, and from 144 m on the cells grow instead.
        const int cells = static_cast<int>(std::clamp(std::max(w->size.x, w->size.y) / 1.5f, 8.f, 96.f));
        GpuMesh& mesh = CachedMesh(waterCache_, w->GetInstanceID(), key, [&] {
            return WaterMesh(w->size, cells, [&](float x, float z) {
                // Takes the mesh's own x and z into the world first, because Ground works in world
                // coordinates.
                glm::vec3 at = glm::vec3(model * glm::vec4(x, 0.f, z, 1.f));
                float g;
                glm::vec3 n;
                // Positive where water stands over the ground and negative where the ground rises
                // above it, as at the shore. Without terrain below, the water counts as 4 m deep.
                return Ground(at, g, n) ? p.y - g : 4.f;
            });
        });
        Uniform(water_.Loc("uModel"), model);
        glUniform1f(water_.Loc("uTime"), static_cast<float>(engine::Time::timeAsDouble()) * w->waveSpeed);
        glUniform1f(water_.Loc("uWaveHeight"), w->waveHeight);
        Uniform(water_.Loc("uShallow"), w->shallowColor);
        Uniform(water_.Loc("uDeep"), w->deepColor);
        mesh.Draw();
        ++stats_.drawCalls;
    }
    // The passes after this expect solid drawing: no blending, depth writes on, back faces culled.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

}  // namespace wildkin::render
