/*
 * Shows the player a notice while saving progress is in trouble. A dispatch hook spawns the prefab
 * at the first trouble and keeps it across scene loads; from then on the component polls the
 * trouble itself, showing its strip after a delay and hiding it when the trouble ends. The shared
 * state holds the live notice and is cleared by an engine reset.
 */
#include "platform/services/SaveNotice.h"

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/services/Localize.h"

namespace engine {
namespace {
struct NoticeState {
    Ref<SaveNotice> current;
    bool prefabMissing = false;  // said once a run
};
NoticeState& N() {
    static NoticeState s;
    return s;
}

// At the start of a frame, after any scene load: the first trouble brings the notice in.
void SpawnWhenNeeded() {
    NoticeState& n = N();
    // Once the prefab has failed, this stops a new attempt and a new log line on every frame until
    // the reset.
    if (n.prefabMissing || n.current.get() || SavedProgress::CurrentTrouble() == SavedProgress::Trouble::None)
        return;
    std::string error;
    SceneObject* prefab = content::GetPrefab(SaveNotice::kPrefab, &error);
    SceneObject* o = prefab ? Scene::Active().Instantiate(prefab) : nullptr;
    auto* notice = o ? o->GetComponent<SaveNotice>() : nullptr;
    if (!notice) {
        Log::Error(std::string("saved progress: no notice to show (") +
                   (prefab ? std::string(SaveNotice::kPrefab) + " has no SaveNotice" : error) + ")");
        // The prefab was instantiated but lacks the component, so the useless copy is removed.
        if (o) Destroy(o);
        n.prefabMissing = true;
        return;
    }
    DontDestroyOnLoad(o);
    n.current = notice;
}

[[maybe_unused]] const bool g_hooks = [] {
    // After the dispatcher and the requests (orders 0 and 1).
    Engine::AddHook(Phase::Dispatch, 10, SpawnWhenNeeded, "save notice");
    Engine::AddHook(
        Phase::Reset, 0, [] { N() = {}; }, "save notice");
    return true;
}();
}  // namespace

void SaveNotice::Reflect(TypeInfo<SaveNotice>& t) {
    t.field("strip", &SaveNotice::strip).field("reason", &SaveNotice::reason);
}

const char* SaveNotice::TermFor(SavedProgress::Trouble trouble) {
    switch (trouble) {
        case SavedProgress::Trouble::None:
            return nullptr;
        case SavedProgress::Trouble::DiskFull:
            return "SaveNotice_DiskFull";
        case SavedProgress::Trouble::ReadOnly:
            return "SaveNotice_ReadOnly";
        case SavedProgress::Trouble::Locked:
            return "SaveNotice_Locked";
        case SavedProgress::Trouble::Other:
            // Leaves the switch for the general term below, which also covers a value with no case
            // of its own.
            break;
    }
    return "SaveNotice_Other";
}

SaveNotice* SaveNotice::Current() {
    return N().current.get();
}

void SaveNotice::Awake() {
    // The object is spawned as soon as trouble appears, so the strip must stay hidden until the
    // delay in Update has passed.
    if (auto* s = strip.get()) s->SetActive(false);
}

void SaveNotice::Update() {
    const SavedProgress::Trouble trouble = SavedProgress::CurrentTrouble();
    const double now = Time::realtimeAsDouble();
    // A negative troubleSince_ means no trouble. One frame without trouble restarts the delay,
    // while a change from one kind to another keeps the first start time.
    if (trouble == SavedProgress::Trouble::None)
        troubleSince_ = -1.0;
    else if (troubleSince_ < 0.0)
        troubleSince_ = now;
    // Trouble first seen at 40.0 shows once the clock reaches 40.0 plus kShowAfterSeconds, and
    // real time keeps that independent of the time scale.
    const bool show = troubleSince_ >= 0.0 && now - troubleSince_ >= kShowAfterSeconds;
    const SavedProgress::Trouble wanted = show ? trouble : SavedProgress::Trouble::None;
    // The kind is compared, not just visibility, so a change from DiskFull to Locked while showing
    // still replaces the text.
    if (wanted == shown_) return;
    shown_ = wanted;
    // Skipped when hiding, because TermFor gives nullptr for None.
    if (auto* r = reason.get(); r && show) r->SetTerm(TermFor(wanted));
    if (auto* s = strip.get()) s->SetActive(show);
}

void SaveNotice::OnDestroy() {
    // Another notice may be the current one, and its entry must survive this one's end.
    if (N().current.get() == this) N().current.reset();
}

ENGINE_COMPONENT(SaveNotice);

}  // namespace engine
