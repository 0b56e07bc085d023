/*
 * Rebuilds a binary glTF model (.glb) so that the result holds only members that were checked and
 * copied one by one. FilterGlb splits the container into its JSON and binary chunks, lets Filter
 * build a new JSON description from the parsed one, then writes a fresh container around that
 * description and the binary bytes. Filter works section by section, and each step leaves tables
 * or output lists that later steps check their indices against, so the order of steps matters. The
 * first broken rule throws Refused, which FilterGlb turns into a false return and a reason. Most
 * members without a check here are left out without a message.
 */
#include "platform/render/GlbFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

namespace {

using nlohmann::json;

// Chunk types as U32 reads them, lowest byte first: 'J' is 0x4A and so ends up as the last two hex
// digits.
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

// Far above what the art scripts write (27 nodes, 18 clips, 500 accessors in an animal).
constexpr std::size_t kMaxNodes = 1024;
constexpr std::size_t kMaxMeshes = 64;
constexpr std::size_t kMaxPrimitives = 16;
constexpr std::size_t kMaxAccessors = 1u << 16;
constexpr std::size_t kMaxAnimations = 256;
// Caps a clip's samplers as well as its channels.
constexpr std::size_t kMaxChannels = 4096;
constexpr std::size_t kMaxSkins = 16;
constexpr std::size_t kMaxSkinJoints = 1024;
// Also the cap for samplers, textures and materials, and part of the cap on buffer views.
constexpr std::size_t kMaxImages = 16;
constexpr std::size_t kMaxScenes = 16;
constexpr std::size_t kMaxNameBytes = 256;
// Counted in parents above a node. It also ends the walk in Nodes when the parents form a cycle.
constexpr std::size_t kMaxDepth = 64;  // the model reader's own limit

// Carries the reason from any depth of checking up to FilterGlb, which is the only place that
// catches it. No other exception type is caught there, so a value's JSON type has to be tested
// before get or get_ref is called on it.
struct Refused {
    std::string why;
};

// Being noreturn, it lets callers go on after a failed check as if the value were good, with no
// else branch.
[[noreturn]] void Refuse(std::string why) {
    throw Refused{std::move(why)};
}

// Copies the bytes, so p needs no alignment, but the caller must have four readable bytes there.
// The value is taken in the host's byte order while glTF is little-endian, so this and PutU32 rely
// on a little-endian host.
std::uint32_t U32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

// Static because List hands out references: the empty list has to outlive the call.
const json& Empty() {
    static const json empty = json::array();
    return empty;
}

// The member `key` of `o`, or null if it has none.
const json& At(const json& o, const char* key) {
    // A shared null stands in for a missing member. The type checks in Object, Unsigned and Text
    // refuse null, so a missing member and one of the wrong type end in the same message. On a
    // value that is not an object, find returns end and the result is null too.
    static const json none;
    const auto it = o.find(key);
    return it == o.end() ? none : *it;
}

const json& Object(const json& v, const std::string& what) {
    if (!v.is_object()) Refuse(what + " is not an object");
    return v;
}

// The array under `key`, or an empty one if it is missing.
const json& List(const json& o, const char* key, std::size_t max) {
    const auto it = o.find(key);
    // A missing list counts as empty, so optional sections need no test by the caller. A member
    // that is present but not an array is refused, and that includes an explicit null.
    if (it == o.end()) return Empty();
    if (!it->is_array()) Refuse(std::string("\"") + key + "\" is not a list");
    if (it->size() > max) Refuse("more than " + std::to_string(max) + " \"" + key + "\"");
    return *it;
}

// The parser stores only whole numbers without a sign or fraction as unsigned, so -1 and 2.0 are
// both refused. Values that pass can still be huge, so callers must check the range before doing
// arithmetic with them.
std::size_t Unsigned(const json& v, const std::string& what) {
    if (!v.is_number_unsigned()) Refuse(what + " is not a whole number");
    return v.get<std::size_t>();
}

// With a count of 0 every index is refused, which is how a reference into a missing section gets
// caught.
std::size_t Index(const json& v, std::size_t count, const std::string& what) {
    const std::size_t i = Unsigned(v, what);
    if (i >= count) Refuse(what + " " + std::to_string(i) + " is out of range");
    return i;
}

double Number(const json& v, const std::string& what) {
    // The type test comes first because get<double> throws the library's own exception on a value
    // that is not a number.
    if (!v.is_number() || !std::isfinite(v.get<double>())) Refuse(what + " is not a number");
    return v.get<double>();
}

// Builds a new array from the checked values instead of copying the old one, so exactly n finite
// numbers reach the output.
json Numbers(const json& v, std::size_t n, const std::string& what) {
    if (!v.is_array() || v.size() != n) Refuse(what + " is not " + std::to_string(n) + " numbers");
    json out = json::array();
    for (const json& x : v) out.push_back(Number(x, what));
    return out;
}

// The limit counts bytes, not characters, and 256 itself still passes. Bytes from 0x80 up are
// allowed, so names in UTF-8 get through.
std::string Text(const json& v, const std::string& what) {
    if (!v.is_string()) Refuse(what + " is not text");
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > kMaxNameBytes)
        Refuse(what + " is longer than " + std::to_string(kMaxNameBytes) + " bytes");
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) Refuse(what + " holds control characters");
    return s;
}

