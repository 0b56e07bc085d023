/*
 * Turns input and button calls into attacks: Update starts AttackCombo for the attack key and
 * CastSkill starts MagicSkill, while MagicAttack does so for the two charge-limited buttons. These
 * sequences play a clip, wait, and pass a prefab to Launch, which hands the current str and matk
 * to its BulletStatusC. They are coordinated by shared flags: isCasting, atkDelay and flinch hold
 * back new attacks, nextFire spaces them out, and meleefwd makes Update push the character
 * forward. Awake must run first, as it fills in the model, camera and attack point the rest relies
 * on.
 */
#include "combat/AttackTriggerC.h"

#include <algorithm>

#include "combat/ARPGcameraC.h"
#include "combat/BulletStatusC.h"
#include "combat/CharacterMotorC.h"
#include "combat/GlobalConditionC.h"
#include "combat/GrowthCelebration.h"
#include "combat/PlayerAnimationC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/QuestFlow.h"
#include "combat/StatusC.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/services/CameraShake.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using engine::SavedProgress;

namespace {
constexpr int kComboLayer = 15;
constexpr int kSkillLayer = 16;
constexpr float kLungeSpeed = 5.f;    // units per second
constexpr float kComboWindow = 0.5f;  // seconds after nextFire in which the combo goes on
constexpr float kFlinchTime = 0.5f;
}  // namespace

void SkillSetting::Reflect(engine::TypeInfo<SkillSetting>& t) {
    t.field("skillName", &SkillSetting::skillName)
        .field("icon", &SkillSetting::icon)
        .field("skillPrefab", &SkillSetting::skillPrefab)
        .field("AttackPoint", &SkillSetting::AttackPoint)
        .field("skillAnimation", &SkillSetting::skillAnimation)
        .field("manaCost", &SkillSetting::manaCost)
        .field("castTime", &SkillSetting::castTime)
        .field("skillDelay", &SkillSetting::skillDelay)
        .field("description", &SkillSetting::description)
        .field("castEffect", &SkillSetting::castEffect)
        .field("sendMsg", &SkillSetting::sendMsg)
        .field("whileAttack", &SkillSetting::whileAttack);
}

void AttackTriggerC::AtkSound::Reflect(engine::TypeInfo<AtkSound>& t) {
    t.field("attackComboVoice", &AtkSound::attackComboVoice)
        .field("magicCastVoice", &AtkSound::magicCastVoice)
        .field("hurtVoice", &AtkSound::hurtVoice);
}

void AttackTriggerC::Reflect(engine::TypeInfo<AttackTriggerC>& t) {
    using A = AttackTriggerC;
    t.field("mainModel", &A::mainModel)
        .field("QM", &A::QM)
        .field("gameplay", &A::gameplay)
        .field("attackPoint", &A::attackPoint)
        .field("cameraZoomPoint", &A::cameraZoomPoint)
        .field("attackPrefab", &A::attackPrefab)
        .field("useMecanim", &A::useMecanim)
        .field("whileAttack", &A::whileAttack)
        .field("aimingType", &A::aimingType)
        .field("atkDelay", &A::atkDelay)
        .field("freeze", &A::freeze)
        .field("attackSpeed", &A::attackSpeed)
        .field("nextFire", &A::nextFire)
        .field("atkDelay1", &A::atkDelay1)
        .field("attackCombo", &A::attackCombo)
        .field("attackAnimationSpeed", &A::attackAnimationSpeed)
        .field("skill", &A::skill)
        .field("isAttacking", &A::isAttacking)
        .field("hurt", &A::hurt)
        .field("meleefwd", &A::meleefwd)
        .field("isCasting", &A::isCasting)
        .field("c", &A::c)
        .field("conCombo", &A::conCombo)
        .field("Maincam", &A::Maincam)
        .field("OtherCam", &A::OtherCam)
        .field("MaincamPrefab", &A::MaincamPrefab)
        .field("attackPointPrefab", &A::attackPointPrefab)
        .field("str", &A::str)
        .field("matk", &A::matk)
        .field("flinch", &A::flinch)
        .field("skillEquip", &A::skillEquip)
        .field("knock", &A::knock)
        .field("sound", &A::sound)
        .field("pet", &A::pet)
        .field("castEff", &A::castEff)
        .field("currentAttackId", &A::currentAttackId)
        .field("skillIconSize", &A::skillIconSize)
        .field("aimIcon", &A::aimIcon)
        .field("aimIconSize", &A::aimIconSize)
        .field("braveIcon", &A::braveIcon)
        .field("barrierIcon", &A::barrierIcon)
        .field("faithIcon", &A::faithIcon)
        .field("magicBarrierIcon", &A::magicBarrierIcon)
        .field("trig", &A::trig)
        .field("callMade", &A::callMade)
        .field("SpecialAttack", &A::SpecialAttack)
        .field("specialAttackAnimation", &A::specialAttackAnimation)
        .op("MagicAttack", &A::MagicAttack)
        .op("CastSkill", &A::CastSkill)
        .op("watchVideoReward", &A::watchVideoReward)
        .op("UpdateAttacksLeft", &A::UpdateAttacksLeft)
        .op("Flinch", &A::Flinch)
        .op("WhileAttackSet", &A::WhileAttackSet);
}

