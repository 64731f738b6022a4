// Town characters: family members placed as town NPCs, the two NPCs that walk back
// home when they reach a motion node, and the lists the town prepares in advance.
#include "game/battle/BattleSetting.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/UnitKey.h"
#include "source/system/FrameStep.h"

namespace {

// Town NPC slots whose angle is kept, in the order of the angle members.
constexpr std::int32_t kTownAngleSlots[] = {39, 40, 41, 17, 42, 43, 44, 45, 46, 33};
constexpr std::int32_t kTownNpc38 = 38;
constexpr std::int32_t kTownFollowSlotA = 43;
constexpr std::int32_t kTownFollowSlotB = 88;
constexpr float kTownFollowFrames = 60.0f;
constexpr std::uint64_t kTownFollowBHeld = 0x180000;

} // namespace

// Places a family member in an NPC slot unless the slot is already taken. The slot is marked
// placed only at the very end, so a call that fails earlier leaves it free for another try.
// Finding the key and creating the unit are required services; the unit registration and the idle
// motion are skipped when their service is null.
void CTownManager::SpawnTownCharacter(std::int32_t family, float x, float y, float z, std::int32_t angle, std::int32_t slot,
                                      std::int32_t motion) {
    const STownServices* s = GetTownServices();
    // The slot range has to be tested before m_placed is read with it.
    if (family < 0 || family >= 100 || slot < 0 || slot >= static_cast<std::int32_t>(kTownNpcSlots) || m_placed[slot] != 0) return;
    if (s == nullptr || s->findFamilyKey == nullptr || s->createUnit == nullptr) return;
    CUnitKey key;
    if (!s->findFamilyKey(family, &key)) return;
    const float position[3] = {x, y, z};
    const std::uint32_t unit = s->createUnit(key, position, static_cast<float>(angle));
    if (unit >= kTownNoUnit) return;
    if (s->setTownNpcUnit != nullptr) s->setTownNpcUnit(static_cast<std::uint32_t>(slot), unit);
    if (IsBattleSettingInactive() && s->setVillagerIdleMotion != nullptr) s->setVillagerIdleMotion(unit, motion >= 0 && motion <= 7 ? motion : 0);
    // The position in the table is the index of the stored angle: slot 39 fills m_specialAngles[0]
    // and slot 17 fills m_specialAngles[3].
    for (std::uint32_t i = 0; i < sizeof kTownAngleSlots / sizeof kTownAngleSlots[0]; ++i)
        if (kTownAngleSlots[i] == slot) m_specialAngles[i] = angle;
    if (slot == kTownNpc38) m_npc38 = {unit, angle, 0};
    const float home[4] = {x, y, z, 1.0f};
    if (slot == kTownFollowSlotA) {
        // The reset comes before the home is copied, since it overwrites the home as well as
        // ending a move in progress.
        ResetFollow(m_followA, true);
        for (std::uint32_t i = 0; i < 4; ++i) m_followA.home[i] = home[i];
    }
    if (slot == kTownFollowSlotB) {
        ResetFollow(m_followB, true);
        for (std::uint32_t i = 0; i < 4; ++i) m_followB.home[i] = home[i];
    }
    m_placed[slot] = 1;
}

// Puts a follower at rest: a timer of kFollowIdle keeps StepFollow from moving it, and both node
// fields go back to -1. With clearY false the home's height keeps its old value.
void CTownManager::ResetFollow(FollowRecord& follow, bool clearY) {
    follow.home[0] = 0.0f;
    if (clearY) follow.home[1] = 0.0f;
    follow.home[2] = 0.0f;
    follow.home[3] = 1.0f;
    follow.targetNode = -1;
    follow.lastNode = -1;
    follow.stepX = -1.0f;
    follow.stepZ = -1.0f;
    follow.timer = kFollowIdle;
}

void CTownManager::ResetFollowA() { ResetFollow(m_followA, false); }

void CTownManager::ResetFollowB() { ResetFollow(m_followB, true); }

