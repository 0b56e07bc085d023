/*
 * Turns JSON into scene objects: a scene document becomes a batch for the caller to commit or
 * abort, a prefab document an asset cached by name. Text is checked for depth and parsed, then
 * BuildObject walks the tree recursively, fetching or cloning prefabs as it meets them. References
 * and type checks are queued in a FileContext and handled by BindAll once the whole tree stands. A
 * prefab's references to the scene can't be bound there, so their positions are stored and each
 * instance looks them up again. Errors travel as exceptions up to BuildFromJson or BuildPrefab,
 * which discard what was built and return a message.
 */
#include "platform/content/SceneLoader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneSource.h"

namespace engine::content {
namespace {
using nlohmann::json;

// Keyed by content name, with a transparent comparison so a string_view can be looked up without
// building a string. The values are plain pointers: erasing an entry does not destroy its object.
std::map<std::string, SceneObject*, std::less<>>& PrefabCache() {
    static std::map<std::string, SceneObject*, std::less<>> c;
    return c;
}
// The names of prefabs now being built, outermost first. A prefab enters the cache after it is
// finished, so the cache can't reveal a cycle: with A holding B and B holding A, the stack is [A,
// B] when A is asked for again, and BuildPrefab refuses it.
std::vector<std::string>& PrefabStack() {
    static std::vector<std::string> s;
    return s;
}

// A reference from a prefab to an object of the scene ({"ref": "/Path"}), found again in each
// instance by where it sits: the owner's child indices from the root, the nth component of its
// type, the field, and which reference of the field.
struct SceneRef {
    // Read from the root down: {1, 0} is the first child of the root's second child, and an empty
    // list is the root itself. Indices are used rather than names because siblings may share a
    // name and an instance may be renamed.
    std::vector<std::size_t> child;
    const TypeInfoBase* type = nullptr;
    // All three count from 0. `nth` counts components of exactly this type on the owner, `field`
    // indexes type->fields, and `ordinal` picks one reference when a field holds several, such as
    // a list.
    std::size_t nth = 0, field = 0, ordinal = 0;
    std::string path;   // from the scene's roots
    std::string where;  // for messages: the prefab, the owner and the field
    LoadContext::RefBinder bind = nullptr;
};
// Keyed by the template's address, so an entry must go when its template is destroyed; otherwise a
// later object at the same address would inherit the references.
std::map<const SceneObject*, std::vector<SceneRef>>& PrefabSceneRefs() {
    static std::map<const SceneObject*, std::vector<SceneRef>> m;
    return m;
}

// The variable exists for its initialiser, which registers the hook. Both maps are emptied
// together because the second is keyed by objects the first points to.
[[maybe_unused]] const bool g_resetHook = [] {
    Engine::AddHook(
        Phase::Reset, 0,
        [] {
            PrefabCache().clear();
            PrefabSceneRefs().clear();
        },
        "prefabs");
    return true;
}();

// The name is checked before it becomes part of a path, so "../x" is refused and never opened. The
// extension is appended to the string, so a name with a dot such as "a.b" becomes "a.b.json" and
// keeps its last part.
Scene::Batch* BuildNamedScene(std::string_view name, std::string* error) {
    if (!IsSafeContentName(name)) {
        if (error) *error = "not a valid scene name \"" + std::string(name) + "\"";
        return nullptr;
    }
    return BuildSceneFile(Paths::ContentDir() / "scenes" / (std::string(name) + ".json"), error);
}

// A missing list is no error: the function returns true and leaves `names` as it was. Names are
// appended, not replaced, and entries that are not strings are passed over.
bool ReadBuildList(std::vector<std::string>& names, std::string* error) {
    const auto file = Paths::ContentDir() / "scenes" / "build.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    json j;
    if (!ReadJsonFile(file, j, error)) return false;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        if (error) *error = file.string() + ": expected {\"scenes\": [names]}";
        return false;
    }
    for (const auto& s : j["scenes"])
        if (s.is_string()) names.push_back(s.get<std::string>());
    return true;
}

[[maybe_unused]] const bool g_sceneSource = [] {
    SetSceneSource({BuildNamedScene, ReadBuildList});
    return true;
}();

// Deeper than any content we write; far short of what the recursive readers and nlohmann's
// own recursive dump and destruction can take on the stack.
constexpr int kMaxJsonDepth = 256;

// The line of the first bracket that goes deeper than kMaxJsonDepth, or 0.
std::size_t TooDeepAt(std::string_view text) {
    // Brackets inside strings don't count, so the scan tracks quotes and backslashes: in "a\"["
    // the escaped quote does not end the string and the bracket is ignored. Unbalanced closing
    // brackets may take the depth below zero; that does no harm, since the parser stops at the
    // first of them.
    int depth = 0;
    std::size_t line = 1;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 256, the 256th open bracket still passes and the 257th returns its
            // line. Lines count from 1, which leaves 0 free to mean that the depth is fine.
            if (++depth > kMaxJsonDepth) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}
}  // namespace

