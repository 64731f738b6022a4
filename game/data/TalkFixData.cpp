/*
 * Loads conversation lines into one table per talk kind and finds a line by kind, id and script.
 * ReadAll fills the four common tables and leaves the two Latin battle copies alone; those are
 * reached through their own accessors. GetTalkRecord combines the manager instance with the
 * current text language, and the battle helpers only fix the kind.
 */
#include "game/data/TalkFixData.h"

#include "game/data/NestedTables.h"
#include "game/data/TextLanguage.h"

void CTalkFixData::Reset() {
    id = voiceId = nextId = -1;
    // Any non-zero selector picks the second speaker, which is -1 here, so a cleared line has no
    // active speaker.
    speakerSelector = 255;
    firstSpeaker = secondSpeaker = speakerParam = -1;
    byte10 = 255;
    byte11 = 0;
}

void CTalkFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, voiceId, nextId, speakerSelector, firstSpeaker, secondSpeaker, speakerParam, byte10, byte11);
}

bool CAllTalkFixDataManager::ReadAll(CArchive& ar, bool /*append*/) {
    // The array order is the item order of the container; swapping two entries would load lines
    // under the wrong kind.
    IAllDataPolymorphism* const tables[] = {&m_battleScenario, &m_battleGeneric, &m_campScenario, &m_campGeneric};
    return ReadNestedTables(ar, tables, 4);
}

const CTalkFixDataCommon* CAllTalkFixDataManager::GetTalk(std::uint32_t kind, std::int32_t id, bool latinScript) const {
    switch (kind) {
    case 0: return latinScript ? m_latinBattleScenario.GetById(id) : m_battleScenario.GetById(id);
    case 1: return latinScript ? m_latinBattleGeneric.GetById(id) : m_battleGeneric.GetById(id);
    // Camp lines have no Latin copy, so latinScript plays no part from here on.
    case 2: return m_campScenario.GetById(id);
    case 3: return m_campGeneric.GetById(id);
    default: return nullptr;
    }
}

const CTalkFixDataCommon* GetTalkRecord(std::uint32_t kind, std::int32_t id) {
    const CAllTalkFixDataManager* manager = CAllTalkFixDataManager::GetInstance();
    return manager != nullptr ? manager->GetTalk(kind, id, IsLatinScriptLanguage()) : nullptr;
}

const CTalkFixDataCommon* GetBattleScenarioTalk(std::int32_t id) { return GetTalkRecord(0, id); }

const CTalkFixDataCommon* GetBattleGenericTalk(std::int32_t id) { return GetTalkRecord(1, id); }

// The instances of the tables declared in the header.
template class IAllDataBase<CTalkFixData, std::int32_t, 500, 500>;
template class IAllDataBase<CTalkFixData, std::int32_t, 1000, 1000>;
template class IAllDataBase<CTalkFixData, std::int32_t, 2000, 2000>;
template class IAllDataBase<CTalkFixData, std::int32_t, 3000, 3000>;
