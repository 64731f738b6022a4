/*
 * Keeps a fixed harbour whose four docking links stand in for its state. Setup places it from its
 * group and notes each link's state; every step runs the ship base first and then logs the links
 * that differ from the last noted state. Requests, state queries and saved records all go through
 * the shared links object, with numbers 0 to 15 naming both a link and what is asked of it.
 */
#include "game/stage/GimmickHarbor.h"

#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/LogFile.h"

void CGimmickHarbor::InitFromData(SStageObjectGroup* data) {
    CGimmickShipBasic::InitFromData(data);
    state = 0;
    if (group != nullptr) {
        rotation = savedRotation = group->rotation;
        position = savedPosition = group->position;
    }
    // The states at setup become the baseline, so the first step logs only links that have changed
    // since then.
    for (std::uint32_t k = 0; k < SShipLinks::kLinks; ++k) m_logged[k] = links->links[k].state;
}

void CGimmickHarbor::Update(float dt) {
    CGimmickShipBasic::Update(dt);
    LogLinks();
}

// The harbour's state word never moves: the log follows its links instead.
void CGimmickHarbor::LogLinks() {
    for (std::uint32_t k = 0; k < SShipLinks::kLinks; ++k) {
        const std::uint32_t now = links->links[k].state;
        if (now == m_logged[k]) continue;
        LogPrintf(GetLog(), "Stage Gimmicks : harbour %d (type %d, id %d) link %u state %u -> %u\n", slotIndex, type, id, k,
                  m_logged[k], now);
        m_logged[k] = now;
    }
}

bool CGimmickHarbor::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    for (std::uint32_t k = 0; k < SShipLinks::kLinks; ++k) {
        const std::uint32_t s = links->links[k].state;
        // A link caught midway is recorded at the state it was heading for, so a record never
        // holds a half-done move.
        WriteGimmickWord(record, k, s == SShipLink::kLinking ? SShipLink::kLinked : s == SShipLink::kUnlinking ? SShipLink::kFree : s);
    }
    return true;
}

bool CGimmickHarbor::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    std::uint32_t words[SShipLinks::kLinks];
    for (std::uint32_t k = 0; k < SShipLinks::kLinks; ++k) words[k] = ReadGimmickWord(record, k);
    links->Load(words);
    return true;
}

bool CGimmickHarbor::IsInState(std::int32_t s) const {
    if (s < 0 || s > 15) return false;
    // Request 6 reads link 1 (6 / 4) and, with remainder 2, asks whether it is linked; request 7
    // asks whether the same link is free.
    const std::uint32_t link = links->links[s / 4].state;
    return s % 4 == 0 || s % 4 == 2 ? link == SShipLink::kLinked : link == SShipLink::kFree;
}

bool CGimmickHarbor::RequestState(std::int32_t s) {
    if (s < 0 || s > 15) return false;
    // Indexed by s % 4 and yields the link action: request 7 becomes action 3 on link 1.
    constexpr std::uint32_t kActions[4] = {2, 0, 1, 3};
    return links->Request(static_cast<std::uint32_t>(s / 4), kActions[s % 4]);
}
