/*
 * Turns an untrusted .glb into an immutable Model and caches it by name. Data goes through
 * FilterGlb, then Assimp, then Reader, which copies it into engine types and stops at the first
 * broken value with a message naming the file. Nodes must be read first, since joints and clip
 * tracks refer to node indices. At run time NodeMatrices blends clip samples over the rest pose
 * and walks the tree once, and Pose turns the result into skinning matrices. Models keeps loaded
 * files, and failures as null, behind one mutex.
 */
#include "platform/render/Model.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/GlbFilter.h"

namespace engine {

namespace {

// 16 MB, the ceiling for model files and for coat images. It is tested before a buffer is
// allocated or the data parsed.
constexpr std::size_t kMaxFileBytes = 16u << 20;
// Counts the vertices of one level of detail after its meshes are merged, not those of a single
// mesh or of the whole file.
constexpr std::size_t kMaxVertices = 200000;
// Applies separately to the position, rotation and scale keys of each channel.
constexpr std::size_t kMaxKeys = 100000;

// A model names its buffers and images by URI; a file from outside must not make us read
// any other file, so every open but that of the buffer itself is refused.
class NoFiles : public Assimp::IOSystem {
  public:
    bool Exists(const char*) const override { return false; }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char*, const char*) override { return nullptr; }
    void Close(Assimp::IOStream* s) override { delete s; }
};

// The glm constructor takes its values column by column, so each group of four here walks down one
// Assimp column. The translation a4, b4, c4 ends up in the last column, where glm expects it.
glm::mat4 ToGlm(const aiMatrix4x4& m) {
    // Assimp's matrices are row-major.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4,
                     m.d4);
}

// One NaN or infinity in a rest transform would spread through the matrix products to every
// descendant node, so such values are turned away at load and not looked for while posing.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Gives translation * rotation * scale without multiplying three matrices: scaling the rotation's
// columns applies the scale first, and the last column places the result. A scale of (2, 1, 1)
// only doubles the first column.
glm::mat4 Compose(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    glm::mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t, 1.f);
    return m;
}