StatusC* AttackTriggerC::Status() const {
    return GetComponent<StatusC>();
}

// The level's quest controller; before the first update QM is not taken yet.
QuestFlow* AttackTriggerC::Quest() const {
    return QM.get() ? QM.get() : QuestFlow::current.get();
}

int AttackTriggerC::ComboLength() const {
    // The combo ends at the first clip left empty.
    const auto end = std::find(attackCombo.begin(), attackCombo.end(), std::string());
    // For clips "a", "b", "", "d" the length is 2; an empty list or an empty first clip gives 0.
    return static_cast<int>(end - attackCombo.begin());
}

void AttackTriggerC::SetControl(bool on) const {
    if (auto* motor = GetComponent<CharacterMotorC>()) motor->canControl = on;
}

void AttackTriggerC::SetLockOn(bool on) const {
    if (auto* cam = Maincam.get())
        if (auto* follow = cam->gameObject()->GetComponent<ARPGcameraC>()) follow->lockOn = on;
}

void AttackTriggerC::Awake() {
    // Comes before everything else because StatusC receives this model and the clip searches go
    // through it without a null check.
    if (!mainModel.get()) mainModel = gameObject();
    ins = this;
    if (auto* s = Status()) {
        s->mainModel = mainModel;
        s->useMecanim = useMecanim;
    }
    // ARPGcameraC looks for this tag in its Start when no target was set.
    gameObject()->tag = "Player";
    if (!gameplay.get()) gameplay = GetComponent<GrowthCelebration>();

    if (!Maincam.get()) {
        if (auto* tpl = MaincamPrefab.get()) {
            if (auto* cam = engine::Instantiate(tpl, transform()->position(), transform()->rotation()))
                Maincam = cam->transform();
        } else if (auto* cam = engine::FindWithTag("MainCamera")) {
            // A level that brings its own follow camera: that one is ours.
            Maincam = cam->transform();
        }
    }
    if (auto* cam = Maincam.get()) {
        if (auto* follow = cam->gameObject()->GetComponent<ARPGcameraC>()) {
            engine::Transform* zoom = cameraZoomPoint.get();
            // Outside Normal aiming the camera watches the zoom point if there is one, but the
            // transform it turns is still the character. Without a zoom point both are the
            // character.
            follow->target = zoom && aimingType != AimType::Normal ? zoom : transform();
            follow->targetBody = transform();
            if (aimingType == AimType::Raycast) follow->lockOn = true;
        }
    }
    // First values only; AttackCombo and MagicSkill read them again before they launch anything,
    // so later stat changes count.
    if (auto* s = Status()) {
        str = s->addAtk;
        matk = s->addMatk;
    }
    if (!useMecanim)
        if (auto* clips = mainModel->GetComponentInChildren<engine::ClipPlayer>(true)) {
            for (int i = 0; i < ComboLength(); ++i)
                if (auto* st = clips->state(attackCombo[static_cast<std::size_t>(i)]))
                    st->layer = kComboLayer;
        }
    // Without a point or a prefab to make one from, freeze is set, which makes Update and
    // CastSkill return at once. The return also skips taking over the hurt clip below.
    if (!attackPoint.get()) {
        auto* tpl = attackPointPrefab.get();
        if (!tpl) {
            engine::Log::Warning("Please assign Attack Point");
            freeze = true;
            return;
        }
        // Created as a child, so the point travels with the character.
        if (auto* p = engine::Instantiate(tpl, transform()->position(), transform()->rotation(), transform()))
            attackPoint = p->transform();
    }
    // With Mecanim the hurt field keeps its own value, which Flinch then plays as an Animator
    // state.
    if (!useMecanim)
        if (auto* anim = GetComponent<PlayerAnimationC>()) hurt = anim->hurt;
}

