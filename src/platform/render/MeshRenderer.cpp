/*
 * Registers the reflected fields of both Material and MeshRenderer; the renderer exposes its
 * material as a single field, and the Material registration describes what lies inside it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Reflect.h"

namespace engine {

void Material::Reflect(TypeInfo<Material>& t) {
    t.field("mainTexture", &Material::mainTexture)
        .field("color", &Material::color)
        .field("mainTextureOffset", &Material::mainTextureOffset)
        .field("mainTextureScale", &Material::mainTextureScale);
}

void MeshRenderer::Reflect(TypeInfo<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows);
}

ENGINE_COMPONENT(MeshRenderer);

}  // namespace engine
