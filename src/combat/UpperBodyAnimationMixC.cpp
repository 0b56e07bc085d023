/*
 * Runs once at start and adds one bone, with everything below it, as a mixing transform to the
 * named clips, so that these clips leave the rest of the skeleton alone.
 */
#include "combat/UpperBodyAnimationMixC.h"

#include "combat/StatusC.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace game {

void UpperBodyAnimationMixC::Reflect(engine::TypeInfo<UpperBodyAnimationMixC>& t) {
    t.field("mainModel", &UpperBodyAnimationMixC::mainModel)
        .field("upperBody", &UpperBodyAnimationMixC::upperBody)
        .field("animationFile", &UpperBodyAnimationMixC::animationFile);
}

void UpperBodyAnimationMixC::Start() {
    if (!mainModel.get())
        if (auto* status = GetComponent<StatusC>()) mainModel = status->mainModel;
    // The own object is the last resort, so mainModel can be dereferenced below.
    if (!mainModel.get()) mainModel = gameObject();
    auto* clips = mainModel->GetComponentInChildren<engine::ClipPlayer>(true);
    const engine::Transform* bone = upperBody.get();
    if (!clips || !bone) {
        engine::Log::Warning("UpperBodyAnimationMixC on \"" + gameObject()->name +
                             "\": no clip player or no upper-body bone; clips play on the whole body");
        return;
    }
    for (const std::string& clip : animationFile) {
        // With the default list of one empty name nothing is restricted; with "a", "", "b" only
        // "a" is.
        if (clip.empty()) break;
        if (auto* s = clips->state(clip))
            s->AddMixingTransform(bone, true);
        else
            engine::Log::Warning("UpperBodyAnimationMixC on \"" + gameObject()->name + "\": no clip \"" +
                                 clip + "\"");
    }
}

ENGINE_COMPONENT(UpperBodyAnimationMixC);

}  // namespace game
