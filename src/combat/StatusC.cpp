/*
 * Keeps one character's stats and settles its hits, healing, experience, abnormal states, buffs
 * and death. Both damage calls go through TakeHit, which lowers health and calls Death at zero;
 * Death then branches on the object's tag, and an enemy's death counts the kill and pays
 * experience through the quest controller. Experience leads to LevelUp unless the running quest
 * holds the level back. States and buffs are sequences that set a flag, wait and undo their
 * change. They share stateEpoch_, which death raises so that a waiting sequence stops without
 * undoing anything. Start fetches the quest and celebration references the later steps use.
 */
#include "combat/StatusC.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "combat/CharacterMotorC.h"
#include "combat/DamagePopupC.h"
#include "combat/GameEvents.h"
#include "combat/GlobalConditionC.h"
#include "combat/GrowthCelebration.h"
#include "combat/HealthBarCanvasC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/PlayerNeeds.h"
#include "combat/QuestFlow.h"
#include "platform/anim/AnimationState.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"
#include "platform/services/Difficulty.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using engine::SavedProgress;

void StatusC::elem::Reflect(engine::TypeInfo<elem>& t) {
    t.field("elementName", &elem::elementName).field("effective", &elem::effective);
}

void StatusC::Resist::Reflect(engine::TypeInfo<Resist>& t) {
    t.field("poisonResist", &Resist::poisonResist)
        .field("silenceResist", &Resist::silenceResist)
        .field("webResist", &Resist::webResist)
        .field("stunResist", &Resist::stunResist);
}

void StatusC::HiddenStat::Reflect(engine::TypeInfo<HiddenStat>& t) {
    t.field("doubleJump", &HiddenStat::doubleJump)
        .field("drainTouch", &HiddenStat::drainTouch)
        .field("autoGuard", &HiddenStat::autoGuard)
        .field("mpReduce", &HiddenStat::mpReduce);
}

// The strings stand apart from the members, so renaming a member does not rename its entry. The op
// entries register methods under a name as well. Run-time bookkeeping such as deathDone_,
// stateEpoch_ and stateEffects_ is left out.
void StatusC::Reflect(engine::TypeInfo<StatusC>& t) {
    t.field("characterName", &StatusC::characterName)
        .field("characterId", &StatusC::characterId)
        .field("level", &StatusC::level)
        .field("atk", &StatusC::atk)
        .field("def", &StatusC::def)
        .field("matk", &StatusC::matk)
        .field("mdef", &StatusC::mdef)
        .field("exp", &StatusC::exp)
        .field("maxExp", &StatusC::maxExp)
        .field("maxHealth", &StatusC::maxHealth)
        .field("health", &StatusC::health)
        .field("maxMana", &StatusC::maxMana)
        .field("mana", &StatusC::mana)
        .field("statusPoint", &StatusC::statusPoint)
        .field("skillPoint", &StatusC::skillPoint)
        .field("dead", &StatusC::dead)
        .field("immortal", &StatusC::immortal)
        .field("temp", &StatusC::temp)
        .field("Quest", &StatusC::Quest)
        .field("manager", &StatusC::manager)
        .field("player", &StatusC::player)
        .field("popDamage", &StatusC::popDamage)
        .field("Popup", &StatusC::Popup)
        .field("mainModel", &StatusC::mainModel)
        .field("addAtk", &StatusC::addAtk)
        .field("addDef", &StatusC::addDef)
        .field("addMatk", &StatusC::addMatk)
        .field("addMdef", &StatusC::addMdef)
        .field("deathBody", &StatusC::deathBody)
        .field("deathVoice", &StatusC::deathVoice)
        .field("DeathAnimation", &StatusC::DeathAnimation)
        .field("spawnPointName", &StatusC::spawnPointName)
        .field("buffAtk", &StatusC::buffAtk)
        .field("buffDef", &StatusC::buffDef)
        .field("buffMatk", &StatusC::buffMatk)
        .field("buffMdef", &StatusC::buffMdef)
        .field("weaponAtk", &StatusC::weaponAtk)
        .field("weaponMatk", &StatusC::weaponMatk)
        .field("poison", &StatusC::poison)
        .field("iced", &StatusC::iced)
        .field("silence", &StatusC::silence)
        .field("web", &StatusC::web)
        .field("stun", &StatusC::stun)
        .field("freeze", &StatusC::freeze)
        .field("dodge", &StatusC::dodge)
        .field("brave", &StatusC::brave)
        .field("barrier", &StatusC::barrier)
        .field("mbarrier", &StatusC::mbarrier)
        .field("faith", &StatusC::faith)
        .field("poisonEffect", &StatusC::poisonEffect)
        .field("silenceEffect", &StatusC::silenceEffect)
        .field("stunEffect", &StatusC::stunEffect)
        .field("webbedUpEffect", &StatusC::webbedUpEffect)
        .field("stunAnimation", &StatusC::stunAnimation)
        .field("webbedUpAnimation", &StatusC::webbedUpAnimation)
        .field("icedUpAnimation", &StatusC::icedUpAnimation)
        .field("elementEffective", &StatusC::elementEffective)
        .field("statusResist", &StatusC::statusResist)
        .field("eqResist", &StatusC::eqResist)
        .field("totalResist", &StatusC::totalResist)
        .field("hiddenStatus", &StatusC::hiddenStatus)
        .field("useMecanim", &StatusC::useMecanim)
        .field("sendMsgWhenDead", &StatusC::sendMsgWhenDead)
        .op("CalculateStatus", &StatusC::CalculateStatus)
        .op("gainEXP", &StatusC::gainEXP)
        .op("LevelUp", &StatusC::LevelUp)
        .op("Death", &StatusC::Death)
        .op("OnDamage", &StatusC::OnDamage)
        .op("OnMagicDamage", &StatusC::OnMagicDamage)
        .op("Heal", &StatusC::Heal)
        .op("ApplyAbnormalStat", &StatusC::ApplyAbnormalStat)
        .op("ApplyBuff", &StatusC::ApplyBuff);
}

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool NamesBigCat(std::string_view name) {
    return Contains(name, "Cougar") || Contains(name, "Jaguar") || Contains(name, "Leopard");
}

