#pragma once
// The effect module classes: the generic play, move and stop operations of the base
// (ModuleBases.h), the unit entry effects of the characters and arms units, items,
// projectiles, beams, held weapons, traces, the four effects a simple action asks for,
// and the motion effect events of the running node kept in tracked entries.
#include "game/action/actions/ModuleBases.h"

#include <cstdint>

class CVeskModuleActionBase;

// An effect started by a node's event, kept until its end frame or the node change.
struct SEffectEntry {
    Effect::EffectHandle* handle = nullptr;
    std::uint32_t ownerValue = 0xFFFFFFFFu;
    std::uint32_t nodeId = 0xFFFFFFFFu;
    std::uint8_t stopAtOnce = 0;
    std::uint8_t fresh = 0;
    std::uint16_t keyA = 0;
    std::uint16_t keyB = 0;
    std::uint8_t parameter = 0;
    float remaining = 0.0f;

    void Free() { *this = SEffectEntry{}; }
};

// A human's event aimed at its held weapon, as the weapon-attach pair hands it over:
// the placement, the effect, the joint on the weapon's model and the weapon it names;
// a keyed event also carries the entries to refresh and the time left.
struct SWeaponEvent {
    Matrix44 placement;
    std::int32_t effectId = -1;
    std::int32_t secondEffectId = -1;
    std::uint8_t joint = 0;
    std::uint8_t target = 255;
    bool keyed = false;
    std::uint16_t keys[4][2] = {{0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}, {0x7FFF, 0x7FFF}};
    float remaining = 0.0f;
};

// The running node's effect events as the effect modules read them: event i is
// events[base + i] for i below count, each a 62-byte record.
struct SEffectEventList {
    const std::uint8_t* const* events = nullptr;
    std::uint16_t base = 0;
    std::uint16_t count = 0;
    std::uint32_t tableSize = 0; // entries of the events array; reads stay inside it
    std::int32_t nodeId = -1;
    float clock = 0.0f;
    float step = 1.0f;
    bool flag3 = false;
    bool flag17 = false;
    bool flag18 = false;
    bool flag28 = false;

    const std::uint8_t* Event(std::uint32_t i) const {
        const std::uint32_t at = static_cast<std::uint32_t>(base) + i;
        return events != nullptr && i < count && at < tableSize ? events[at] : nullptr;
    }
};

// Reads the action's running node for the effect walks; false without node data.
// The motion-node controller's node data installs it.
using EffectEventReader = bool (*)(const CVeskModuleActionBase* action, SEffectEventList* list);
void SetEffectEventReader(EffectEventReader reader);
EffectEventReader GetEffectEventReader();
bool ReadEffectEvents(const CVeskModuleActionBase* action, SEffectEventList* list);

// The three window rules of the event walks.
enum class EffectWindowRule { kHuman, kArms, kVehicle };
// Whether the event starts in this frame's window; partnerClock >= 0 replaces the clock.
bool IsEffectEventInWindow(const SEffectEventList& list, const std::uint8_t* event, EffectWindowRule rule,
                           float partnerClock, bool* restarted);

class CVeskModuleEffectHumanCommon : public CVeskModuleEffectBase {
public:
    void Term() override;
    void Update() override;
    virtual void UpdateStateEffects() = 0;
    virtual void UpdateOwnEffects() = 0;

protected:
    std::uint32_t m_soundA = 0;
    std::uint32_t m_soundB = 0;
};

class CVeskModuleEffectHuman : public CVeskModuleEffectHumanCommon {
public:
    static constexpr std::uint32_t kEntries = 25;

    void Init() override { m_auraFrames = 0; }
    void Term() override;
    void PlayHitEffect(const Matrix44& hit, std::int32_t kind, std::uint32_t condition) override;
    void PlayPickUpEffect(std::uint32_t effect, std::uint32_t value) override;
    SEffectEntry* GetFreeEntry() override;
    void UpdateStateEffects() override;
    void UpdateOwnEffects() override {}
    virtual Effect::EffectHandle* PlayEffectOnJointEx(std::int32_t id, const Vector4& position,
                                                      const Vector4& rotation, const CVeskModuleModelBase* model,
                                                      std::int32_t joint, float scale, float parameter);