// An absent name stays absent, but one that breaks the rules of Text refuses the whole model.
void CopyName(const json& from, json& to, const std::string& what) {
    if (const auto it = from.find("name"); it != from.end()) to["name"] = Text(*it, what + "'s name");
}

// Size in bytes of one component, or 0 for an unknown code, which Accessors refuses. Value must
// read each code listed here with the same width.
int ComponentBytes(int type) {
    switch (type) {
        case 5120:
        case 5121:
            return 1;
        case 5122:
        case 5123:
            return 2;
        case 5125:
        case 5126:
            return 4;
        default:
            return 0;
    }
}

// Returns 0 for types that are not taken, MAT2 and MAT3 among them. Accessors treats that as an
// error.
int Components(std::string_view type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 0;
}

// A checked range of the binary chunk. A stride of 0 means the view gave none and its elements are
// packed; Buffers refuses a written 0, so the two cannot be confused.
struct View {
    std::size_t offset, length, stride;
};

// An accessor after its checks: the offset already includes the view's own offset, the stride is
// never 0, the count is at least 1, and all elements lie inside the binary chunk. Value depends on
// this and checks nothing itself.
struct Accessor {
    std::size_t offset;  // into the binary chunk
    std::size_t stride, count;
    int componentType, components;
    bool normalized;
};

// Holds a reference to the parsed input and a pointer to the binary chunk without owning either,
// so both must outlive it. Every entry of a section is appended in input order, clips excepted, so
// that indices copied from the input still name the same entry in the output.
class Filter {
  public:
    Filter(const json& in, const std::uint8_t* bin, std::size_t binSize)
        : in_(in), bin_(bin), binSize_(binSize) {}

    // Buffers fills views_ for Accessors and Images, Accessors fills accessors_ for all that read
    // values, Images writes the materials that Meshes counts, Meshes and Skins fill the joint
    // tables for Nodes, and Nodes fills parent_ for Scenes and Animations. The result is moved
    // out, so call this once per object.
    json Run() {
        Asset();
        Buffers();
        Accessors();
        Images();
        Meshes();
        Skins();
        Nodes();
        Scenes();
        Animations();
        return std::move(out_);
    }

  private:
    void Asset() {
        const json& asset = Object(At(in_, "asset"), "the asset");
        const auto version = asset.find("version");
        // rfind with position 0 tests only the start of the text: "2.0" and "2.1" pass, "20.0"
        // does not. The output says "2.0" either way.
        if (version == asset.end() || !version->is_string() ||
            version->get_ref<const std::string&>().rfind("2.", 0) != 0)
            Refuse("not glTF 2");
        out_["asset"] = {{"version", "2.0"}};
        if (const auto g = asset.find("generator"); g != asset.end())
            out_["asset"]["generator"] = Text(*g, "the generator");
        // No extension is carried over, so a model that cannot be read without one is refused at
        // its first entry.
        for (const json& e : List(in_, "extensionsRequired", 64))
            Refuse("it needs the extension " + (e.is_string() ? e.get<std::string>() : std::string("?")));
    }

