#pragma once
// Meshes on the CPU (built procedurally) and their GPU copies.
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/Gl.h"

namespace engine {
struct ModelVertex;
}

namespace wildkin::render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::u8vec4 color{255, 255, 255, 255};
};

// A vertex of the near-animal batch (AnimalBatch.h): a Vertex in world space plus what
// drawing part by part would set as uniforms, read by the lit shader built with BATCH.
struct CoatVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::u8vec4 color{255, 255, 255, 255};
    glm::vec3 pattern;  // where the coat pattern is sampled: the part's own space at its size
    glm::vec4 coat;     // stripe coordinate, belly facing (part normal's y), texture amount, pattern
    glm::u8vec4 patternColor;
    glm::u8vec4 belly;  // rgb, amount
    glm::vec3 flash;    // light added after shading (hurt flash, tint)
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // empty: vertices are a triangle list

    void Append(const MeshData& other, const glm::mat4& m, glm::u8vec4 tint = {255, 255, 255, 255});
};

class GpuMesh {
  public:
    GpuMesh() = default;
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(GpuMesh&& o) noexcept;
    GpuMesh& operator=(GpuMesh&& o) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // `stream`: the data changes every frame (a batch), not once.
    void Upload(const MeshData& data, bool stream = false);
    void Upload(const std::vector<CoatVertex>& vertices, const std::vector<std::uint32_t>& indices,
                bool stream = false);
    // A model's skinned vertices, drawn by the lit shader built with SKIN.
    void Upload(const std::vector<engine::ModelVertex>& vertices, const std::vector<std::uint32_t>& indices);
    void Draw() const;
    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }

  private:
    void Release();
    // Binds the vertex array and fills its buffers; the caller describes the attributes.
    void Fill(const void* vertices, std::size_t bytes, const std::vector<std::uint32_t>& indices,
              std::size_t vertexCount, bool stream);
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei count_ = 0;
    bool indexed_ = false;
};

// A compiled and linked shader program with its uniforms looked up by name.
class Program {
  public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False with *error (the driver's log) when a stage fails to compile or link.
    // `defines` ("#define X\n" lines) go right after each source's #version line.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string* error,
               const std::string& defines = {});
    void Use() const { glUseProgram(id_); }
    // Looked up once per name; callers pass string literals, so the pointer is the key.
    [[nodiscard]] GLint Loc(const char* name) const {
        auto it = locations_.find(name);
        if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(id_, name)).first;
        return it->second;
    }

  private:
    GLuint id_ = 0;
    mutable std::unordered_map<const char*, GLint> locations_;
};

}  // namespace wildkin::render
