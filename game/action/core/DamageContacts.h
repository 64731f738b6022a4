#pragma once
// The per-step tables of damage collision: the touch events and damage contacts the
// collision world reports while it steps, and the knock-back each unit got from the
// last hit of the step. Everything is fixed-size; full tables drop silently.
#include <cstdint>

struct TouchEvent {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint16_t firstActor = 0xFFFF;
    std::uint16_t secondActor = 0xFFFF;
    std::int16_t collisionObject = -1;
    // Bit 0: actor touches actor; bit 1: an actor touches the stage at `position`.
    std::uint8_t flags = 0;
};

struct DamageContact {
    std::uint16_t attacker = 0xFFFF;
    std::uint16_t target = 0xFFFF;
    std::int16_t collisionObject = 0x7FFF;
    bool IsEmpty() const { return attacker == 0xFFFF || target == 0xFFFF; }
};

struct HitReactionResult {
    float distance = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    float rate = 1.0f;
};

// Attack-object ids 763..1062 own one row each; actor ids below 320 have a bit in it.
constexpr std::uint32_t kFirstAttackObjectId = 763;
constexpr std::uint32_t kAttackObjectRows = 300;
constexpr std::uint32_t kActorBitsPerRow = 320;
inline bool IsAttackObjectId(std::uint32_t id) {
    return id >= kFirstAttackObjectId && id < kFirstAttackObjectId + kAttackObjectRows;
}

struct ActorBitRow {
    std::uint32_t words[kActorBitsPerRow / 32] = {};
    bool Test(std::uint32_t id) const { return id < kActorBitsPerRow && ((words[id >> 5] >> (id & 31)) & 1u) != 0; }
    void Set(std::uint32_t id) {
        if (id < kActorBitsPerRow) words[id >> 5] |= 1u << (id & 31);
    }
};

class DamageContactList {
public:
    static constexpr std::uint32_t kCapacity = 450;
    static constexpr std::uint32_t kUnitCount = 316;

    void Reset();
    // A contact of an attack object's damage primitive with a unit's body primitive.
    void Record(std::uint32_t attacker, std::uint32_t target, std::int32_t collisionObject);
    // The damage pass; answers how many hits it ran.
    std::uint32_t RunPass();
    HitReactionResult GetReactionResult(std::uint32_t actorIndex) const;

    std::uint32_t GetContactCount() const { return m_contactCount; }
    // Since the last reset: the hits that landed (or defeated their target) and the
    // damage they dealt.
    std::uint32_t GetLandedHitCount() const { return m_landedHits; }
    std::int64_t GetDamageDealt() const { return m_damageDealt; }
    // Of those, the ones whose master is player 0's unit, the damage that unit took and
    // the hits that took it.
    std::uint32_t GetPlayerLandedHitCount() const { return m_playerLandedHits; }
    std::int64_t GetPlayerDamageTaken() const { return m_playerDamageTaken; }
    std::uint32_t GetPlayerHitsTaken() const { return m_playerHitsTaken; }
    // Of player 0's landed hits, those of a special's attack (record flag 54) and the
    // damage they dealt: a special's blow goes its own way through the damage.
    std::uint32_t GetPlayerSpecialHitCount() const { return m_playerSpecialHits; }
    std::int64_t GetPlayerSpecialDamage() const { return m_playerSpecialDamage; }
    const DamageContact& GetContact(std::uint32_t i) const { return m_contacts[i]; }
    // The units thrown back by a blow's knock-back as they entered their reaction node,
    // and the sum of the speeds they were thrown at (the motion pass notes them).
    void NoteKnockBack(float speed) {
        ++m_knockBacks;
        m_knockBackSpeed += static_cast<double>(speed);
    }
    std::uint32_t GetKnockBackCount() const { return m_knockBacks; }
    double GetKnockBackSpeedSum() const { return m_knockBackSpeed; }

private:
    void KeepNearestTargets();
    std::uint32_t BuildOrder();

    DamageContact m_contacts[kCapacity];
    DamageContact* m_order[kCapacity] = {};
    HitReactionResult m_reactionResults[kUnitCount];
    ActorBitRow m_contactMemory[kAttackObjectRows];
    std::uint32_t m_contactCount = 0;
    std::uint32_t m_landedHits = 0;
    std::int64_t m_damageDealt = 0;
    std::uint32_t m_playerLandedHits = 0;
    std::int64_t m_playerDamageTaken = 0;
    std::uint32_t m_playerHitsTaken = 0;
    std::uint32_t m_playerSpecialHits = 0;
    std::int64_t m_playerSpecialDamage = 0;
    std::uint32_t m_knockBacks = 0;
    double m_knockBackSpeed = 0.0;
};

// Where the first matching routing rule sends a contact of two categories.
enum class ContactRoute : std::uint8_t {
    Drop,
    Body,          // HandleBodyContact (A, B)
    StageAB,       // HandleStageContact, A the actor
    StageBA,       // HandleStageContact, B the actor
    DamageBA,      // Record (B, A, object A)
    DamageAB,      // Record (A, B, object B)
    TouchAB,       // touch event (A, B)
    TouchBA,       // touch event (B, A)
    Category7,     // HandleCategory7Contact (A, B)
    StageTouchAB,  // stage touch (A, B, object B)
    StageTouchBA,  // stage touch (B, A, object A)
    Category13AB,  // HandleCategory13Contact (A, B)
    Category13BA,  // HandleCategory13Contact (B, A)
    Category14BA,  // HandleCategory14Contact (B, A)
    Category15BA,  // HandleCategory15Contact (B, A, 3)
    Category15AB,  // HandleCategory15Contact (A, B, category A)
};
// Rule 15's body case also needs the two ids to differ; the caller checks that.
ContactRoute RouteContact(std::uint32_t categoryA, std::uint32_t categoryB);
