#include "game/battle/scene/EventManagers.h"

#include "game/battle/scene/EventScriptGameServices.h"
#include "game/battle/scene/EventScriptServices.h"

CGossipEventMgr::CGossipEventMgr()
    : m_effects(0xFFFFFFFFu), m_moveTracks(EventMoveTrack{}), m_requests(EventScriptRequest{}),
      m_musicQueue(EventMusicEntry{}), m_idleMotions(EventIdleMotionGroup{}), m_deferredSpawns(EventDeferredSpawn{}),
      m_services(&GetGameEventScriptServices()) {
    InitializeParts();
}

CGossipEventMgr::~CGossipEventMgr() {
    CloseSkipYesNo();
    m_skipYesNo.Terminate();
    m_skipWindow.Term();
    CloseQuestion();
    m_questionWindow.Terminate();
    m_talkWindow.Term();
    m_container.Release();
}

void CGossipEventMgr::InitializeParts() {
    // Every list lies inside the manager: nothing is taken per script or per frame.
    m_complete = m_effects.Init(kEffects, 0xFFFFFFFFu, m_effectBlock) &&
                 m_moveTracks.Init(kMoveTracks, EventMoveTrack{}, m_trackBlock) &&
                 m_requests.Init(kRequests, EventScriptRequest{}, m_requestBlock) &&
                 m_musicQueue.Init(kMusic, EventMusicEntry{}, m_musicBlock) &&
                 m_idleMotions.Init(kIdleGroups, EventIdleMotionGroup{}, m_idleBlock) &&
                 m_deferredSpawns.Init(kDeferredSpawns, EventDeferredSpawn{}, m_spawnBlock);
    InstallHandlers();
    for (std::uint32_t& slot : m_savedNamedUnits) slot = kNoUnit;
    ResetRunState();
    (void)LoadContainer();
    // Both answers come back through the windows' notify as the chosen entry's value
    // (0 yes, 1 no) or -1 for a cancel.
    m_questionWindow.InitializeIn(m_questionElements);
    m_questionWindow.SetNotify(this, [](void* owner) {
        auto* manager = static_cast<CGossipEventMgr*>(owner);
        manager->OnChoiceAnswered(manager->m_questionWindow.result);
    });
    m_skipYesNo.InitializeIn(m_skipYesNoElements);
    m_skipYesNo.SetNotify(this, [](void* owner) {
        auto* manager = static_cast<CGossipEventMgr*>(owner);
        manager->OnSkipAnswered(manager->m_skipYesNo.result);
    });
    m_skipYesNo.SetFrameSkip(true);
    m_enabled = 1;
}

void CGossipEventMgr::SetServices(IEventScriptServices* services) {
    m_services = services != nullptr ? services : &GetGameEventScriptServices();
}

bool CGossipEventMgr::LoadContainer() {
    m_container.Release();
    // Only the table: a script is read when it starts.
    return m_container.LoadIndex(0, kScriptFile, nullptr);
}

bool CGossipEventMgr::AttachContainer(void* bytes, std::uint64_t length) {
    m_container.Release();
    // Attach answers the byte order, not success: the count tells whether a table is there.
    (void)m_container.Attach(0, bytes, length);
    return m_container.GetCountHeld() != 0;
}

namespace {

bool (*g_townManagerExists)() = nullptr;

} // namespace

void SetTownManagerExistsQuery(bool (*exists)()) { g_townManagerExists = exists; }

bool IsGossipOrTownManagerPresent() {
    return CGossipEventMgr::Exists() || (g_townManagerExists != nullptr && g_townManagerExists());
}
