#pragma once
// One talk line of the Latin-script battle scenario table, made in code: id 7, unvoiced,
// spoken by the second of its two speakers (3 and 5).
#include "game/data/TalkFixData.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

inline void InstallSecondSpeakerTalkLine() {
    CAllTalkFixDataManager::Create();
    CTalkFixData line;
    line.Reset();
    line.id = 7;
    line.voiceId = 4000; // not voiced
    line.speakerSelector = 1;
    line.firstSpeaker = 3;
    line.secondSpeaker = 5;
    ASSERT_TRUE(fixtures::ReadInto(CAllTalkFixDataManager::GetInstance()->LatinBattleScenario(),
                                   fixtures::WriteRecord(line), true));
}
