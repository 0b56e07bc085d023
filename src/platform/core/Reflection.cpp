/*
 * Keeps the type registry and does the name-based work on the type tables that TypeInfo<T> fills.
 * Loading a record walks its JSON keys, finds each field by name and runs that field's stored
 * loader; a failure leaves as a ContentError carrying the JSON path. Calls by name pass through
 * ConvertArg first, so an operation's stored invoker receives exactly the kinds it declared.
 * Saving runs the other way, from the field list to a JSON object.
 */
#include "platform/core/Reflection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace engine {

namespace {
// A message quotes what the content says (keys, names); a megabyte of it helps nobody.
std::string Excerpt(const std::string& s, std::size_t max) {
    // The dots come on top of `max`: a 70-character key cut at 64 gives 67 characters.
    return s.size() <= max ? s : s.substr(0, max) + "...";
}
}  // namespace

std::string LoadContext::PathText() const {
    // Parts "Deer" and "speed" give "/Deer/speed"; an empty path, at the root of the content,
    // gives "/".
    std::string s;
    for (const auto& p : path) s += "/" + Excerpt(p, 64);
    return s.empty() ? "/" : s;
}

void LoadContext::Fail(const std::string& what) const {
    // The text must be complete before the throw, since unwinding runs the PathScope destructors,
    // which pop the path.
    throw ContentError(PathText() + ": " + Excerpt(what, 300));
}

// The result points into `fields`, so registering another field may invalidate it. An entry is
// found only once Index has run after it was added.
const FieldInfo* TypeInfoBase::FindField(std::string_view n) const {
    auto it = fieldIndex_.find(std::string(n));
    return it == fieldIndex_.end() ? nullptr : &fields[it->second];
}

const OpInfo* TypeInfoBase::FindOp(std::string_view n) const {
    auto it = opIndex_.find(std::string(n));
    return it == opIndex_.end() ? nullptr : &ops[it->second];
}

const FieldInfo* TypeInfoBase::FindClassField(std::string_view n) const {
    // Class fields are not in the index, so this searches the list itself.
    for (const auto& f : classFields)
        if (f.name == n) return &f;
    return nullptr;
}

// Stores positions instead of pointers, because a later push_back may move the elements.
void TypeInfoBase::Index() {
    fieldIndex_.clear();
    opIndex_.clear();
    // A derived class's own entry wins over the base's of the same name (registered first or last).
    for (std::size_t i = 0; i < fields.size(); ++i) fieldIndex_.try_emplace(fields[i].name, i);
    for (std::size_t i = 0; i < ops.size(); ++i) opIndex_.try_emplace(ops[i].name, i);
}

namespace {
// A function-local static exists by the first registration, whichever file's static initialiser
// runs first. std::less<> lets Find search with a string_view without building a string, and the
// map's order makes All return types sorted by name.
std::map<std::string, TypeInfoBase*, std::less<>>& Registry() {
    static std::map<std::string, TypeInfoBase*, std::less<>> r;
    return r;
}

}  // namespace

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "nothing";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
        case ArgKind::Vector3:
            return "a vector";
    }
    return "?";
}

// Files the type under the name it has now, so the name must be set before. A second type of the
// same name replaces the first. The pointer is kept, not owned.
void TypeRegistry::Add(TypeInfoBase* info) {
    Registry()[info->name] = info;
}