    // Colours a tracked effect: 1180 by the charge level the unit's skills allow,
    // 1660-1665 by the colour index of the running node.
    void UpdateEntryColor(Effect::EffectHandle* handle) const;
    std::uint32_t CountPendingEvents() const;
    // The pending event of that node index for the weapon of the attach id: the event
    // and the entry the weapon keeps it in; false when it is not the weapon's or not in
    // this frame's window.
    bool PrepareWeaponEvent(std::int32_t index, SEffectEntry* entry, SWeaponEvent* event,
                            std::int32_t weaponAttachId) const;
    bool HasEntryEnded(SEffectEntry* entry) const;
    std::uint32_t FindKeyedEntry(std::uint16_t keyA, std::uint16_t keyB) const;
    const SEffectEntry& GetEntry(std::uint32_t i) const { return m_entries[i]; }
    std::int32_t GetPendingEvent(std::uint32_t i) const { return i < kEntries ? m_pending[i] : -1; }

private:
    void WalkEvents(bool suppressed);
    // The pair partner's event list and clock in place of the own (none: unchanged).
    void ReadPartnerEvents(std::int32_t actor, SEffectEventList* list, float* partnerClock) const;
    void CountDownEntries();
    void StopAllEntries();
    // A toggle bit owns its effect: started on the rise, stopped by id on the fall.
    void Toggle(std::uint32_t bit, bool on, std::int32_t id, std::int32_t joint);
    Effect::EffectHandle* PlayOnJoint(std::int32_t id, std::int32_t joint);
    // A looping sound in a handle owned by its bit.
    void ToggleLoop(std::uint32_t bit, bool on, std::uint32_t sound, std::uint32_t* handle);
    // The same with the effect played at a position, not on the model.
    void ToggleAt(std::uint32_t bit, bool on, std::int32_t id, const Vector4& at, const Vector4& rotation);
    void PlayerBlock(bool suppressed);
    void UnitBlock(bool suppressed);
    void SecondFlagBlock(const Vector4& at, const Vector4& draw);
    void FlaggedBlock();

    SEffectEntry m_entries[kEntries];
    std::int32_t m_pending[kEntries] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    Effect::EffectHandle* m_extraHandle = nullptr;
    std::int32_t m_word = -1;
    std::uint32_t m_auraFrames = 0;
    Effect::EffectHandle* m_ringA[7] = {};
    Effect::EffectHandle* m_ringB[7] = {};
    std::uint8_t m_flagByte = 0;
    std::uint8_t m_lastPalette = 0;
    // The periodic sound timer of the second flag word's first aura.
    std::uint8_t m_periodicTimer = 0;
};

// A talking character: no state effects; while shown it keeps its talk state fresh,
// else it lets go of its one effect.
class CVeskModuleEffectHumanTalk : public CVeskModuleEffectHumanCommon {
public:
    void Term() override;
    void UpdateStateEffects() override {}
    void UpdateOwnEffects() override;

    Effect::EffectHandle* m_talkEffect = nullptr;

private:
    void ReleaseTalkEffect();
};

class CVeskModuleEffectItem : public CVeskModuleEffectBase {
public:
    void Update() override;
};

class CVeskModuleEffectObject : public CVeskModuleEffectBase {
public:
    void Term() override;
    void Update() override;
    virtual void PlayMainEffect(std::uint32_t entry, std::int32_t id, const CVeskModulePositionBase* position,
                                float scale, bool followGround, const Vector4* offset, const Vector4* scaleVector);
    virtual void StopMainEffects(bool immediate);

    std::int32_t m_mainIds[2] = {-1, -1};
    std::uint8_t m_ownerNotPlayer = 0;
};

class CVeskModuleEffectBeam : public CVeskModuleEffectBase {
public:
    void Term() override;
    void Update() override;
    virtual void PlayBeamEffect(std::int32_t id, const CVeskModulePositionBase* position, float scale);
    virtual void StopBeamEffect();

    std::int32_t m_beamId = -1;
};

