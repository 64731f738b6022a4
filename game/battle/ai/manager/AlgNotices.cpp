/*
 * Delivers messages from actor code to the armies' AI. PostAlgNotice chooses the moment: on the
 * algo update thread a notice goes straight to ApplyNotice, otherwise it waits in the running
 * job's queue until Apply drains the queues. ApplyNotice then dispatches on the kind, to a notify
 * service or to an army of the manager. Apply and Clear touch the counters of every job without a
 * lock, so they must not overlap with a Push.
 */
#include "game/battle/ai/manager/AlgNotices.h"

#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/manager/AlgServices.h"
#include "game/main/Main.h"

namespace {

// Read when the notice is applied: no job steps the attacker then.
bool IsMarkedAttacker(const CVeskDataBase* actor) {
    // A missing actor yields -1, which matches neither kind and so counts as unmarked.
    const std::int32_t kind = actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
    return kind == 9 || kind == 10;
}

void ApplyNotice(const SAlgNotice& notice) {
    switch (notice.kind) {
    case SAlgNotice::kAttack: {
        const CVeskDataBase* attacker = GetActorById(static_cast<std::int32_t>(notice.sourceActor));
        // The attacker is looked up when the notice is applied, so it may be gone by then; the
        // attack is still reported, with both derived flags false.
        const bool noHitEvent = attacker != nullptr && hitrules::NodeAttribute(attacker->GetActionModule(), 12);
        NotifyAttack(notice.sourceActor, notice.targetActor, notice.strong != 0, IsMarkedAttacker(attacker), noHitEvent);
        break;
    }
    case SAlgNotice::kBreakOff: NotifyBreakOff(notice.sourceActor, notice.targetActor); break;
    case SAlgNotice::kResetEvent: RaiseResetEventForActor(notice.targetActor); break;
    case SAlgNotice::kHitMarkEvent: RaiseHitMarkEventForActor(notice.targetActor); break;
    case SAlgNotice::kAlert: NotifyAlert(notice.sourceActor, notice.alertKind); break;
    case SAlgNotice::kRecordFlag:
        if (CAlgManager* ai = GetAlgManager())
            if (CAlgArmy* army = ai->GetArmy(notice.targetActor)) army->MarkFlag(26);
        break;
    case SAlgNotice::kOrder:
        if (CAlgManager* ai = CAlgManager::GetInstance()) {
            // A negative order is dropped here, because the cast below would turn it into a huge
            // unsigned one.
            if (CAlgArmy* army = ai->GetArmy(notice.sourceActor); army != nullptr && notice.order >= 0)
                army->IssueOrderOnUnit(static_cast<std::uint32_t>(notice.order), notice.targetActor, notice.strong != 0);
        }
        break;
    }
}

} // namespace

// False covers both refusals, but only a full queue raises a drop counter; a bad job index leaves
// no trace.
bool CAlgNoticeQueues::Push(std::uint32_t job, const SAlgNotice& notice) {
    if (job >= kJobs) return false;
    if (m_counts[job] >= kCapacity) {
        // Summed into the total at the join, where no job writes.
        ++m_droppedByJob[job];
        return false;
    }
    m_notices[job][m_counts[job]++] = notice;
    return true;
}

void CAlgNoticeQueues::Apply() {
    for (std::uint32_t job = 0; job < kJobs; ++job) {
        // An applied notice may post no other: the services act on the armies only.
        for (std::uint32_t i = 0; i < m_counts[job]; ++i) ApplyNotice(m_notices[job][i]);
        m_applied += m_counts[job];
        m_counts[job] = 0;
        m_dropped += m_droppedByJob[job];
        m_droppedByJob[job] = 0;
    }
}

void CAlgNoticeQueues::Clear() {
    // Waiting notices are discarded unapplied, and so are drops not yet summed; the applied and
    // dropped totals keep their values.
    for (std::uint32_t job = 0; job < kJobs; ++job) m_counts[job] = m_droppedByJob[job] = 0;
}

std::uint32_t CAlgNoticeQueues::GetPending() const {
    std::uint32_t n = 0;
    for (std::uint32_t count : m_counts) n += count;
    return n;
}

void PostAlgNotice(const SAlgNotice& notice) {
    CAlgManager* ai = GetAlgManager();
    // With no manager there is no queue to wait in, so the notice is discarded and not counted.
    if (ai == nullptr) return;
    // Outside a job pass the stepping thread is the one caller: job 0's queue is its own.
    if (IsAlgoUpdateThread()) {
        ApplyNotice(notice);
        return;
    }
    const std::int32_t job = GetRunningActorJob();
    (void)ai->m_notices.Push(job < 0 ? 0u : static_cast<std::uint32_t>(job), notice);
}
