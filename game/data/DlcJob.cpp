/*
 * Runs one background pass over the downloadable packages, through static entry points that share
 * a single job object. Create has to come before Start, which launches ThreadMain; that calls the
 * platform object's Run and stores the outcome in the atomic state. Poll joins the thread once the
 * outcome is visible, and Terminate undoes Create.
 */
#include "game/data/DlcJob.h"

#include "engine/core/Resource.h"
#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "game/data/DlcMgr.h"
#include "source/system/DownloadContent.h"

namespace {

// The platform's path handling keeps several path buffers on the stack per call: a
// 32 KiB stack overflows inside the first package's file query.
constexpr std::uint64_t kDlcJobStackBytes = 512 * 1024;
constexpr std::uint32_t kDlcJobPriorityIndex = 3;

// The context must be the manager pointer that Create hands over together with this function.
bool DlcJobOpenPackage(void* context, const char* directory, const char* packageName) {
    return static_cast<DlcMgr*>(context)->OpenPackage(directory, packageName);
}

} // namespace

CDlcJob& CDlcJob::Instance() {
    static CDlcJob job;
    return job;
}

bool CDlcJob::Create() {
    CDlcJob& job = Instance();
    if (job.m_content) return false;
    job.m_content = CForWinDownloadContent::Create(&DlcJobOpenPackage, &DlcMgr::Instance());
    if (!job.m_content) return false;
    if (!DlcMgr::Instance().Initialize()) return false;
    // The archive answers the loose ids through the manager from now on.
    SetDlcFileSource(&DlcMgr::Instance());
    return job.m_content->Initialize();
}

bool CDlcJob::Start(std::uint32_t argument) {
    CDlcJob& job = Instance();
    if (!job.m_content) return false;
    job.Join();
    fzgl::CDX11System* system = fzgl::GetSystem();
    if (!system) return false;
    job.m_thread = system->CreateThread(&ThreadMain, &job, kDlcJobStackBytes, kDlcJobPriorityIndex, 0, nullptr);
    if (!job.m_thread) return false;
    // Argument and state are set before the thread starts: it reads the argument without a lock,
    // and a quick run's result could otherwise be overwritten by kRunning.
    job.m_argument = argument;
    job.m_state.store(kRunning, std::memory_order_release);
    job.m_thread->Start();
    return true;
}

std::uint32_t CDlcJob::ThreadMain(fzgl::CDX11SimpleThread* /*thread*/, void* self) {
    auto* job = static_cast<CDlcJob*>(self);
    const bool ok = job->m_content->Run(job->m_argument);
    job->m_state.store(ok ? kSucceeded : kFailed, std::memory_order_release);
    return 0;
}

bool CDlcJob::Poll() {
    CDlcJob& job = Instance();
    if (!job.m_content) return false;
    const bool busy = job.m_content->IsBusy();
    // Both kSucceeded (2) and kFailed (3) mean ThreadMain has stored its result, so the join is
    // short; at kRunning (1) it is skipped and the caller is not held up.
    if (job.GetState() >= kSucceeded) job.Join();
    return busy;
}

void CDlcJob::Join() {
    if (!m_thread) return;
    m_thread->Join();
    fzgl::ReleaseRefLocked(m_thread);
    m_thread = nullptr;
}

bool CDlcJob::Terminate() {
    CDlcJob& job = Instance();
    // The thread uses m_content, so it must have ended before anything below is taken down.
    job.Join();
    DlcMgr::Instance().Terminate();
    SetDlcFileSource(nullptr);
    if (job.m_content) {
        job.m_content->Terminate();
        delete job.m_content;
        job.m_content = nullptr;
    }
    job.m_state.store(kIdle, std::memory_order_release);
    return true;
}