// `bigWord` is "Big" for daily missions and "BigCat" for quests.
bool KillMatches(std::string_view animalName, std::string_view target, std::string_view bigWord) {
    // A plain, case-sensitive substring search: the target may be any fragment of the animal's
    // name. An empty target is found in every name and so accepts every kill.
    if (Contains(animalName, target)) return true;
    // This test must come before the general words. With the big word "BigCat", a target "Hunt
    // BigCat" accepts a Jaguar but not a Wolf, while "Hunt" alone accepts both.
    if (Contains(target, bigWord)) return NamesBigCat(animalName);
    return Contains(target, "Hunt") || Contains(target, "Kill");
}

// Sums are formed in 64 bits and pinned here, so a value beyond the int range stops at its limit
// instead of wrapping to the other sign.
int ClampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

void StatusC::Start() {
    CalculateStatus();
    // Both register themselves at Awake, which every object of a loaded scene has had before
    // any Start: no scene walk per character (a meadow of thousands would make that quadratic).
    Quest = QuestFlow::current;
    manager = GrowthCelebration::current;
    player = engine::FindWithTag("Player");
}

// Rebuilds the totals from their parts instead of adding to them, so it can run any number of
// times without drift. Call it after changing a base stat, a weapon value, a buff or a resistance.
// It also trims health and mana to their maximums.
void StatusC::CalculateStatus() {
    addAtk = atk + buffAtk + weaponAtk;
    addMatk = matk + buffMatk + weaponMatk;
    if (health >= maxHealth) health = maxHealth;
    if (mana >= static_cast<float>(maxMana)) mana = static_cast<float>(maxMana);
    totalResist.poisonResist = statusResist.poisonResist + eqResist.poisonResist;
    totalResist.silenceResist = statusResist.silenceResist + eqResist.silenceResist;
    totalResist.webResist = statusResist.webResist + eqResist.webResist;
    totalResist.stunResist = statusResist.stunResist + eqResist.stunResist;
}

