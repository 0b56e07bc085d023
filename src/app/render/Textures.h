#pragma once
// GPU textures by content name (content/textures/<name>.png), loaded on first use.
// A missing or broken file is reported once and drawn as plain white. Names beginning
// with '@' are images the game registered at run time (engine::RuntimeTextures).
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/render/Gl.h"
#include "app/render/PngIO.h"

namespace wildkin::render {

class TextureCache {
  public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // 0 for an empty name or a texture that cannot be loaded.
    GLuint Get(std::string_view name);
    // A texture made at run time (the minimap), replacing any of that name.
    GLuint Put(const std::string& name, const RgbaImage& image, bool smooth = true);
    [[nodiscard]] GLuint White();
    void Clear();

  private:
    struct Runtime {
        GLuint texture = 0;
        std::uint64_t serial = 0;
    };
    GLuint GetRuntime(std::string_view name);

    std::unordered_map<std::string, GLuint> textures_;
    std::unordered_map<std::string, Runtime> runtime_;
    GLuint white_ = 0;
};

GLuint UploadTexture(const RgbaImage& image, bool smooth, bool repeat);

}  // namespace wildkin::render
