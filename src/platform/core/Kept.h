#pragma once
// A component another one reads every frame (its object's status, its model's clip player),
// looked up once and kept by handle: a removed one reads as gone and is looked up again, so a
// destroyed component is never used. One that was not there at the first look is not looked
// for again (the parts of an animal are there from its creation).
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace engine {

template <class T>
class Kept {
  public:
    // The `T` on `o` (or, with `inChildren`, below it, inactive parts included).
    T* Get(const SceneObject* o, bool inChildren = false) {
        T* c = ref_.get();
        if (c || (looked_ && ref_.id() == 0) || !o) return c;
        c = inChildren ? o->GetComponentInChildren<T>(true) : o->GetComponent<T>();
        ref_ = c;
        looked_ = true;
        return c;
    }

  private:
    Ref<T> ref_;
    bool looked_ = false;
};

}  // namespace engine
