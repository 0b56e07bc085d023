/*
 * Joins triangle meshes on the CPU, copies them into OpenGL buffers and builds the shader programs
 * that draw them. Each Upload goes through Fill, which leaves the vertex array bound so that the
 * attribute layout of that vertex type can be recorded in it; Draw then needs only the vertex
 * array and the count. The attribute numbers used by the uploads and the names bound in
 * Program::Build have to agree. All GPU work, destructors included, needs the OpenGL context to be
 * current.
 */
#include "app/render/GlMesh.h"

#include "platform/render/Model.h"

#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <string>
#include <utility>

namespace wildkin::render {

void MeshData::Append(const MeshData& other, const glm::mat4& m, glm::u8vec4 tint) {
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them. It needs `m` to be invertible.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    const auto base = static_cast<std::uint32_t>(vertices.size());
    auto mul = [](glm::u8vec4 a, glm::u8vec4 b) {
        // Widened to 32 bits because the product does not fit in 8: 200 * 128 / 255 gives 100,
        // rounded down. A tint of 255 leaves the channel as it was.
        return glm::u8vec4(glm::u32vec4(a) * glm::u32vec4(b) / 255u);
    };
    for (const Vertex& v : other.vertices) {
        Vertex w = v;
        w.position = glm::vec3(m * glm::vec4(v.position, 1.f));
        w.normal = glm::normalize(nm * v.normal);
        w.color = mul(v.color, tint);
        vertices.push_back(w);
    }
    // Indexed and plain lists can be mixed: a plain list gets its implicit indices.
    if (!other.indices.empty() || !indices.empty()) {
        // Three plain vertices already here get indices 0, 1, 2 before an indexed mesh is added
        // with its own indices shifted by 3. Without this the earlier triangles would drop out,
        // since a mesh with indices is drawn by them alone. Two plain lists never get here and
        // stay plain.
        if (indices.empty() && base > 0)
            for (std::uint32_t i = 0; i < base; ++i) indices.push_back(i);
        if (other.indices.empty())
            for (std::uint32_t i = 0; i < other.vertices.size(); ++i) indices.push_back(base + i);
        else
            for (std::uint32_t i : other.indices) indices.push_back(base + i);
    }
}

GpuMesh::GpuMesh(const MeshData& data) {
    Upload(data);
}
GpuMesh::~GpuMesh() {
    Release();
}
// Goes through the move assignment; the handles start at 0, so its Release has nothing to delete.
GpuMesh::GpuMesh(GpuMesh&& o) noexcept {
    *this = std::move(o);
}
GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
    if (this != &o) {
        // Frees the buffers held so far before taking over the others. The source's handles become
        // 0, so its destructor does not delete what now belongs here.
        Release();
        vao_ = std::exchange(o.vao_, 0);
        vbo_ = std::exchange(o.vbo_, 0);
        ibo_ = std::exchange(o.ibo_, 0);
        count_ = std::exchange(o.count_, 0);
        indexed_ = o.indexed_;
    }
    return *this;
}

void GpuMesh::Release() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // Zero means not created, so a later Fill generates new objects.
    vao_ = vbo_ = ibo_ = 0;
    count_ = 0;
}

void GpuMesh::Fill(const void* vertices, std::size_t bytes, const std::vector<std::uint32_t>& indices,
                   std::size_t vertexCount, bool stream) {
    const GLenum usage = stream ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
    }
    // Has to come before the index buffer is bound, because that binding is stored in the vertex
    // array. It stays bound on return for the caller's Attribute calls.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, usage);
    indexed_ = !indices.empty();
    if (indexed_) {
        // Created at the first indexed upload. A later plain upload keeps the buffer, and
        // `indexed_` tells Draw not to use it.
        if (!ibo_) glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), usage);
        count_ = static_cast<GLsizei>(indices.size());
    } else {
        count_ = static_cast<GLsizei>(vertexCount);
    }
}

namespace {
// Attribute `index` of a vertex type `V`: `n` components of `type` at `offset`.
template <typename V>
void Attribute(GLuint index, GLint n, GLenum type, std::size_t offset) {
    glEnableVertexAttribArray(index);
    // Bytes are normalised, so 255 reaches the shader as 1.0. The pointer refers to the buffer
    // bound to GL_ARRAY_BUFFER at this moment, so Fill has to run first.
    glVertexAttribPointer(index, n, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offset));
}
}  // namespace