void AttackTriggerC::Start() {
    // From here on Quest() answers from QM and no longer from its fallback.
    QM = QuestFlow::current;
    UpdateAttacksLeft();
}

void AttackTriggerC::OnDestroy() {
    // Another instance may have taken over ins in its Awake; that one must not be cleared here.
    if (ins.get() == this) ins.reset();
}

void AttackTriggerC::Update() {
    const StatusC* s = Status();
    // This gate also stops the dash and the aiming below, not only new attacks. atkDelay covers
    // the lock after the last combo clip, flinch the moment after a hit.
    if (freeze || atkDelay || engine::Time::timeScale == 0.f || (s && s->freeze) ||
        GlobalConditionC::freezeAll || GlobalConditionC::freezePlayer || flinch)
        return;
    if (meleefwd)
        if (auto* cc = GetComponent<engine::CharacterController>())
            cc->Move(transform()->forward() * kLungeSpeed * engine::Time::deltaTime);
    // Aiming precedes the input checks so that an attack started in this frame finds the point
    // already turned.
    Aim();

    const float now = engine::Time::time;
    // GetKey reports a held key, so holding it keeps attacking. isCasting keeps a second combo
    // sequence from starting on top of the running one.
    if (engine::Input::GetKey(engine::KeyCode::A) && now > nextFire && !isCasting) {
        // With nextFire at 10.0, an attack at 10.3 goes on with the next clip, while one at 10.6
        // starts again from the first.
        if (now > nextFire + kComboWindow) c = 0;
        if (ComboLength() > 0) {
            conCombo += 1;
            StartSequence(AttackCombo());
        }
    }
    if (engine::Input::GetButtonDown("Fire2")) CastSkill(skillEquip);

    static constexpr engine::KeyCode kSkillKeys[] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2,
                                                     engine::KeyCode::Alpha3};
    // The number keys only choose what Fire2 will cast. A slot that is past the list or has no
    // prefab leaves the earlier choice in place.
    for (int i = 0; i < 3; ++i)
        if (engine::Input::GetKeyDown(kSkillKeys[i]) && !isCasting && i < static_cast<int>(skill.size()) &&
            skill[static_cast<std::size_t>(i)].skillPrefab.get())
            skillEquip = i;
}

void AttackTriggerC::CastSkill(int id) {
    const StatusC* s = Status();
    // Repeats Update's gate because this is also registered as an operation and can be called from
    // elsewhere. Silence blocks skills here but not the normal combo.
    if (freeze || atkDelay || engine::Time::timeScale == 0.f || (s && (s->freeze || s->silence)) ||
        GlobalConditionC::freezeAll || GlobalConditionC::freezePlayer || flinch)
        return;
    // nextFire is shared by combo and skills, so either one delays the other.
    if (engine::Time::time <= nextFire || isCasting || id < 0 || id >= static_cast<int>(skill.size()) ||
        !skill[static_cast<std::size_t>(id)].skillPrefab.get())
        return;
    StartSequence(MagicSkill(id));
}

void AttackTriggerC::Aim() {
    engine::Transform* point = attackPoint.get();
    engine::Transform* camT = Maincam.get();
    if (!point || !camT) return;
    auto* follow = camT->gameObject()->GetComponent<ARPGcameraC>();
    // Modes other than Raycast copy the camera's aim, which already includes the pitch offset, and
    // need no Camera component.
    if (aimingType != AimType::Raycast) {
        if (follow) point->SetRotation(follow->aim);
        return;
    }
    auto* cam = camT->gameObject()->GetComponent<engine::Camera>();
    if (!cam) return;
    // The ray goes through the middle of the view. If it meets nothing, the camera's aim serves
    // instead.
    auto hit = engine::Physics::Raycast(cam->ViewportPointToRay({0.5f, 0.5f, 0.f}));
    if (!hit) {
        if (follow) point->SetRotation(follow->aim);
        return;
    }
    const engine::SceneObject* o = hit->gameObject();
    // A hit on an object with none of these tags leaves the point's rotation as it was.
    if (o->CompareTag("Enemy") || o->CompareTag("Building") || o->CompareTag("Props") ||
        o->CompareTag("Vehicle"))
        point->LookAt(hit->point);
}

