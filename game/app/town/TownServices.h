#pragma once
// What the town rules use of the battle world, the battle scene, the head-up display,
// the in-game 2D and the stage. The running battle scene installs them; while none are
// installed there is no battle: no units, no scripts, no notices, a flat field.
// Each entry is named after the service it stands for.
#include <cstdint>

struct CUnitKey;

constexpr std::uint32_t kTownNoUnit = 536;  // a unit slot of CBattle
constexpr std::uint32_t kTownNoActor = 316; // an actor index
constexpr std::uint32_t kTownNpcSlots = 100;

struct STownServices {
    // CBattle and its units.
    std::uint32_t (*getTownNpcUnit)(std::uint32_t npcSlot);              // kTownNoUnit when none
    void (*setTownNpcUnit)(std::uint32_t npcSlot, std::uint32_t unitSlot);
    std::int32_t (*getUnitFamilyId)(std::uint32_t unitSlot);             // GetUnitFamilyId
    bool (*findFamilyKey)(std::int32_t familyId, CUnitKey* key);          // CUnitTypeManager::FindFamilyKey
    std::uint32_t (*createUnit)(const CUnitKey& key, const float* position, float angleDegrees); // kTownNoUnit on failure
    bool (*getUnitPosition)(std::uint32_t unitSlot, float* position);
    void (*setUnitPosition)(std::uint32_t unitSlot, const float* position);
    std::uint32_t (*getUnitActor)(std::uint32_t unitSlot);               // kTownNoActor when none
    void (*setRouteTarget)(std::uint32_t unitSlot, std::uint32_t target);
    void (*setVillagerIdleMotion)(std::uint32_t unitSlot, std::int32_t motion); // SetVillagerIdleMotion
    // The battle scene.
    void (*queueTalkChain)(std::int32_t table, std::int32_t talk);     // QueueTalkChain
    void (*startGossipEvent)(std::int32_t script, bool fromTalk, std::int32_t variant); // CGossipEventMgr
    std::uint32_t (*getGossipCharacters)(std::int32_t* ids, std::uint32_t capacity);
    std::int32_t (*getParagraphState)();                               // CParagraphManager
    // The head-up display, the play log, the in-game 2D and the stage.
    void (*queueHudNotice)(std::int32_t notice);                       // QueueHudNotice
    std::int32_t (*getPlayLogId)();                                    // CUIPlayLog
    void (*showMarker)(std::int32_t marker);                           // ShowMarker
    void (*hideMarker)(std::int32_t marker);                           // HideMarker
    float (*getFieldHeight)(float x, float z);                         // CStageManager::GetHeightfieldHeight
    // The actors.
    bool (*getActorLocation)(std::uint32_t actor, float* position, float* yaw);
    void (*setActorLocation)(std::uint32_t actor, const float* position, float yaw); // SetActorLocation
    std::int32_t (*getActorCurrentNodeId)(std::uint32_t actor);                      // GetActorCurrentNodeId
};

// The play log's current id as the town rules compare it: the battle the story runs
// next (CUIPlayLog::nextBattleId), -1 without a play log. What an installer puts into
// getPlayLogId.
std::int32_t GetTownPlayLogId();

// Null uninstalls. The record is not copied: it must outlive its installation.
void SetTownServices(const STownServices* services);
const STownServices* GetTownServices();
