#pragma once
// Spoken lines of conversations: voice, participants, speaker and the following line,
// per talk kind (0 battle scenario, 1 battle generic, 2 camp scenario, 3 camp generic).
// The text of a line is row talk id of the language's extra text table of that kind.
#include "game/data/FixTable.h"

#include <cstdint>

class CTalkFixDataCommon {
public:
    virtual ~CTalkFixDataCommon() = default;
    virtual std::int32_t GetNextTalkId() const = 0;
    virtual std::int32_t GetVoiceId() const = 0;
    virtual std::int32_t GetActiveSpeakerId() const = 0;
    virtual std::int32_t GetFirstSpeakerId() const = 0;
    virtual std::int32_t GetSecondSpeakerId() const = 0;
    virtual std::int32_t GetSpeakerParam() const = 0;
};

// Voice ids 0..3264 are voiced.
inline bool IsVoicedTalk(std::int32_t voiceId) { return voiceId >= 0 && voiceId <= 3264; }

class CTalkFixData final : public CTalkFixDataCommon {
public:
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t id;
    std::int16_t voiceId;
    std::int16_t nextId; // negative: the conversation ends
    std::uint8_t speakerSelector; // 0 the first speaker talks, else the second
    std::int8_t firstSpeaker;     // actor 0..99
    std::int8_t secondSpeaker;
    std::int8_t speakerParam;
    std::uint8_t byte10;
    std::uint8_t byte11;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    std::int32_t GetNextTalkId() const override { return nextId; }
    std::int32_t GetVoiceId() const override { return voiceId; }
    std::int32_t GetActiveSpeakerId() const override {
        return speakerSelector == 0 ? GetFirstSpeakerId() : GetSecondSpeakerId();
    }
    std::int32_t GetFirstSpeakerId() const override { return firstSpeaker; }
    std::int32_t GetSecondSpeakerId() const override { return secondSpeaker; }
    std::int32_t GetSpeakerParam() const override { return speakerParam; }
};

extern template class IAllDataBase<CTalkFixData, std::int32_t, 500, 500>;
extern template class IAllDataBase<CTalkFixData, std::int32_t, 1000, 1000>;
extern template class IAllDataBase<CTalkFixData, std::int32_t, 2000, 2000>;
extern template class IAllDataBase<CTalkFixData, std::int32_t, 3000, 3000>;
template <std::uint32_t N>
class CAllTalkFixData final : public IAllDataBase<CTalkFixData, std::int32_t, N, N> {
public:
    const char* GetName() const override { return "CAllTalkFixData"; }
};

class CAllTalkFixDataManager final : public ISingleton<CAllTalkFixDataManager>, public IAllDataPolymorphism {
public:
    bool Load(std::uint32_t resourceId) override { return LoadTableFromResource(*this, resourceId); }
    // The battle scenario, battle generic, camp scenario and camp generic tables of the
    // Korean and Traditional Chinese copies and of all languages, from the nested
    // container at the cursor; false, with nothing changed, for bytes that are no
    // container of at least four items.
    bool ReadAll(CArchive& ar, bool append) override;

    CAllTalkFixData<2000>& BattleScenario() { return m_battleScenario; }
    CAllTalkFixData<500>& BattleGeneric() { return m_battleGeneric; }
    CAllTalkFixData<3000>& CampScenario() { return m_campScenario; }
    CAllTalkFixData<1000>& CampGeneric() { return m_campGeneric; }
    // The copies of the battle tables for the Latin-script languages.
    CAllTalkFixData<2000>& LatinBattleScenario() { return m_latinBattleScenario; }
    CAllTalkFixData<500>& LatinBattleGeneric() { return m_latinBattleGeneric; }

    // The line (kind, id) in the tables of the language; null for another kind or a
    // missing line. Battle lines of a Latin-script language come only from its copies.
    const CTalkFixDataCommon* GetTalk(std::uint32_t kind, std::int32_t id, bool latinScript) const;

private:
    CAllTalkFixData<2000> m_battleScenario;
    CAllTalkFixData<500> m_battleGeneric;
    CAllTalkFixData<3000> m_campScenario;
    CAllTalkFixData<1000> m_campGeneric;
    CAllTalkFixData<2000> m_latinBattleScenario;
    CAllTalkFixData<500> m_latinBattleGeneric;
};

// The line of the current text language; null without the manager.
const CTalkFixDataCommon* GetTalkRecord(std::uint32_t kind, std::int32_t id);
// The battle lines of kinds 0 and 1 by the current text language.
const CTalkFixDataCommon* GetBattleScenarioTalk(std::int32_t id);
const CTalkFixDataCommon* GetBattleGenericTalk(std::int32_t id);
