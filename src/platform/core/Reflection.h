#pragma once
// Type-erased reflection: the fields and operations of components and records,
// by the names the content and the game use. Built by TypeInfo<T> (Reflect.h).
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Object;
class Component;
class SceneObject;
class RefBase;
template <class T>
class TypeInfo;

// An operation's argument: from a button binding, an animation event or SendMessage.
using Value = std::variant<std::monostate, bool, int, float, std::string, Object*, glm::vec3>;

enum class ArgKind { None, Bool, Int, Float, String, Object, Vector3 };

// Thrown while loading content; the loader turns it into one message with file and JSON path.
class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What codecs need from the loader: where they are (for messages), deferred
// reference resolution and prefab look-up.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    std::vector<std::string> path;  // JSON path of the value being read
    SceneObject* object = nullptr;  // the object whose components are being read, if any

    [[nodiscard]] std::string PathText() const;
    // Throws "PATH: what", with overlong names and texts in it cut short.
    [[noreturn]] void Fail(const std::string& what) const;

    // Binds the reference `target` to the object at `objectPath` once the whole file is built;
    // `bind` returns an error text (empty when it bound). `target` stays put until then. A path
    // starting with '/' names an object of the scene: in a prefab, it is bound when an instance
    // of the prefab is placed by a scene file.
    using RefBinder = std::string (*)(SceneObject*, RefBase&);
    virtual void DeferRef(const std::string& objectPath, RefBase& target, RefBinder bind) = 0;
    // A prefab asset's root, loaded (and cached) on first use. Fails the load when missing or broken.
    virtual SceneObject* Prefab(const std::string& name) = 0;

    // Runs `check` once every reference of the file is bound; a non-empty result fails the load
    // at the current path. Only a scene or prefab load runs them.
    void DeferCheck(std::function<std::string()> check) { checks.push_back({PathText(), std::move(check)}); }
    struct Check {
        std::string jsonPath;
        std::function<std::string()> check;
    };
    std::vector<Check> checks;
};

struct PathScope {
    PathScope(LoadContext& c, std::string part) : ctx(c) { ctx.path.push_back(std::move(part)); }
    ~PathScope() { ctx.path.pop_back(); }
    LoadContext& ctx;
};

using RefVisitor = std::function<void(RefBase&)>;

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const nlohmann::json&, LoadContext&)> load;
    std::function<void(const void* self, nlohmann::json& out)> saveTo;
    // The field's value of `self` (nullptr for a class field) as JSON.
    [[nodiscard]] nlohmann::json save(const void* self) const;
    std::function<void(void* dst, const void* src)> copy;
    std::function<void(void* self, const RefVisitor&)> visitRefs;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;  // the first argument's kind; None when it takes none
    std::vector<ArgKind> args;    // every argument's kind
    // `args` hold exactly the kinds in `args` (InvokeOp converts them).
    std::function<void(void* self, std::span<const Value> args)> invoke;
};

enum HookFlags : unsigned {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookOnGUI = 1u << 3,
    kHookControllerHit = 1u << 4,  // OnControllerColliderHit: told of its controller's contacts
};

class TypeInfoBase {
  public:
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<FieldInfo> classFields;  // class-wide values, read only (save)
    unsigned hooks = 0;
    bool isComponent = false;
    mutable int castSlot = -1;  // its place in the tables of detail::IsA; -1 until first asked
    // Components only: a fresh default instance, and the T* inside a Component*.
    std::function<Component*()> create;
    std::function<void*(Component*)> self;
    std::function<bool(const Component*)> isInstance;
    // Components only, optional: what is wrong with a loaded instance ("" when nothing), asked once
    // its file is built and every reference bound; an answer fails the load at the component.
    std::function<std::string(const Component*)> check;

    [[nodiscard]] const FieldInfo* FindField(std::string_view n) const;
    [[nodiscard]] const OpInfo* FindOp(std::string_view n) const;
    [[nodiscard]] const FieldInfo* FindClassField(std::string_view n) const;
    void Index();  // rebuilds the name look-ups after fields or ops were added

  private:
    std::unordered_map<std::string, std::size_t> fieldIndex_, opIndex_;
};

// Component types by name, for content and messages.
class TypeRegistry {
  public:
    static void Add(TypeInfoBase* info);
    [[nodiscard]] static TypeInfoBase* Find(std::string_view name);
    [[nodiscard]] static std::vector<TypeInfoBase*> All();
};

// Invokes `op` on `self` converting the argument as a button or message would
// (int <-> float, bool <-> int). False (and logs) when the argument cannot be converted.
bool InvokeOp(const OpInfo& op, void* self, const Value& arg, std::string_view where);
// The same for every argument of an operation (scripts, tools); false when their number or a kind
// does not fit, with the reason in *error.
bool InvokeOpWith(const OpInfo& op, void* self, std::span<const Value> args, std::string* error);
// `v` as an argument of kind `k` (the conversions above); monostate when it does not fit.
Value ConvertArg(ArgKind k, const Value& v);
const char* ArgKindName(ArgKind k);  // "an int", "a string", ...

}  // namespace engine
