#pragma once
// Battle voices outside scripted talk: a voice per situation and talker, and two sets of
// voices one talker says to another. Thirteen talker positions; character codes 0..99
// map to them through the talker index built after loading.
#include "game/data/FixTable.h"

#include <cstdint>

struct CSituationVoiceFixData {
    static constexpr std::uint32_t kStoredSize = 28;
    static constexpr std::uint32_t kTalkers = 13;
    // Voice ids per talker position; in the record of situation 0, the character code
    // of each position.
    std::int16_t words[kTalkers];
    std::uint8_t situationId; // 0..25
    std::uint8_t byte27;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return situationId; }
};

// The id is not stored: a table numbers its records 0, 1, 2... in file order.
struct CDuetVoiceFixData {
    static constexpr std::uint32_t kStoredSize = 26;
    std::int32_t id; // the speaking talker position
    std::int16_t voices[CSituationVoiceFixData::kTalkers]; // per addressed position

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

extern template class IAllDataBase<CDuetVoiceFixData, std::int32_t, 13, 13>;
class CAllDuetVoiceFixData final : public IAllDataBase<CDuetVoiceFixData, std::int32_t, 13, 13> {
public:
    const char* GetName() const override { return "CAllDuetVoiceFixData"; }
    void OnRecordRead(CDuetVoiceFixData& record) override { record.id = m_count; }
    // A stored record names no id to match: nothing is replaced.
    std::int32_t ReadOneReplace(CArchive&) override { return -1; }
};

extern template class IAllDataBase<CSituationVoiceFixData, std::int32_t, 26, 26>;
class CAllSituationVoiceFixData final : public IAllDataBase<CSituationVoiceFixData, std::int32_t, 26, 26>,
                                        public ISingleton<CAllSituationVoiceFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CSituationVoiceFixData, std::int32_t, 26, 26>::Exists;
public:
    static constexpr std::uint32_t kCodes = 100;

    CAllSituationVoiceFixData();
    const char* GetName() const override { return "CAllSituationVoiceFixData"; }

    CAllDuetVoiceFixData* GetDuetVoiceTable(std::uint32_t k);
    const CAllDuetVoiceFixData* GetDuetVoiceTable(std::uint32_t k) const;
    std::int32_t GetTalkerPosition(std::uint32_t code) const;
    bool HasTalker(std::uint32_t code) const;
    std::int32_t GetSituationVoice(std::uint32_t situationId, std::uint32_t code) const;
    std::int32_t GetDuetVoice(std::uint32_t k, std::uint32_t speakingCode, std::uint32_t addressedCode) const;
    // Maps the character codes of the situation-0 record to their positions; false
    // without that record.
    bool BuildTalkerIndex();

private:
    CAllDuetVoiceFixData m_duets[2];
    std::int32_t m_talkerIndex[kCodes];
};