int StatusC::Effectiveness(int element) const {
    // The table holds percentages: 150 makes a hit half as strong again, 100 leaves it as it is.
    // An index outside the table logs a warning and counts as 100.
    if (element >= 0 && element < static_cast<int>(elementEffective.size()))
        return elementEffective[static_cast<std::size_t>(element)].effective;
    engine::Log::Warning("StatusC on \"" + name() + "\": no element entry " + std::to_string(element) +
                         "; the hit counts at 100%");
    return 100;
}

// Shared path of physical and magic hits. The result is display text: the damage dealt, or a word
// for a hit that was avoided. The checks run in a fixed order, death, dodge, immortality, then
// guard, and the first that applies ends the hit with health untouched. A hit on a dead character
// returns the raw amount as text.
std::string StatusC::TakeHit(int amount, int element, int defence, bool magic) {
    if (dead) return std::to_string(amount);
    if (dodge) return "Evaded";
    if (immortal) return "Invulnerable";
    if (hiddenStatus.autoGuard > 0) {
        const int roll = engine::Random::Range(0, 100);
        if (roll <= hiddenStatus.autoGuard) return "Guard";
    }
    // Defence is subtracted first, then the percentage applies. Amount 50 against defence 20 at
    // 150% gives 30 * 150 = 4500, so 45 damage. Amount 10 against defence 30 gives a negative
    // product, so 1. For the player, a damageTaken of 0.5 turns the 45 into 22.5, rounded to 23.
    const long long reduced = static_cast<long long>(amount) - defence;
    const long long scaled = reduced * Effectiveness(element);
    // A hit that gets this far always costs something, whatever the defence.
    int dealt = scaled < 100 ? 1 : ClampToInt(scaled / 100);
    // The difficulty weighs on the player alone.
    if (engine::Difficulty::damageTaken != 1.f && CompareTag("Player"))
        dealt = std::max(
            1, static_cast<int>(std::lround(static_cast<double>(dealt) * engine::Difficulty::damageTaken)));
    health = ClampToInt(static_cast<long long>(health) - dealt);
    if (health < 1) {
        if (magic) SetEnabled(false);
        health = 0;
        // Death ignores a call while both dead and deathDone_ are set, so deathDone_ has to be
        // cleared before the call below.
        dead = true;
        deathDone_ = false;  // a new death, even after a revive
        Death();
    }
    return std::to_string(dealt);
}

// The three defence parts are added in 64 bits and clamped, since TakeHit expects an int. buffDef
// is read directly, so a barrier works from the moment it is set.
std::string StatusC::OnDamage(int amount, int element) {
    return TakeHit(amount, element, ClampToInt(static_cast<long long>(def) + addDef + buffDef), false);
}

std::string StatusC::OnMagicDamage(int amount, int element) {
    return TakeHit(amount, element, ClampToInt(static_cast<long long>(mdef) + addMdef + buffMdef), true);
}

// Health is an int and mana a float, so they are capped separately. With 80 of 100 health, a heal
// of 50 ends at 100.
void StatusC::Heal(int hp, int mp) {
    health = ClampToInt(std::min<long long>(static_cast<long long>(health) + hp, maxHealth));
    mana = std::min(mana + static_cast<float>(mp), static_cast<float>(maxMana));
}