void AttackTriggerC::PlayClip(const std::string& clip, int layer, float speed) const {
    // In this branch layer and speed have no effect: PlayerMecanimAnimationC gets the clip if
    // present, otherwise the model's Animator does.
    if (useMecanim) {
        if (auto* anim = GetComponent<PlayerMecanimAnimationC>())
            anim->AttackAnimation(clip);
        else if (auto* a = mainModel->GetComponentInChildren<engine::Animator>(true))
            a->Play(clip);
        return;
    }
    auto* clips = mainModel->GetComponentInChildren<engine::ClipPlayer>(true);
    if (!clips) return;
    // A clip player may hold only the held poses of the states; attacks it lacks are not played.
    auto* st = clips->state(clip);
    if (!st) return;
    // Awake sets the layer for combo clips only, so skill clips get theirs here, along with the
    // speed for this attack.
    st->layer = layer;
    st->speed = speed;
    clips->Play(clip);
}

void AttackTriggerC::PlayVoice(const engine::AudioClip& clip) const {
    if (clip.empty()) return;
    if (auto* src = GetComponent<engine::AudioSource>()) src->PlayOneShot(clip);
}

float AttackTriggerC::AnimatorLockTime() const {
    // The lock lasts the attack clip, less the 0.3 s in which the next one may blend in.
    const auto* a = mainModel->GetComponentInChildren<engine::Animator>(true);
    // A clip of 1.2 s locks for 0.9 s. No Animator, or a clip under 0.3 s, gives 0 and never a
    // negative wait.
    const float length = a ? a->GetCurrentAnimatorStateInfo().length : 0.f;
    return std::max(0.f, length - 0.3f);
}

// Without a point the attack starts at the character itself. The values of str and matk are passed
// as they stand at this moment, so callers refresh them first. Null comes back when there is no
// template or nothing was created.
engine::SceneObject* AttackTriggerC::Launch(engine::SceneObject* tpl, const engine::Transform* at) {
    if (!tpl) return nullptr;
    const engine::Transform* where = at ? at : transform();
    engine::SceneObject* hit = engine::Instantiate(tpl, where->position(), where->rotation());
    if (!hit) return nullptr;
    if (auto* carrier = hit->GetComponent<BulletStatusC>())
        carrier->Setting(str, matk, "Player", gameObject());
    return hit;
}

// Works off the attacks counted in conCombo, one clip and one launched hit each. c survives
// between runs, which is how separate key presses continue the same combo.
engine::Sequence AttackTriggerC::AttackCombo() {
    const int n = ComboLength();
    // c can lie past the end if the clip list became shorter. After this reset the next test is
    // true only for an empty combo.
    if (c >= n) c = 0;
    if (c >= n || attackCombo[static_cast<std::size_t>(c)].empty()) {
        engine::Log::Warning("Please assign attack animation in Attack Combo");
        co_return;
    }
    if (auto* s = Status()) {
        str = s->addAtk;
        matk = s->addMatk;
    }
    isCasting = true;
    if (whileAttack == whileAtk::MeleeFwd) {
        // The dash runs as its own sequence, so its length does not depend on atkDelay1 or
        // attackSpeed. Control is off in both modes, but isAttacking is set for Immobile only.
        SetControl(false);
        StartSequence(MeleeDash());
    } else if (whileAttack == whileAtk::Immobile) {
        SetControl(false);
        isAttacking = true;
    }
    // There may be fewer voices than clips; the later combo steps are then silent. The voice is
    // chosen once per run, before the loop.
    if (c < static_cast<int>(sound.attackComboVoice.size()))
        PlayVoice(sound.attackComboVoice[static_cast<std::size_t>(c)]);

    while (conCombo > 0) {
        const std::string& clip = attackCombo[static_cast<std::size_t>(c)];
        PlayClip(clip, kComboLayer, attackAnimationSpeed);
        // Taken before the waits, while this clip's index still applies, but used only if this
        // proves to be the last clip. It stays 0 when no clip length is found.
        float lock = 0.f;
        if (useMecanim) {
            lock = AnimatorLockTime();
        } else if (auto* clips = mainModel->GetComponentInChildren<engine::ClipPlayer>(true)) {
            if (const auto* st = clips->state(clip)) lock = st->length();
        }
        co_await engine::Wait(atkDelay1);

        c += 1;
        // Counted from the moment of the hit, after atkDelay1, and not from the key press.
        nextFire = engine::Time::time + attackSpeed;
        if (engine::SceneObject* hit = Launch(attackPrefab.get(), attackPoint.get())) {
            const StatusC* s = Status();
            // The bonus goes onto this launched object, on top of what it already drains, and
            // leaves the prefab unchanged.
            if (auto* carrier = hit->GetComponent<BulletStatusC>();
                carrier && s && s->hiddenStatus.drainTouch > 0)
                carrier->drainHp += s->hiddenStatus.drainTouch;
        }
        conCombo -= 1;
        // With three clips the first two hits wait attackSpeed. The third brings c to 3, so it
        // starts over at 0 and holds atkDelay for the clip's lock time, during which Update
        // neither aims nor attacks.
        if (c < n) {
            co_await engine::Wait(attackSpeed);
        } else {
            c = 0;
            atkDelay = true;
            co_await engine::Wait(lock);
            atkDelay = false;
        }
    }
    // Undoes the flags and the control change from the start of the run, whichever whileAttack
    // mode was chosen.
    isCasting = false;
    SetControl(true);
    isAttacking = false;
}

