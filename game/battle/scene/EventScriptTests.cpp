// The completion tests a wait (opcode 66 or 67) applies to the command it names: true
// once the work that command started is over. Each test asks again from the world's
// state, so a command is never "done" on a guess.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventScriptOperands.h"
#include "game/battle/scene/EventScriptServices.h"

using eventscript::Arg;

namespace {

using Mgr = CGossipEventMgr;
using Cmd = EventCommand;

// The default test: a wait on an opcode with no test of its own passes at once.
bool DoneAlways(Mgr&, const Cmd&) { return true; }

// A missing unit or a negative actor id counts as not ready, so the wait holds until the unit
// exists and its actor's model is valid.
bool ActorReady(Mgr& m, const CArmy* unit) {
    return unit != nullptr && unit->GetActorId() >= 0 && m.Services().IsActorModelValid(unit->GetActorId());
}

// The opcode decides how the operands name the unit. The lookup runs afresh at each call, so a
// unit that appears later is found then. If the main character's number cannot be read, the answer
// is false and the wait goes on.
bool DoneUnitReady(Mgr& m, const Cmd& c) {
    std::int32_t main = 0, partner = 0;
    switch (c.GetOpcode()) {
    case 0:
    case 76:
        return m.GetMainCharacterNumber(&main, &partner) && ActorReady(m, m.FindEventFamilyUnit(main));
    case 1:
        return ActorReady(m, m.FindEventFamilyUnit(Arg(c, 0)));
    case 32:
    case 77:
        return m.GetMainCharacterNumber(&main, &partner) && ActorReady(m, m.FindEventFamilyUnit(partner));
    case 37:
        return ActorReady(m, m.FindEventMonsterUnit(Arg(c, 0)));
    case 75: {
        const std::int32_t kind = Arg(c, 0), id = Arg(c, 1);
        // For these two kinds a unit that is not there yet means "keep waiting", unlike an
        // unresolved kind 2 or 3 reference below, which ends the wait.
        if (kind == 0 || kind == 1) return ActorReady(m, m.FindEventUnit(kind, id));
        // A reference resolved through a spawn point or a register waits for a unit of
        // the same key; one that names nothing of either kind has nothing to wait for.
        const CArmy* found = kind == 2 ? m.FindSpawnPointUnit(id) : (kind == 3 ? m.FindUnit(3, id) : nullptr);
        if (found == nullptr) return true;
        // Only the key of the found unit is used: the search runs again over the event slots, so
        // the unit tested may be a different one from the unit found.
        if (found->IsFamily()) return ActorReady(m, m.FindEventUnit(0, found->GetKey().id));
        if (found->IsMonster()) return ActorReady(m, m.FindEventUnit(1, found->GetKey().id));
        return true;
    }
    default:
        return true;
    }
}

bool DoneTalkQueue(Mgr& m, const Cmd&) { return m.m_talkQueue.IsEmpty(); }
bool DoneTracks(Mgr& m, const Cmd&) { return m.m_moveTracks.GetCount() == 0; }

bool DoneFlyThrough(Mgr& m, const Cmd&) {
    IEventScriptServices& s = m.Services();
    // A requested type 2 that is not yet current must hold the wait, or it would end before the
    // flight begins. With current 0 and requested 2 the answer is false; with neither at 2 it is
    // true; with only the current at 2, IsFlyThroughDone decides.
    const bool requested = s.GetRequestedCameraType() == 2;
    if (s.GetCameraType() != 2 && !requested) return true;
    return !requested && s.IsFlyThroughDone();
}

bool DoneFade(Mgr& m, const Cmd&) {
    IEventScriptServices& s = m.Services();
    if (!s.HasScreenFade()) return true;
    return (s.IsFadeActiveA() ? s.GetFadeRemainingA() : s.GetFadeRemainingB()) <= 0.0f;
}

bool DoneMovie(Mgr& m, const Cmd&) {
    // The pending requests matter only under one of these three conditions; otherwise the wait
    // ends without looking at them.
    if (m.Services().IsBackReadActive() || m.m_pauseForPlayerAction != 0 || m.m_sceneBusy != 0) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        return env == nullptr || !env->HasRequests();
    }
    return true;
}

bool DoneNested(Mgr& m, const Cmd& c) {
    const std::int32_t i = Arg(c, 0);
    // The operand is an index into m_commands, so it is bounded before the read.
    if (i < 0 || i > 255) return true;
    const Cmd& inner = m.m_commands[i];
    // An inner command of opcode 27 would lead back into this test, so nesting stops at one level.
    if (inner.GetOpcode() > 140 || inner.GetOpcode() == 27) return true;
    const bool done = m.TestCommand(inner);
    // m_finished takes the inner result only here; the early returns above leave it as it was.
    m.m_finished = done ? 1 : 0;
    return done;
}