// Which level of detail a mesh is: the digit after "LOD" at the end of its name, else 0.
int LodOf(std::string_view name) {
    // The last "LOD" counts, and just one digit is read: "Body_LOD1" gives 1, "LOD12" also gives
    // 1, and a name ending in "LOD" gives 0. The length test keeps name[at + 3] inside the string.
    const std::size_t at = name.rfind("LOD");
    if (at == std::string_view::npos || at + 3 >= name.size()) return 0;
    const char c = name[at + 3];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Copies one Assimp scene into `out`. It holds references, so it must not outlive the scene or the
// model being filled. Joints gather in out.joints across all meshes, which lets the levels of
// detail share one skeleton.
struct Reader {
    const aiScene& scene;
    const std::string& file;
    std::string* error;
    Model& out;
    std::unordered_map<std::string, int> nodeByName;

    // Always false, so a caller can report and leave in one statement. The caller may pass a null
    // `error` when it does not want the text.
    bool Fail(const std::string& why) const {
        if (error) *error = file + ": " + why;
        return false;
    }

    bool Nodes(const aiNode* n, int parent, int depth) {
        // Bounds the recursion as well as the memory. The root has depth 0, so depth 64 is still
        // accepted.
        if (depth > 64 || out.nodes.size() > 1024) return Fail("node tree too deep or too large");
        Model::Node node;
        node.name = n->mName.C_Str();
        node.parent = parent;
        aiVector3D s, t;
        aiQuaternion r;
        // Splits the matrix into scale, rotation and translation because clips replace and blend
        // these parts separately; a blend of whole matrices would distort the limbs.
        n->mTransformation.Decompose(s, r, t);
        node.position = {t.x, t.y, t.z};
        // glm's quaternion constructor takes w first.
        node.rotation = glm::normalize(glm::quat(r.w, r.x, r.y, r.z));
        node.scale = {s.x, s.y, s.z};
        if (!Finite(node.position) || !Finite(node.scale) || !std::isfinite(node.rotation.w))
            return Fail("node \"" + node.name + "\" has a broken transform");
        // The index is taken before the children are visited, so a parent's index is always
        // smaller than its child's. NodeMatrices relies on this to finish the tree in a single
        // forward pass.
        const int index = static_cast<int>(out.nodes.size());
        out.nodes.push_back(node);
        nodeByName.emplace(node.name, index);  // the first of a name wins, as the clips find it
        for (unsigned i = 0; i < n->mNumChildren; ++i)
            if (!Nodes(n->mChildren[i], index, depth + 1)) return false;
        return true;
    }

    // Gives the joint index for a bone, adding a joint the first time its name appears. A later
    // mesh naming the same bone reuses that joint along with the inverse bind matrix of the first
    // mesh. The result is -1 if no node has the name.
    int JointFor(const aiBone& bone) {
        const std::string name = bone.mName.C_Str();
        for (std::size_t j = 0; j < out.joints.size(); ++j)
            if (out.nodes[static_cast<std::size_t>(out.joints[j].node)].name == name)
                return static_cast<int>(j);
        auto it = nodeByName.find(name);
        if (it == nodeByName.end()) return -1;
        out.joints.push_back({it->second, ToGlm(bone.mOffsetMatrix)});
        return static_cast<int>(out.joints.size()) - 1;
    }

    // Appends one Assimp mesh to a level of detail; meshes of the same level end up in one vertex
    // and index list. A mesh without positions or faces adds nothing and is no error.
    bool Mesh(const aiMesh& m, ModelMesh& into) {
        if (!m.HasPositions() || !m.HasFaces()) return true;
        if (into.vertices.size() + m.mNumVertices > kMaxVertices) return Fail("too many vertices");
        // Assimp's indices start at 0 for each mesh, so they are shifted by what the level already
        // holds: with 100 vertices present, index 5 becomes 105.
        const auto base = static_cast<std::uint32_t>(into.vertices.size());
        for (unsigned i = 0; i < m.mNumVertices; ++i) {
            ModelVertex v;
            v.position = {m.mVertices[i].x, m.mVertices[i].y, m.mVertices[i].z};
            // Attributes the mesh lacks keep the ModelVertex defaults: a normal pointing up, uv at
            // zero and white.
            if (m.HasNormals()) v.normal = {m.mNormals[i].x, m.mNormals[i].y, m.mNormals[i].z};
            // Assimp's v runs upwards from the lower edge unless it is asked to flip it, while
            // glTF's runs down from the top. The subtraction restores the file's direction, so
            // 0.25 becomes 0.75.
            if (m.HasTextureCoords(0)) v.uv = {m.mTextureCoords[0][i].x, 1.f - m.mTextureCoords[0][i].y};
            if (m.HasVertexColors(0)) {
                const aiColor4D& c = m.mColors[0][i];
                // Clamps before scaling so the result fits a byte: 0.5 gives 127.5, rounded to
                // 128, and 1.7 gives 255.
                auto byte = [](float x) {
                    return static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.f, 1.f) * 255.f));
                };
                // Tested before `byte` runs, because clamp lets NaN through and lround has no
                // defined result for it.
                if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
                    return Fail("mesh \"" + std::string(m.mName.C_Str()) + "\" has a broken vertex colour");
                v.color = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
            }
            if (!Finite(v.position) || !Finite(v.normal) || !std::isfinite(v.uv.x) || !std::isfinite(v.uv.y))
                return Fail("mesh \"" + std::string(m.mName.C_Str()) + "\" has a broken vertex");
            into.vertices.push_back(v);
        }
        for (unsigned f = 0; f < m.mNumFaces; ++f) {
            const aiFace& face = m.mFaces[f];
            if (face.mNumIndices != 3) continue;  // points and lines are not drawn
            for (unsigned k = 0; k < 3; ++k) {
                // Must be compared with this mesh's own count before `base` is added. Afterwards a
                // bad index could land on a vertex of another mesh and go unnoticed.
                if (face.mIndices[k] >= m.mNumVertices) return Fail("an index is out of range");
                into.indices.push_back(base + face.mIndices[k]);
            }
        }
        // How many of the four joint slots each vertex of this mesh has filled, indexed without
        // `base`.
        std::vector<int> used(m.mNumVertices, 0);
        for (unsigned b = 0; b < m.mNumBones; ++b) {
            const aiBone& bone = *m.mBones[b];
            const int j = JointFor(bone);
            if (j < 0) return Fail("joint \"" + std::string(bone.mName.C_Str()) + "\" is not a node");
            // Joint indices are stored in a byte and address the shader's fixed array, so index 47
            // is the last one accepted.
            if (j >= Model::kMaxJoints)
                return Fail("more than " + std::to_string(Model::kMaxJoints) + " joints");
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& vw = bone.mWeights[w];
                if (vw.mVertexId >= m.mNumVertices) return Fail("a weight names a vertex out of range");
                // Weights that pull nothing must not take up one of the four slots.
                if (!std::isfinite(vw.mWeight) || vw.mWeight <= 0.f) continue;
                int& n = used[vw.mVertexId];
                ModelVertex& v = into.vertices[base + vw.mVertexId];
                if (n < 4) {
                    v.joints[n] = static_cast<std::uint8_t>(j);
                    v.weights[n] = vw.mWeight;
                    ++n;
                } else {
                    // Keep the four strongest.
                    int weakest = 0;
                    // With weights 0.4, 0.3, 0.2, 0.1 in place, a new 0.25 replaces the 0.1, while
                    // a new 0.05 is dropped.
                    for (int k = 1; k < 4; ++k)
                        if (v.weights[k] < v.weights[weakest]) weakest = k;
                    if (vw.mWeight > v.weights[weakest]) {
                        v.joints[weakest] = static_cast<std::uint8_t>(j);
                        v.weights[weakest] = vw.mWeight;
                    }
                }
            }
        }
        // Runs after all bones, since weights for one vertex arrive spread over several of them.
        // Replacing a slot can also leave a sum other than 1: 0.4, 0.3, 0.2, 0.25 add up to 1.15,
        // and dividing turns the 0.4 into about 0.348.
        for (unsigned i = 0; i < m.mNumVertices; ++i) {
            ModelVertex& v = into.vertices[base + i];
            const float sum = v.weights.x + v.weights.y + v.weights.z + v.weights.w;
            if (sum > 1e-6f)
                v.weights /= sum;
            else
                v.weights = {0.f, 0.f, 0.f, 0.f};  // unweighted: follows the model, see Pose
        }
        return true;
    }

    // Reads one animation with its times turned from ticks into seconds. Channels are tied to
    // nodes by name, so Nodes must have run.
    bool Clip(const aiAnimation& a) {
        ModelClip clip;
        clip.name = a.mName.C_Str();
        // Assimp uses 0 for an unstated tick rate; 25 is then assumed, which also avoids dividing
        // by zero. At 1000 ticks per second a duration of 2000 is 2 seconds.
        const double tps = a.mTicksPerSecond > 0 ? a.mTicksPerSecond : 25.0;
        if (!std::isfinite(a.mDuration) || a.mDuration < 0)
            return Fail("clip \"" + clip.name + "\" has a bad length");
        clip.length = static_cast<float>(a.mDuration / tps);
        for (unsigned c = 0; c < a.mNumChannels; ++c) {
            const aiNodeAnim& ch = *a.mChannels[c];
            auto it = nodeByName.find(ch.mNodeName.C_Str());
            // A channel for a node outside the tree has nothing to move, so it is skipped and the
            // rest of the clip is kept.
            if (it == nodeByName.end()) continue;
            if (ch.mNumPositionKeys > kMaxKeys || ch.mNumRotationKeys > kMaxKeys ||
                ch.mNumScalingKeys > kMaxKeys)
                return Fail("clip \"" + clip.name + "\" has too many keys");
            ModelClip::Track t;
            t.node = it->second;
            // Keys must be finite and in time order; `value` is false for a broken value.
            auto keys = [&](const auto* from, unsigned count, std::vector<float>& times, auto& values,
                            auto value) {
                // Starts below zero so that a first key at time 0 passes. Equal neighbouring times
                // pass too; only a step backwards is refused, as SampleKeys searches the times by
                // bisection.
                float last = -1.f;
                for (unsigned k = 0; k < count; ++k) {
                    const float at = static_cast<float>(from[k].mTime / tps);
                    // `value` comes last because it also appends to `values`. Each accepted key
                    // thus adds exactly one value and one time, and the two lists stay equally
                    // long, as SampleKeys needs.
                    if (!std::isfinite(at) || at < last || !value(from[k].mValue, values)) return false;
                    times.push_back(at);
                    last = at;
                }
                return true;
            };
            auto vec3 = [](const aiVector3D& v, std::vector<glm::vec3>& out) {
                if (!Finite({v.x, v.y, v.z})) return false;
                out.emplace_back(v.x, v.y, v.z);
                return true;
            };
            // Stores unit rotations, which slerp expects. A quaternion of almost no length has no
            // direction to keep and would divide by nearly zero.
            auto quat = [](const aiQuaternion& q, std::vector<glm::quat>& out) {
                const glm::quat g(q.w, q.x, q.y, q.z);
                const float len = glm::length(g);
                if (!std::isfinite(len) || len < 1e-6f) return false;
                out.push_back(g / len);
                return true;
            };
            if (!keys(ch.mPositionKeys, ch.mNumPositionKeys, t.positionTimes, t.positions, vec3) ||
                !keys(ch.mRotationKeys, ch.mNumRotationKeys, t.rotationTimes, t.rotations, quat) ||
                !keys(ch.mScalingKeys, ch.mNumScalingKeys, t.scaleTimes, t.scales, vec3))
                return Fail("clip \"" + clip.name + "\" has broken keys");
            // Keys later than the stated duration lengthen the clip: a length of 1.0 s with a last
            // position key at 1.2 s becomes 1.2 s, so playback reaches that key.
            for (float x : t.positionTimes) clip.length = std::max(clip.length, x);
            for (float x : t.rotationTimes) clip.length = std::max(clip.length, x);
            clip.tracks.push_back(std::move(t));
        }
        out.clips.push_back(std::move(clip));
        return true;
    }

    bool Texture() {
        // A model without a texture is valid and leaves out.texture empty. Otherwise the first
        // embedded texture is taken.
        if (scene.mNumTextures == 0) return true;
        const aiTexture& tex = *scene.mTextures[0];
        // In Assimp a height of 0 marks an embedded image still in its compressed form, and mWidth
        // is then its size in bytes, as the decoder call below uses it.
        if (tex.mHeight != 0) return Fail("the coat texture is not a PNG or JPEG");
        std::string why;
        ImageLimits limits;
        limits.maxSide = 4096;
        if (!DecodeImage(reinterpret_cast<const std::uint8_t*>(tex.pcData), tex.mWidth, out.texture, &why,
                         limits))
            return Fail("the coat texture: " + why);
        return true;
    }
};