// Adds the gain, refreshes the gauge and shows a green number, then decides whether the level
// rises. The gauge, the celebration object and the popup template are each optional; lacking one
// skips its display but not the experience.
void StatusC::gainEXP(int gain) {
    exp = ClampToInt(static_cast<long long>(exp) + gain);
    auto* gauges = GetComponent<HealthBarCanvasC>();
    if (gauges) gauges->UpdateExp();
    if (auto* gp = manager.get()) {
        if (auto* tpl = gp->PopUpsPrefab.get()) {
            engine::SceneObject* pop =
                engine::Instantiate(tpl, transform()->position(), transform()->rotation());
            if (auto* p = pop ? pop->GetComponent<DamagePopupC>() : nullptr) {
                p->damage = std::to_string(gain);
                p->fontStyle.normal.textColor = {0.f, 1.f, 0.f, 1.f};
            }
        }
    }
    // With maxExp 100, going from 90 by a gain of 30 makes 120 and passes this line; LevelUp then
    // gets the surplus of 20.
    if (exp < maxExp) return;

    QuestFlow* qm = Quest.get();
    bool capped = false;
    // Once the quest is completed or the game has ended, the cap no longer applies and the level
    // may rise.
    if (qm && !qm->isCompleted && !qm->GameEnd) {
        const int i = qm->currentQuest;
        // Outside the catalogue there is no quest to wait for.
        capped = i >= 0 && i < static_cast<int>(qm->Quest.size()) &&
                 level == qm->Quest[static_cast<std::size_t>(i)].SetAfterLevel;
    }
    if (!capped) {
        LevelUp(exp - maxExp);
        return;
    }
    // The player has reached the running quest's level: it must be completed first.
    exp = maxExp;
    // The first refresh saw the uncapped sum, so the gauge needs another. The surplus is dropped:
    // 120 of 100 becomes 100, and the next gain lands here again until the quest is done.
    if (gauges) gauges->UpdateExp();
    // qm needs no null check here, because capped can be true only when there is a controller.
    if (auto* msg = qm->LevelMsg.get()) {
        msg->SetActive(true);
        // Each further gain shows the message for the full time again.
        StopSequence(levelMsgHide_);
        levelMsgHide_ = StartSequence(QuestFlow::TextInfo(qm->LevelMsg, 2.5f));
    }
}

// Raises the stats, saves them, refills health and mana, and then hands over to the growth
// celebration. remainingEXP becomes the new experience. The save comes before the hand-over, so
// the new level is stored before the celebration starts.
void StatusC::LevelUp(int remainingEXP) {
    // Read before the save below overwrites it; 75 stands in when nothing is saved yet.
    const int savedMaxHealth = SavedProgress::GetInt("HP", 75);
    level += 1;
    exp = remainingEXP;
    maxExp += engine::Random::Range(15, 30);
    maxHealth += 7;
    maxMana += 3;
    QuestFlow* qm = Quest.get();
    // In a daily mission the health is the mission's; what is kept is the player's own.
    const bool missionLife = qm && qm->isInDailyMission;
    SavedProgress::SetInt("Level", level);
    // In a mission with 300 life and a saved maximum of 75, this stores 82 and not 307, so the
    // mission's life does not leak into the player's own record.
    SavedProgress::SetInt("HP", missionLife ? savedMaxHealth + 7 : maxHealth);
    SavedProgress::SetInt("MP", maxMana);
    SavedProgress::SetInt("Exp", exp);
    SavedProgress::SetInt("MaxExp", maxExp);
    health = maxHealth;
    mana = static_cast<float>(maxMana);
    if (auto* ps = PlayerNeeds::current.get()) ps->UpgradeStatus();
    if (auto* gp = manager.get()) {
        StartSequence(gp->UpgradePlayer());
        return;
    }
    // Without the growth celebration nothing would hand the quest flow back.
    engine::Log::Error("StatusC on \"" + name() + "\": the level has no GamePlay for the growth celebration");
    if (qm) {
        if (qm->expGained)
            qm->QuestCompleted();
        else
            qm->checkForQuest();
    }
}

// Runs the common part of a death, then the part for the object's tag. It may be called directly
// as well as from TakeHit, so it sets dead and health itself. Both flags are tested because
// deathDone_ stays set after a revive: with dead cleared, the next death must go through.
void StatusC::Death() {
    // The special attack may call this on an animal that already died; it counts once.
    if (deathDone_ && dead) return;
    deathDone_ = true;
    dead = true;
    health = 0;
    // States end first, so the voice, the message and the listeners below meet a character without
    // running effects or buffs.
    EndStatesAndBuffs();
    if (!deathVoice.empty())
        if (auto* sound = GetComponent<engine::AudioSource>()) sound->PlayOneShot(deathVoice);
    if (!sendMsgWhenDead.empty()) gameObject()->SendMessage(sendMsgWhenDead);
    if (CompareTag("Player")) DieAsPlayer();
    if (CompareTag("Ally")) DieAsAlly();
    if (CompareTag("Enemy")) DieAsEnemy();
    // A replacement body takes this object's place at once. Without one, the object stays in the
    // scene and its removal is left to others, for instance through LieDead.
    if (auto* body = deathBody.get()) {
        engine::Instantiate(body, transform()->position(), transform()->rotation());
        engine::Destroy(gameObject());
    }
}