// Only raises the flag; Update does the moving. At kLungeSpeed this comes to about one unit.
engine::Sequence AttackTriggerC::MeleeDash() {
    meleefwd = true;
    co_await engine::Wait(0.2f);
    meleefwd = false;
}

engine::Sequence AttackTriggerC::MagicSkill(int skillID) {
    if (skillID < 0 || skillID >= static_cast<int>(skill.size())) co_return;
    // Casting a skill breaks the combo, so the next normal attack starts from the first clip.
    c = 0;
    StatusC* s = Status();
    if (!s) co_return;
    // Copied: the skill list may be edited while the cast waits.
    const SkillSetting sk = skill[static_cast<std::size_t>(skillID)];
    int cost = sk.manaCost;
    // A cost of 50 with mpReduce 30 becomes 70 * 50 / 100 = 35. Fractions are dropped, and a
    // reduction of 100 or more makes the skill free. The wider type keeps the product from
    // overflowing.
    if (s->hiddenStatus.mpReduce > 0)
        cost = static_cast<int>(static_cast<long long>(std::max(100 - s->hiddenStatus.mpReduce, 0)) * cost /
                                100);
    // Too little mana ends the cast before anything is spent, played or locked.
    if (s->mana < static_cast<float>(cost)) {
        co_await engine::NextFrame();
        co_return;
    }
    if (!sk.sendMsg.empty()) gameObject()->SendMessage(sk.sendMsg);
    s->mana -= static_cast<float>(cost);
    if (sk.skillAnimation.empty()) {
        engine::Log::Warning("Please assign skill animation in Skill Animation");
        co_return;
    }
    str = s->addAtk;
    matk = s->addMatk;
    if (s->silence) co_return;

    PlayVoice(sound.magicCastVoice);
    isCasting = true;
    // Unlike the combo's short dash, this push lasts through castTime and skillDelay, until the
    // flag is cleared at the end. The mode is the skill's own, not the character's whileAttack.
    if (sk.whileAttack == whileAtk::MeleeFwd) {
        SetControl(false);
        meleefwd = true;
    } else if (sk.whileAttack == whileAtk::Immobile) {
        SetControl(false);
    }
    PlayClip(sk.skillAnimation, kSkillLayer, 1.f);
    // Parented to the character so it moves along; it is removed when the cast time is over, just
    // before the launch.
    if (auto* fx = sk.castEffect.get())
        castEff = engine::Instantiate(fx, transform()->position(), transform()->rotation(), transform());
    // Counted from the start of the cast, so isCasting is the longer block: with castTime 0.5 and
    // skillDelay 0.3, nextFire passes after 0.3 s but isCasting clears after about 0.8 s.
    nextFire = engine::Time::time + sk.skillDelay;
    // Keeps the body turned to the aiming yaw during the cast even without input.
    SetLockOn(true);
    co_await engine::Wait(sk.castTime);

    // Raycast aiming has had lockOn on since Awake and must keep it.
    if (aimingType == AimType::Normal) SetLockOn(false);
    if (auto* fx = castEff.get()) engine::Destroy(fx);
    // The skill's own point goes first, then the shared one; with neither, Launch uses the
    // character's position.
    Launch(sk.skillPrefab.get(), sk.AttackPoint.get() ? sk.AttackPoint.get() : attackPoint.get());
    co_await engine::Wait(sk.skillDelay);
    meleefwd = false;
    isCasting = false;
    SetControl(true);
}