    void Buffers() {
        // At most one buffer, since a .glb has a single binary chunk. Without any buffer, length
        // stays 0 and each buffer view fails its index check.
        const json& buffers = List(in_, "buffers", 1);
        std::size_t length = 0;
        for (const json& b : buffers) {
            Object(b, "a buffer");
            if (b.contains("uri")) Refuse("a buffer names a file: only the file's own binary chunk is read");
            if (!bin_) Refuse("a buffer but no binary chunk");
            length = Unsigned(At(b, "byteLength"), "a buffer's length");
            // The chunk may be longer than the buffer, as its length can include padding. Views
            // are checked against the buffer's length, not the chunk's.
            if (length > binSize_) Refuse("a buffer is longer than the binary chunk");
            // The member starts as null and push_back turns it into a list. A section without
            // entries therefore does not appear in the output at all; the other sections work the
            // same way.
            out_["buffers"].push_back({{"byteLength", length}});
        }
        for (const json& v : List(in_, "bufferViews", kMaxAccessors + kMaxImages)) {
            Object(v, "a buffer view");
            Index(At(v, "buffer"), buffers.size(), "a buffer view's buffer");
            const std::size_t offset =
                v.contains("byteOffset") ? Unsigned(v["byteOffset"], "a view's offset") : 0;
            const std::size_t size = Unsigned(At(v, "byteLength"), "a view's length");
            // Written as a subtraction so that a huge size cannot wrap around. In a buffer of 100
            // bytes, an offset of 90 leaves room for a size of at most 10.
            if (offset > length || size > length - offset) Refuse("a buffer view lies outside its buffer");
            json o = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
            std::size_t stride = 0;
            if (const auto s = v.find("byteStride"); s != v.end()) {
                stride = Unsigned(*s, "a view's stride");
                if (stride < 4 || stride > 252 || stride % 4)
                    Refuse("a buffer view's stride is not 4 to 252");
                o["byteStride"] = stride;
            }
            if (const auto t = v.find("target"); t != v.end()) {
                const std::size_t target = Unsigned(*t, "a view's target");
                if (target != 34962 && target != 34963) Refuse("a buffer view's target is unknown");
                o["target"] = target;
            }
            views_.push_back({offset, size, stride});
            out_["bufferViews"].push_back(std::move(o));
        }
    }

    void Accessors() {
        for (const json& a : List(in_, "accessors", kMaxAccessors)) {
            Object(a, "an accessor");
            if (a.contains("sparse")) Refuse("sparse accessors are not read");
            const std::size_t v = Index(At(a, "bufferView"), views_.size(), "an accessor's view");
            const std::size_t code = Unsigned(At(a, "componentType"), "an accessor's value type");
            // The range test comes before the cast because a large code could otherwise be cut
            // down to a known one: 4294967296 + 5126 would become 5126 in a 32-bit int. The 0 used
            // instead has no size and is refused below.
            const int componentType = code < 0x10000 ? static_cast<int>(code) : 0;
            const json& type = At(a, "type");
            const int components = Components(type.is_string() ? type.get_ref<const std::string&>() : "");
            const int bytes = ComponentBytes(componentType);
            if (bytes == 0 || components == 0) Refuse("an accessor's type is unknown");
            const std::size_t count = Unsigned(At(a, "count"), "an accessor's count");
            const std::size_t offset = a.contains("byteOffset") ? Unsigned(a["byteOffset"], "an offset") : 0;
            bool normalized = false;
            if (const auto n = a.find("normalized"); n != a.end()) {
                if (!n->is_boolean()) Refuse("an accessor's \"normalized\" is not true or false");
                normalized = n->get<bool>();
            }
            const View& view = views_[v];
            const std::size_t element =
                static_cast<std::size_t>(bytes) * static_cast<std::size_t>(components);
            // A view without a stride is packed, so three 4-byte components give a step of 12. A
            // stride smaller than the element would make neighbours share bytes.
            const std::size_t stride = view.stride ? view.stride : element;
            if (stride < element) Refuse("an accessor's elements overlap");
            // Measured from the start of the binary chunk. FilterGlb pads its JSON to a multiple
            // of 4, so the alignment holds in the written file as well.
            if ((view.offset + offset) % static_cast<std::size_t>(bytes))
                Refuse("an accessor is not aligned");
            // count is at most the view's length, so the products below cannot overflow.
            if (count == 0 || count > view.length || offset > view.length ||
                (count - 1) * stride + element > view.length - offset)
                Refuse("an accessor reaches past its buffer view");
            json o = {{"bufferView", v},
                      {"byteOffset", offset},
                      {"componentType", componentType},
                      {"count", count},
                      {"type", type}};
            if (normalized) o["normalized"] = true;
            accessors_.push_back(
                {view.offset + offset, stride, count, componentType, components, normalized});
            out_["accessors"].push_back(std::move(o));
        }
    }

