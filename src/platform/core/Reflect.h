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
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace engine {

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

template <class T>
struct Codec<T, std::enable_if_t<std::is_same_v<T, bool>>> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonTypeName(j));
        v = j.get<bool>();
    }
    static nlohmann::json Save(const T& v) { return v; }
    static void Visit(T&, const RefVisitor&) {}
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (j.is_number_unsigned()) {
            // Read as unsigned: 2^64-1 read as signed would be -1.
            auto x = j.get<unsigned long long>();
            if (x > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                ctx.Fail("integer " + j.dump() + " out of range");
            v = static_cast<T>(x);
        } else if (j.is_number_integer()) {
            auto x = j.get<long long>();
            if (x < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (x > 0 && static_cast<unsigned long long>(x) >
                              static_cast<unsigned long long>(std::numeric_limits<T>::max())))
                ctx.Fail("integer " + j.dump() + " out of range");
            v = static_cast<T>(x);
        } else {
            ctx.Fail("expected an integer, got " + JsonTypeName(j));
        }
    }
    static nlohmann::json Save(const T& v) { return v; }
    static void Visit(T&, const RefVisitor&) {}
};

// A JSON number as T; fails when it is outside T's range (1e300 for a float).
template <class T>
T NumberIn(const nlohmann::json& j, LoadContext& ctx) {
    const double d = j.get<double>();
    if (!(d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max())))
        ctx.Fail("number " + j.dump() + " out of range");
    return static_cast<T>(d);
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (!j.is_number()) ctx.Fail("expected a number, got " + JsonTypeName(j));
        v = NumberIn<T>(j, ctx);
    }
    static nlohmann::json Save(const T& v) { return v; }
    static void Visit(T&, const RefVisitor&) {}
};

template <>
struct Codec<std::string> {
    static void Load(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a string, got " + JsonTypeName(j));
        v = j.get<std::string>();
    }
    static nlohmann::json Save(const std::string& v) { return v; }
    static void Visit(std::string&, const RefVisitor&) {}
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static void Load(const nlohmann::json& j, E& v, LoadContext& ctx) {
        if (j.is_string()) {
            const auto& names = EnumNames<E>::names;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (j.get<std::string>() == names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
            ctx.Fail("unknown value \"" + j.get<std::string>() + "\"");
        }
        U u{};
        Codec<U>::Load(j, u, ctx);
        v = static_cast<E>(u);
    }
    static nlohmann::json Save(const E& v) { return static_cast<U>(v); }
    static void Visit(E&, const RefVisitor&) {}
};

template <int N>
void LoadFloats(const nlohmann::json& j, float* out, LoadContext& ctx, const char* const* keys) {
    if (j.is_array()) {
        if (j.size() != N)
            ctx.Fail("expected " + std::to_string(N) + " numbers, got " + std::to_string(j.size()));
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) ctx.Fail("expected a number at index " + std::to_string(i));
            out[i] = NumberIn<float>(j[i], ctx);
        }
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            int k = 0;
            while (k < N && it.key() != keys[k]) ++k;
            if (k == N) ctx.Fail("unknown component \"" + it.key() + "\"");
            if (!it->is_number()) ctx.Fail("expected a number for \"" + it.key() + "\"");
            out[k] = NumberIn<float>(*it, ctx);
        }
    } else {
        ctx.Fail("expected an array of " + std::to_string(N) + " numbers, got " + JsonTypeName(j));
    }
}

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Load(const nlohmann::json& j, V& v, LoadContext& ctx) {
        static const char* const xyzw[] = {"x", "y", "z", "w"};
        static const char* const rgba[] = {"r", "g", "b", "a"};
        LoadFloats<N>(j, &v[0], ctx, (j.is_object() && j.contains("r")) ? rgba : xyzw);
    }
    static nlohmann::json Save(const V& v) {
        auto a = nlohmann::json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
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
    static nlohmann::json Save(const glm::quat& q) { return Codec<glm::vec3>::Save(QuatToEuler(q)); }
    static void Visit(glm::quat&, const RefVisitor&) {}
};

