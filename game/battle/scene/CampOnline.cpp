/*
 * Thin calls over two pieces of state: the storage holder, which takes the steps, requests and
 * shutdown, and one file-local block with up to 64 notice records, a copy of the current one and
 * three small flags. CampOnlineSetNoticeData fills the table and makes its first record current,
 * and the notice getters then read that block without going to the holder. A reset, a connect or a
 * queued data request sets the count back to 0, so records have to be handed over again
 * afterwards.
 */
#include "game/battle/scene/CampOnline.h"

#include "game/battle/scene/TssStorage.h"
#include "game/online/OnlineManager.h"

namespace {

constexpr std::uint32_t kNoticeRecords = 64;

struct SCampNotices {
    camp_online::SNoticeRecord records[kNoticeRecords];
    std::uint32_t count = 0;
    camp_online::SNoticeRecord current;
    std::int32_t state = 0;
    std::uint8_t seen = 0;
    std::uint8_t battleNewNotice = 0;
};

SCampNotices g_campNotices;

} // namespace

// State, seen and the battle's new-notice byte survive a reset; they have clearing functions of
// their own.
bool CampOnlineReset() {
    camp_online::TssStorage::Get().ResetStorage();
    g_campNotices.count = 0;
    g_campNotices.current = camp_online::SNoticeRecord{};
    return true;
}

void CampOnlineStep() { camp_online::TssStorage::Get().Step(); }

void CampOnlineTouch() { (void)camp_online::TssStorage::Get(); }

bool CampOnlineTerminate() {
    camp_online::TssStorage::Get().Finish();
    return true;
}

bool CampOnlineIsIdle() { return !COnlineManager::IsCreated(); }

// The network-off option is set here: nothing is started.
void CampOnlineStartFetch() { (void)camp_online::TssStorage::Get(); }

// Initialise runs only while the holder is not initialised; the storage is emptied either way.
void CampOnlineConnect() {
    camp_online::TssStorage& holder = camp_online::TssStorage::Get();
    if (!holder.IsInitialised()) (void)holder.Initialise();
    holder.ResetStorage();
    g_campNotices.count = 0;
}

bool HasNewOnlineNotice() { return g_campNotices.battleNewNotice != 0; }

void ClearNewOnlineNotice() { g_campNotices.battleNewNotice = 0; }

void CampOnlineClearNoticeState() {
    g_campNotices.state = 0;
    g_campNotices.seen = 0;
}

void CampOnlineSetNoticeSeen() { g_campNotices.seen = 1; }

bool CampOnlineRequestList() { return camp_online::TssStorage::Get().RequestStorage(); }

bool CampOnlineCopyNotices(std::uint8_t* buffer, CXLSBinary* view) {
    return camp_online::TssStorage::Get().CopyDownloadedData(buffer, view);
}

// A refused request leaves the held records readable; only a queued one drops the count.
bool CampOnlineRequestData() {
    const bool queued = camp_online::TssStorage::Get().RequestSettings();
    if (queued) g_campNotices.count = 0;
    return queued;
}

bool CampOnlineIsDataReady() { return camp_online::TssStorage::Get().GetPendingCount() == 0; }

// A null table counts as empty and a count of 100 is cut to 64. With no records the current one
// falls back to kind 0, number -1.
void CampOnlineSetNoticeData(const camp_online::SNoticeRecord* records, std::uint32_t count) {
    if (records == nullptr) count = 0;
    g_campNotices.count = count < kNoticeRecords ? count : kNoticeRecords;
    for (std::uint32_t i = 0; i < g_campNotices.count; ++i) g_campNotices.records[i] = records[i];
    g_campNotices.current = g_campNotices.count != 0 ? g_campNotices.records[0] : camp_online::SNoticeRecord{};
}

std::uint32_t CampOnlineGetNoticeCount() { return g_campNotices.count; }

// Points into the static block, so its contents change with the next set or reset.
const camp_online::SNoticeRecord* CampOnlineGetNoticeRecord() { return &g_campNotices.current; }

std::int32_t CampOnlineGetNoticeState() { return g_campNotices.state; }

bool CampOnlineIsNoticeSeen() { return g_campNotices.seen != 0; }

void SetBattleNewNotice(bool on) { g_campNotices.battleNewNotice = on ? 1 : 0; }
