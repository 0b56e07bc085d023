#pragma once
// Registering component and record types: their fields (for content, cloning,
// traces and the developer overlay) and operations (for buttons, animation
// events and messages by name).
//
//   void QuestManager::Reflect(engine::TypeInfo<QuestManager>& t) {
//       t.field("Test", &QuestManager::Test).op("StartGame", &QuestManager::StartGame);
//   }
//   ENGINE_COMPONENT(QuestManager);   // in the .cpp
//
// A record (plain struct in a catalogue) has the same static Reflect and needs no macro.
// New value types get a Codec<T> specialisation next to their declaration.
#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace engine {

// Reflect must accept TypeInfo<T> itself. One inherited from a base that takes TypeInfo<Base>&
// does not count, as the two TypeInfo classes are unrelated.
template <class T>
concept Reflectable = requires(TypeInfo<T>& t) {
    T::Reflect(t);
};

// Enumerations without a specialisation are authored as their integer value only.
template <class E>
struct EnumNames {
    static constexpr std::array<const char*, 0> names{};  // specialise: names in value order from 0
};

std::string JsonTypeName(const nlohmann::json& j);

// The codecs' work on JSON values, out of line: the JSON library is big, and every file that
// registers a type includes this one. A file that reads or writes JSON itself includes
// <nlohmann/json.hpp>.
namespace codec {
bool LoadBool(const nlohmann::json& j, LoadContext& ctx);
// An integer within [min, max]; a value above LLONG_MAX comes back as its two's complement.
long long LoadInteger(const nlohmann::json& j, long long min, unsigned long long max, LoadContext& ctx);
// A number within [-max, max]; NumberIn takes for granted that `j` is a number.
double LoadNumber(const nlohmann::json& j, double max, LoadContext& ctx);
double NumberIn(const nlohmann::json& j, double max, LoadContext& ctx);
std::string LoadString(const nlohmann::json& j, LoadContext& ctx);
// Whether `j` is a name; if so, its place in `names` (fails when it is not there).
bool LoadEnumName(const nlohmann::json& j, std::span<const char* const> names, std::size_t& index,
                  LoadContext& ctx);
// `n` floats as an array or an object of the named components ("x", "y"... or "r", "g"...).
void LoadFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx);
// The size of the array `j` (fails when it is not one), and its element i.
std::size_t ArraySize(const nlohmann::json& j, LoadContext& ctx);
const nlohmann::json& Element(const nlohmann::json& j, std::size_t i);
void LoadRef(const nlohmann::json& j, RefBase& r, LoadContext::RefBinder bind, LoadContext& ctx);
void LoadRecord(const TypeInfoBase& info, void* self, const nlohmann::json& j, LoadContext& ctx);

void SaveBool(bool v, nlohmann::json& out);
void SaveInteger(long long v, nlohmann::json& out);
void SaveUnsigned(unsigned long long v, nlohmann::json& out);
void SaveNumber(double v, nlohmann::json& out);
void SaveString(const std::string& v, nlohmann::json& out);
void SaveFloats(const float* v, int n, nlohmann::json& out);
// Makes `out` an empty array; Append adds a null element to it and hands it back to be written.
void SaveArray(nlohmann::json& out);
nlohmann::json& Append(nlohmann::json& array);
void SaveRef(const Object* target, nlohmann::json& out);
void SaveRecord(const TypeInfoBase& info, const void* self, nlohmann::json& out);
}  // namespace codec

// A JSON number as T; fails when it is outside T's range (1e300 for a float).
template <class T>
T NumberIn(const nlohmann::json& j, LoadContext& ctx) {
    return static_cast<T>(codec::NumberIn(j, static_cast<double>(std::numeric_limits<T>::max()), ctx));
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_same_v<T, bool>>> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) { v = codec::LoadBool(j, ctx); }
    static void Save(const T& v, nlohmann::json& out) { codec::SaveBool(v, out); }
    static void Visit(T&, const RefVisitor&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        v = static_cast<T>(codec::LoadInteger(j, static_cast<long long>(std::numeric_limits<T>::min()),
                                              static_cast<unsigned long long>(std::numeric_limits<T>::max()),
                                              ctx));
    }
    static void Save(const T& v, nlohmann::json& out) {
        if constexpr (std::is_signed_v<T>)
            codec::SaveInteger(v, out);
        else
            codec::SaveUnsigned(v, out);
    }
    static void Visit(T&, const RefVisitor&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        v = static_cast<T>(codec::LoadNumber(j, static_cast<double>(std::numeric_limits<T>::max()), ctx));
    }
    static void Save(const T& v, nlohmann::json& out) { codec::SaveNumber(v, out); }
    static void Visit(T&, const RefVisitor&) {}
};

