#pragma once
// Tests of the actor layer run over the engine system object and a system heap of
// their own; every block must be back when a test ends. Recording actors stand in for
// the kinds' compositions where a test watches the order of the work.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "source/system/BlockHeap.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tests/source/system/ReusedTestBlock.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

class ActionSystemTest : public EngineSystemTest {
protected:
    static constexpr std::size_t kHeapSize = 64 << 20;

    void SetUp() override {
        EngineSystemTest::SetUp();
        m_heapMemory = HeapBlock().Take();
        ASSERT_NE(m_heapMemory, nullptr);
        ASSERT_TRUE(SystemHeap::Instance().InitializeOverZeroedMemory(m_heapMemory, kHeapSize));
        CreateActionSystem();
        ASSERT_NE(GetActionSystem(), nullptr);
    }
    void TearDown() override {
        if (GetActionSystem() != nullptr) {
            ResetActionSystem();
            DestroyActionSystem();
        }
        EXPECT_EQ(SystemHeap::Instance().GetFreeBytes(), kHeapSize - 32);
        SystemHeap::Reset();
        HeapBlock().Give(m_heapMemory);
        EngineSystemTest::TearDown();
    }
    // The heap's block, shared by the program's cases (each gets it zeroed).
    static ReusedTestBlock& HeapBlock() {
        static ReusedTestBlock block(kHeapSize);
        return block;
    }
    CVeskActorManager& Actors() { return GetActionSystem()->m_actors; }

    // A spawn request of the kind with an id from its ring.
    S_VESK_SPAWN_REQUEST Spawn(std::int32_t kind) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = kind;
        request.id = Actors().AllocateActorId(kind);
        return request;
    }
    CVeskDataBase* MakeUnit(std::int32_t kind, std::int32_t id) {
        S_VESK_CREATE_REQUEST request;
        request.kind = kind;
        request.id = id;
        return Actors().CreateFromRequest(request);
    }

    void* m_heapMemory = nullptr;
};