TypeInfoBase* TypeRegistry::Find(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

std::vector<TypeInfoBase*> TypeRegistry::All() {
    std::vector<TypeInfoBase*> out;
    for (auto& [n, t] : Registry()) out.push_back(t);
    return out;
}

// An empty argument becomes the kind's default: false, 0, 0.f, "", a null object or a zero vector.
// Kind None also yields monostate, so callers must tell that apart from a misfit.
Value ConvertArg(ArgKind k, const Value& arg) {
    Value v;
    switch (k) {
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            if (auto* b = std::get_if<bool>(&arg))
                v = *b;
            else if (auto* i = std::get_if<int>(&arg))
                v = *i != 0;
            else if (std::holds_alternative<std::monostate>(arg))
                v = false;
            break;
        case ArgKind::Int:
            // The float bounds keep the cast defined: 2.9 becomes 2, while 3e9 and NaN fail the
            // comparisons and leave monostate.
            if (auto* i = std::get_if<int>(&arg))
                v = *i;
            else if (auto* f = std::get_if<float>(&arg); f && *f > -2147483648.f && *f < 2147483648.f)
                v = static_cast<int>(*f);
            else if (auto* b = std::get_if<bool>(&arg))
                v = *b ? 1 : 0;
            else if (std::holds_alternative<std::monostate>(arg))
                v = 0;
            break;
        case ArgKind::Float:
            if (auto* f = std::get_if<float>(&arg))
                v = *f;
            else if (auto* i = std::get_if<int>(&arg))
                v = static_cast<float>(*i);
            else if (std::holds_alternative<std::monostate>(arg))
                v = 0.f;
            break;
        case ArgKind::String:
            if (auto* s = std::get_if<std::string>(&arg))
                v = *s;
            else if (std::holds_alternative<std::monostate>(arg))
                v = std::string();
            break;
        case ArgKind::Object:
            // The object's class is not checked here; ArgAs casts it dynamically, so an object of
            // another class reaches the operation as null.
            if (auto* o = std::get_if<Object*>(&arg))
                v = *o;
            else if (std::holds_alternative<std::monostate>(arg))
                v = static_cast<Object*>(nullptr);
            break;
        case ArgKind::Vector3:
            if (auto* d = std::get_if<glm::vec3>(&arg))
                v = *d;
            else if (std::holds_alternative<std::monostate>(arg))
                v = glm::vec3(0.f);
            break;
    }
    return v;
}

bool InvokeOp(const OpInfo& op, void* self, const Value& arg, std::string_view where) {
    if (op.args.size() > 1) {
        Log::Warning(std::string(where) + ": operation " + op.name + " takes " +
                     std::to_string(op.args.size()) + " arguments; a message passes one, call skipped");
        return false;
    }
    Value v = ConvertArg(op.arg, arg);
    // For an operation without arguments monostate is the normal result, and whatever the message
    // carried is dropped.
    if (op.arg != ArgKind::None && std::holds_alternative<std::monostate>(v)) {
        Log::Warning(std::string(where) + ": operation " + op.name + " takes " + ArgKindName(op.arg) +
                     "; the argument does not fit, call skipped");
        return false;
    }
    // The span's length is 0 or 1 here, so `v` is passed only if the operation takes an argument.
    op.invoke(self, std::span<const Value>(&v, op.args.size()));
    return true;
}

bool InvokeOpWith(const OpInfo& op, void* self, std::span<const Value> args, std::string* error) {
    if (args.size() != op.args.size()) {
        if (error)
            *error = op.name + " takes " + std::to_string(op.args.size()) + " argument" +
                     (op.args.size() == 1 ? "" : "s") + ", got " + std::to_string(args.size());
        return false;
    }
    // Everything is converted before the call, so a misfit in the last argument still means the
    // operation has not run. Monostate is a plain misfit here, as KindOf never yields None for a
    // declared argument.
    std::vector<Value> converted(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        converted[i] = ConvertArg(op.args[i], args[i]);
        if (std::holds_alternative<std::monostate>(converted[i])) {
            if (error)
                *error =
                    op.name + ": argument " + std::to_string(i + 1) + " must be " + ArgKindName(op.args[i]);
            return false;
        }
    }
    op.invoke(self, converted);
    return true;
}

std::string JsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a bool";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

void LoadRecordFields(const TypeInfoBase& info, void* self, const nlohmann::json& j, LoadContext& ctx) {
    // Goes by the JSON's keys, so fields the content leaves out keep the value they have in
    // `self`. nlohmann::json sorts keys, so fields load alphabetically, not in file or
    // registration order.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        // Entered before the check, so that the path of an unknown field's error ends in its key.
        PathScope s(ctx, it.key());
        if (!f) ctx.Fail("unknown field \"" + it.key() + "\" of " + info.name);
        f->load(self, *it, ctx);
    }
}

nlohmann::json FieldInfo::save(const void* self) const {
    nlohmann::json out;
    saveTo(self, out);
    return out;
}

nlohmann::json SaveRecordFields(const TypeInfoBase& info, const void* self) {
    // Starts as an object so that a type without fields saves as {} and not null.
    nlohmann::json o = nlohmann::json::object();
    for (const auto& f : info.fields) o[f.name] = f.save(self);
    return o;
}

// A component is written as its object's path, a colon and its type name, as in
// "Farm/Deer:Animal". A null target gives an empty string.
std::string RefSavePath(const Object* target) {
    if (auto* so = dynamic_cast<const SceneObject*>(target)) return so->Path();
    if (auto* c = dynamic_cast<const Component*>(target)) {
        std::string p = c->gameObject() ? c->gameObject()->Path() : std::string();
        return p + ":" + (c->type() ? c->type()->name : std::string("?"));
    }
    return {};
}

namespace detail {
std::string DemangledName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string s = (status == 0 && d) ? d : t.name();
    // __cxa_demangle allocates with malloc, so the caller frees it, after the copy into `s`;
    // freeing null does nothing.
    std::free(d);
    // "game::QuestManager" -> "QuestManager"
    if (auto p = s.rfind("::"); p != std::string::npos) s = s.substr(p + 2);
    return s;
}

void ReflectBehaviour(TypeInfo<Behaviour>& t) {
    // Goes through the accessors, so loading or copying "enabled" calls SetEnabled. Other
    // behaviours receive it from TypeOf through base<Behaviour>().
    t.property<bool>("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
}
}  // namespace detail

}  // namespace engine
