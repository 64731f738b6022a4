#include "game/data/VoiceFixData.h"

void CSituationVoiceFixData::Reset() {
    for (std::int16_t& w : words) w = -1;
    situationId = 255;
    byte27 = 0;
}

void CSituationVoiceFixData::Serialize(CArchive& ar) { SerializeFields(ar, words, situationId, byte27); }

void CDuetVoiceFixData::Reset() {
    id = -1;
    for (std::int16_t& v : voices) v = -1;
}

void CDuetVoiceFixData::Serialize(CArchive& ar) { SerializeFields(ar, voices); }

CAllSituationVoiceFixData::CAllSituationVoiceFixData() {
    for (std::int32_t& p : m_talkerIndex) p = -1;
}

CAllDuetVoiceFixData* CAllSituationVoiceFixData::GetDuetVoiceTable(std::uint32_t k) { return k < 2 ? &m_duets[k] : nullptr; }

const CAllDuetVoiceFixData* CAllSituationVoiceFixData::GetDuetVoiceTable(std::uint32_t k) const {
    return k < 2 ? &m_duets[k] : nullptr;
}

std::int32_t CAllSituationVoiceFixData::GetTalkerPosition(std::uint32_t code) const {
    return code < kCodes ? m_talkerIndex[code] : -1;
}

bool CAllSituationVoiceFixData::HasTalker(std::uint32_t code) const {
    return static_cast<std::uint32_t>(GetTalkerPosition(code)) < CSituationVoiceFixData::kTalkers;
}

bool CAllSituationVoiceFixData::BuildTalkerIndex() {
    const CSituationVoiceFixData* list = GetById(0);
    if (list == nullptr || list->situationId > 25) return false;
    for (std::uint32_t p = 0; p < CSituationVoiceFixData::kTalkers; ++p) {
        const std::int32_t code = list->words[p];
        if (code >= 0 && code < static_cast<std::int32_t>(kCodes)) m_talkerIndex[code] = static_cast<std::int32_t>(p);
    }
    return true;
}

std::int32_t CAllSituationVoiceFixData::GetSituationVoice(std::uint32_t situationId, std::uint32_t code) const {
    const CSituationVoiceFixData* r = GetById(static_cast<std::int32_t>(situationId));
    if (r == nullptr || r->situationId > 25 || !HasTalker(code)) return -1;
    return r->words[m_talkerIndex[code]];
}

std::int32_t CAllSituationVoiceFixData::GetDuetVoice(std::uint32_t k, std::uint32_t speakingCode,
                                                     std::uint32_t addressedCode) const {
    if (k > 1 || !HasTalker(speakingCode) || !HasTalker(addressedCode)) return -1;
    const CDuetVoiceFixData* r = m_duets[k].GetById(m_talkerIndex[speakingCode]);
    return r != nullptr ? r->voices[m_talkerIndex[addressedCode]] : -1;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CDuetVoiceFixData, std::int32_t, 13, 13>;
template class IAllDataBase<CSituationVoiceFixData, std::int32_t, 26, 26>;