// Casts one of the two button skills against a saved number of charges. Other ids, and skills not
// unlocked yet, only lead to ShowLocked.
void AttackTriggerC::MagicAttack(int id) {
    if (id != 0 && id != 1) {
        ShowLocked(id);
        return;
    }
    // A showcase level without a quest flow has no levels to wait for and no offer to show.
    QuestFlow* qm = Quest();
    if (qm) {
        const int unlockAt = id == 0 ? qm->UnlockSkill_1_At : qm->UnlockSkill_2_At;
        if (qm->C_Player != 0 || qm->PlayerLevel < unlockAt) {
            ShowLocked(id);
            return;
        }
    }
    const std::string key = ChargeKey(id);
    // The default of 2 gives a new player two charges. UpdateAttacksLeft uses the same default,
    // and the two must agree or the label would differ from what can be cast.
    const int count = SavedProgress::GetInt(key, 2);
    if (count <= 0) {
        if (!qm) return;
        // Remembered because watchVideoReward takes no id and refills this one. It also reverses
        // the panel changes and the TagPlayer call made here.
        currentAttackId = id;
        if (auto* p = qm->AtkWatchVideoPnl.get()) p->SetActive(true);
        if (auto* p = qm->GameBtns.get()) p->SetActive(false);
        if (auto* p = qm->mapPnl.get()) p->SetActive(false);
        qm->TagPlayer(false);
        return;
    }
    SavedProgress::SetInt(key, count - 1);
    if (qm && id < static_cast<int>(qm->AttacksLeft.size()))
        if (auto* t = qm->AttacksLeft[static_cast<std::size_t>(id)].get())
            t->text = std::to_string(count - 1);
    StartSequence(MagicSkill(id));
    // Runs alongside the cast, so the button's cool-down starts with the press and does not wait
    // for the launch.
    StartSequence(attackDisabler(id));
}

void AttackTriggerC::ShowLocked(int id) {
    QuestFlow* qm = Quest();
    if (!qm) return;
    // Any id other than 0 is treated as the second button, here and in the level number below.
    engine::Button* btn = (id == 0 ? qm->FireBallAttackBtn : qm->EnergyBallAttackBtn).get();
    if (!btn || btn->transform()->childCount() == 0) return;
    engine::SceneObject* msg = btn->transform()->GetChild(0)->gameObject();
    // A message still on show is left alone, so repeated presses do not start a second TextInfo
    // for it.
    if (msg->activeSelf()) return;
    msg->SetActive(true);
    // The label is expected as the first child of the message, which is itself the button's first
    // child.
    if (msg->transform()->childCount() > 0)
        if (auto* t = msg->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>())
            t->text = std::to_string(id == 0 ? qm->UnlockSkill_1_At : qm->UnlockSkill_2_At);
    StartSequence(QuestFlow::TextInfo(engine::Ref<engine::SceneObject>(msg), 1.5f));
}