void GpuMesh::Upload(const MeshData& data, bool stream) {
    Fill(data.vertices.data(), data.vertices.size() * sizeof(Vertex), data.indices, data.vertices.size(),
         stream);
    Attribute<Vertex>(0, 3, GL_FLOAT, offsetof(Vertex, position));
    Attribute<Vertex>(1, 3, GL_FLOAT, offsetof(Vertex, normal));
    Attribute<Vertex>(2, 2, GL_FLOAT, offsetof(Vertex, uv));
    Attribute<Vertex>(3, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, color));
    glBindVertexArray(0);
}

void GpuMesh::Upload(const std::vector<CoatVertex>& vertices, const std::vector<std::uint32_t>& indices,
                     bool stream) {
    Fill(vertices.data(), vertices.size() * sizeof(CoatVertex), indices, vertices.size(), stream);
    Attribute<CoatVertex>(0, 3, GL_FLOAT, offsetof(CoatVertex, position));
    Attribute<CoatVertex>(1, 3, GL_FLOAT, offsetof(CoatVertex, normal));
    Attribute<CoatVertex>(2, 2, GL_FLOAT, offsetof(CoatVertex, uv));
    Attribute<CoatVertex>(3, 4, GL_UNSIGNED_BYTE, offsetof(CoatVertex, color));
    Attribute<CoatVertex>(4, 3, GL_FLOAT, offsetof(CoatVertex, pattern));
    Attribute<CoatVertex>(5, 4, GL_FLOAT, offsetof(CoatVertex, coat));
    Attribute<CoatVertex>(6, 4, GL_UNSIGNED_BYTE, offsetof(CoatVertex, patternColor));
    Attribute<CoatVertex>(7, 4, GL_UNSIGNED_BYTE, offsetof(CoatVertex, belly));
    Attribute<CoatVertex>(8, 3, GL_FLOAT, offsetof(CoatVertex, flash));
    glBindVertexArray(0);
}

void GpuMesh::Upload(const std::vector<engine::ModelVertex>& vertices,
                     const std::vector<std::uint32_t>& indices) {
    using V = engine::ModelVertex;
    Fill(vertices.data(), vertices.size() * sizeof(V), indices, vertices.size(), false);
    Attribute<V>(0, 3, GL_FLOAT, offsetof(V, position));
    Attribute<V>(1, 3, GL_FLOAT, offsetof(V, normal));
    Attribute<V>(2, 2, GL_FLOAT, offsetof(V, uv));
    glDisableVertexAttribArray(3);
    glVertexAttrib4f(3, 1.f, 1.f, 1.f, 1.f);  // no vertex colours: white
    // Written out because Attribute would normalise the bytes: joint 3 has to arrive as 3.0, not
    // as 3/255.
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, joints)));
    Attribute<V>(5, 4, GL_FLOAT, offsetof(V, weights));
    glBindVertexArray(0);
}

void GpuMesh::Draw() const {
    // Covers a mesh never filled, emptied or moved from. The caller puts the program in use; the
    // vertex array stays bound afterwards.
    if (!count_) return;
    glBindVertexArray(vao_);
    if (indexed_)
        glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(GL_TRIANGLES, 0, count_);
}

namespace {
GLuint Compile(GLenum stage, const char* source, const std::string& defines, std::string* error) {
    std::string text(source);
    if (!defines.empty()) {
        // GLSL wants #version ahead of everything but comments and blank space, so the defines go
        // in after the first line. That line therefore has to be the #version one; a source
        // without a line break gets them at its end.
        const std::size_t eol = text.find('\n');
        text.insert(eol == std::string::npos ? text.size() : eol + 1, defines);
    }
    const char* src = text.c_str();
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error)
            *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::Build(const char* vertexSource, const char* fragmentSource, std::string* error,
                    const std::string& defines) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, defines, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Bound locations take effect at the link, so this has to precede glLinkProgram. The numbers
    // are those the uploads pass to Attribute; 4 and up are not bound here.
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUV");
    glBindAttribLocation(p, 3, "aColor");
    glLinkProgram(p);
    // Still attached, the shaders are only marked for deletion and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return false;
    }
    // Reached only after a good link, so a failed rebuild leaves the previous program in place.
    // Cached uniform locations belong to the old program and have to go with it.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    locations_.clear();
    return true;
}

}  // namespace wildkin::render
