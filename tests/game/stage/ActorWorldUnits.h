#pragma once
// Units for scenes of actors in the battle collision world: the real position
// (height template), push-back collision and behaviour modules around an action module
// that walks at a set velocity and falls under gravity, as an action's position phases
// would, and the collision entry of their type (one push body).
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/BehaviorModules.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/Compositions.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/input/InputModules.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/Archive.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"

#include <cstdint>
#include <map>

namespace actorworld {

inline constexpr float kBodyRadius = 40.0f;
inline constexpr float kShapeHeight = 30.0f;
inline constexpr float kHeightMargin = 100.0f;
inline constexpr std::uint32_t kPersonalId = 44;
// Gravity -5 a frame, vertical speeds within [-100, 100].
inline const std::map<std::uint32_t, std::int32_t> kCommonWords = {{2, -50}, {12, 1000}, {13, -1000}};

class CWalkAction final : public CVeskModuleActionBase {
public:
    void UpdatePositionPre(CVeskModulePositionBase* p) override {
        p->m_previousPosition = p->GetPosition();
        p->SetSweepStart(p->GetPosition());
    }
    void UpdatePositionMain(CVeskModulePositionBase* p) override {
        const Vector4 move = {velocity.x, p->m_verticalSpeed, velocity.z, 0.0f};
        p->m_frameDisplacement = move;
        p->AddMoveTarget(move);
    }
    void UpdatePositionPost(CVeskModulePositionBase* p) override { p->UpdateHeight(kHeightMargin, true); }
    // The motion module's part: the position onto the move target.
    void ApplyPosition(CVeskModulePositionBase* p, bool) override {
        const Vector4 t = p->GetMoveTarget();
        p->SetPosition({t.x, t.y < 0.0f ? 0.0f : t.y, t.z, 1.0f});
    }
    void UpdatePositionFinal(CVeskModulePositionBase* p) override {
        p->AccelerateFall(1.0f, false);
        if (p->m_verticalSpeed < 0.0f && p->IsAtGround(0)) p->m_verticalSpeed = 0.0f;
    }
    Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
};

class CWalkStatus final : public CVeskModuleStatusUnitCommon {
public:
    float GetShapeHeight() const override { return kShapeHeight; }
};

using Position = CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight>;
using Unit = CVeskDataTmpl<CWalkAction, CVeskModuleCollisionPBPrim, CVeskModuleInputBase, CVeskModuleModelBase,
                           CVeskModuleMotionBase, Position, CVeskModuleEffectBase, CVeskModuleBehaviorNpc, CWalkStatus>;

inline CWalkAction& WalkOf(CVeskDataBase* unit) { return *static_cast<CWalkAction*>(unit->GetActionModule()); }

inline const SActorFactory& Factory() {
    static const SActorFactory factory = {
        [](std::int32_t kind, void* block) -> CVeskDataBase* {
            return GetCompositionIndex(kind) < 0 ? nullptr : new (block) Unit;
        },
        [](std::int32_t kind) -> std::size_t { return GetCompositionIndex(kind) < 0 ? 0 : sizeof(Unit); }};
    return factory;
}

class CUnitTypeWithEntries final : public CUnitType {
public:
    std::uint32_t GetPersonalId() const override { return kPersonalId; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key = CUnitKey::Make(kPersonalId, CUnitKey::kEnemyMonster);
};

// One push body per unit: a sphere of the radius lifted by it, body-type bit 1.
inline void AddUnitEntries(CAllPersonalData& table, float radius) {
    CPersonalData* data = table.TakeSlot(kPersonalId);
    if (data == nullptr) return;
    data->Reset();
    data->personalId = kPersonalId;
    std::uint8_t bytes[CJointData::kStoredSize] = {};
    const auto r = static_cast<std::int16_t>(radius);
    bytes[2] = static_cast<std::uint8_t>(r & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(r >> 8);
    bytes[6] = bytes[2];
    bytes[7] = bytes[3];
    bytes[30] = 0x02;
    bytes[32] = 1;
    CArchive ar;
    ar.Open(ArchiveMode::Read, sizeof(bytes), bytes);
    (void)data->joint.ReadAll(ar, true);
}

} // namespace actorworld