// Disables the pressed button and refills its image in steps of 0.1 s: id 0 takes 40 steps, about
// 4 s, and id 1 takes 100 steps, about 10 s.
engine::Sequence AttackTriggerC::attackDisabler(int id) {
    QuestFlow* qm = Quest();
    if (!qm || (id != 0 && id != 1)) co_return;
    const float step = id == 0 ? 0.025f : 0.01f;
    engine::Ref<engine::Button> btn = id == 0 ? qm->FireBallAttackBtn : qm->EnergyBallAttackBtn;
    auto* b = btn.get();
    if (!b) co_return;
    b->interactable = false;
    // Kept as Refs and asked again after each wait, since the button or its image may be destroyed
    // during the cool-down.
    engine::Ref<engine::Image> img = b->GetComponent<engine::Image>();
    if (auto* i = img.get()) i->SetFillAmount(0.f);
    // Counted in steps, so the float sum cannot fall a hair short of full; each step is due
    // on a fixed schedule from the start, so frame boundaries do not stretch the cool-down.
    const int steps = static_cast<int>(1.f / step + 0.5f);
    const float start = engine::Time::time;
    for (int k = 1; k <= steps; ++k) {
        // Waits only for what is left until the step is due: step 10 belongs at start + 1.0, so at
        // 0.93 s the wait is 0.07 s. One late frame therefore shortens the next wait.
        co_await engine::Wait(start + 0.1f * static_cast<float>(k) - engine::Time::time);
        if (auto* i = img.get()) i->SetFillAmount(static_cast<float>(k) * step);
    }
    if (auto* i = img.get()) i->SetFillAmount(1.f);
    if (auto* bb = btn.get()) bb->interactable = true;
}

void AttackTriggerC::watchVideoReward() {
    // Refills the skill that MagicAttack last ran out of. A count of 0 becomes 3, and so does -2.
    const std::string key = ChargeKey(currentAttackId);
    // A tampered negative count must not swallow the refill.
    SavedProgress::SetInt(key, std::max(SavedProgress::GetInt(key, 0), 0) + 3);
    QuestFlow* qm = Quest();
    if (qm) {
        if (auto* p = qm->AtkWatchVideoPnl.get()) p->SetActive(false);
        if (auto* p = qm->GameBtns.get()) p->SetActive(true);
        if (auto* p = qm->mapPnl.get()) p->SetActive(true);
        qm->TagPlayer(true);
    }
    UpdateAttacksLeft();
}

void AttackTriggerC::UpdateAttacksLeft() {
    QuestFlow* qm = Quest();
    if (!qm) return;
    // Covers at most the two charge skills and copes with a shorter label list or empty entries.
    for (int id = 0; id < 2 && id < static_cast<int>(qm->AttacksLeft.size()); ++id)
        if (auto* t = qm->AttacksLeft[static_cast<std::size_t>(id)].get())
            t->text = std::to_string(SavedProgress::GetInt(ChargeKey(id), 2));
}

void AttackTriggerC::Flinch(glm::vec3 dir) {
    // Several hits in one frame count as one, so voice, knock-back and camera shake are not
    // doubled.
    if (flinchFrame_ == engine::Time::frameCount) return;
    flinchFrame_ = engine::Time::frameCount;
    if (const StatusC* s = Status(); s && s->health > 0) PlayVoice(sound.hurtVoice);
    // Placed after the voice, so a frozen player is still heard but is neither knocked back nor
    // shown the hurt clip.
    if (GlobalConditionC::freezePlayer) return;
    knock = dir;
    SetControl(false);
    if (gameObject()->activeInHierarchy()) StartSequence(KnockBack());
    if (!hurt.empty()) {
        if (useMecanim) {
            // Here the name goes to the Animator unchecked, while the clip player branch first
            // makes sure it has such a clip.
            if (auto* a = mainModel->GetComponentInChildren<engine::Animator>(true)) a->Play(hurt);
        } else if (auto* clips = mainModel->GetComponentInChildren<engine::ClipPlayer>(true);
                   clips && clips->state(hurt)) {
            // The hurt clip cuts through whatever attack or fade is running.
            clips->Play(hurt, engine::PlayMode::StopAll);
        }
    }
    if (auto* cam = Maincam.get())
        if (auto* shake = cam->gameObject()->GetComponent<engine::CameraShake>()) shake->Shake();
    SetControl(true);
}

// While flinch is set, Update and CastSkill return early, so no combo or skill can be started
// through them for kFlinchTime.
engine::Sequence AttackTriggerC::KnockBack() {
    flinch = true;
    co_await engine::Wait(kFlinchTime);
    flinch = false;
}

void AttackTriggerC::WhileAttackSet(int watk) {
    // Only 1 and 2 are converted; 0, negative and larger numbers become MeleeFwd, so no undefined
    // value gets into the enum.
    whileAttack = watk == 1 || watk == 2 ? static_cast<whileAtk>(watk) : whileAtk::MeleeFwd;
}

ENGINE_COMPONENT(AttackTriggerC);

}  // namespace game