// Takes three floats and sets the fourth itself. Any move under way stops here, because its steps
// were worked out for the old home.
void CTownManager::SetFollowB(const float* home) {
    ResetFollowB();
    for (std::uint32_t i = 0; i < 3; ++i) m_followB.home[i] = home[i];
    m_followB.home[3] = 1.0f;
}

// Carries on a move that is running, then checks whether the actor has just come to the target
// node and, if so, prepares the move home. The result is true only in the call that prepares it,
// not while the NPC is moving or when it arrives.
bool CTownManager::StepFollow(FollowRecord& follow, std::uint32_t npcSlot) {
    const STownServices* s = GetTownServices();
    if (s == nullptr || s->getTownNpcUnit == nullptr || s->getUnitActor == nullptr || s->getActorLocation == nullptr) return false;
    const std::uint32_t unit = s->getTownNpcUnit(npcSlot);
    if (unit >= kTownNoUnit) return false;
    const std::uint32_t actor = s->getUnitActor(unit);
    if (actor >= kTownNoActor) return false;
    float position[3] = {};
    float yaw = 0.0f;
    if (!s->getActorLocation(actor, position, &yaw)) return false;
    // The timer grows by the frame step, while the position moves by one fixed step per call.
    if (follow.timer < kFollowIdle) {
        follow.timer += static_cast<std::int32_t>(GetFrameStep());
        position[0] += follow.stepX;
        position[2] += follow.stepZ;
        if (s->setActorLocation != nullptr) s->setActorLocation(actor, position, yaw);
    }
    const std::int32_t node = s->getActorCurrentNodeId != nullptr ? s->getActorCurrentNodeId(actor) : -1;
    // Only a change of node counts, so an actor standing on the target node does not start the
    // move again each frame. Without the node service the node reads as -1.
    if (node == follow.lastNode) return false;
    follow.lastNode = node;
    if (node != follow.targetNode) return false;
    // Splits the way home into 60 equal steps, measured from the position after this call's own
    // step. From x = 0 to a home at x = 120 that gives 2.0 per call. The height is not part of the
    // move.
    follow.stepX = (follow.home[0] - position[0]) / kTownFollowFrames;
    follow.stepZ = (follow.home[2] - position[2]) / kTownFollowFrames;
    // Setting the timer to zero takes it out of the idle state; the moving itself begins with the
    // next call.
    follow.timer = 0;
    return true;
}

bool CTownManager::UpdateFollows() {
    const bool a = StepFollowA();
    // While the second follower is held, the first one alone decides the result.
    if (TestBattleSettingFlags(kTownFollowBHeld)) return a;
    // Stored before the results are combined: written directly behind the && it would be skipped
    // whenever the first follower returns false.
    const bool b = StepFollowB();
    return a && b;
}

// Returns true only when the family is new to the list; a repeat, an id outside 0 to 99 and a full
// list all give false.
bool CTownManager::AddFamily(std::int32_t family) {
    if (family < 0 || family >= 100 || m_familyCount >= kListCapacity) return false;
    for (std::uint32_t i = 0; i < m_familyCount; ++i)
        if (m_families[i] == family) return false;
    m_families[m_familyCount++] = family;
    return true;
}

// Fills the family list from the town triggers when it is empty; otherwise the stored list is
// returned as it stands. A scan that finds nothing leaves it empty, so the next call scans again.
// The pointer leads to the manager's own array.
const std::int32_t* CTownManager::CollectSpawnFamilies(std::uint32_t* count) {
    const CAllTownEventData* triggers = CAllTownEventData::GetInstance();
    const CAllTownEffectData* actions = CAllTownEffectData::GetInstance();
    const CGameSaveData* block = GetCurrentGameData();
    if (m_familyCount == 0 && triggers != nullptr && block != nullptr) {
        m_mode = 1;
        bool seen[256] = {};
        for (const CTownEventData& t : *triggers) {
            // The first trigger that passes settles its progress slot, and later ones for that
            // slot are skipped. A trigger that fails its window or conditions leaves the slot open
            // for the next. The range test also keeps the index inside seen.
            if (t.progressSlot < 0 || t.progressSlot > 255 || seen[t.progressSlot]) continue;
            if (!TriggerInWindow(t.progressSlot, t.lowestValue, t.endValue) || !EvaluateConditionSet(t.conditionGroup)) continue;
            if (t.effectGroup != -1 && actions != nullptr) {
                for (std::uint16_t row : m_index.Actions(t.effectGroup)) {
                    const CTownEffectData* a = actions->GetByIndex(row);
                    if (a->kind == 2) AddFamily(a->arguments[0]);
                    if (a->kind == 6) AddFamily(block->protagonistChoice != 0 ? 0 : 11);
                }
            }
            seen[t.progressSlot] = true;
        }
    }
    if (count != nullptr) *count = m_familyCount;
    return m_families;
}

