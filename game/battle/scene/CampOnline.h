#pragma once
// The camp's notices from the online title storage, reached through one holder
// (camp_online::TssStorage). The network-off option holds on this platform and every
// online request is refused, so the accessors stay inert: nothing is fetched, and the
// notice tables stay empty unless a caller fills them with CampOnlineSetNoticeData.
#include <cstdint>

class CXLSBinary;

namespace camp_online {

// What the HUD reads of the current notice.
struct SNoticeRecord {
    std::int32_t kind = 0;
    std::int32_t number = -1;
};

} // namespace camp_online

bool CampOnlineReset();
void CampOnlineStep();
void CampOnlineTouch();
bool CampOnlineTerminate();
bool CampOnlineIsIdle();
void CampOnlineStartFetch();
// The holder's connection in the camp and town scenes 0 and 1.
void CampOnlineConnect();
bool HasNewOnlineNotice();
void ClearNewOnlineNotice();
void CampOnlineClearNoticeState();
void CampOnlineSetNoticeSeen();
bool CampOnlineRequestList();
bool CampOnlineCopyNotices(std::uint8_t* buffer, CXLSBinary* view);
bool CampOnlineRequestData();
bool CampOnlineIsDataReady();
// The notice data from the caller's records (at most kNoticeRecords).
void CampOnlineSetNoticeData(const camp_online::SNoticeRecord* records, std::uint32_t count);
std::uint32_t CampOnlineGetNoticeCount();
const camp_online::SNoticeRecord* CampOnlineGetNoticeRecord();
std::int32_t CampOnlineGetNoticeState();
bool CampOnlineIsNoticeSeen();
// The battle's new-notice byte.
void SetBattleNewNotice(bool on);
