#pragma once
// Attack objects of the real compositions made from spawn requests over a list of
// records the tests fill, with an owner unit and the common parameter words the flight
// reads: gravity -1 a frame (word 2 = -10 tenths), vertical speeds within +-100
// (words 12, 13), bounce 0.5 (word 192).
#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorManager.h"
#include "game/data/GameParameterBlocks.h"
#include "tests/game/action/ActorFixture.h"

class AttackObjectTest : public ActionSystemTest {
protected:
    static constexpr std::uint32_t kRecords = 8;

    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        CreateFamilyModelResources();
        GameParameterBlocks::Create();
        std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        common[2] = -10;
        common[12] = 1000;
        common[13] = -1000;
        common[192] = 50;
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            m_records[i].size = 100; // a sphere of radius 10
            m_records[i].lifeLength = 100;
            m_list[i] = &m_records[i];
        }
        m_owner = MakeUnit(0, 5);
        m_owner->GetPositionModule()->Warp({1000.0f, 0.0f, 1000.0f, 1.0f});
    }
    void TearDown() override {
        Actors().ClearRequests();
        DestroyFamilyModelResources();
        GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    // An object of record index, budget and volley index at the place, launched along
    // the rotation at the record's launch speed; of the kind the record selects unless
    // one is given.
    CVeskDataBase* Shot(std::int32_t index, const Vector4& at, const Vector4& rotation = {0.0f, 0.0f, 0.0f, 0.0f},
                        std::uint8_t budget = 60, std::int8_t volley = -1, std::int32_t kind = -1) {
        return Actors().CreateFromSpawnRequest(ShotRequest(index, at, rotation, budget, volley, kind));
    }
    // Shot's request, for a test to add a target or handed-over values to.
    S_VESK_SPAWN_REQUEST ShotRequest(std::int32_t index, const Vector4& at,
                                     const Vector4& rotation = {0.0f, 0.0f, 0.0f, 0.0f}, std::uint8_t budget = 60,
                                     std::int8_t volley = -1, std::int32_t kind = -1) {
        S_VESK_SPAWN_REQUEST request = Spawn(kind >= 0 ? kind : SelectAttackObjectKind(m_records[index]));
        request.paramList = m_list;
        request.paramIndex = index;
        request.ownerActor = m_owner;
        request.ownerHandle = Actors().MakeHandle(m_owner);
        request.position = at;
        request.rotation = rotation;
        request.actionByteA = budget;
        request.actionGroup = volley;
        return request;
    }
    // Live actors of the kind.
    std::int32_t CountActorsOfKind(std::int32_t kind) {
        std::int32_t n = 0;
        for (std::int32_t id = 0; id < static_cast<std::int32_t>(kActorIdCount); ++id) {
            const CVeskDataBase* actor = GetActorById(id);
            n += actor != nullptr && actor->GetStatusModule()->GetKind() == kind ? 1 : 0;
        }
        return n;
    }
    static CVeskModuleActionAAD& Aad(CVeskDataBase* actor) {
        return static_cast<CVeskModuleActionAAD&>(*actor->GetActionModule());
    }
    static bool IsMarked(const CVeskDataBase* actor) {
        return actor->GetStatusModule()->TestState(std::uint64_t{1} << 2);
    }

    SAttackRecordView m_records[kRecords];
    const SAttackRecordView* m_list[kRecords] = {};
    CVeskDataBase* m_owner = nullptr;
};
