// The JSON side of the codecs in Reflect.h.
#include <nlohmann/json.hpp>

#include "platform/core/Reflect.h"

namespace engine::codec {

using nlohmann::json;

bool LoadBool(const json& j, LoadContext& ctx) {
    // Checked before get, which would otherwise throw the library's own type error instead of
    // failing through ctx.
    if (!j.is_boolean()) ctx.Fail("expected true or false, got " + JsonTypeName(j));
    return j.get<bool>();
}

// The bounds are a signed min and an unsigned max so that one function covers signed and unsigned
// 64-bit targets. A value above 2^63-1 comes back as its bit pattern: 2^64-1 returns -1, and the
// caller must cast it back to unsigned.
long long LoadInteger(const json& j, long long min, unsigned long long max, LoadContext& ctx) {
    // Must be tested first, because is_number_integer is also true for unsigned values.
    if (j.is_number_unsigned()) {
        // Read as unsigned: 2^64-1 read as signed would be -1.
        const auto x = j.get<unsigned long long>();
        if (x > max) ctx.Fail("integer " + j.dump() + " out of range");
        return static_cast<long long>(x);
    }
    if (j.is_number_integer()) {
        const auto x = j.get<long long>();
        // The x > 0 guard keeps negatives away from the unsigned cast: with limits -128 and 127,
        // -1 would turn into 2^64-1 and be refused.
        if (x < min || (x > 0 && static_cast<unsigned long long>(x) > max))
            ctx.Fail("integer " + j.dump() + " out of range");
        return x;
    }
    // Floating-point values end here too, even whole ones such as 3.0.
    ctx.Fail("expected an integer, got " + JsonTypeName(j));
}

double NumberIn(const json& j, double max, LoadContext& ctx) {
    const double d = j.get<double>();
    // Negated so that NaN, for which both comparisons are false, fails as well.
    if (!(d >= -max && d <= max)) ctx.Fail("number " + j.dump() + " out of range");
    return d;
}

double LoadNumber(const json& j, double max, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number, got " + JsonTypeName(j));
    return NumberIn(j, max, ctx);
}

std::string LoadString(const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string, got " + JsonTypeName(j));
    return j.get<std::string>();
}

// False means "not a string" and leaves index untouched, so the caller can try another form. A
// string that matches no name fails instead of returning false.
bool LoadEnumName(const json& j, std::span<const char* const> names, std::size_t& index, LoadContext& ctx) {
    if (!j.is_string()) return false;
    const auto& name = j.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) {
            index = i;
            return true;
        }
    ctx.Fail("unknown value \"" + name + "\"");
}

void LoadFloats(const json& j, float* out, int n, LoadContext& ctx) {
    static const char* const xyzw[] = {"x", "y", "z", "w"};
    static const char* const rgba[] = {"r", "g", "b", "a"};
    // The presence of "r" picks the key set, so {"g": 1} alone is matched against x, y, z, w and
    // fails.
    const char* const* keys = (j.is_object() && j.contains("r")) ? rgba : xyzw;
    const double max = static_cast<double>(std::numeric_limits<float>::max());
    if (j.is_array()) {
        if (j.size() != static_cast<std::size_t>(n))
            ctx.Fail("expected " + std::to_string(n) + " numbers, got " + std::to_string(j.size()));
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) ctx.Fail("expected a number at index " + std::to_string(i));
            out[i] = static_cast<float>(NumberIn(j[i], max, ctx));
        }
    } else if (j.is_object()) {
        // Components not named keep what out already held: {"y": 2} writes only out[1]. Keys past
        // the first n are unknown, and n may be at most 4 here, the length of the key tables.
        for (auto it = j.begin(); it != j.end(); ++it) {
            int k = 0;
            while (k < n && it.key() != keys[k]) ++k;
            if (k == n) ctx.Fail("unknown component \"" + it.key() + "\"");
            if (!it->is_number()) ctx.Fail("expected a number for \"" + it.key() + "\"");
            out[k] = static_cast<float>(NumberIn(*it, max, ctx));
        }
    } else {
        ctx.Fail("expected an array of " + std::to_string(n) + " numbers, got " + JsonTypeName(j));
    }
}

std::size_t ArraySize(const json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array, got " + JsonTypeName(j));
    return j.size();
}

// The const index operator does not check bounds, so i must be below ArraySize(j).
const json& Element(const json& j, std::size_t i) {
    return j[i];
}

void LoadRef(const json& j, RefBase& r, LoadContext::RefBinder bind, LoadContext& ctx) {
    // Cleared first, so null leaves the reference empty rather than at its old target.
    RefAccess::Set(r, 0);
    if (j.is_null()) return;
    // Exactly one key is allowed, so begin() is the value of "ref" or "prefab" and one string test
    // serves both.
    if (!j.is_object() || j.size() != 1 || !(j.contains("ref") || j.contains("prefab")) ||
        !j.begin()->is_string())
        ctx.Fail("expected {\"ref\": \"path\"}, {\"prefab\": \"name\"} or null, got " + JsonTypeName(j));
    if (j.contains("prefab")) {
        // A prefab is bound at once, and a non-empty string from bind is the error; a "ref" path
        // goes to ctx together with r and bind.
        SceneObject* root = ctx.Prefab(j["prefab"].get<std::string>());
        std::string err = bind(root, r);
        if (!err.empty()) ctx.Fail(err);
        return;
    }
    ctx.DeferRef(j["ref"].get<std::string>(), r, bind);
}

void LoadRecord(const TypeInfoBase& info, void* self, const json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, got " + JsonTypeName(j));
    LoadRecordFields(info, self, j, ctx);
}

void SaveBool(bool v, json& out) {
    out = v;
}

void SaveInteger(long long v, json& out) {
    out = v;
}

// Kept apart from SaveInteger because values above 2^63-1 would be written as negative there.
void SaveUnsigned(unsigned long long v, json& out) {
    out = v;
}

void SaveNumber(double v, json& out) {
    out = v;
}

void SaveString(const std::string& v, json& out) {
    out = v;
}

void SaveFloats(const float* v, int n, json& out) {
    out = json::array();
    for (int i = 0; i < n; ++i) out.push_back(v[i]);
}

void SaveArray(json& out) {
    out = json::array();
}

// The returned reference is good only until the next Append to the same array, which may move the
// elements; fill one before adding another.
json& Append(json& array) {
    array.push_back(nullptr);
    return array.back();
}

void SaveRef(const Object* target, json& out) {
    if (target)
        out = json{{"ref", RefSavePath(target)}};
    else
        out = nullptr;
}

void SaveRecord(const TypeInfoBase& info, const void* self, json& out) {
    out = SaveRecordFields(info, self);
}

}  // namespace engine::codec