namespace {

// The model's animator is preferred; the search falls back to the whole object when there is no
// model or it has no animator.
engine::Animator* AnimatorOf(engine::SceneObject* self, engine::SceneObject* model) {
    if (model)
        if (auto* a = model->GetComponentInChildren<engine::Animator>(true)) return a;
    return self->GetComponentInChildren<engine::Animator>(true);
}

// Switches off the parts that move the body or block others. Each is optional, so this suits
// animals with different setups.
void DisableMovement(engine::SceneObject* o) {
    if (auto* cc = o->GetComponent<engine::CharacterController>()) cc->SetEnabled(false);
    if (auto* motor = o->GetComponent<CharacterMotorC>()) motor->SetEnabled(false);
    if (auto* box = o->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
}

}  // namespace

engine::Animator* StatusC::BodyAnimator() const {
    return AnimatorOf(gameObject(), mainModel.get());
}

// Removing the tag keeps tag searches and CompareTag from treating the body as a live character
// while it lies there. The object itself is destroyed after the given seconds.
void StatusC::LieDead(float seconds) {
    if (auto* a = BodyAnimator()) a->SetTrigger("isDead");
    gameObject()->tag = "Untagged";
    engine::Destroy(gameObject(), seconds);
}

void StatusC::DieAsPlayer() {
    QuestFlow* qm = Quest.get();
    if (qm)
        if (auto* b = qm->pauseBtn.get()) b->interactable = false;
    engine::Cursor::lockState = engine::CursorLockMode::None;
    // The gauge is emptied by hand here, so it shows no health left whatever it drew last.
    if (auto* gauges = GetComponent<HealthBarCanvasC>()) {
        if (auto* bar = gauges->hpBar.get()) bar->SetFillAmount(0.f);
        if (auto* t = gauges->hpText.get()) t->text.clear();
    }
    if (auto* a = BodyAnimator()) a->SetTrigger("isDead");
    // Dying after the quest is completed must not turn the success into a failure.
    if (qm && !qm->isCompleted) qm->QuestFail();
}

void StatusC::DieAsAlly() {
    onDeath.Raise(*this, "Ally");
    DisableMovement(gameObject());
}

// The order matters: the kill and its rewards are booked before CheckQuestProgress looks at the
// counters, and the global enemyDied event comes last, so its listeners see the updated quest.
void StatusC::DieAsEnemy() {
    onDeath.Raise(*this, "Enemy");
    DisableMovement(gameObject());

    QuestFlow* qm = Quest.get();
    if (!qm) {
        engine::Log::Warning("StatusC on \"" + name() + "\": no quest controller; the kill pays nothing");
    } else {
        CountKill();
        // The reward is the enemy's maximum health, so an animal with 120 maxHealth pays 120
        // experience.
        qm->GainExp(maxHealth);
        qm->currentScore += engine::Random::Range(75, 150);
    }
    SetEnabled(false);
    if (qm) qm->CheckQuestProgress();
    GameEvents::enemyDied.Raise(*this);
}

// Call this only with a quest controller present; DieAsEnemy has checked it, and qm is used here
// without a test. A daily mission returns early, because currentQuest then refers to the mission
// list and not to the quests.
void StatusC::CountKill() {
    QuestFlow* qm = Quest.get();
    const std::string& animal = name();
    if (qm->isInDailyMission) {
        const auto* m = qm->CurrentMission();
        if (m && KillMatches(animal, m->TargetName, "Big")) qm->enemyDead += 1;
        return;
    }
    const QuestReqs* q = qm->CurrentQuestRecord();
    // Free play: below the quest's level nothing counts.
    if (!q || qm->PlayerLevel != q->SetAfterLevel) return;
    if (KillMatches(animal, q->TargetName, "BigCat")) qm->enemyDead += 1;
}

// ---- Abnormal states and buffs ----

bool StatusC::ResistRoll(int resist) const {
    // Resistance is the percentage taken off the chance: 30 leaves 70, and 100 or more blocks the
    // state without a roll. With 0 the chance is 100, which no roll exceeds.
    const int chance = 100 - resist;
    return chance > 0 && engine::Random::Range(0, 100) <= chance;
}

// The effect becomes a child of this object and so follows it. ownRotation keeps the template's
// rotation; otherwise the effect turns with the character. Without a template the result is
// nullptr, and the state runs without a visual.
engine::SceneObject* StatusC::AttachEffect(engine::SceneObject* tpl, bool ownRotation) {
    if (!tpl) return nullptr;
    // Effects that ended by themselves leave empty references behind. Dropping them here keeps the
    // list from growing with each poison tick.
    std::erase_if(stateEffects_, [](const engine::Ref<engine::SceneObject>& r) { return !r.get(); });
    const glm::quat rot = ownRotation ? tpl->transform()->rotation() : transform()->rotation();
    engine::SceneObject* fx = engine::Instantiate(tpl, transform()->position(), rot, transform());
    if (fx) stateEffects_.emplace_back(fx);
    return fx;
}

// Takes the reference by address and clears it, so a second call does nothing.
void StatusC::RemoveEffect(engine::Ref<engine::SceneObject>& fx) {
    if (auto* o = fx.get()) engine::Destroy(o);
    fx.reset();
}

namespace {

engine::ClipPlayer* ClipPlayerOf(engine::SceneObject* self, engine::SceneObject* model) {
    engine::SceneObject* root = model ? model : self;
    if (auto* p = root->GetComponent<engine::ClipPlayer>()) return p;
    return root->GetComponentInChildren<engine::ClipPlayer>(true);
}

constexpr int kStateClipLayer = 25;

}  // namespace

// True when the clip went to the clip player (and must be stopped there at the end).
bool StatusC::PlayStateClip(const std::string& clip) {
    if (clip.empty()) return false;
    // The animator route returns false because there is nothing for the caller to stop on a clip
    // player afterwards.
    if (useMecanim) {
        if (auto* m = GetComponent<PlayerMecanimAnimationC>()) m->PlayAnim(clip);
        return false;
    }
    auto* player = ClipPlayerOf(gameObject(), mainModel.get());
    if (!player) return false;
    auto* st = player->state(clip);
    // An unknown clip costs only the animation; the state itself still runs its full time.
    if (!st) {
        engine::Log::Warning("StatusC on \"" + name() + "\": no clip \"" + clip + "\" for its state");
        return false;
    }
    st->layer = kStateClipLayer;
    return player->Play(clip);
}

void StatusC::StopStateClip(const std::string& clip) {
    if (auto* player = ClipPlayerOf(gameObject(), mainModel.get())) player->Stop(clip);
}

// Stun, web and ice share `freeze`: it lasts while any of them still runs.
void StatusC::Unfreeze() {
    freeze = stun || web || iced;
}

// Ice shows over poison; the tint goes with the last of them.
void StatusC::ShowTint() {
    engine::SceneObject* root = mainModel.get() ? mainModel.get() : gameObject();
    auto* model = root->GetComponentInChildren<engine::AnimalModel>(true);
    if (!model) return;
    model->tint = iced     ? glm::vec3(0.12f, 0.28f, 0.5f)
                  : poison ? glm::vec3(0.16f, 0.3f, 0.02f)
                           : glm::vec3(0.f);
}

void StatusC::EndStatesAndBuffs() {
    // Sequences compare their own copy of this number after each wait. Raising it makes those
    // still waiting leave early, so none of them can later clear a state or buff that began after
    // a revive.
    ++stateEpoch_;
    for (auto& fx : stateEffects_) RemoveEffect(fx);
    stateEffects_.clear();
    poison = silence = stun = web = iced = freeze = false;
    barrier = mbarrier = brave = faith = false;
    buffAtk = buffDef = buffMatk = buffMdef = 0;
    // The buffs were just zeroed, so the totals must be rebuilt or they would still contain them.
    CalculateStatus();
    ShowTint();
}

// Tries the translated species name first, then the plain characterName, and uses the object's
// name when characterName is empty.
std::string StatusC::DisplayName() const {
    if (characterName.empty()) return name();
    const std::string term = "Species_" + characterName;
    return engine::Localization::Has(term) ? engine::Localization::Get(term) : characterName;
}

void StatusC::ApplyAbnormalStat(int statId, float dur) {
    // While this global flag is set no new state starts, on this or another character. States
    // already running go on.
    if (GlobalConditionC::freezePlayer) return;
    switch (statId) {
        case 0:
            // Poison and ice count ticks, not seconds, and the fraction is cut off: 4.9 gives 4
            // ticks. The other three states take dur as seconds.
            StartSequence(OnPoison(static_cast<int>(dur)));
            break;
        case 1:
            StartSequence(OnSilence(dur));
            break;
        case 2:
            StartSequence(OnStun(dur));
            break;
        case 3:
            StartSequence(OnWebbedUp(dur));
            break;
        case 4:
            StartSequence(OnIced(static_cast<int>(dur)));
            break;
        default:
            break;
    }
}

// Identifiers run from 1 to 4 here, unlike the states, which start at 0. Others are ignored.
void StatusC::ApplyBuff(int statId, float dur, int amount) {
    switch (statId) {
        case 1:
            StartSequence(OnBarrier(amount, dur));
            break;
        case 2:
            StartSequence(OnMagicBarrier(amount, dur));
            break;
        case 3:
            StartSequence(OnBrave(amount, dur));
            break;
        case 4:
            StartSequence(OnFaith(amount, dur));
            break;
        default:
            break;
    }
}

// Each tick lasts 0.7 seconds, so a hurtTime of 5 runs for 3.5 seconds. Poison on an already
// poisoned character is dropped and does not extend the first.
engine::Sequence StatusC::OnPoison(int hurtTime) {
    if (poison || dead || !ResistRoll(totalResist.poisonResist)) co_return;
    const unsigned epoch = stateEpoch_;
    poison = true;
    ShowTint();
    // Two percent of the maximum, fixed when the poison starts: maxHealth 350 loses 7 per tick.
    // The fraction is dropped.
    const int tick = maxHealth * 2 / 100;
    while (poison && hurtTime > 0) {
        engine::Ref<engine::SceneObject> fx(AttachEffect(poisonEffect.get(), true));
        co_await engine::Wait(0.7f);
        // Without this check a character that died during the wait would have its health lifted
        // from 0 back to 1 below.
        if (epoch != stateEpoch_) co_return;
        // Poison wears a character down but leaves it standing.
        health -= tick;
        if (health < 2) health = 1;
        RemoveEffect(fx);
        hurtTime -= 1;
        if (hurtTime < 1) poison = false;
    }
    poison = false;
    ShowTint();
}

// Silence only sets its flag for the duration; it neither freezes the character nor plays a clip.
engine::Sequence StatusC::OnSilence(float dur) {
    if (silence || dead || !ResistRoll(totalResist.silenceResist)) co_return;
    const unsigned epoch = stateEpoch_;
    silence = true;
    engine::Ref<engine::SceneObject> fx(AttachEffect(silenceEffect.get(), false));
    co_await engine::Wait(dur);
    if (epoch != stateEpoch_) co_return;
    RemoveEffect(fx);
    silence = false;
}

// Common course of stun and web. The flag is passed as a member pointer, so one sequence serves
// both. clip is taken by value because the sequence outlives the call and must stop the same clip
// it started.
engine::Sequence StatusC::Immobilise(bool StatusC::*flag, int resist, engine::SceneObject* effectTpl,
                                     bool ownRotation, std::string clip, float dur) {
    if (this->*flag || dead || !ResistRoll(resist)) co_return;
    const unsigned epoch = stateEpoch_;
    this->*flag = true;
    freeze = true;
    engine::Ref<engine::SceneObject> fx(AttachEffect(effectTpl, ownRotation));
    const bool onClipPlayer = PlayStateClip(clip);
    co_await engine::Wait(dur);
    if (epoch != stateEpoch_) co_return;
    RemoveEffect(fx);
    // Only a clip that really went to the clip player is stopped; an animator clip is left alone.
    if (onClipPlayer) StopStateClip(clip);
    this->*flag = false;
    // freeze is recomputed and not simply cleared: a stun that ends while ice still runs leaves
    // the character frozen.
    Unfreeze();
}

engine::Sequence StatusC::OnStun(float dur) {
    return Immobilise(&StatusC::stun, totalResist.stunResist, stunEffect.get(), true, stunAnimation, dur);
}

engine::Sequence StatusC::OnWebbedUp(float dur) {
    return Immobilise(&StatusC::web, totalResist.webResist, webbedUpEffect.get(), false, webbedUpAnimation,
                      dur);
}

// Unlike the other states, ice makes no resistance roll. It freezes the character and hurts it
// every 0.8 seconds, so a hurtTime of 3 lasts 2.4 seconds.
engine::Sequence StatusC::OnIced(int hurtTime) {
    if (iced || dead) co_return;
    const unsigned epoch = stateEpoch_;
    freeze = true;
    iced = true;
    ShowTint();
    bool onClipPlayer = false;
    if (!icedUpAnimation.empty()) {
        if (useMecanim) {
            if (auto* a = AnimatorOf(gameObject(), mainModel.get())) {
                a->Play(icedUpAnimation);
                // The movement flags are cleared so that they do not pull the animator back into
                // walking or running.
                a->SetBool("walk", false);
                a->SetBool("run", false);
            }
        } else {
            onClipPlayer = PlayStateClip(icedUpAnimation);
        }
    }
    // Listeners are told once, after the flags are set, so they already find the character frozen.
    onIced.Raise(*this);
    while (iced && hurtTime >= 1) {
        co_await engine::Wait(0.8f);
        if (epoch != stateEpoch_) co_return;
        if (auto* tpl = Popup.get()) {
            // The tick is an ordinary magic hit of the ice element, so defence, dodge, guard and
            // difficulty apply, and unlike poison it can kill.
            popDamage = OnMagicDamage(engine::Random::Range(5, 10), static_cast<int>(Elementala::Ice));
            engine::SceneObject* pop =
                engine::Instantiate(tpl, transform()->position(), transform()->rotation());
            if (auto* p = pop ? pop->GetComponent<DamagePopupC>() : nullptr) p->damage = popDamage;
            // A killing tick went through Death, which ended this state.
            if (epoch != stateEpoch_) co_return;
        }
        if (health < 2) health = 1;
        hurtTime -= 1;
    }
    iced = false;
    Unfreeze();
    ShowTint();
    if (onClipPlayer) StopStateClip(icedUpAnimation);
}

// Common course of the four buffs: flag marks the buff as running and field receives its amount.
// While it runs, another of the same kind is ignored, so amounts neither stack nor refresh the
// time.
engine::Sequence StatusC::OnBuff(bool StatusC::*flag, int StatusC::*field, int amount, float dur) {
    if (this->*flag || dead) co_return;
    const unsigned epoch = stateEpoch_;
    this->*flag = true;
    this->*field = amount;
    // With atk 20, weaponAtk 5 and a brave of 10, addAtk becomes 35 here and returns to 25 at the
    // end.
    CalculateStatus();
    co_await engine::Wait(dur);
    // Death has already zeroed the field and flag; going on could wipe a buff given after a
    // revive.
    if (epoch != stateEpoch_) co_return;
    this->*field = 0;
    this->*flag = false;
    CalculateStatus();
}

// These four differ only in their flag and the stat they raise: barrier lifts defence, the magic
// barrier magic defence, brave attack and faith magic attack.
engine::Sequence StatusC::OnBarrier(int amount, float dur) {
    return OnBuff(&StatusC::barrier, &StatusC::buffDef, amount, dur);
}
engine::Sequence StatusC::OnMagicBarrier(int amount, float dur) {
    return OnBuff(&StatusC::mbarrier, &StatusC::buffMdef, amount, dur);
}
engine::Sequence StatusC::OnBrave(int amount, float dur) {
    return OnBuff(&StatusC::brave, &StatusC::buffAtk, amount, dur);
}
engine::Sequence StatusC::OnFaith(int amount, float dur) {
    return OnBuff(&StatusC::faith, &StatusC::buffMatk, amount, dur);
}

ENGINE_COMPONENT(StatusC);

}  // namespace game