// The value of one key list at time `t`, held at the first and last keys outside their range.
// `times` must be sorted and as long as `values`. `fallback` comes back when there are no keys, so
// a track that only rotates leaves position and scale alone.
template <typename T>
T SampleKeys(const std::vector<float>& times, const std::vector<T>& values, float t, T fallback) {
    if (values.empty()) return fallback;
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // Finds the first key later than `t`. The two returns above ensure that it exists and has a
    // key before it. For times 0, 0.5, 1 and t = 0.75, i is 2 and u is 0.5.
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    const std::size_t i = static_cast<std::size_t>(it - times.begin());
    const float a = times[i - 1], b = times[i];
    const float u = b > a ? (t - a) / (b - a) : 0.f;
    if constexpr (std::is_same_v<T, glm::quat>)
        return glm::slerp(values[i - 1], values[i], u);
    else
        return glm::mix(values[i - 1], values[i], u);
}

}  // namespace

// Reader's methods write `error` themselves, so their failures return nullptr directly; `fail`
// serves the checks made here. Nothing half filled gets out, because the model is returned only at
// the end.
std::shared_ptr<const Model> LoadModel(const std::uint8_t* data, std::size_t size,
                                       const std::string& fileName, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Model> {
        if (error) *error = fileName + ": " + why;
        return nullptr;
    };
    if (size > kMaxFileBytes) return fail("larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
    std::vector<std::uint8_t> checked;
    if (std::string why; !FilterGlb(data, size, checked, why)) return fail(why);
    Assimp::Importer importer;
    importer.SetIOHandler(new NoFiles);  // the importer owns it
    // Matches the four joint slots of a ModelVertex.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Parses the filtered copy, not `data`. The "glb" hint selects the format, as memory has no
    // file extension. The scene belongs to `importer` and dies with it, so everything kept has to
    // be copied into the model.
    const aiScene* scene = importer.ReadFileFromMemory(
        checked.data(), checked.size(),
        aiProcess_Triangulate | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure, "glb");
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return fail(std::string("not read: ") + importer.GetErrorString());
    auto model = std::make_shared<Model>();
    Reader r{*scene, fileName, error, *model, {}};
    if (!r.Nodes(scene->mRootNode, -1, 0)) return nullptr;
    if (const aiMetadata* meta = scene->mMetaData) {
        aiString g;
        if (meta->Get("Generator", g) || meta->Get("generator", g)) model->generator = g.C_Str();
    }
    // Meshes by level of detail, in the order of their nodes.
    std::map<int, ModelMesh> lods;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh& m = *scene->mMeshes[i];
        // Higher digits fall into the last level: "LOD7" is merged into level 2.
        const int lod = std::min(LodOf(m.mName.C_Str()), Model::kMaxLods - 1);
        if (!r.Mesh(m, lods[lod])) return nullptr;
    }
    // The map runs in rising key order, which puts the most detailed level first. A level without
    // triangles is left out and later ones move up: with only LOD0 and LOD2 filled, LOD2 is stored
    // at index 1.
    for (auto& [lod, mesh] : lods) {
        if (mesh.indices.empty()) continue;
        // The box starts inside out, so the first vertex sets both corners.
        mesh.min = glm::vec3(1e30f);
        mesh.max = glm::vec3(-1e30f);
        for (const ModelVertex& v : mesh.vertices) {
            mesh.min = glm::min(mesh.min, v.position);
            mesh.max = glm::max(mesh.max, v.position);
        }
        model->lods.push_back(std::move(mesh));
    }
    if (model->lods.empty()) return fail("no triangles");
    for (unsigned i = 0; i < scene->mNumAnimations; ++i)
        if (!r.Clip(*scene->mAnimations[i])) return nullptr;
    if (!r.Texture()) return nullptr;
    return model;
}