bool DoneWorldMapView(Mgr& m, const Cmd&) {
    IEventScriptServices& s = m.Services();
    return s.HasCameraManager() && s.GetCameraType() == 9;
}

bool DonePopup(Mgr& m, const Cmd&) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Scenario 5 does not wait for the popup, even while it is shown.
    return (env != nullptr && env->GetScenarioId() == 5) || !m.Services().IsPopupShown();
}

bool DoneNotice(Mgr& m, const Cmd&) { return m.Services().IsNoticeIdle(); }
bool DoneMessage(Mgr& m, const Cmd&) { return m.m_talkWindow.state == CTalkWindow::kIdle; }

// Waits for the music to come and go. While the id is queued the answer is false; once it has left
// the queue the answer stays false for as long as it is the target music, and turns true when the
// target is another id.
bool DoneMusic(Mgr& m, const Cmd& c) {
    const std::uint32_t id = m.ResolveMusicId(c.operands[0]);
    if (id >= 240) return true;
    for (std::int32_t i = 0; i < m.m_musicQueue.GetCount(); ++i) {
        if (m.m_musicQueue.Get(i).musicId == id) return false;
    }
    return m.Services().GetTargetBGMId() != id;
}

bool DoneShake(Mgr& m, const Cmd&) { return !m.Services().IsCameraShaking(); }

bool DoneActorGroup(Mgr& m, const Cmd&) {
    CBattle* battle = CBattle::GetInstance();
    // All ids are checked before anything else happens: one outside 0..315 ends the wait with no
    // unit removed.
    for (std::int32_t actor : m.m_actorGroup) {
        if (actor < 0 || actor >= 316) return true;
    }
    if (battle == nullptr) return true;
    // Every unit must carry flag 0x1000 before the first is removed, so the group leaves together.
    // This test therefore changes the battle on the call that returns true.
    for (std::int32_t actor : m.m_actorGroup) {
        const CArmy* unit = battle->GetActorArmy(static_cast<std::uint32_t>(actor));
        if (unit == nullptr || (unit->GetFlags() & 0x1000u) == 0) return false;
    }
    for (std::int32_t actor : m.m_actorGroup) {
        if (const CArmy* unit = battle->GetActorArmy(static_cast<std::uint32_t>(actor))) {
            m.Services().RemoveArmyUnit(unit->GetSlot());
        }
    }
    return true;
}

bool DoneMessagePanel(Mgr& m, const Cmd&) { return m.Services().IsMessagePanelIdle(); }

// The opcodes index the table unchecked, so each must be below CGossipEventMgr::kOpcodes.
void SetTests(EventScriptTest* t, std::initializer_list<int> opcodes, EventScriptTest test) {
    for (int op : opcodes) t[op] = test;
}

} // namespace

void InstallEventScriptTests(EventScriptTest* t) {
    // The default goes in first because the lines below overwrite single entries; run last, it
    // would wipe them out.
    for (std::uint32_t op = 0; op < CGossipEventMgr::kOpcodes; ++op) t[op] = DoneAlways;
    SetTests(t, {0, 1, 32, 37, 75, 76, 77}, DoneUnitReady);
    SetTests(t, {2}, DoneTalkQueue);
    SetTests(t, {8, 9, 19, 20, 21, 38, 39, 78, 79, 80, 114, 115, 116, 117, 118, 119, 120}, DoneTracks);
    SetTests(t, {10, 11, 12, 13, 14, 15, 16, 17, 18, 105, 106, 107}, DoneFlyThrough);
    SetTests(t, {22, 23}, DoneFade);
    SetTests(t, {24}, DoneMovie);
    SetTests(t, {27}, DoneNested);
    SetTests(t, {28}, DoneWorldMapView);
    SetTests(t, {29}, DonePopup);
    SetTests(t, {33}, DoneNotice);
    SetTests(t, {34}, DoneMessage);
    SetTests(t, {36}, DoneMusic);
    SetTests(t, {109}, DoneShake);
    SetTests(t, {113}, DoneActorGroup);
    SetTests(t, {121, 122, 123}, DoneMessagePanel);
}

// Clearing comes first, so an opcode that neither installer sets stays null. The wait entries are
// nulled after both installers, so whatever those put there is dropped.
void CGossipEventMgr::InstallHandlers() {
    for (EventScriptHandler& handler : m_execute) handler = nullptr;
    InstallEventCommandsI(m_execute);
    InstallEventCommandsII(m_execute);
    // The run loop handles the waits itself.
    m_execute[66] = m_execute[67] = m_execute[68] = nullptr;
    InstallEventScriptTests(m_tests);
}
