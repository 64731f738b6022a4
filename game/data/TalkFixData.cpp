#include "game/data/TalkFixData.h"

#include "game/data/NestedTables.h"
#include "game/data/TextLanguage.h"

void CTalkFixData::Reset() {
    id = voiceId = nextId = -1;
    speakerSelector = 255;
    firstSpeaker = secondSpeaker = speakerParam = -1;
    byte10 = 255;
    byte11 = 0;
}

void CTalkFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, voiceId, nextId, speakerSelector, firstSpeaker, secondSpeaker, speakerParam, byte10, byte11);
}

bool CAllTalkFixDataManager::ReadAll(CArchive& ar, bool /*append*/) {
    IAllDataPolymorphism* const tables[] = {&battleScenario_, &battleGeneric_, &campScenario_, &campGeneric_};
    return ReadNestedTables(ar, tables, 4);
}

const CTalkFixDataCommon* CAllTalkFixDataManager::GetTalk(std::uint32_t kind, std::int32_t id, bool latinScript) const {
    switch (kind) {
    case 0: return latinScript ? latinBattleScenario_.GetById(id) : battleScenario_.GetById(id);
    case 1: return latinScript ? latinBattleGeneric_.GetById(id) : battleGeneric_.GetById(id);
    case 2: return campScenario_.GetById(id);
    case 3: return campGeneric_.GetById(id);
    default: return nullptr;
    }
}

const CTalkFixDataCommon* GetTalkRecord(std::uint32_t kind, std::int32_t id) {
    const CAllTalkFixDataManager* manager = CAllTalkFixDataManager::GetInstance();
    return manager != nullptr ? manager->GetTalk(kind, id, IsLatinScriptLanguage()) : nullptr;
}