    // Component c of element i as a raw number: normalized integers are not scaled to fractions. A
    // double holds every 32-bit integer and float exactly, so comparing the results loses nothing.
    // The caller keeps i below count and c below components.
    double Value(const Accessor& a, std::size_t i, int c) const {
        const std::uint8_t* p =
            bin_ + a.offset + i * a.stride + static_cast<std::size_t>(c * ComponentBytes(a.componentType));
        switch (a.componentType) {
            case 5120:
                return static_cast<std::int8_t>(*p);
            case 5121:
                return *p;
            case 5122: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case 5123: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case 5125:
                return U32(p);
            // This is 5126, a 32-bit float. Accessors has refused any code without a case in
            // ComponentBytes, so nothing else gets here.
            default: {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
        }
    }

    // The accessor `v` names, which must hold `components` values of one of `types` each.
    const Accessor& Use(const json& v, std::initializer_list<int> components,
                        std::initializer_list<int> types, const std::string& what) const {
        // The reference points into accessors_, which no longer grows once Accessors has run, so
        // callers can hold several at once.
        const Accessor& a = accessors_[Index(v, accessors_.size(), what)];
        if (std::find(components.begin(), components.end(), a.components) == components.end() ||
            std::find(types.begin(), types.end(), a.componentType) == types.end())
            Refuse("wrong kind of values in " + what);
        return a;
    }

    void Images() {
        for (const json& i : List(in_, "images", kMaxImages)) {
            Object(i, "an image");
            if (i.contains("uri")) Refuse("an image names a file: only pictures inside the model are read");
            json o = {{"bufferView", Index(At(i, "bufferView"), views_.size(), "an image's view")}};
            const std::string mime = Text(At(i, "mimeType"), "an image's type");
            if (mime != "image/png" && mime != "image/jpeg") Refuse("an image is not a PNG or JPEG");
            o["mimeType"] = mime;
            CopyName(i, o, "an image");
            out_["images"].push_back(std::move(o));
        }
        const json& samplers = List(in_, "samplers", kMaxImages);
        for (const json& s : samplers) {
            Object(s, "a sampler");
            json o = json::object();
            // Copies one setting if its value is in the allowed list. A missing key stays missing,
            // which leaves the choice to whoever reads the output.
            auto copy = [&](const char* key, std::initializer_list<std::size_t> allowed) {
                if (!s.contains(key)) return;
                const std::size_t v = Unsigned(s[key], std::string("a sampler's ") + key);
                if (std::find(allowed.begin(), allowed.end(), v) == allowed.end())
                    Refuse(std::string("a sampler's ") + key + " is unknown");
                o[key] = v;
            };
            copy("magFilter", {9728, 9729});
            copy("minFilter", {9728, 9729, 9984, 9985, 9986, 9987});
            copy("wrapS", {33071, 33648, 10497});
            copy("wrapT", {33071, 33648, 10497});
            out_["samplers"].push_back(std::move(o));
        }
        const json& textures = List(in_, "textures", kMaxImages);
        for (const json& t : textures) {
            Object(t, "a texture");
            // A texture must name a source; without one, At gives null and Index refuses it.
            json o = {{"source", Index(At(t, "source"), out_["images"].size(), "a texture's image")}};
            if (t.contains("sampler"))
                o["sampler"] = Index(t["sampler"], samplers.size(), "a texture's sampler");
            out_["textures"].push_back(std::move(o));
        }
        // Takes the name, doubleSided and the base colour, metallic and roughness values. Other
        // material members, such as normal or emissive textures, do not reach the output.
        for (const json& m : List(in_, "materials", kMaxImages)) {
            Object(m, "a material");
            json o = json::object();
            CopyName(m, o, "a material");
            if (const auto d = m.find("doubleSided"); d != m.end()) {
                if (!d->is_boolean()) Refuse("a material's \"doubleSided\" is not true or false");
                o["doubleSided"] = *d;
            }
            if (const auto p = m.find("pbrMetallicRoughness"); p != m.end()) {
                Object(*p, "a material's colour");
                json pbr = json::object();
                if (const auto t = p->find("baseColorTexture"); t != p->end()) {
                    Object(*t, "a material's texture");
                    // Meshes copies TEXCOORD_0 and no further uv set, so a material asking for
                    // another one would point at nothing. Set 0 is the format's default and is not
                    // written out.
                    if (t->contains("texCoord") && Unsigned((*t)["texCoord"], "a texture's uv set") != 0)
                        Refuse("a material reads a second uv set");
                    pbr["baseColorTexture"] = {
                        {"index", Index(At(*t, "index"), textures.size(), "a material's texture")}};
                }
                if (p->contains("baseColorFactor"))
                    pbr["baseColorFactor"] = Numbers((*p)["baseColorFactor"], 4, "a material's colour");
                // These are checked to be finite numbers but not held to a range.
                for (const char* k : {"metallicFactor", "roughnessFactor"})
                    if (p->contains(k)) pbr[k] = Number((*p)[k], std::string("a material's ") + k);
                o["pbrMetallicRoughness"] = std::move(pbr);
            }
            out_["materials"].push_back(std::move(o));
        }
    }

    void Meshes() {
        for (const json& m : List(in_, "meshes", kMaxMeshes)) {
            Object(m, "a mesh");
            json o = json::object();
            CopyName(m, o, "a mesh");
            // Shared by all primitives of the mesh, because a node pairs one skin with the whole
            // mesh. It stays -1 when no primitive has joints, which fits any skin.
            int highestJoint = -1;
            const json& primitives = List(m, "primitives", kMaxPrimitives);
            if (primitives.empty()) Refuse("a mesh has no primitives");
            for (const json& p : primitives) {
                Object(p, "a primitive");
                // Triangles are the format's default, so a primitive without a mode passes and the
                // mode is not written out.
                if (p.contains("mode") && Unsigned(p["mode"], "a primitive's mode") != 4)
                    Refuse("a mesh is not made of triangles");
                const json& attributes = Object(At(p, "attributes"), "the attributes");
                if (!attributes.contains("POSITION")) Refuse("a mesh has no positions");
                const Accessor& position = Use(attributes["POSITION"], {3}, {5126}, "the positions");
                // Starts with the positions and gains only the attributes listed in kinds. Others,
                // such as tangents, are dropped.
                json attr = {{"POSITION", attributes["POSITION"]}};
                // Each attribute the reader takes, with the values the format allows for it.
                struct Kind {
                    const char* name;
                    std::initializer_list<int> components, types;
                    bool normalized;
                };
                // To accept another attribute, add a row here. The last member says whether
                // integer values must be marked normalized: byte weights must be, so that 255
                // means 1.0, while joints must not be, since they are indices.
                const Kind kinds[] = {{"NORMAL", {3}, {5126}, false},
                                      {"TEXCOORD_0", {2}, {5126, 5121, 5123}, true},
                                      {"COLOR_0", {3, 4}, {5126, 5121, 5123}, true},
                                      {"JOINTS_0", {4}, {5121, 5123}, false},
                                      {"WEIGHTS_0", {4}, {5126, 5121, 5123}, true}};
                for (const Kind& k : kinds) {
                    if (!attributes.contains(k.name)) continue;
                    const Accessor& a = Use(attributes[k.name], k.components, k.types, k.name);
                    // Floats skip this test because the mark has meaning for integers only.
                    if (a.componentType != 5126 && a.normalized != k.normalized)
                        Refuse(std::string("wrong kind of values in ") + k.name);
                    // One vertex index picks from all attributes alike, so a shorter one would be
                    // read past its end.
                    if (a.count != position.count)
                        Refuse(std::string(k.name) + " and the positions differ in count");
                    attr[k.name] = attributes[k.name];
                }
                if (attr.contains("JOINTS_0") != attr.contains("WEIGHTS_0"))
                    Refuse("a mesh has joints without weights or weights without joints");
                // Looks at the stored values, as the description alone does not tell which joints
                // are used. Weights are not consulted, so a joint with weight 0 counts too. Nodes
                // compares the result with the size of the skin.
                if (attr.contains("JOINTS_0")) {
                    const Accessor& joints = accessors_[attr["JOINTS_0"].get<std::size_t>()];
                    for (std::size_t i = 0; i < joints.count; ++i)
                        for (int c = 0; c < 4; ++c)
                            highestJoint = std::max(highestJoint, static_cast<int>(Value(joints, i, c)));
                }
                json prim = {{"attributes", std::move(attr)}};
                if (p.contains("indices")) {
                    const Accessor& indices = Use(p["indices"], {1}, {5121, 5123, 5125}, "the indices");
                    if (indices.normalized) Refuse("the indices are normalized");
                    if (indices.count % 3) Refuse("the indices are not whole triangles");
                    // Reads every index, since one value at or above the vertex count would lead
                    // outside the attributes. With 24 vertices the highest index allowed is 23.
                    for (std::size_t i = 0; i < indices.count; ++i)
                        if (Value(indices, i, 0) >= static_cast<double>(position.count))
                            Refuse("an index is out of range");
                    prim["indices"] = p["indices"];
                } else if (position.count % 3) {
                    Refuse("the vertices are not whole triangles");
                }
                if (p.contains("material"))
                    prim["material"] =
                        Index(p["material"], out_["materials"].size(), "a primitive's material");
                o["primitives"].push_back(std::move(prim));
            }
            // Added once per mesh, also when it is -1, so that the table lines up with mesh
            // indices. Nodes uses its size as the number of meshes.
            highestJoint_.push_back(highestJoint);
            out_["meshes"].push_back(std::move(o));
        }
    }

    void Skins() {
        // Counted from the input because Nodes has not run yet and parent_ is still empty.
        const std::size_t nodes = List(in_, "nodes", kMaxNodes).size();
        for (const json& s : List(in_, "skins", kMaxSkins)) {
            Object(s, "a skin");
            json o = json::object();
            CopyName(s, o, "a skin");
            const json& joints = List(s, "joints", kMaxSkinJoints);
            if (joints.empty()) Refuse("a skin has no joints");
            for (const json& j : joints) o["joints"].push_back(Index(j, nodes, "a skin's joint"));
            if (s.contains("inverseBindMatrices")) {
                const Accessor& m = Use(s["inverseBindMatrices"], {16}, {5126}, "the bind matrices");
                // More matrices than joints are allowed; fewer would leave a joint without one.
                if (m.count < joints.size()) Refuse("a skin has fewer bind matrices than joints");
                o["inverseBindMatrices"] = s["inverseBindMatrices"];
            }
            if (s.contains("skeleton")) o["skeleton"] = Index(s["skeleton"], nodes, "a skin's skeleton");
            skinJoints_.push_back(joints.size());
            out_["skins"].push_back(std::move(o));
        }
    }

    void Nodes() {
        const json& nodes = List(in_, "nodes", kMaxNodes);
        parent_.assign(nodes.size(), -1);
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const json& node = Object(nodes[n], "a node");
            json o = json::object();
            CopyName(node, o, "a node");
            for (const json& c : List(node, "children", kMaxNodes)) {
                const std::size_t child = Index(c, nodes.size(), "a node's child");
                // Catches a node listed as its own child, a child claimed by two nodes, and a
                // child listed twice by the same node.
                if (child == n || parent_[child] >= 0) Refuse("a node has more than one parent");
                parent_[child] = static_cast<int>(n);
                o["children"].push_back(child);
            }
            // A skin is looked at only together with a mesh; on a node without one it is dropped.
            if (node.contains("mesh")) {
                const std::size_t mesh = Index(node["mesh"], highestJoint_.size(), "a node's mesh");
                o["mesh"] = mesh;
                if (node.contains("skin")) {
                    const std::size_t skin = Index(node["skin"], skinJoints_.size(), "a node's skin");
                    // Joint numbers start at 0, so a mesh whose highest joint is 26 needs a skin
                    // of at least 27 joints. A mesh without joints has -1 and fits every skin.
                    if (highestJoint_[mesh] >= static_cast<int>(skinJoints_[skin]))
                        Refuse("a mesh names a joint its skin does not have");
                    o["skin"] = skin;
                }
            }
            struct Part {
                const char* key;
                std::size_t numbers;
            };
            for (const Part& part :
                 {Part{"translation", 3}, Part{"rotation", 4}, Part{"scale", 3}, Part{"matrix", 16}})
                if (node.contains(part.key))
                    o[part.key] = Numbers(node[part.key], part.numbers, std::string("a node's ") + part.key);
            out_["nodes"].push_back(std::move(o));
        }
        // One parent each, so a node whose chain of parents does not end is in a cycle.
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            std::size_t depth = 0;
            // Walks up from each node and counts its parents. A node with 64 parents above it
            // passes and one with 65 is refused. Two nodes that are each other's child pass the
            // test for a single parent, but this walk never reaches a root and stops at the limit.
            for (int p = parent_[n]; p >= 0; p = parent_[static_cast<std::size_t>(p)])
                if (++depth > kMaxDepth)
                    Refuse("the node tree is deeper than " + std::to_string(kMaxDepth) + " or has a cycle");
        }
    }

    void Scenes() {
        const json& scenes = List(in_, "scenes", kMaxScenes);
        if (scenes.empty()) Refuse("no scene");
        for (const json& s : scenes) {
            Object(s, "a scene");
            json o = json::object();
            CopyName(s, o, "a scene");
            for (const json& r : List(s, "nodes", kMaxNodes)) {
                const std::size_t root = Index(r, parent_.size(), "a scene's node");
                // Only roots may be listed. A node with a parent is already reached through it and
                // would appear twice.
                if (parent_[root] >= 0) Refuse("a scene names a node that has a parent");
                o["nodes"].push_back(root);
            }
            // What wrote the file and what it holds, as the art scripts note them.
            if (const auto e = s.find("extras"); e != s.end() && e->is_object()) {
                if (e->size() > 16) Refuse("a scene has more than 16 notes");
                for (const auto& [key, value] : e->items())
                    if (value.is_string()) o["extras"][Text(key, "a note")] = Text(value, "a note");
            }
            out_["scenes"].push_back(std::move(o));
        }
        // Always written, so the output names its scene even where the input left it open.
        out_["scene"] = in_.contains("scene") ? Index(in_["scene"], scenes.size(), "the scene") : 0;
    }

    void Animations() {
        for (const json& a : List(in_, "animations", kMaxAnimations)) {
            Object(a, "a clip");
            json o = json::object();
            CopyName(a, o, "a clip");
            // The number of components per sampler of this clip, used below to match each
            // channel's path with its keys.
            std::vector<int> outputComponents;
            for (const json& s : List(a, "samplers", kMaxChannels)) {
                Object(s, "a clip's sampler");
                const Accessor& input = Use(At(s, "input"), {1}, {5126}, "a clip's times");
                const Accessor& output = Use(At(s, "output"), {3, 4}, {5126}, "a clip's keys");
                const std::string interpolation =
                    s.contains("interpolation") ? Text(s["interpolation"], "an interpolation") : "LINEAR";
                if (interpolation != "LINEAR" && interpolation != "STEP" && interpolation != "CUBICSPLINE")
                    Refuse("a clip's interpolation is unknown");
                // CUBICSPLINE stores three entries per time, a tangent on each side of the value,
                // so 10 times need 30 keys. The other two modes need 10.
                if (output.count != input.count * (interpolation == "CUBICSPLINE" ? 3 : 1))
                    Refuse("a clip has more or fewer keys than times");
                // Lower than any time expected in a clip, so the first one passes. Equal
                // neighbours are allowed; only a step back or a value that is not finite is
                // refused.
                double last = -1e30;
                for (std::size_t i = 0; i < input.count; ++i) {
                    const double t = Value(input, i, 0);
                    if (!std::isfinite(t) || t < last) Refuse("a clip's times are not in order");
                    last = t;
                }
                o["samplers"].push_back(
                    {{"input", s["input"]}, {"output", s["output"]}, {"interpolation", interpolation}});
                outputComponents.push_back(output.components);
            }
            for (const json& c : List(a, "channels", kMaxChannels)) {
                Object(c, "a clip's channel");
                const std::size_t sampler =
                    Index(At(c, "sampler"), outputComponents.size(), "a channel's sampler");
                const json& target = Object(At(c, "target"), "a channel's target");
                const std::string path = Text(At(target, "path"), "a channel's path");
                const int components = path == "rotation"                         ? 4
                                       : path == "translation" || path == "scale" ? 3
                                                                                  : 0;
                if (components == 0) continue;  // morph weights: not drawn
                // A rotation is a quaternion of 4 numbers, translation and scale have 3. Use let
                // both sizes through, so the match with the path has to be made here.
                if (outputComponents[sampler] != components) Refuse("a channel's keys do not fit its path");
                const std::size_t node = Index(At(target, "node"), parent_.size(), "a channel's node");
                o["channels"].push_back({{"sampler", sampler}, {"target", {{"node", node}, {"path", path}}}});
            }
            // The member exists only if at least one channel was kept. This is the one section
            // that can lose entries, so a clip's number may differ between input and output.
            if (o.contains("channels")) out_["animations"].push_back(std::move(o));  // else nothing moves
        }
    }

    const json& in_;
    const std::uint8_t* bin_;
    std::size_t binSize_;
    json out_ = json::object();
    // In input order, like the tables below, so that an index from the description can be used
    // directly once Index has checked it.
    std::vector<View> views_;
    std::vector<Accessor> accessors_;
    std::vector<int> highestJoint_;        // per mesh, -1 without joints
    std::vector<std::size_t> skinJoints_;  // per skin
    std::vector<int> parent_;              // per node, -1 for a root
};

}  // namespace

