#pragma once
// The battle environment: which battle or scene is played and under which rules, for
// the whole run. A flow builds a scenario set-up and the battle scene copies it in; the
// battle keeps its 64-bit flag word (changed through pending masks), a frame count, a
// countdown, the result and a short queue of movie requests here.
#include "game/data/BonusValues.h"
#include "game/data/EquipmentIds.h"
#include "game/data/UnitKey.h"
#include "game/main/Singleton.h"

#include <atomic>
#include <cstdint>

// One party member as it enters the battle.
struct S_SCENARIO_PARTY_RECORD {
    CUnitKey key;
    std::int32_t experience = 0;
    CEquipmentIds equipment{};
    CBonusValues bonuses;

    bool IsValid() const { return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0; }
};

struct S_BATTLE_SCENARIO_SETUP {
    static constexpr std::uint32_t kPartySlots = 4;

    std::int32_t scenarioId = -1;
    std::int32_t entryMode = -1;
    std::int32_t scenarioWord30 = 0;
    std::int32_t stageId = -1;
    // The row (0..7) of the stage's environment presets (its time of day and weather) the
    // battle starts on; the flows' set-ups name row 0.
    std::int32_t environmentPreset = 0;
    std::int32_t musicId = -1;
    // 0 a scene without combat (town, camp).
    std::int32_t sceneType = 0;
    std::int32_t partySizeValue = 0;
    std::int32_t seed = 0;
    std::int32_t started = 0;
    std::int64_t reservedLong = -1;
    S_SCENARIO_PARTY_RECORD party[kPartySlots];
    std::uint8_t ratesActive = 0;
    std::int32_t experienceBonusPercent = 0;
    std::int32_t goldBonusPercent = 0;
    std::int32_t rewardTableOverride = 0;

    void Reset();
    // False for an id above 499 or one the scenario table does not hold.
    bool SetScenario(std::int32_t id);
    // The story and challenge flows: the scenario, its entry mode and scene type, and
    // the saved party's members but those the scenario places as its own units.
    bool SetupFromScenario(std::int32_t id, std::int32_t entryMode);
    // The town and camp scenes: one party member.
    bool SetupSingleMember(std::int32_t id, std::int32_t familyId);
    bool IsValid() const { return static_cast<std::uint32_t>(scenarioId) < 500 && static_cast<std::uint32_t>(stageId) < 150; }
    std::uint32_t CountPartyMembers() const;
};

// A movie request: {movie number, three option bytes}; the fill value is {-1, 0, 0, 0}.
struct SBattleMovieRequest {
    std::int32_t movie = -1;
    std::uint8_t options[3] = {};
};

class CBattleEnv : public SystemHeapObject {
public:
    static constexpr std::uint32_t kMaxRequests = 3;
    // Units do not count their idle and gauge timers, the frame count stands.
    static constexpr std::uint64_t kTimeStopMask = (1ull << 19) | (1ull << 20) | (1ull << 22) | (1ull << 23) |
                                                   (1ull << 35) | (1ull << 36) | (1ull << 37) | (1ull << 38) |
                                                   (1ull << 40) | (1ull << 51) | (1ull << 52);

    CBattleEnv() { Reset(); }
    virtual ~CBattleEnv() = default;

    // Lives for the whole run: start-up creates it in the system heap and teardown
    // destroys it. Tests may install an environment of their own with SetInstance,
    // which Destroy never deletes.
    static CBattleEnv* GetInstance() { return s_instance; }
    static void SetInstance(CBattleEnv* env) {
        s_instance = env;
        s_created = false;
    }
    static bool Exists() { return s_instance != nullptr; }
    // A failed allocation leaves it absent; the next Create tries again.
    static void Create() {
        if (s_instance != nullptr) return;
        s_instance = new CBattleEnv;
        s_created = s_instance != nullptr;
    }
    static void Destroy() {
        if (s_created) delete s_instance;
        s_instance = nullptr;
        s_created = false;
    }

