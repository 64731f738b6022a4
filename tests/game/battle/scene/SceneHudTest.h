#pragma once
// The generated archive mounted, one step a frame, English texts, a battle environment and
// the battle HUD made with its message panel ready, for one test; all taken down after.
#include "game/battle/BattleEnv.h"
#include "game/data/TextLanguage.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

class SceneHudTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        SetTextLanguage(kLanguageEnglish);
        CBattleEnv::SetInstance(&env);
        CBattle2D::Create();
        ASSERT_NE(CBattle2D::GetMessagePanel(), nullptr);
        CBattle2D::GetMessagePanel()->Init();
    }
    void TearDown() override {
        CBattle2D::Destroy();
        CBattleEnv::SetInstance(nullptr);
        ArchiveFixture::TearDown();
    }

    CBattleEnv env;
};