// The first clip of that name, or nullptr. The pointer leads into `clips`, so the caller must keep
// the model alive while using it.
const ModelClip* Model::FindClip(std::string_view clipName) const {
    for (const ModelClip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

int Model::FindNode(std::string_view nodeName) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return static_cast<int>(i);
    return -1;
}

// Every node starts at rest, each sample is then blended over the result so far, and the local
// transforms are finally chained from root to leaves. The order of the samples therefore matters.
void Model::NodeMatrices(std::span<const ClipSample> samples, std::vector<glm::mat4>& out) const {
    struct Trs {
        glm::vec3 t;
        glm::quat r;
        glm::vec3 s;
    };
    // Kept per thread so that posing many animals each frame reuses the memory and threads do not
    // share it.
    thread_local std::vector<Trs> local;
    thread_local std::vector<char> touched;
    local.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        local[i] = {nodes[i].position, nodes[i].rotation, nodes[i].scale};
    bool first = true;
    for (const ClipSample& cs : samples) {
        if (!cs.clip) continue;
        // The first sample that has a clip replaces the rest pose whatever its weight; null clips
        // before it do not count. If it puts x at 2 and the next sample has x = 6 with weight
        // 0.25, the result is 3.
        const float w = first ? 1.f : std::clamp(cs.weight, 0.f, 1.f);
        first = false;
        for (const ModelClip::Track& tr : cs.clip->tracks) {
            // A clip's node indices belong to the model it was read with; this keeps an index from
            // a larger tree out of `local`.
            if (tr.node < 0 || static_cast<std::size_t>(tr.node) >= nodes.size()) continue;
            Trs& l = local[static_cast<std::size_t>(tr.node)];
            // The pose so far is the fallback, so a track without position keys blends l.t with
            // itself and changes nothing.
            const glm::vec3 t = SampleKeys(tr.positionTimes, tr.positions, cs.time, l.t);
            const glm::quat r = SampleKeys(tr.rotationTimes, tr.rotations, cs.time, l.r);
            const glm::vec3 s = SampleKeys(tr.scaleTimes, tr.scales, cs.time, l.s);
            l.t = glm::mix(l.t, t, w);
            l.r = glm::slerp(l.r, r, w);
            l.s = glm::mix(l.s, s, w);
        }
    }
    out.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const glm::mat4 m = Compose(local[i].t, local[i].r, local[i].s);
        // The parent's entry is already in model space, because parents are stored before their
        // children.
        out[i] = nodes[i].parent >= 0 ? out[static_cast<std::size_t>(nodes[i].parent)] * m : m;
    }
}