template <>
struct Codec<std::string> {
    static void Load(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
        v = codec::LoadString(j, ctx);
    }
    static void Save(const std::string& v, nlohmann::json& out) { codec::SaveString(v, out); }
    static void Visit(std::string&, const RefVisitor&) {}
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static void Load(const nlohmann::json& j, E& v, LoadContext& ctx) {
        const auto& names = EnumNames<E>::names;
        std::size_t index = 0;
        if (codec::LoadEnumName(j, std::span<const char* const>(names.data(), names.size()), index, ctx)) {
            v = static_cast<E>(index);
            return;
        }
        U u{};
        Codec<U>::Load(j, u, ctx);
        v = static_cast<E>(u);
    }
    static void Save(const E& v, nlohmann::json& out) { Codec<U>::Save(static_cast<U>(v), out); }
    static void Visit(E&, const RefVisitor&) {}
};

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Load(const nlohmann::json& j, V& v, LoadContext& ctx) { codec::LoadFloats(j, &v[0], N, ctx); }
    static void Save(const V& v, nlohmann::json& out) { codec::SaveFloats(&v[0], N, out); }
    static void Visit(V&, const RefVisitor&) {}
};

// Rotations are authored as Euler angles in degrees.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);
template <>
struct Codec<glm::quat> {
    static void Load(const nlohmann::json& j, glm::quat& q, LoadContext& ctx) {
        glm::vec3 e{0.f};
        Codec<glm::vec3>::Load(j, e, ctx);
        q = EulerToQuat(e);
    }
    static void Save(const glm::quat& q, nlohmann::json& out) { Codec<glm::vec3>::Save(QuatToEuler(q), out); }
    static void Visit(glm::quat&, const RefVisitor&) {}
};

template <class T>
struct Codec<std::vector<T>> {
    static void Load(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        const std::size_t n = codec::ArraySize(j, ctx);
        v.clear();
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            PathScope s(ctx, std::to_string(i));
            Codec<T>::Load(codec::Element(j, i), v[i], ctx);
        }
    }
    static void Save(const std::vector<T>& v, nlohmann::json& out) {
        codec::SaveArray(out);
        for (const auto& x : v) Codec<T>::Save(x, codec::Append(out));
    }
    static void Visit(std::vector<T>& v, const RefVisitor& f) {
        for (auto& x : v) Codec<T>::Visit(x, f);
    }
};

// References: {"ref": "Path/To/Object"} (in a prefab: from the prefab's root, "." is the root, and
// "/Path" an object of the scene the instance is placed in), {"prefab": "animals/Deer"} for a
// template, or null.
std::string RefSavePath(const Object* target);
template <class T>
struct Codec<Ref<T>> {
    static void Load(const nlohmann::json& j, Ref<T>& r, LoadContext& ctx) {
        codec::LoadRef(
            j, r, [](SceneObject* o, RefBase& b) { return Bind(o, static_cast<Ref<T>&>(b)); }, ctx);
    }
    static std::string Bind(SceneObject* o, Ref<T>& r) {
        if constexpr (std::is_same_v<T, SceneObject>) {
            r = Ref<T>(o);
        } else if constexpr (std::is_same_v<T, Transform>) {
            r = Ref<T>(o->transform());
        } else {
            T* c = o->GetComponent<T>();
            if (!c) return "object \"" + o->name + "\" has no " + TypeOf<T>().name;
            r = Ref<T>(c);
        }
        return {};
    }
    static void Save(const Ref<T>& r, nlohmann::json& out) { codec::SaveRef(r.object(), out); }
    static void Visit(Ref<T>& r, const RefVisitor& f) { f(r); }
};

void LoadRecordFields(const TypeInfoBase& info, void* self, const nlohmann::json& j, LoadContext& ctx);
nlohmann::json SaveRecordFields(const TypeInfoBase& info, const void* self);

template <Reflectable T>
requires(!std::is_base_of_v<Component, T>) struct Codec<T> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        codec::LoadRecord(TypeOf<T>(), &v, j, ctx);
    }
    static void Save(const T& v, nlohmann::json& out) { codec::SaveRecord(TypeOf<T>(), &v, out); }
    static void Visit(T& v, const RefVisitor& f) {
        for (const auto& fi : TypeOf<T>().fields) fi.visitRefs(&v, f);
    }
};

