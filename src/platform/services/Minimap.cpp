/*
 * Turns the markers' world positions into map coordinates, keeps the optional map camera over the
 * target, and holds the view of the full-screen map. Enabled minimaps and markers are found
 * through EnableOrder lists, so nothing here searches the scene. The small map follows `target`
 * and `radius` live, while the full map has its own centre and zoom: OpenFull sets them, ZoomFull
 * and PanFull change them, and FullBounds turns them into a world rectangle.
 */
#include "platform/services/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EnableOrder.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/services/MinimapMarker.h"

namespace engine {

void Minimap::Reflect(TypeInfo<Minimap>& t) {
    // SetTarget is overloaded, so the cast below picks the version that takes an object.
    t.field("target", &Minimap::target)
        .field("radius", &Minimap::radius)
        .field("rotateWithTarget", &Minimap::rotateWithTarget)
        .field("mapCamera", &Minimap::mapCamera)
        .field("cameraHeight", &Minimap::cameraHeight)
        .op("SetTarget", static_cast<void (Minimap::*)(SceneObject*)>(&Minimap::SetTarget))
        .op("OpenFull", &Minimap::OpenFull)
        .op("CloseFull", &Minimap::CloseFull)
        .op("ToggleFull", &Minimap::ToggleFull);
}
ENGINE_COMPONENT(Minimap);

Minimap* Minimap::Main() {
    auto live = EnableOrder<Minimap>::Live();
    return live.empty() ? nullptr : live.front();
}

void Minimap::OnEnable() {
    EnableOrder<Minimap>::Add(this);
}
void Minimap::OnDisable() {
    EnableOrder<Minimap>::Remove(this);
}

void Minimap::SetTarget(SceneObject* obj) {
    target = obj ? obj->transform() : nullptr;
}

namespace {
// Radians about the vertical: 0 when facing +z, a quarter turn when facing +x.
float Yaw(const Transform& t) {
    glm::vec3 f = t.forward();
    return std::atan2(f.x, f.z);
}
}  // namespace

std::vector<MinimapBlip> Minimap::Blips() const {
    std::vector<MinimapBlip> out;
    const Transform* centre = target.get();
    // Written as !(radius > 0) so that NaN is refused too; the positions are divided by it below.
    if (!centre || !(radius > 0.f)) return out;
    const glm::vec3 c = centre->position();
    const float yaw = rotateWithTarget ? Yaw(*centre) : 0.f;
    // For a target facing +x the yaw is 90 degrees, so cs = 0 and sn = 1: a marker 10 units ahead,
    // d = (10, 0, 0), lands at (0, 10), straight up.
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    for (MinimapMarker* m : EnableOrder<MinimapMarker>::Live()) {
        if (!m->visible) continue;
        const glm::vec3 d = m->transform()->position() - c;
        // World x/z into map x/y; turning by -yaw puts the target's facing up.
        glm::vec2 p{d.x * cs - d.z * sn, d.x * sn + d.z * cs};
        p /= radius;
        MinimapBlip b{m, p, false};
        const float len = glm::length(p);
        // With a map radius of 80, a ground of radius 40 whose centre is 100 away has len 1.25 and
        // reaches in to 0.75, so it is listed at its true place.
        if (len > 1.f) {
            // A ground whose centre is off the map may still reach onto it.
            if (m->radius > 0.f && len - m->radius / radius < 1.f) {
                out.push_back(b);
                continue;
            }
            if (!m->clampToEdge) continue;
            b.position = p / len;
            b.onEdge = true;
        }
        out.push_back(b);
    }
    return out;
}

namespace {
// The terrain's world x, z extent; false without one.
bool TerrainArea(glm::vec2& lo, glm::vec2& size) {
    const TerrainCollider* t = TerrainCollider::activeTerrain();
    if (!t || !(t->terrain.size.x > 0.f) || !(t->terrain.size.z > 0.f)) return false;
    // The terrain's position is its low corner, not its middle.
    const glm::vec3 base = t->transform()->position();
    lo = {base.x, base.z};
    size = {t->terrain.size.x, t->terrain.size.z};
    return true;
}
}  // namespace

void Minimap::OpenFull() {
    fullOpen = true;
    fullZoom = 2.f;
    glm::vec2 lo, size;
    if (const Transform* t = target.get())
        fullCentre = {t->position().x, t->position().z};
    else if (TerrainArea(lo, size))
        fullCentre = lo + size * 0.5f;
    // A move by nothing, made for its clamp: the target may stand off the terrain.
    PanFull({0.f, 0.f});
}

void Minimap::CloseFull() {
    // Closing a closed map must not renew the frame number, or FullShownThisFrame would report it
    // as shown.
    if (!fullOpen) return;
    fullOpen = false;
    fullClosedFrame = Time::frameCount;
}

bool Minimap::FullShownThisFrame() const {
    return fullOpen || fullClosedFrame == Time::frameCount;
}

void Minimap::ZoomFull(float factor) {
    if (!(factor > 0.f)) return;
    fullZoom = std::clamp(fullZoom * factor, 1.f, kMaxZoom);
    PanFull({0.f, 0.f});
}

void Minimap::PanFull(glm::vec2 worldDelta) {
    glm::vec2 lo, size;
    fullCentre += worldDelta;
    if (TerrainArea(lo, size)) fullCentre = glm::clamp(fullCentre, lo, lo + size);
}

bool Minimap::FullBounds(float aspect, glm::vec2& lo, glm::vec2& hi) const {
    glm::vec2 tlo, size;
    if (!TerrainArea(tlo, size) || !(aspect > 0.f)) return false;
    // At zoom 1 the terrain's larger side fits the screen's height (or its width, if narrower).
    const float span = std::max(size.x, size.y) / std::max(fullZoom, 1.f);
    // A 1000 by 800 terrain at zoom 2 has a span of 500. An aspect of 1.6 then shows 800 by 500
    // units, an aspect of 0.5 shows 500 by 1000.
    const glm::vec2 half =
        aspect >= 1.f ? glm::vec2(span * aspect, span) * 0.5f : glm::vec2(span, span / aspect) * 0.5f;
    lo = fullCentre - half;
    hi = fullCentre + half;
    return true;
}

void Minimap::LateUpdate() {
    Transform* cam = mapCamera.get();
    const Transform* centre = target.get();
    if (!cam || !centre) return;
    const glm::vec3 c = centre->position();
    cam->SetPosition(c + glm::vec3(0.f, cameraHeight, 0.f));
    const float yawDeg = rotateWithTarget ? glm::degrees(Yaw(*centre)) : 0.f;
    // Pitched straight down and turned by the same yaw as Blips uses, so the picture and the
    // markers agree.
    cam->SetEulerAngles({90.f, yawDeg, 0.f});
}

}  // namespace engine