// The beam's rotation from its origin to its end point: yaw and pitch of the vector
// from the end back to the origin, mapped so the forward axis points along it.
Vector4 BeamRotation(const Vector4& origin, const Vector4& end);

class CVeskModuleEffectWeapon : public CVeskModuleEffectBase {
public:
    static constexpr std::uint32_t kEntries = 22;
    void Term() override;
    void Update() override;
    SEffectEntry* GetFreeEntry() override;
    std::uint32_t FindKeyedEntry(std::uint16_t keyA, std::uint16_t keyB) const;
    // Plays a human's weapon event on this weapon's model into the entry (a pooled id
    // untracked); nothing unless the event names this weapon.
    void PlayWeaponEvent(std::int32_t id, SEffectEntry* entry, const SWeaponEvent& event);
    // The tracked entries the bearer's pair refreshes and ends.
    SEffectEntry& GetEntry(std::uint32_t i) { return m_entries[i < kEntries ? i : kEntries - 1]; }

private:
    // The aura of the weapon record's kind: 845 (kind 1, flag bit 15) while the
    // wielder's unit has condition 21, 2617 (kind 2, bit 28) with condition 44 and unit
    // flag 57.
    void UpdateAuras();

    SEffectEntry m_entries[kEntries];
    Effect::EffectHandle* m_auras[2] = {};
};

class CVeskModuleEffectTrace : public CVeskModuleEffectBase {
public:
    void Term() override {}
    void Update() override;
};

class CVeskModuleEffectSimple : public CVeskModuleEffectBase {
public:
    void Init() override;
    void Term() override;
    void Update() override;

private:
    Effect::EffectHandle* m_handles[4] = {};
};

// The arms unit's entry effects and its node's events in 18 tracked entries; the
// vehicle's events in one.
class CVeskModuleEffectArms : public CVeskModuleEffectBase {
public:
    static constexpr std::uint32_t kEntries = 18;
    void Term() override;
    void Update() override;
    SEffectEntry* GetFreeEntry() override;

private:
    SEffectEntry m_entries[kEntries];
    std::uint32_t m_sound = 0;
    std::int32_t m_word = -1;
};

class CVeskModuleEffectVehicle : public CVeskModuleEffectBase {
public:
    void Term() override;
    void Update() override;
    SEffectEntry* GetFreeEntry() override { return m_entry.handle == nullptr ? &m_entry : nullptr; }

private:
    SEffectEntry m_entry;
    float m_remaining = 0.0f;
};

// The arms and vehicle walk of the node's own events (target 255) into the entries;
// a hidden model stops them all.
void WalkOwnEffectEvents(CVeskModuleEffectBase* module, SEffectEntry* entries, std::uint32_t count,
                         EffectWindowRule rule);
// Counts the entries down by the step; entries past their end or dead are freed.
void CountDownEffectEntries(CVeskModuleEffectBase* module, SEffectEntry* entries, std::uint32_t count, float step,
                            bool (*ended)(const CVeskModuleEffectBase*, SEffectEntry*));

// An entry ends when it is no longer fresh and its node has changed; with another
// owner value or node attribute 29 it ends fading.
bool HasEffectEntryEnded(const CVeskModuleEffectBase* module, SEffectEntry* entry);
// A pooled event plays at its placement on the joint's matrix and is never tracked;
// false for an id that is not pooled.
bool PlayPooledEffectEvent(const CVeskModuleModelBase* model, const std::uint8_t* event, std::int32_t id,
                           Effect::SActionEffectParam* request, Matrix44 placement);
// Plays the event into a free entry of the module; dropped when none is free, the
// entry freed again when the manager refuses.
void PlayTrackedEffectEvent(CVeskModuleEffectBase* module, const std::uint8_t* event, std::int32_t id,
                            const SEffectEventList& list, Effect::SActionEffectParam* request,
                            const Matrix44& placement);

// The unit switch and condition effects of a battle unit, stopped while suppressed.
void UpdateUnitEntryEffects(CVeskModuleEffectBase* module);
// Whether the actor's effects are hidden this frame.
bool AreEffectsSuppressed(const CVeskModuleStatusBase* status);