bool ParseJsonText(std::string_view text, std::string_view name, json& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = std::string(name) + ": " + what;
        return false;
    };
    // Must come before the parse, so that a tree too deep to dump or destroy is never built.
    if (std::size_t line = TooDeepAt(text))
        return fail("malformed JSON: nested deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels at line " + std::to_string(line));
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        // Parse errors, and numbers too large for a double (out_of_range).
        std::string what = e.what();
        // The library starts its messages with a tag like "[json.exception.parse_error.101] "; the
        // text after the first "] " is what a content writer can use.
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        // The library quotes the last token read, which can be a whole megabyte string.
        if (what.size() > 200) what = what.substr(0, 200) + "...";
        return fail("malformed JSON: " + what);
    }
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, json& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot open file";
        return false;
    }
    // The file is read whole because the text is gone through twice, by the depth scan and by the
    // parser. An empty file opens normally and then fails as malformed JSON.
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseJsonText(ss.str(), file.string(), out, error);
}

namespace {

// Everything one file's load needs: where we are, what was built, what to bind later.
class FileContext final : public LoadContext {
  public:
    explicit FileContext(std::string src, bool prefab) : source(std::move(src)), isPrefab(prefab) {}
    std::string source;
    // Decides how paths are read in Resolve, and whether a reference to the scene is bound with
    // this file or kept for the instances.
    bool isPrefab;
    std::vector<SceneObject*> roots;  // scene roots, or the prefab root
    struct Pending {
        std::string objectPath;
        std::string jsonPath;
        // A raw pointer into a component's field, followed later in BindAll. The field must not
        // move in between, so a list of references can't be resized once its entries are queued.
        RefBase* target;
        RefBinder bind;
    };
    std::vector<Pending> pending;
    // A prefab's references to the scene, kept for its instances.
    struct Outward {
        SceneObject* owner;
        RefBase* target;
        std::string path, where;
        RefBinder bind;
    };
    std::vector<Outward> outward;

    // Relies on `object`, which LoadFields sets to the component's owner before it loads a field.
    // In a scene file the leading slash makes no difference: "/Hut/Door" and "Hut/Door" end up in
    // `pending` as the same path.
    void DeferRef(const std::string& objectPath, RefBase& target, RefBinder bind) override {
        if (!objectPath.empty() && objectPath.front() == '/')
            DeferSceneRef(object, target, objectPath.substr(1), PathText(), bind);
        else
            pending.push_back({objectPath, PathText(), &target, bind});
    }
    void DeferSceneRef(SceneObject* owner, RefBase& target, std::string path, std::string where,
                       RefBinder bind) {
        if (isPrefab)
            outward.push_back({owner, &target, std::move(path), std::move(where), bind});
        else
            pending.push_back({std::move(path), std::move(where), &target, bind});
    }

    // May start loading another file, which gets a FileContext of its own. If that fails, its
    // message is wrapped in an error of this file, so the text leads from the outer file to the
    // inner one.
    SceneObject* Prefab(const std::string& name) override {
        std::string err;
        SceneObject* p = GetPrefab(name, &err);
        if (!p) Fail("prefab \"" + name + "\": " + err);
        return p;
    }