    void Reset();
    void Term() { Reset(); }
    // Ignored for a scenario or stage out of range or a scenario the table lacks.
    void SetScenarioSetup(const S_BATTLE_SCENARIO_SETUP& setup);
    const S_BATTLE_SCENARIO_SETUP& GetSetup() const { return m_setup; }
    // The set-up taken as it is, without asking the scenario table.
    void SetScenarioSetupUnchecked(const S_BATTLE_SCENARIO_SETUP& setup) { m_setup = setup; }
    void BeginBattle();

    // The word and its masks are read from the main thread while the stepping thread
    // posts and applies: each access is one atomic operation.
    std::uint64_t GetFlags() const { return m_flags.load(std::memory_order_acquire); }
    void SetFlags(std::uint64_t flags) { m_flags.store(flags, std::memory_order_release); }
    bool IsBattleFlagSet(std::uint32_t bit) const { return bit < 64 && ((GetFlags() >> bit) & 1u) != 0; }
    // The flag byte after the pending masks: bit 2 holds 158 free actor indices back
    // from ordinary units, bit 3 forbids conditions to grow player 0's value.
    bool IsActorReserveSet() const { return (m_flagByte & 4u) != 0; }
    void SetActorReserve(bool set) { m_flagByte = static_cast<std::uint8_t>(set ? m_flagByte | 4u : m_flagByte & ~4u); }
    bool IsConditionGrowthForbidden() const { return (m_flagByte & 8u) != 0; }
    void SetConditionGrowthForbidden(bool set) {
        m_flagByte = static_cast<std::uint8_t>(set ? m_flagByte | 8u : m_flagByte & ~8u);
    }
    void RequestSetFlags(std::uint64_t mask) { m_setMask.fetch_or(mask, std::memory_order_acq_rel); }
    void RequestClearFlags(std::uint64_t mask) { m_clearMask.fetch_or(mask, std::memory_order_acq_rel); }
    std::uint64_t GetPendingSetMask() const { return m_setMask.load(std::memory_order_acquire); }
    std::uint64_t GetPendingClearMask() const { return m_clearMask.load(std::memory_order_acquire); }
    // A bit both set and cleared ends clear.
    void ApplyFlagMasks();
    // One battle step of frameStep sixtieths, while the real-time updater runs.
    void CountFrame(std::int32_t frameStep, bool updaterRunning);
    std::uint32_t GetFrameCount() const { return m_frameCount; }
    std::int32_t GetCountdown() const { return m_countdown; }
    void SetCountdown(std::int32_t frames) { m_countdown = frames < -1 ? -1 : frames; }
    std::uint32_t GetTraits() const { return m_traits; }

    // Results 0..5, only the first one: the first call (even with a code of 6 or more)
    // also has player 0's record note how the battle ended, and a finished battle
    // (1..4) counts once in the play record under the story's progress byte.
    void SetBattleResult(std::int32_t result);
    std::int32_t GetResult() const { return m_result; }
    bool HasResult() const { return static_cast<std::uint32_t>(m_result) < 6; }

    bool PushRequest(const SBattleMovieRequest& request);
    bool HasRequests() const { return m_requestCount != 0; }
    std::uint32_t GetRequestCount() const { return m_requestCount; }
    // The first pending request, taken out of the queue; the fill value when none.
    SBattleMovieRequest PopRequest();