// Returns true with the new file in out, or false with the reason in why; on failure out is left
// as it was. data must not point into out, because the binary chunk is still read after out has
// been cleared.
bool FilterGlb(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::string& why) {
    // 20 bytes are the 12 of the file header plus the 8 of the first chunk's header, so the fixed
    // reads below stay inside data.
    if (size < 20 || std::memcmp(data, "glTF", 4) != 0) {
        why = "not a glTF binary (.glb)";
        return false;
    }
    if (U32(data + 4) != 2) {
        why = "not glTF 2";
        return false;
    }
    const std::size_t length = U32(data + 8);
    const std::size_t jsonLength = U32(data + 12);
    // The length in the header may be shorter than the data, and bytes after it are ignored. The
    // test for 20 comes before the subtraction, which would wrap otherwise.
    if (length > size || length < 20 || U32(data + 16) != kJsonChunk || jsonLength > length - 20) {
        why = "cut short or its chunks are broken";
        return false;
    }
    const std::uint8_t* bin = nullptr;
    std::size_t binLength = 0;
    // Chunks start at multiples of 4: a JSON length of 21 is rounded up to 24, which puts the next
    // chunk at 44. If no binary chunk starts there, bin stays null, and Buffers refuses a model
    // that has a buffer.
    const std::size_t binAt = 20 + ((jsonLength + 3) & ~std::size_t{3});
    if (binAt + 8 <= length && U32(data + binAt + 4) == kBinChunk) {
        binLength = U32(data + binAt);
        if (binLength > length - binAt - 8) {
            why = "cut short or its chunks are broken";
            return false;
        }
        bin = data + binAt + 8;
    }
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
    const json in = json::parse(data + 20, data + 20 + jsonLength, nullptr, false);
    if (in.is_discarded() || !in.is_object()) {
        why = "its description is not JSON";
        return false;
    }
    json filtered;
    try {
        filtered = Filter(in, bin, binLength).Run();
    } catch (const Refused& r) {
        why = r.why;
        return false;
    }
    // Padded with spaces, which JSON ignores, so that the binary chunk starts at a multiple of 4.
    std::string text = filtered.dump();
    while (text.size() % 4) text += ' ';
    const std::size_t binPadded = (binLength + 3) & ~std::size_t{3};
    out.clear();
    out.reserve(28 + text.size() + binPadded);
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    PutU32(out, 2);
    // Header and JSON chunk header take 20 bytes, a binary chunk 8 more. Text of 104 bytes and 10
    // binary bytes padded to 12 give 20 + 104 + 8 + 12 = 144.
    PutU32(out, static_cast<std::uint32_t>(20 + text.size() + (bin ? 8 + binPadded : 0)));
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    PutU32(out, kJsonChunk);
    out.insert(out.end(), text.begin(), text.end());
    // The bytes are copied unchanged and from the start, because the offsets in the new
    // description are the ones from the input. Up to three zero bytes follow, and the chunk's
    // length includes them.
    if (bin) {
        PutU32(out, static_cast<std::uint32_t>(binPadded));
        PutU32(out, kBinChunk);
        out.insert(out.end(), bin, bin + binLength);
        out.resize(out.size() + binPadded - binLength, 0);
    }
    return true;
}

}  // namespace engine