    // In a prefab the path starts below the root and leaves out its name. In a scene the first
    // part names a root, and several roots may share that name: for "Hut/Door" the search passes
    // over a Hut without a Door and tries the next. With several matches, the first in file order
    // wins.
    SceneObject* Resolve(std::string_view path) const {
        if (isPrefab) {
            if (roots.empty()) return nullptr;
            if (path == ".") return roots.front();
            Transform* t = roots.front()->transform()->Find(path);
            return t ? t->gameObject() : nullptr;
        }
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (SceneObject* r : roots) {
            if (r->name != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }

    // Runs after every object of the file exists, so a reference may point to an object written
    // later. The binder returns an empty string on success and otherwise the reason, such as an
    // object that does not suit the field.
    void BindAll() {
        for (auto& p : pending) {
            SceneObject* o = Resolve(p.objectPath);
            if (!o) throw ContentError(p.jsonPath + ": no object at \"" + p.objectPath + "\"");
            std::string err = p.bind(o, *p.target);
            if (!err.empty()) throw ContentError(p.jsonPath + ": " + err);
        }
        // Checks see every reference bound and every component of the file added.
        for (auto& c : checks)
            if (std::string err = c.check(); !err.empty()) throw ContentError(c.jsonPath + ": " + err);
    }
};

// A ContentError carries its path; anything else a codec did not foresee (a JSON library
// error) gets the path where it was thrown.
std::string LoadErrorText(const std::exception& e, const LoadContext& ctx) {
    if (dynamic_cast<const ContentError*>(&e)) return e.what();
    return ctx.PathText() + ": " + e.what();
}

// A generated file names the script that wrote it; the loader only checks that it is a name.
void CheckGenerator(const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected the name of the generator, got " + JsonTypeName(j));
}

// A number must be written as an integer: 3.0 is a float to the JSON library and falls through to
// the last error. Fail must leave by an exception, here as in the rest of the loader, because the
// code after it carries on as if the test had passed.
int ParseLayer(const json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        int l = 0;
        Codec<int>::Load(j, l, ctx);
        if (l < 0 || l > 31) ctx.Fail("layer must be 0..31");
        return l;
    }
    if (j.is_string()) {
        int l = LayerNames::NameToLayer(j.get<std::string>());
        if (l < 0) ctx.Fail("unknown layer \"" + j.get<std::string>() + "\"");
        return l;
    }
    ctx.Fail("expected a layer number or name, got " + JsonTypeName(j));
}

// The fields an instance's "set" gave new values: the prefab's references there are gone.
using SetFields = std::vector<std::pair<const Component*, const FieldInfo*>>;

void LoadFields(Component* c, const json& j, FileContext& ctx, const char* skipKey,
                SetFields* set = nullptr) {
    const TypeInfoBase* type = c->type();
    // Must be set before any field loads, since DeferRef records it as the owner of a reference to
    // the scene.
    ctx.object = c->gameObject();
    void* self = type->self(c);
    // Writes the fields named in the JSON and leaves the others alone. A new component thus keeps
    // its defaults, and an instance's component under "set" keeps what the prefab gave it.
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Skips the one key that named the component type. In {"component": "Image", "type":
        // "Filled"} that is "component", so "type" is loaded as an ordinary field.
        if (skipKey && it.key() == skipKey) continue;
        PathScope s(ctx, it.key());
        const FieldInfo* f = type->FindField(it.key());
        if (!f) ctx.Fail("unknown field \"" + it.key() + "\" of " + type->name);
        f->load(self, *it, ctx);
        if (set) set->emplace_back(c, f);
    }
}

void DeferTypeCheck(const Component* c, FileContext& ctx) {
    // The check waits for BindAll because it may look at references, which are still unbound here.
    // The lambda holds a pointer to the component, which must live until then.
    if (const TypeInfoBase* type = c->type(); type && type->check)
        ctx.DeferCheck([c, type] { return type->check(c); });
}

// Called inside the "components" path scope. A component is {"type": "Name", fields...}, or
// {"component": "Name", fields...} when one of its fields is itself called "type".
void AddComponents(SceneObject* o, const json& list, FileContext& ctx) {
    if (!list.is_array()) ctx.Fail("expected an array of components, got " + JsonTypeName(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
        PathScope si(ctx, std::to_string(i));
        const json& cj = list[i];
        if (!cj.is_object()) ctx.Fail("expected a component object, got " + JsonTypeName(cj));
        // "component" names the type when the component has a field called "type" of its own.
        const char* typeKey = cj.contains("component") ? "component" : "type";
        if (!cj.contains(typeKey) || !cj[typeKey].is_string()) ctx.Fail("component without a \"type\"");
        std::string typeName = cj[typeKey].get<std::string>();
        const TypeInfoBase* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent) ctx.Fail("unknown component type \"" + typeName + "\"");
        // Transform is refused because an object already has one, reached through the position,
        // rotation and scale keys.
        if (typeName == "Transform" || !type->create)
            ctx.Fail("component type \"" + typeName + "\" cannot be added");
        Component* c = o->AddComponent(*type);
        LoadFields(c, cj, ctx, typeKey);
        DeferTypeCheck(c, ctx);
    }
}

SceneObject* BuildObject(const json& j, Transform* parent, FileContext& ctx, bool asset);

void ApplyObjectKeys(SceneObject* o, const json& j, FileContext& ctx, bool asset, bool instance) {
    static const char* const kPlainKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                             "rotation", "scale", "components", "children"};
    // nlohmann's json keeps keys sorted, so they are applied in alphabetical order and not as
    // written: "children" are built before the object's own "components". No branch may count on
    // the order in the file. On an instance, keys that are absent leave the clone's values in
    // place, while "components" and "children" add to what it has.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        PathScope s(ctx, k);
        if (k == "name") {
            if (!it->is_string()) ctx.Fail("expected a string, got " + JsonTypeName(*it));
            o->name = it->get<std::string>();
        } else if (k == "tag") {
            if (!it->is_string()) ctx.Fail("expected a string, got " + JsonTypeName(*it));
            o->tag = it->get<std::string>();
        } else if (k == "layer") {
            o->layer = ParseLayer(*it, ctx);
        } else if (k == "active") {
            if (!it->is_boolean()) ctx.Fail("expected true or false, got " + JsonTypeName(*it));
            o->SetActive(it->get<bool>());
        } else if (k == "position") {
            glm::vec3 v = o->transform()->localPosition();
            Codec<glm::vec3>::Load(*it, v, ctx);
            o->transform()->SetLocalPosition(v);
        } else if (k == "rotation") {
            glm::quat v = o->transform()->localRotation();
            Codec<glm::quat>::Load(*it, v, ctx);
            o->transform()->SetLocalRotation(v);
        } else if (k == "scale") {
            glm::vec3 v = o->transform()->localScale();
            Codec<glm::vec3>::Load(*it, v, ctx);
            o->transform()->SetLocalScale(v);
        } else if (k == "components") {
            AddComponents(o, *it, ctx);
        } else if (k == "children") {
            if (!it->is_array()) ctx.Fail("expected an array of objects, got " + JsonTypeName(*it));
            for (std::size_t i = 0; i < it->size(); ++i) {
                PathScope si(ctx, std::to_string(i));
                BuildObject((*it)[i], o->transform(), ctx, asset);
            }
        } else if (instance && (k == "prefab" || k == "set")) {
            // handled by the caller
        } else {
            // The list in the message comes from kPlainKeys, which is separate from the branches
            // above; a new key needs an entry in both.
            std::string known;
            for (const char* p : kPlainKeys) known += std::string(known.empty() ? "" : ", ") + p;
            ctx.Fail("unknown key \"" + k + "\" (expected " + known + (instance ? ", prefab, set" : "") +
                     ")");
        }
    }
}