    // The save data's unlocked gauge level, raised to 2 in scenario 65 and 4 in
    // scenario 67, within the five levels a unit's table holds.
    std::int32_t GetMaxGaugeLevel() const;
    std::int32_t GetSavedGaugeLevel() const;
    // The stones' story mode: their progress bit (10) or scenario 69, battle flag 25
    // clear and at least one stone activated in the running battle.
    bool IsStoryModeB() const;
    // The stones' story mode without the count of activated markers.
    bool IsStoryModeC() const;
    bool IsNonCombatScene() const {
        return m_setup.sceneType == 0 || m_setup.scenarioId == 5 || m_setup.scenarioId == 45;
    }
    bool IsCombatScene() const { return m_setup.sceneType != 0; }
    // Story play with the party's rescue: the save's story flag 0x800, a combat set-up
    // (word 30) and none of the scenarios 42, 65, 67 and 69.
    bool IsStoryModeA() const;
    bool IsBattleFlag34Set() const { return IsBattleFlagSet(34); }
    // The key of the party record in the slot, the none key otherwise.
    CUnitKey GetPartySlotKey(std::uint32_t partySlot) const;
    const S_SCENARIO_PARTY_RECORD* GetPartyRecord(std::uint32_t partySlot) const {
        return partySlot < S_BATTLE_SCENARIO_SETUP::kPartySlots ? &m_setup.party[partySlot] : nullptr;
    }

    // The scene type the actor layer reads (0: no combat set-up).
    std::uint32_t GetScenarioSetupWord() const { return static_cast<std::uint32_t>(m_setup.sceneType); }
    void SetScenarioSetupWord(std::uint32_t word) { m_setup.sceneType = static_cast<std::int32_t>(word); }
    std::uint8_t GetModeByte() const { return m_modeByte; }
    void SetModeByte(std::uint8_t mode) { m_modeByte = mode; }
    std::int32_t GetScenarioId() const { return m_setup.scenarioId; }
    void SetScenarioId(std::int32_t id) { m_setup.scenarioId = id; }
    std::int32_t GetStageId() const { return m_setup.stageId; }
    void SetStageId(std::int32_t id) { m_setup.stageId = id; }

    std::uint8_t GetFlagByte() const { return m_flagByte; }
    // The byte whole: the stage reads its bit values 2 and 4 together (detail, ship hold).
    void SetFlagByte(std::uint8_t value) { m_flagByte = value; }
    void MergeFlags(std::uint64_t mask) { m_flags.fetch_or(mask, std::memory_order_acq_rel); }
    void ClearFlagBits(std::uint64_t mask) { m_flags.fetch_and(~mask, std::memory_order_acq_rel); }
    // The paragraphs' script counter.
    void CountScript() { ++m_count; }
    std::int32_t GetScriptCount() const { return m_count; }

private:
    static inline CBattleEnv* s_instance = nullptr;
    static inline bool s_created = false;

    S_BATTLE_SCENARIO_SETUP m_setup;
    std::atomic<std::uint64_t> m_flags{0};
    std::atomic<std::uint64_t> m_setMask{0};
    std::atomic<std::uint64_t> m_clearMask{0};
    std::uint32_t m_traits = 0;
    std::uint32_t m_frameCount = 0;
    std::int32_t m_countdown = -1;
    std::int32_t m_count = 0;
    std::int32_t m_reservedId = -1;
    std::uint8_t m_flagByte = 0;
    std::int32_t m_result = -1;
    SBattleMovieRequest m_requests[kMaxRequests];
    std::uint32_t m_requestCount = 0;
    std::uint8_t m_modeByte = 0;
};

// The environment's answers for code that may run without one: each answers its none
// value then (no flags, no result, word -1, no party record).
std::uint64_t GetBattleEnvFlags();
// Bit 0 or 3 of the flag byte after the pending masks.
bool IsBattleEnvFlagByteBit(std::uint32_t bit);
void MergeBattleEnvFlags(std::uint64_t mask);
// The frame count in whole seconds.
std::int32_t GetBattleElapsedSeconds();
bool IsBattleResultFirst();
bool IsBattleResultRecorded();
bool IsBattleResultOneToFour();
// The set-up's scene type is 4 or 7.
bool IsBattleScenarioKind4Or7();
// The set-up's fourth word, the stage.
std::int32_t GetBattleSetupFourthWord();
const S_SCENARIO_PARTY_RECORD* GetBattleSetupPartyRecord(std::uint32_t partySlot);