// The inverse bind matrix takes a vertex from the mesh into its joint's space, and the node's
// matrix carries it to where the joint is now. In the bind pose the two cancel out. A model
// without joints gives an empty `skin`.
void Model::Pose(std::span<const ClipSample> samples, std::vector<glm::mat4>& skin) const {
    thread_local std::vector<glm::mat4> world;
    NodeMatrices(samples, world);
    skin.resize(joints.size());
    for (std::size_t j = 0; j < joints.size(); ++j)
        skin[j] = world[static_cast<std::size_t>(joints[j].node)] * joints[j].inverseBind;
}

glm::vec3 Model::boundsMin() const {
    // Starting from zero keeps the model's origin inside the box: a mesh from y = 0.2 to 1.5 still
    // has a minimum y of 0.
    glm::vec3 m(0.f);
    for (const ModelMesh& l : lods) m = glm::min(m, l.min);
    return m;
}

glm::vec3 Model::boundsMax() const {
    glm::vec3 m(0.f);
    for (const ModelMesh& l : lods) m = glm::max(m, l.max);
    return m;
}

namespace {
// The mutex guards both maps. Null entries are kept on purpose, so a missing or broken file is not
// opened and logged again at each request.
struct Library {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Model>> models;  // nullptr: missing or broken
    std::unordered_map<std::string, std::shared_ptr<const RgbaImage>> coats;
};
// Built on first use, which C++ makes safe across threads and independent of the start-up order of
// other statics.
Library& Lib() {
    static Library lib;
    return lib;
}
std::filesystem::path FileOf(std::string_view name) {
    return Paths::ContentDir() / "models" / (std::string(name) + ".glb");
}
}  // namespace

