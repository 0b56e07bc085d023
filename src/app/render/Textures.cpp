/*
 * Uploads RGBA images as GL textures and keeps them by name until they are replaced or cleared.
 * Lookups send runtime names to a map checked by serial number, and other names to a map filled
 * from PNG files or by Put. The cache owns the ids it returns, so one held across Clear, or across
 * a replacement of its texture, is stale. Uploading and deleting need the GL context to be
 * current, in the destructor too.
 */
#include "app/render/Textures.h"

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace wildkin::render {

// The pixels must hold width * height * 4 bytes. The new texture is left bound to the active unit.
GLuint UploadTexture(const RgbaImage& image, bool smooth, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The mipmapped filter needs the whole chain; without it the texture would be incomplete.
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

TextureCache::~TextureCache() {
    Clear();
}

void TextureCache::Clear() {
    for (auto& [name, t] : textures_)
        if (t) glDeleteTextures(1, &t);
    textures_.clear();
    for (auto& [name, r] : runtime_)
        if (r.texture) glDeleteTextures(1, &r.texture);
    runtime_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

GLuint TextureCache::White() {
    if (!white_) {
        RgbaImage w{1, 1, {255, 255, 255, 255}};
        white_ = UploadTexture(w, false, true);
    }
    return white_;
}

GLuint TextureCache::GetRuntime(std::string_view name) {
    const engine::RuntimeTextures::Entry e = engine::RuntimeTextures::Find(name);
    Runtime& r = runtime_[std::string(name)];
    if (e.serial != r.serial) {
        if (r.texture) glDeleteTextures(1, &r.texture);
        // The serial is stored even when there is no image, so 0 is returned without another
        // upload until the serial changes.
        r = {e.image ? UploadTexture(*e.image, true, false) : 0, e.serial};
    }
    return r.texture;
}

GLuint TextureCache::Get(std::string_view name) {
    if (name.empty()) return 0;
    if (engine::RuntimeTextures::IsRuntimeName(name)) return GetRuntime(name);
    if (auto it = textures_.find(std::string(name)); it != textures_.end()) return it->second;
    GLuint t = 0;
    if (!engine::content::IsSafeContentName(name)) {
        engine::Log::Warning("texture \"" + std::string(name) + "\": not a valid content name");
    } else {
        RgbaImage img;
        std::string error;
        auto file = engine::Paths::ContentDir() / "textures" / (std::string(name) + ".png");
        if (ReadPng(file, img, &error))
            t = UploadTexture(img, true, true);
        else
            engine::Log::Warning("texture \"" + std::string(name) + "\" not loaded: " + error);
    }
    // Failures are stored as 0 as well, so a missing file is read and warned about once, not on
    // every lookup.
    textures_.emplace(std::string(name), t);
    return t;
}

// Replaces what Get finds under an ordinary name, including a remembered failure; the previous id
// is deleted.
GLuint TextureCache::Put(const std::string& name, const RgbaImage& image, bool smooth) {
    auto it = textures_.find(name);
    if (it != textures_.end() && it->second) glDeleteTextures(1, &it->second);
    GLuint t = UploadTexture(image, smooth, false);
    textures_[name] = t;
    return t;
}

}  // namespace wildkin::render
