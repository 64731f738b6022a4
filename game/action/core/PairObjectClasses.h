#pragma once
// The pairs that tie an attack object to its owner under one record of the owner's
// attack list (kinds 2, 3 and 5), keep a spawned object at its spawner (19) and link an
// object to an actor for a special action (20).
#include "game/action/core/PairClasses.h"

struct SAttackRecordView;

class CVeskPairObjectBase : public CVeskPairQuiet {
public:
    void Term() override;
    void SetRecordTable(const void* table, std::uint16_t index, std::int8_t option) override;
    bool IsRecordIndex(std::uint32_t index) const override { return m_recordIndex == index; }

    // table[record index] while the index lies inside the owner's table; null else.
    const SAttackRecordView* Record() const;
    // The handle, the float parameter and the category limit.
    void InitObject(bool withLimit);
    // The category slot step of Update.
    void MarkCategorySlot();
    // The first-frame collision flag of the SS kinds.
    void MarkFirstFrame();
    // The returning test of the SS kinds.
    void TestReturning();

    ActorHandle m_object = kNoActorHandle;
    const SAttackRecordView* const* m_table = nullptr;
    std::uint32_t m_recordIndex = 0;
};

class CVeskPairLv1PairObject final : public CVeskPairObjectBase {
public:
    void Init() override;
    void Term() override;
    void SetRecordTable(const void* table, std::uint16_t index, std::int8_t option) override;
    void SetFloatParam(float value) override { m_floatParam = value; }
    void Update() override;
    void UpdateCollision() override;
    void UpdatePose() override;

    float m_floatParam = 0.0f;
    std::int32_t m_weaponSlot = 0;
    std::int16_t m_upOffset = 0;
    std::int16_t m_forwardOffset = 0;
};

class CVeskPairLv1SSAttack final : public CVeskPairObjectBase {
public:
    void Init() override { InitObject(true); }
    void Update() override;
    void UpdateCollision() override { MarkFirstFrame(); }
    void UpdateModelPhaseEnd() override { TestReturning(); }
    bool IsOwnerNodeKeyed() const;
};

class CVeskPairLv1SimpleSSAttack final : public CVeskPairObjectBase {
public:
    void Init() override;
    void Term() override;
    void SetRecordOption(std::uint16_t option) override { m_recordOption = option; }
    void Update() override { MarkCategorySlot(); }
    void UpdateCollision() override { MarkFirstFrame(); }
    void UpdateModelPhaseEnd() override { TestReturning(); }

    std::uint32_t m_recordOption = 0;
};

class CVeskPairLv2ObjToObj final : public CVeskPairQuiet {
public:
    void Init() override;
    void Term() override;
    void UpdateCollision() override;
    bool IsFinished() override { return m_first == nullptr; }

    ActorHandle m_object = kNoActorHandle;
};

class CVeskPairLv2HitObj final : public CVeskPairQuiet {
public:
    void Init() override;
    void Term() override;
    bool IsFinished() override { return m_first == nullptr || m_second == nullptr; }

    ActorHandle m_object = kNoActorHandle;
};
