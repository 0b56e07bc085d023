/*
 * Keeps the scent marks of the player and the rival groups, and answers which ground the player
 * holds. Start brings back the saved marks; after that Update removes those that have run out,
 * tells the spawn zones at intervals whether they are favoured, and leaves a mark when the button
 * is pressed. Ages are measured on Den::Clock, in in-game hours. Only the player's marks are
 * written to the saved progress.
 */
#include "scene/Territory.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "creatures/SpawnSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/MinimapMarker.h"
#include "platform/store/SavedProgress.h"
#include "scene/Den.h"
#include "scene/FamilyMate.h"
#include "scene/RivalGroup.h"

namespace game {

using engine::SavedProgress;

namespace {
constexpr const char* kMarksKey = "ScentMarks";
constexpr const char* kPlayer = "Player";
constexpr float kFavourEvery = 2.f;  // game seconds between two looks at which zones are held
constexpr float kFaintest = 0.15f;   // a mark's share of its colour at the end of its days

// Distance on the ground plane; height is ignored, so a slope does not shrink a circle.
float Flat(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

void Territory::Reflect(engine::TypeInfo<Territory>& t) {
    t.field("markTemplate", &Territory::markTemplate)
        .field("homeRadius", &Territory::homeRadius)
        .field("markRadius", &Territory::markRadius)
        .field("markHours", &Territory::markHours)
        .field("markSpacing", &Territory::markSpacing)
        .field("playerColor", &Territory::playerColor);
}

void Territory::Awake() {
    ins = this;
}

void Territory::OnDestroy() {
    // Clears the shared reference only if it still points here, so a later instance that took it
    // over keeps it.
    if (ins.get() == this) ins.reset();
}

std::vector<Territory::Mark> Territory::ParseMarks(const std::string& text) {
    std::vector<Mark> out;
    std::stringstream all(text);
    std::string entry;
    while (std::getline(all, entry, ';')) {
        if (entry.empty()) continue;
        std::stringstream in(entry);
        Mark m;
        char c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        // The owner runs to the first comma, so it must not contain one. Reading c4 has to fail:
        // "Player,1,0,2,5" passes, while "Player,1,0,2,5,7" has something left over and is
        // dropped. The finite checks keep bad numbers out of the distance and age sums.
        if (!std::getline(in, m.owner, ',') || m.owner.empty() ||
            !(in >> m.position.x >> c1 >> m.position.y >> c2 >> m.position.z >> c3 >> m.placed) ||
            c1 != ',' || c2 != ',' || c3 != ',' || (in >> c4) || !std::isfinite(m.position.x) ||
            !std::isfinite(m.position.y) || !std::isfinite(m.position.z) || !std::isfinite(m.placed) ||
            m.placed < 0.0) {
            engine::Log::Warning("Territory: a saved scent mark \"" + entry +
                                 "\" is damaged; it is left out");
            continue;
        }
        out.push_back(std::move(m));
    }
    return out;
}

std::string Territory::FormatMarks() const {
    std::ostringstream out;
    for (const Mark& m : marks) {
        if (m.owner != kPlayer) continue;  // rivals mark their ground afresh
        out << m.owner << ',' << m.position.x << ',' << m.position.y << ',' << m.position.z << ',' << m.placed
            << ';';
    }
    return out.str();
}

void Territory::Save() {
    SavedProgress::SetString(kMarksKey, FormatMarks());
}

void Territory::Start() {
    std::vector<Mark> saved = ParseMarks(SavedProgress::GetString(kMarksKey, ""));
    for (Mark& m : saved) {
        AddMark(m.owner, m.position, playerColor);
        marks.back().placed = m.placed;
    }
    Favour();
}

void Territory::AddMark(const std::string& owner, glm::vec3 p, glm::vec4 color) {
    const double clock = Den::Clock();
    // A rival group keeps a few marks over its ground, renewing the one nearest.
    const float spacing = owner == kPlayer ? markSpacing : markRadius;
    // The first mark of the same owner within the spacing is renewed where it stands, and no new
    // one is made. With 6 metres, marking again 4 metres away only restarts that mark's days.
    for (Mark& m : marks) {
        if (m.owner == owner && Flat(m.position, p) < spacing) {
            m.placed = clock;  // renewed
            if (owner == kPlayer) Save();
            return;
        }
    }
    // The mark holds ground even without a template to show it; `shown` then stays empty.
    Mark m{owner, p, clock, {}};
    if (const engine::SceneObject* tpl = markTemplate.get()) {
        if (engine::SceneObject* o = engine::Instantiate(tpl, p, glm::quat(1.f, 0.f, 0.f, 0.f))) {
            o->name = owner + "Mark";
            // SenseCandidates finds marks by this tag.
            o->tag = "ScentMark";
            o->SetActive(true);
            if (auto* marker = o->GetComponent<engine::MinimapMarker>()) {
                marker->radius = markRadius;
                marker->color = color;
            }
            m.shown = o;
        }
    }
    marks.push_back(std::move(m));
    if (owner == kPlayer) Save();
}

// Any one of three claims is enough, and the edge of a circle counts as held. A rival group's
// marks give the player nothing; its ground counts once it is taken.
bool Territory::Holds(glm::vec3 p) const {
    if (const Den* den = Den::ins.get(); den && Flat(den->BedPosition(), p) <= homeRadius) return true;
    for (const Mark& m : marks)
        if (m.owner == kPlayer && Flat(m.position, p) <= markRadius) return true;
    for (const RivalGroup* g : engine::FindObjectsOfType<RivalGroup>())
        if (g->Taken() && g->Contains(p)) return true;
    return false;
}

void Territory::Expire(double clock) {
    bool changed = false;
    for (auto it = marks.begin(); it != marks.end();) {
        const double age = clock - it->placed;
        if (age >= markHours) {
            // The scene object is destroyed before the erase drops the last reference the list has
            // to it.
            if (engine::SceneObject* o = it->shown.get()) engine::Destroy(o);
            changed = changed || it->owner == kPlayer;
            it = marks.erase(it);
            continue;
        }
        // The player's marks fade on the map as their days run out.
        if (engine::SceneObject* o = it->shown.get(); o && it->owner == kPlayer)
            if (auto* marker = o->GetComponent<engine::MinimapMarker>()) {
                // With 72 hours, a mark 36 hours old has 0.5 left, so its alpha is 0.15 + 0.85 *
                // 0.5 = 0.575 of the player colour's. A mark dated after the clock counts as new.
                const float left = static_cast<float>(1.0 - std::max(0.0, age) / markHours);
                marker->color.a = playerColor.a * (kFaintest + (1.f - kFaintest) * left);
            }
        ++it;
    }
    if (changed) Save();
}

// A zone is judged by its own position alone, not by how much of its area is held.
void Territory::Favour() {
    for (SpawnSystem* z : engine::FindObjectsOfType<SpawnSystem>())
        z->favoured = Holds(z->transform()->position());
}

void Territory::Update() {
    Expire(Den::Clock());
    favourIn_ -= engine::Time::deltaTime;
    // The timer starts at zero, so the first update looks at once; later changes of ground reach
    // the zones within about two game seconds.
    if (favourIn_ <= 0.f) {
        favourIn_ = kFavourEvery;
        Favour();
    }
    // The button is ignored while a mate is being named; the expiry and zone work above goes on
    // regardless.
    if (!engine::Input::GetButtonDown("Mark") || FamilyMate::Naming()) return;
    const engine::SceneObject* player = engine::FindWithTag("Player");
    if (!player) return;
    AddMark(kPlayer, player->transform()->position(), playerColor);
    Den::Say("TerritoryMarked", 2.f);
}

ENGINE_COMPONENT(Territory);

}  // namespace game
