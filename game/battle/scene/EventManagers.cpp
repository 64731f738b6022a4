#include "game/battle/scene/EventManagers.h"

CGossipEventMgr::CGossipEventMgr()
    : m_records(SGossipRecord{-1, {0, 0, 0, 0, 0}, -1, 0}),
      m_talks(SGossipTalkEntry{-1, 0, -1}),
      m_indexPairs(SGossipIndexPair{-1, -1}),
      m_indices(-1),
      m_placements(SGossipPlacement{-1, 1.0f, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}) {
    // Each part is built only after the one before it: a failure leaves the later ones
    // without a block, and the destructor frees what was taken.
    m_complete = m_records.Init(kRecords, m_records.GetNone()) && m_talks.Init(kTalks, m_talks.GetNone()) &&
                 m_indexPairs.Init(kIndexPairs, m_indexPairs.GetNone()) && m_indices.Init(kIndices, -1) &&
                 m_placements.Init(kPlacements, m_placements.GetNone());
    for (EventCommand& event : m_events) ResetEventCommand(event);
    if (!m_complete) return;
    m_records.Clear();
    m_talks.Clear();
    m_indexPairs.Clear();
    m_indices.Clear();
    m_placements.Clear();
}

bool CGossipEventMgr::IsEventFinished() { return m_runState == 0; }

void CGossipEventMgr::Update() {}

bool CGossipEventMgr::RequestScript(std::uint32_t, std::uint8_t, std::uint32_t) { return false; }

bool CGossipEventMgr::ClearRequests() { return true; }

void CGossipEventMgr::BeginSkipConfirmation(std::int32_t) {}

namespace {

bool (*g_townManagerExists)() = nullptr;

} // namespace

void SetTownManagerExistsQuery(bool (*exists)()) { g_townManagerExists = exists; }

bool IsGossipOrTownManagerPresent() {
    return CGossipEventMgr::Exists() || (g_townManagerExists != nullptr && g_townManagerExists());
}
