#pragma once
// What a header needs to declare a reflection hook (static void Reflect(TypeInfo<T>&)), name an
// enumeration's values or declare a codec, without the JSON library and the reflection templates.
// Reflect.h, included by the .cpp that defines the hook, has the rest.
#include <array>
#include <nlohmann/json_fwd.hpp>

#include "platform/core/Reflection.h"

namespace engine {

template <class T, class = void>
struct Codec;  // static void Load(const json&, T&, LoadContext&); static void Save(const T&, json& out);
               // static void Visit(T&, const RefVisitor&)

// Enumerations: authored as their integer value, or as a name listed in a specialisation.
template <class E>
struct EnumNames;

}  // namespace engine