bool Models::Exists(std::string_view name) {
    // The name is checked before it becomes part of a path, so FileOf is not reached with an
    // unsuitable one. Get relies on this check too.
    if (name.empty() || !content::IsSafeContentName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(FileOf(name), ec);
}

std::shared_ptr<const Model> Models::Get(std::string_view name) {
    Library& lib = Lib();
    // Held during the whole load, so two threads asking for the same model read it once; requests
    // for other models wait meanwhile. Exists takes no lock, which is why it can be called below.
    std::lock_guard lock(lib.mutex);
    const std::string key(name);
    if (auto it = lib.models.find(key); it != lib.models.end()) return it->second;
    std::shared_ptr<const Model> model;
    if (Exists(name)) {
        const auto file = FileOf(name);
        const std::string shown = "models/" + key + ".glb";
        std::ifstream in(file, std::ios::binary);
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(file, ec);
        std::string error;
        // The size is tested before the buffer is allocated.
        if (ec || bytes > kMaxFileBytes) {
            error = shown + ": cannot be read or is too large";
        } else {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
            if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
                error = shown + ": cannot be read";
            else if (auto m = LoadModel(data.data(), data.size(), shown, &error))
                model = m;
        }
        if (!model) Log::Error("model not loaded: " + error);
        if (model) {
            // Casting const away is allowed here because LoadModel created the object as
            // non-const, and it is not yet in the map where others could see it.
            auto named = std::const_pointer_cast<Model>(model);
            named->name = key;
        }
    }
    // Stores failures as well. The entry stays until Clear, so a file added or changed later is
    // not noticed before then.
    lib.models.emplace(key, model);
    return model;
}

// Works like Get, with the joined name as key: "leopard" and "snow" give "leopard_snow". Pairs
// that join to the same key also name the same file, so they can share an entry.
std::shared_ptr<const RgbaImage> Models::Coat(std::string_view model, std::string_view coat) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    const std::string key = std::string(model) + "_" + std::string(coat);
    if (auto it = lib.coats.find(key); it != lib.coats.end()) return it->second;
    std::shared_ptr<const RgbaImage> image;
    // The joined key is checked as a whole, since that is what goes into the path. A missing file
    // gives nullptr without a log line.
    if (!model.empty() && !coat.empty() && content::IsSafeContentName(key)) {
        const auto file = Paths::ContentDir() / "models" / (key + ".jpg");
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(file, ec);
        if (!ec && bytes <= kMaxFileBytes) {
            std::ifstream in(file, std::ios::binary);
            std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
            auto decoded = std::make_shared<RgbaImage>();
            std::string error;
            // Decoding is tried only after a complete read, so an empty `error` in the message
            // below means that reading failed.
            if (in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) &&
                DecodeImage(data.data(), data.size(), *decoded, &error))
                image = decoded;
            else
                Log::Error("coat not loaded: models/" + key +
                           ".jpg: " + (error.empty() ? "cannot be read" : error));
        }
    }
    lib.coats.emplace(key, image);
    return image;
}

// Drops only the library's own references. Models and coats still held elsewhere stay valid, and
// the next request reads the file again.
void Models::Clear() {
    std::lock_guard lock(Lib().mutex);
    Lib().models.clear();
    Lib().coats.clear();
}

}  // namespace engine