template <class T>
class TypeInfo : public TypeInfoBase {
  public:
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeInfo& field(std::string fieldName, M C::*member) {
        FieldInfo f;
        f.name = std::move(fieldName);
        f.load = [member](void* self, const nlohmann::json& j, LoadContext& ctx) {
            Codec<M>::Load(j, static_cast<T*>(self)->*member, ctx);
        };
        f.saveTo = [member](const void* self, nlohmann::json& out) {
            Codec<M>::Save(static_cast<const T*>(self)->*member, out);
        };
        f.copy = [member](void* dst, const void* src) {
            static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member;
        };
        f.visitRefs = [member](void* self, const RefVisitor& v) {
            Codec<M>::Visit(static_cast<T*>(self)->*member, v);
        };
        fields.push_back(std::move(f));
        Index();
        return *this;
    }

    // A class-wide (static) value, for traces and tools; content cannot set it.
    template <class M>
    TypeInfo& classField(std::string fieldName, M* variable) {
        FieldInfo f;
        f.name = std::move(fieldName);
        f.saveTo = [variable](const void*, nlohmann::json& out) { Codec<M>::Save(*variable, out); };
        classFields.push_back(std::move(f));
        return *this;
    }

    // A field read and written through accessors (e.g. "enabled").
    template <class V>
    TypeInfo& property(std::string fieldName, V (T::*getter)() const, void (T::*setter)(V)) {
        using M = std::remove_cvref_t<V>;
        FieldInfo f;
        f.name = std::move(fieldName);
        f.load = [setter](void* self, const nlohmann::json& j, LoadContext& ctx) {
            M m{};
            Codec<M>::Load(j, m, ctx);
            (static_cast<T*>(self)->*setter)(m);
        };
        f.saveTo = [getter](const void* self, nlohmann::json& out) {
            Codec<M>::Save((static_cast<const T*>(self)->*getter)(), out);
        };
        f.copy = [getter, setter](void* dst, const void* src) {
            (static_cast<T*>(dst)->*setter)((static_cast<const T*>(src)->*getter)());
        };
        f.visitRefs = [](void*, const RefVisitor&) {};
        fields.push_back(std::move(f));
        Index();
        return *this;
    }

    // An operation by name: no argument, one bool, int, float, string or object, or several
    // bool, int, float or string arguments (those only from scripts and tools).
    template <class R, class C, class... A>
    requires std::is_base_of_v<C, T> TypeInfo& op(std::string opName, R (C::*method)(A...)) {
        static_assert(sizeof...(A) <= 1 || (!std::is_pointer_v<std::remove_cvref_t<A>> && ...),
                      "an operation with several arguments takes no objects");
        OpInfo o;
        o.name = std::move(opName);
        o.args = {KindOf<std::remove_cvref_t<A>>()...};
        // For (int, float) args is {Int, Float} and arg is Int; without parameters arg is None.
        // InvokeOp reads arg, InvokeOpWith reads args.
        o.arg = o.args.empty() ? ArgKind::None : o.args.front();
        // Expects as many values as the method has parameters, already of the right kinds.
        // InvokeOp and InvokeOpWith check and convert before calling this; a wrong kind would make
        // std::get throw.
        o.invoke = [method](void* self, std::span<const Value> args) {
            T* t = static_cast<T*>(self);
            // The index pack pairs each parameter with its position: for (int, float), args[0] is
            // read as an int and args[1] as a float. Without parameters the pack is empty and args
            // is not read.
            auto call = [&]<std::size_t... I>(std::index_sequence<I...>)->R {
                (void)args;
                return (t->*method)(ArgAs<std::remove_cvref_t<A>>(args[I])...);
            };
            if constexpr (std::is_void_v<R>) {
                call(std::index_sequence_for<A...>{});
            } else if constexpr (std::is_same_v<R, Sequence>) {
                // An operation that returns a sequence starts it on the component.
                if constexpr (std::is_base_of_v<Component, T>)
                    t->StartSequence(call(std::index_sequence_for<A...>{}));
            } else {
                (void)call(std::index_sequence_for<A...>{});
            }
        };
        ops.push_back(std::move(o));
        Index();
        return *this;
    }

    // A content check for loaded components (see TypeInfoBase::check).
    TypeInfo& check(std::string (T::*method)() const) {
        TypeInfoBase::check = [method](const Component* c) { return (static_cast<const T*>(c)->*method)(); };
        return *this;
    }

