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
#include <vector>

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
    bool QueryNodeAttribute(std::int32_t code) const override {
        return code >= 0 && code < 128 && ((attributes[code / 64] >> (code % 64)) & 1u) != 0;
    }
    void SetAttribute(std::int32_t code) { attributes[code / 64] |= std::uint64_t{1} << (code % 64); }
    Vector4 velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    // The node attributes the action answers (bit n: attribute n).
    std::uint64_t attributes[2] = {0, 0};
};

class CWalkStatus final : public CVeskModuleStatusUnitCommon {
public:
    float GetShapeHeight() const override { return kShapeHeight; }
};

using Position = CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight>;
using Unit = CVeskDataTmpl<CWalkAction, CVeskModuleCollisionPBPrim, CVeskModuleInputBase, CVeskModuleModelBase,
                           CVeskModuleMotionBase, Position, CVeskModuleEffectBase, CVeskModuleBehaviorNpc, CWalkStatus>;

// A mount (made as kind 13): riders sit at its attach joint 2, whose model is fixed
// joints; while the model is valid that joint faces +x, a quarter turn from the mount.
inline constexpr std::int32_t kMountKind = 13;
class CMountModel final : public CVeskModuleModelBase {
public:
    CMountModel() {
        m_seat = {{{0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    }
    bool IsModelValid() const override { return valid; }
    const Matrix44* GetJointMatrix(std::int32_t joint) const override { return valid && joint == 2 ? &m_seat : nullptr; }
    bool valid = false;

private:
    Matrix44 m_seat;
};
// A pad's aiming stick, set by the test.
class CStickInput final : public CVeskModuleInputBase {
public:
    std::int32_t GetAnalogB() const override { return stick; }
    std::int32_t stick = 0;
};
class CMountStatus final : public CVeskModuleStatusUnitCommon {
public:
    float GetShapeHeight() const override { return kShapeHeight; }
    std::int32_t GetAttachId() const override { return 2; }
};
using Mount = CVeskDataTmpl<CWalkAction, CVeskModuleCollisionPBPrim, CStickInput, CMountModel,
                            CVeskModuleMotionBase, Position, CVeskModuleEffectBase, CVeskModuleBehaviorNpc, CMountStatus>;

inline CWalkAction& WalkOf(CVeskDataBase* unit) { return *static_cast<CWalkAction*>(unit->GetActionModule()); }

inline const SActorFactory& Factory() {
    static const SActorFactory factory = {
        [](std::int32_t kind, void* block) -> CVeskDataBase* {
            if (GetCompositionIndex(kind) < 0) return nullptr;
            if (kind == kMountKind) return new (block) Mount;
            return new (block) Unit;
        },
        [](std::int32_t kind) -> std::size_t {
            if (GetCompositionIndex(kind) < 0) return 0;
            return kind == kMountKind ? sizeof(Mount) : sizeof(Unit);
        }};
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

// A collision entry as the table stores it (the fields this layer reads).
struct SEntry {
    std::uint8_t bodyBits = 0x02;
    std::uint8_t flags = 0;
    std::uint8_t shape = 0;
    std::int16_t sizeA = 40;
    std::int16_t sizeB = 0;
    std::int16_t offsetY = 40;
    std::uint8_t partB = 0;
};

inline std::vector<std::uint8_t> EntryBytes(const std::vector<SEntry>& entries) {
    std::vector<std::uint8_t> out;
    std::uint8_t id = 0;
    for (const SEntry& e : entries) {
        std::uint8_t b[CJointData::kStoredSize] = {};
        const auto put = [&b](std::uint32_t word, std::int16_t v) {
            b[2 * word] = static_cast<std::uint8_t>(v & 0xFF);
            b[2 * word + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        };
        put(1, e.offsetY);
        put(3, e.sizeA);
        put(4, e.sizeB);
        b[30] = e.bodyBits;
        b[31] = e.flags;
        b[32] = id++;
        b[33] = e.partB;
        b[34] = e.shape;
        out.insert(out.end(), b, b + sizeof(b));
    }
    return out;
}

// The personal record's collision table: the entries in order.
inline void SetUnitEntries(CAllPersonalData& table, const std::vector<SEntry>& entries) {
    CPersonalData* data = table.TakeSlot(kPersonalId);
    if (data == nullptr) return;
    data->Reset();
    data->personalId = kPersonalId;
    std::vector<std::uint8_t> bytes = EntryBytes(entries);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    (void)data->joint.ReadAll(ar, false);
}

// One push body per unit: a sphere of the radius lifted by it, body-type bit 1.
inline void AddUnitEntries(CAllPersonalData& table, float radius) {
    const auto r = static_cast<std::int16_t>(radius);
    SetUnitEntries(table, {SEntry{0x02, 0, 0, r, 0, r, 0}});
}

} // namespace actorworld