void ApplySet(SceneObject* o, const json& set, FileContext& ctx, SetFields& setFields) {
    PathScope s(ctx, "set");
    if (!set.is_object()) ctx.Fail("expected an object, got " + JsonTypeName(set));
    for (auto it = set.begin(); it != set.end(); ++it) {
        PathScope sk(ctx, it.key());
        std::string key = it.key(), childPath, typeName = key;
        // The last colon splits the key: "Model/Head:Renderer" gives the child "Model/Head" and
        // the type "Renderer". Without a colon the whole key is a type on the instance's root.
        // Taking the last one lets child names contain colons.
        if (auto colon = key.rfind(':'); colon != std::string::npos) {
            childPath = key.substr(0, colon);
            typeName = key.substr(colon + 1);
        }
        SceneObject* target = o;
        if (!childPath.empty()) {
            Transform* t = o->transform()->Find(childPath);
            if (!t) ctx.Fail("the prefab has no child \"" + childPath + "\"");
            target = t->gameObject();
        }
        Component* c = target->GetComponent(typeName);
        if (!c) ctx.Fail("\"" + target->name + "\" has no " + typeName + " to set");
        if (!it->is_object()) ctx.Fail("expected an object of fields, got " + JsonTypeName(*it));
        // No key is skipped here, because the type came from the outer key; a field called "type"
        // can be set directly. The fields written are collected so that CarrySceneRefs leaves them
        // alone.
        LoadFields(c, *it, ctx, nullptr, &setFields);
        DeferTypeCheck(c, ctx);
    }
}