    // Takes over the fields and operations registered for a base class.
    template <class B>
    requires std::is_base_of_v<B, T> TypeInfo& base() {
        const TypeInfoBase& b = TypeOf<B>();
        for (const FieldInfo& bf : b.fields) {
            FieldInfo f = bf;
            f.load = [l = bf.load](void* self, const nlohmann::json& j, LoadContext& ctx) {
                l(static_cast<B*>(static_cast<T*>(self)), j, ctx);
            };
            f.saveTo = [s = bf.saveTo](const void* self, nlohmann::json& out) {
                s(static_cast<const B*>(static_cast<const T*>(self)), out);
            };
            f.copy = [c = bf.copy](void* dst, const void* src) {
                c(static_cast<B*>(static_cast<T*>(dst)), static_cast<const B*>(static_cast<const T*>(src)));
            };
            f.visitRefs = [vr = bf.visitRefs](void* self, const RefVisitor& v) {
                vr(static_cast<B*>(static_cast<T*>(self)), v);
            };
            fields.push_back(std::move(f));
        }
        for (const OpInfo& bo : b.ops) {
            OpInfo o = bo;
            o.invoke = [i = bo.invoke](void* self, std::span<const Value> args) {
                i(static_cast<B*>(static_cast<T*>(self)), args);
            };
            ops.push_back(std::move(o));
        }
        Index();
        return *this;
    }

  private:
    template <class P>
    static constexpr ArgKind KindOf() {
        if constexpr (std::is_same_v<P, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_same_v<P, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<P, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<P, std::string>)
            return ArgKind::String;
        else if constexpr (std::is_same_v<P, glm::vec3>)
            return ArgKind::Vector3;
        else {
            // Types must match exactly after const and & are stripped, so a double parameter stops
            // the build here.
            static_assert(std::is_pointer_v<P>,
                          "operation arguments are bool, int, float, string, a vector or an object");
            return ArgKind::Object;
        }
    }
    template <class P>
    static P ArgAs(const Value& v) {
        // Earlier conversion checks only that the value is an object. One of another class becomes
        // nullptr here, so operations that take an object must expect null.
        if constexpr (std::is_pointer_v<P>)
            return dynamic_cast<P>(std::get<Object*>(v));
        else
            return std::get<P>(v);
    }
};

namespace detail {
template <class T>
constexpr unsigned HooksOf() {
    unsigned h = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) h |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) h |= kHookLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            h |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>) h |= kHookOnGUI;
        if constexpr (!std::is_same_v<decltype(&T::OnControllerColliderHit),
                                      void (Behaviour::*)(const ControllerColliderHit&)>)
            h |= kHookControllerHit;
    }
    return h;
}
std::string DemangledName(const std::type_info& t);
void ReflectBehaviour(TypeInfo<Behaviour>& t);
}  // namespace detail

// Built on first use, so base classes are ready whatever the order of static initialisation.
template <class T>
TypeInfoBase& TypeOf() {
    // Built once and never freed, so pointers to it stay valid until exit. T::Reflect must use its
    // parameter and not call TypeOf<T>(), which would enter this initialisation again while it is
    // still running.
    static TypeInfo<T>* info = [] {
        auto* i = new TypeInfo<T>();
        i->name = detail::DemangledName(typeid(T));
        if constexpr (std::is_same_v<T, Behaviour>) {
            detail::ReflectBehaviour(*i);
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            i->isComponent = true;
            i->hooks = detail::HooksOf<T>();
            // Abstract types and those without a default constructor get no create function.
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                i->create = [] { return static_cast<Component*>(new T()); };
            // Makes the pointer the entries expect. The cast is unchecked, so c must really be a
            // T; isInstance is the test for that.
            i->self = [](Component* c) { return static_cast<void*>(static_cast<T*>(c)); };
            i->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        }
        if constexpr (Reflectable<T>) T::Reflect(*i);
        // Every behaviour has "enabled" (a class may already have it through its registered base).
        if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<T, Behaviour>) {
            // Has to follow Reflect, which may already have brought in "enabled" through base;
            // adding it again would list the field twice.
            if (!i->FindField("enabled")) i->template base<Behaviour>();
        }
        return i;
    }();
    return *info;
}

template <class T>
bool RegisterComponent(const char* name) {
    // Called through a pointer so that this file emits TypeOf<T>: files that only see its
    // declaration (SceneObject.h, for AddComponent<T>) link against this copy.
    TypeInfoBase& (*volatile typeOf)() = &TypeOf<T>;
    TypeInfoBase& t = typeOf();
    // Replaces the demangled name before Add, because Add uses the name as the registry key.
    t.name = name;
    TypeRegistry::Add(&t);
    // The result exists only so that a static variable's initialiser can make the call.
    return true;
}

}  // namespace engine

// T becomes part of a variable name, so it must be a plain identifier: use the macro where the
// class is visible without a namespace prefix.
#define ENGINE_COMPONENT(T) \
    [[maybe_unused]] static const bool wk_component_registered_##T = ::engine::RegisterComponent<T>(#T)