template <class T>
struct Codec<std::vector<T>> {
    static void Load(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array, got " + JsonTypeName(j));
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope s(ctx, std::to_string(i));
            Codec<T>::Load(j[i], v[i], ctx);
        }
    }
    static nlohmann::json Save(const std::vector<T>& v) {
        auto a = nlohmann::json::array();
        for (const auto& x : v) a.push_back(Codec<T>::Save(x));
        return a;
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
        r.reset();
        if (j.is_null()) return;
        if (!j.is_object() || j.size() != 1 || !(j.contains("ref") || j.contains("prefab")) ||
            !j.begin()->is_string())
            ctx.Fail("expected {\"ref\": \"path\"}, {\"prefab\": \"name\"} or null, got " + JsonTypeName(j));
        Ref<T>* target = &r;
        if (j.contains("prefab")) {
            SceneObject* root = ctx.Prefab(j["prefab"].get<std::string>());
            std::string err = Bind(root, *target);
            if (!err.empty()) ctx.Fail(err);
            return;
        }
        ctx.DeferRef(j["ref"].get<std::string>(), *target,
                     [](SceneObject* o, RefBase& b) { return Bind(o, static_cast<Ref<T>&>(b)); });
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
    static nlohmann::json Save(const Ref<T>& r) {
        if (const Object* o = r.object()) return nlohmann::json{{"ref", RefSavePath(o)}};
        return nullptr;
    }
    static void Visit(Ref<T>& r, const RefVisitor& f) { f(r); }
};

void LoadRecordFields(const TypeInfoBase& info, void* self, const nlohmann::json& j, LoadContext& ctx);
nlohmann::json SaveRecordFields(const TypeInfoBase& info, const void* self);

template <Reflectable T>
requires(!std::is_base_of_v<Component, T>) struct Codec<T> {
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.Fail("expected an object, got " + JsonTypeName(j));
        LoadRecordFields(TypeOf<T>(), &v, j, ctx);
    }
    static nlohmann::json Save(const T& v) { return SaveRecordFields(TypeOf<T>(), &v); }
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
        f.save = [member](const void* self) { return Codec<M>::Save(static_cast<const T*>(self)->*member); };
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
        f.save = [variable](const void*) { return Codec<M>::Save(*variable); };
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
        f.save = [getter](const void* self) {
            return Codec<M>::Save((static_cast<const T*>(self)->*getter)());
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
        o.arg = o.args.empty() ? ArgKind::None : o.args.front();
        o.invoke = [method](void* self, std::span<const Value> args) {
            T* t = static_cast<T*>(self);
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
            f.save = [s = bf.save](const void* self) {
                return s(static_cast<const B*>(static_cast<const T*>(self)));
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
            static_assert(std::is_pointer_v<P>,
                          "operation arguments are bool, int, float, string, a vector or an object");
            return ArgKind::Object;
        }
    }
    template <class P>
    static P ArgAs(const Value& v) {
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
    static TypeInfo<T>* info = [] {
        auto* i = new TypeInfo<T>();
        i->name = detail::DemangledName(typeid(T));
        if constexpr (std::is_same_v<T, Behaviour>) {
            detail::ReflectBehaviour(*i);
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            i->isComponent = true;
            i->hooks = detail::HooksOf<T>();
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                i->create = [] { return static_cast<Component*>(new T()); };
            i->self = [](Component* c) { return static_cast<void*>(static_cast<T*>(c)); };
            i->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        }
        if constexpr (Reflectable<T>) T::Reflect(*i);
        // Every behaviour has "enabled" (a class may already have it through its registered base).
        if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<T, Behaviour>) {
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
    t.name = name;
    TypeRegistry::Add(&t);
    return true;
}

}  // namespace engine

#define ENGINE_COMPONENT(T) \
    [[maybe_unused]] static const bool wk_component_registered_##T = ::engine::RegisterComponent<T>(#T)