// The nth component of `type` on `o`, or nullptr.
Component* NthComponent(SceneObject* o, const TypeInfoBase* type, std::size_t nth) {
    for (const auto& c : o->components())
        if (c->type() == type && nth-- == 0) return c.get();
    return nullptr;
}

// The template's references to the scene, found in its instance `o` (less what "set" replaced).
void CarrySceneRefs(const SceneObject* tmpl, SceneObject* o, const SetFields& setFields, FileContext& ctx) {
    auto it = PrefabSceneRefs().find(tmpl);
    if (it == PrefabSceneRefs().end()) return;
    for (const SceneRef& r : it->second) {
        SceneObject* owner = o;
        // The stored indices come from the template, so the clone must keep its order of children,
        // and children added by the instance must come after the cloned ones.
        for (std::size_t i : r.child) owner = owner->transform()->children().at(i)->gameObject();
        Component* c = NthComponent(owner, r.type, r.nth);
        if (!c) continue;  // the instance cannot lose a component; kept safe all the same
        const FieldInfo* f = &r.type->fields[r.field];
        // Without this test the prefab's reference would be queued as well and bound over the
        // value that "set" gave the field.
        if (std::find(setFields.begin(), setFields.end(),
                      std::pair<const Component*, const FieldInfo*>(c, f)) != setFields.end())
            continue;
        RefBase* target = nullptr;
        std::size_t n = 0;
        // Counts references in the same visiting order as LocateSceneRefs did. If the field now
        // holds fewer of them, no target is found and the reference is dropped.
        f->visitRefs(r.type->self(c), [&](RefBase& ref) {
            if (n++ == r.ordinal) target = &ref;
        });
        // In a scene this queues the reference for BindAll. When the instance sits inside another
        // prefab, it goes to that prefab's `outward` list instead, and so is passed on level by
        // level until a scene places the outermost one.
        if (target) ctx.DeferSceneRef(owner, *target, r.path, ctx.PathText() + " (" + r.where + ")", r.bind);
    }
}

// Where each of a prefab's references to the scene sits, for CarrySceneRefs.
std::vector<SceneRef> LocateSceneRefs(const FileContext& ctx, const std::string& name) {
    std::vector<SceneRef> out;
    SceneObject* root = ctx.roots.front();
    for (const auto& w : ctx.outward) {
        SceneRef r;
        r.path = w.path;
        r.bind = w.bind;
        std::string ownerPath;
        // Climbs from the owner to the root and inserts each index at the front, so the list reads
        // downwards. An owner that is the second child of the root's first child yields 1, then 0,
        // stored as {0, 1}.
        for (Transform* t = w.owner->transform(); t != root->transform(); t = t->parent()) {
            const auto& kids = t->parent()->children();
            r.child.insert(r.child.begin(),
                           static_cast<std::size_t>(std::find(kids.begin(), kids.end(), t) - kids.begin()));
            ownerPath = t->gameObject()->name + (ownerPath.empty() ? "" : "/") + ownerPath;
        }
        bool found = false;
        std::map<const TypeInfoBase*, std::size_t> seen;
        for (const auto& c : w.owner->components()) {
            const TypeInfoBase* type = c->type();
            if (!type) continue;
            // Counted before the test for `self`, so that the number agrees with NthComponent,
            // which counts every component of the type.
            std::size_t nth = seen[type]++;
            if (!type->self) continue;
            for (std::size_t fi = 0; fi < type->fields.size() && !found; ++fi) {
                std::size_t n = 0;
                type->fields[fi].visitRefs(type->self(c.get()), [&](RefBase& ref) {
                    // The reference is recognised by its address, the one noted while loading; its
                    // position is worked out here, since an address in the template means nothing
                    // in a clone.
                    if (&ref == w.target) {
                        r.type = type, r.nth = nth, r.field = fi, r.ordinal = n;
                        found = true;
                    }
                    ++n;
                });
            }
            if (found) break;
        }
        // Thrown inside BuildPrefab's try block, so the whole prefab fails: a reference that can't
        // be described by component, field and ordinal could not be found again in an instance.
        if (!found) throw ContentError(w.where + ": a reference to the scene must be a component's field");
        r.where = "prefab " + name + ", " + (ownerPath.empty() ? "." : ownerPath) + " " + r.type->name + "." +
                  r.type->fields[r.field].name;
        out.push_back(std::move(r));
    }
    return out;
}

