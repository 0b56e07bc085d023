#pragma once
// For files that work with JSON values themselves: the JSON library and a codec's value as one.
#include <nlohmann/json.hpp>

#include "platform/core/Reflect.h"

namespace engine {

template <class T>
nlohmann::json Saved(const T& v) {
    nlohmann::json out;
    Codec<T>::Save(v, out);
    return out;
}

}  // namespace engine
