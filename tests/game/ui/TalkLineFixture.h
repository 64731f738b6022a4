#pragma once
// Talk lines of the Latin-script battle scenario table, made in code: unvoiced, between
// speakers 3 and 5.
#include "game/data/TalkFixData.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

// A line of speakers 3 and 5 in stored form: selector 0 gives it to 3, 1 to 5.
inline fixtures::Bytes StoredTalkLine(std::int16_t id, std::int16_t next, std::uint8_t selector) {
    CTalkFixData line;
    line.Reset();
    line.id = id;
    line.voiceId = 4000; // not voiced
    line.nextId = next;
    line.speakerSelector = selector;
    line.firstSpeaker = 3;
    line.secondSpeaker = 5;
    return fixtures::WriteRecord(line);
}

inline void InstallTalkLines(const fixtures::Bytes& stored) {
    CAllTalkFixDataManager::Create();
    ASSERT_TRUE(fixtures::ReadInto(CAllTalkFixDataManager::GetInstance()->LatinBattleScenario(), stored, true));
}

// Line 7, spoken by the second of its two speakers (5).
inline void InstallSecondSpeakerTalkLine() { InstallTalkLines(StoredTalkLine(7, -1, 1)); }

// A conversation of two lines: 7 (speaker 5) leads to 8, where the first speaker (3)
// answers and the conversation ends.
inline void InstallTwoLineConversation() {
    fixtures::Bytes stored = StoredTalkLine(7, 8, 1);
    fixtures::Append(stored, StoredTalkLine(8, -1, 0));
    InstallTalkLines(stored);
}