// Creates or clones one object, applies its keys, and comes back here through "children" for each
// child. `asset` is handed down unchanged, so a prefab's whole tree is made of assets and a
// scene's whole tree belongs to the open batch.
SceneObject* BuildObject(const json& j, Transform* parent, FileContext& ctx, bool asset) {
    if (!j.is_object()) ctx.Fail("expected an object, got " + JsonTypeName(j));
    // JSON built in memory skips the reader's depth limit; the recursion here needs one too.
    if (ctx.path.size() > 2 * kMaxJsonDepth) ctx.Fail("objects nested too deep");
    Scene& scene = Scene::Active();
    SceneObject* o;
    SceneObject* tmpl = nullptr;
    bool instance = j.contains("prefab");
    if (instance) {
        const json& pj = j["prefab"];
        PathScope s(ctx, "prefab");
        if (!pj.is_string()) ctx.Fail("expected a prefab name, got " + JsonTypeName(pj));
        tmpl = ctx.Prefab(pj.get<std::string>());
        o = asset ? scene.CloneAsset(tmpl, parent) : scene.CloneIntoBatch(tmpl, parent);
    } else {
        o = asset ? scene.CreateAsset("GameObject", parent) : scene.CreateObject("GameObject", parent);
    }
    // Recorded before any key is applied, so that if one fails, BuildPrefab already has the root
    // to destroy. Children have a parent and are not listed.
    if (!parent && (!asset || ctx.roots.empty())) ctx.roots.push_back(o);
    // The order matters: the instance's own keys first, so "set" can reach components and children
    // they add; then "set"; then the prefab's scene references, which need to know what "set"
    // replaced.
    ApplyObjectKeys(o, j, ctx, asset, instance);
    if (instance) {
        SetFields setFields;
        if (j.contains("set")) ApplySet(o, j["set"], ctx, setFields);
        CarrySceneRefs(tmpl, o, setFields, ctx);
    }
    return o;
}

using Batch = Scene::Batch;

Batch* BuildFromJson(const json& doc, std::string_view source, std::string* error) {
    Scene& scene = Scene::Active();
    FileContext ctx{std::string(source), false};
    // Everything built from here on belongs to this batch, so one AbortBatch undoes a load that
    // fails at any point. On success the batch is returned uncommitted, and the caller must commit
    // or abort it.
    Batch* b = scene.BeginBatch();
    try {
        if (!doc.is_object()) ctx.Fail("expected a scene object {\"objects\": [...]}");
        // All top-level keys are checked before the first object is built, so a misspelt key is
        // reported by name and not as a missing "objects".
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            PathScope s(ctx, it.key());
            if (it.key() == "generator")
                CheckGenerator(*it, ctx);
            else if (it.key() != "objects")
                ctx.Fail("unknown key \"" + it.key() + "\" (expected objects, generator)");
        }
        if (!doc.contains("objects")) ctx.Fail("missing \"objects\"");
        {
            const json& objs = doc["objects"];
            PathScope s(ctx, "objects");
            if (!objs.is_array()) ctx.Fail("expected an array of objects, got " + JsonTypeName(objs));
            for (std::size_t i = 0; i < objs.size(); ++i) {
                PathScope si(ctx, std::to_string(i));
                BuildObject(objs[i], nullptr, ctx, false);
            }
        }
        ctx.BindAll();
    } catch (const std::exception& e) {
        scene.AbortBatch(b);
        if (error) *error = std::string(source) + ": " + LoadErrorText(e, ctx);
        return nullptr;
    }
    return b;
}
}  // namespace

// Goes through the name part by part: "animals/Deer" gives "animals", then "Deer" from position 8.
// "a//b" fails on its empty middle part. Backslashes and colons are not among the allowed
// characters, so Windows separators and drive letters are refused too.
bool IsSafeContentName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' ||
                  c == '.'))
                return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

Scene::Batch* BuildSceneFile(const std::filesystem::path& file, std::string* error) {
    json doc;
    if (!ReadJsonFile(file, doc, error)) return nullptr;
    return BuildFromJson(doc, file.string(), error);
}

bool LoadSceneJson(const nlohmann::json& scene, std::string_view source, std::string* error) {
    Batch* b = BuildFromJson(scene, source, error);
    if (!b) return false;
    // Reached when every object is built, bound and checked, so a broken document adds nothing to
    // the scene.
    Scene::Active().CommitBatch(b);
    return true;
}

