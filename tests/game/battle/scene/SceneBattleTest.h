#pragma once
// A battle world over the system heap for the scene's managers that reach it.
#include "game/battle/Battle.h"
#include "tests/game/main/SystemHeapScope.h"

class SceneBattleTest : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        CBattle::Create();
        ASSERT_NE(CBattle::GetInstance(), nullptr);
        CBattle::GetInstance()->Init();
    }
    void TearDown() override {
        CBattle::Destroy();
        SystemHeapTest::TearDown();
    }
};