// Builds the list once, gossip characters first and then the collected families, without repeats.
// Families count only if CollectSpawnFamilies ran before: once this list holds an entry, later
// additions to the families no longer reach it.
const std::int32_t* CTownManager::GetTownCharacters(std::uint32_t* count) {
    if (m_townCharacterCount == 0) {
        const auto add = [this](std::int32_t id) {
            if (m_townCharacterCount >= kListCapacity) return;
            for (std::uint32_t i = 0; i < m_townCharacterCount; ++i)
                if (m_townCharacters[i] == id) return;
            m_townCharacters[m_townCharacterCount++] = id;
        };
        const STownServices* s = GetTownServices();
        if (s != nullptr && s->getGossipCharacters != nullptr) {
            std::int32_t ids[kListCapacity];
            const std::uint32_t n = s->getGossipCharacters(ids, kListCapacity);
            // The second bound keeps the loop inside ids even if the service reports more
            // characters than the buffer holds.
            for (std::uint32_t i = 0; i < n && i < kListCapacity; ++i) add(ids[i]);
        }
        for (std::uint32_t i = 0; i < m_familyCount; ++i) add(m_families[i]);
    }
    if (count != nullptr) *count = m_townCharacterCount;
    return m_townCharacters;
}

// Adds to the caller's list rather than starting a new one: count is read as the number of ids
// already present and must be set beforehand. The array needs room for kGossipCapacity entries.
void CTownManager::CollectGossipEvents(std::int32_t* out, std::uint32_t* count) {
    const CAllTownEventData* triggers = CAllTownEventData::GetInstance();
    const CAllTownEffectData* actions = CAllTownEffectData::GetInstance();
    const CGameSaveData* block = GetCurrentGameData();
    const CStoryAdvanceMgr* story = CStoryAdvanceMgr::GetInstance();
    if (out == nullptr || count == nullptr || triggers == nullptr || actions == nullptr || block == nullptr) return;
    if (*count > kGossipCapacity) *count = kGossipCapacity;
    for (const CTownEventData& t : *triggers) {
        if (t.progressSlot < 0 || t.progressSlot > 255) continue;
        const std::int32_t label = block->storyProgress[t.progressSlot].value;
        const std::int32_t found = story != nullptr ? story->FindConditionLabel(static_cast<std::uint32_t>(t.progressSlot), 0, -1) : -1;
        // With no further condition label the upper limit becomes 0xFFFF, so a trigger is not held
        // back for starting too late.
        const std::int32_t next = found < 0 ? 0xFFFF : static_cast<std::uint16_t>(found);
        // Keeps triggers whose range touches the stretch from the current label to the next one.
        // With label 10 and next 20, a range of 15 to 30 passes; one starting at 21 is too late,
        // and one ending at 10 is already over.
        if (!(t.lowestValue <= next && t.endValue > label) || t.effectGroup == -1) continue;
        for (std::uint16_t row : m_index.Actions(t.effectGroup)) {
            const CTownEffectData* a = actions->GetByIndex(row);
            if (a->kind != 1) continue;
            bool known = false;
            // The search covers the ids the caller brought along too, so those are not added
            // twice.
            for (std::uint32_t i = 0; i < *count && !known; ++i) known = out[i] == a->arguments[0];
            if (known) continue;
            if (*count >= kGossipCapacity) return;
            out[(*count)++] = a->arguments[0];
        }
    }
}