namespace {
SceneObject* BuildPrefab(const json& doc, const std::string& name, const std::string& source,
                         std::string* error) {
    auto& stack = PrefabStack();
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
        if (error) *error = source + ": prefab \"" + name + "\" contains itself";
        return nullptr;
    }
    // Both ways out below must pop this name again; one left behind would make every later build
    // of the prefab fail as containing itself.
    stack.push_back(name);
    FileContext ctx{source, true};
    SceneObject* root = nullptr;
    try {
        // The size test refuses extra keys: exactly one key, or two when "generator" is among
        // them.
        if (!doc.is_object() || !doc.contains("root") || doc.size() != (doc.contains("generator") ? 2u : 1u))
            ctx.Fail("expected a prefab object {\"root\": {...}}");
        if (doc.contains("generator")) {
            PathScope s(ctx, "generator");
            CheckGenerator(doc["generator"], ctx);
        }
        {
            PathScope s(ctx, "root");
            root = BuildObject(doc["root"], nullptr, ctx, true);
        }
        ctx.BindAll();
        // Comes after BindAll, inside the try block, so the entry is stored for a finished prefab
        // and a failure to locate a reference still destroys the root.
        if (!ctx.outward.empty()) PrefabSceneRefs()[root] = LocateSceneRefs(ctx, name);
    } catch (const std::exception& e) {
        if (!ctx.roots.empty()) Scene::Active().DestroyAsset(ctx.roots.front());
        stack.pop_back();
        if (error) *error = source + ": " + LoadErrorText(e, ctx);
        return nullptr;
    }
    stack.pop_back();
    return root;
}
}  // namespace

SceneObject* GetPrefab(std::string_view name, std::string* error) {
    auto& cache = PrefabCache();
    // The cache is asked before the name is checked, so prefabs registered by DefinePrefab are
    // found under any name. A failed load is not remembered: the next call reads the file again.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!IsSafeContentName(name)) {
        if (error) *error = "not a valid prefab name \"" + std::string(name) + "\"";
        return nullptr;
    }
    auto file = Paths::ContentDir() / "prefabs" / (std::string(name) + ".json");
    json doc;
    if (!ReadJsonFile(file, doc, error)) return nullptr;
    SceneObject* root = BuildPrefab(doc, std::string(name), file.string(), error);
    if (root) cache.emplace(std::string(name), root);
    return root;
}

bool DefinePrefab(std::string_view name, const nlohmann::json& prefab, std::string* error) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(name); it != cache.end()) {
        // The references go first because they are keyed by the object about to be destroyed. The
        // old prefab is removed before the new one is built, so if that fails the name is
        // unregistered and GetPrefab turns to the file.
        PrefabSceneRefs().erase(it->second);
        Scene::Active().DestroyAsset(it->second);
        cache.erase(it);
    }
    SceneObject* root = BuildPrefab(prefab, std::string(name), "prefab " + std::string(name), error);
    if (root) cache.emplace(std::string(name), root);
    return root != nullptr;
}

namespace {
// The content names of the .json files under `dir`, sorted ("animals/Deer").
std::vector<std::string> ContentNames(const std::filesystem::path& dir, std::string_view skip) {
    std::vector<std::string> names;
    std::error_code ec;
    // Uses the error-code forms throughout, so a missing directory gives an empty list and not an
    // exception.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string name = it->path().lexically_relative(dir).replace_extension().generic_string();
        // Compares the whole relative name: skipping "build" leaves out the file at the top but
        // keeps "test/build".
        if (name != skip) names.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting keeps the order of reported errors the same from run
    // to run.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

ContentReport CheckAllContent() {
    ContentReport r;
    const auto dir = Paths::ContentDir();
    std::string err;
    // Prefabs come first and stay cached, so the scenes below reuse them. A broken prefab is not
    // cached, so it is reported here and again for each scene that uses it.
    for (const std::string& name : ContentNames(dir / "prefabs", {})) {
        ++r.prefabs;
        if (!GetPrefab(name, &err)) r.errors.push_back(err);
    }
    for (const std::string& name : ContentNames(dir / "scenes", "build")) {
        ++r.scenes;
        // Built and thrown away: nothing of it is committed, so no game code runs.
        if (Scene::Batch* b = BuildNamedScene(name, &err))
            Scene::Active().AbortBatch(b);
        else
            r.errors.push_back(err);
    }
    std::vector<std::string> build;
    if (!ReadBuildList(build, &err)) r.errors.push_back(err);
    return r;
}

}  // namespace engine::content
