/*
 * Keeps a local table of the achievements the user holds and sends unlocks to the platform
 * service. The constructor binds the handlers; a stats request then leads to OnUserStatsReceived,
 * which fills the table and sets m_statsReady, and until that has happened unlocks are refused. An
 * unlock does not touch the table: its confirmed store asks for fresh stats, and their answer
 * brings the change in. The atomic flags for a pending request and a running store link the
 * senders, the handlers and the settle tests.
 */
#include "source/system/PlatformAchievements.h"

#include "platform/PlatformService.h"

namespace {

// Fixed texts: the service knows the achievements by these names.
const char* const kApiNames[kAchievementCount] = {
    "eTROPHY_ID_0000",
    "eTROPHY_ID_0001",
    "eTROPHY_ID_0002",
    "eTROPHY_ID_0003",
    "eTROPHY_ID_0004",
    "eTROPHY_ID_0005",
    "eTROPHY_ID_0006",
    "eTROPHY_ID_0007",
    "eTROPHY_ID_0008",
    "eTROPHY_ID_0009",
    "eTROPHY_ID_0010",
    "eTROPHY_ID_0011",
    "eTROPHY_ID_0012",
    "eTROPHY_ID_0013",
    "eTROPHY_ID_0014",
    "eTROPHY_ID_0015",
    "eTROPHY_ID_0016",
    "eTROPHY_ID_0017",
    "eTROPHY_ID_0018",
    "eTROPHY_ID_0019",
    "eTROPHY_ID_0020",
    "eTROPHY_ID_0021",
    "eTROPHY_ID_0022",
    "eTROPHY_ID_0023",
    "eTROPHY_ID_0024",
    "eTROPHY_ID_0025",
    "eTROPHY_ID_0026",
    "eTROPHY_ID_0027",
    "eTROPHY_ID_0028",
    "eTROPHY_ID_0029",
    "eTROPHY_ID_0030",
    "eTROPHY_ID_0031",
    "eTROPHY_ID_0032",
    "eTROPHY_ID_0033",
    "eTROPHY_ID_0034",
    "eTROPHY_ID_0035",
    "eTROPHY_ID_0036",
    "eTROPHY_ID_0037",
    "eTROPHY_ID_0038",
    "eTROPHY_ID_0039",
    "eTROPHY_ID_0040",
    "eTROPHY_ID_0041",
    "eTROPHY_ID_0042",
    "eTROPHY_ID_0043",
    "eTROPHY_ID_0044",
    "eTROPHY_ID_0045",
    "eTROPHY_ID_0046",
    "eTROPHY_ID_0047",
    "eTROPHY_ID_0048",
    "eTROPHY_ID_0049"};

// Makes a plain function out of a member handler, since the service takes only a function pointer
// and a context. The cast from void* is unchecked, so self must be the listener given to Bind.
template <void (CPlatformAchievements::*Handler)(const plat::ServiceEvent&)>
void Forward(const plat::ServiceEvent& event, void* self) {
    (static_cast<CPlatformAchievements*>(self)->*Handler)(event);
}

// The service's interfaces for a stats request: all of user stats, user and a
// logged-on user, or null.
plat::PlatformServiceBackend* StatsService() {
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    if (!service || !service->HasUserStats() || !service->HasUser() || !service->LoggedOn()) return nullptr;
    return service;
}

} // namespace

const char* AchievementApiName(int index) {
    return index >= 0 && index < kAchievementCount ? kApiNames[index] : nullptr;
}

void CPlatformAchievements::Callback::Bind(plat::ServiceEventKind kind,
                                           void (*handler)(const plat::ServiceEvent&, void*), void* context) {
    Unbind();
    m_handle = plat::RegisterServiceHandler(kind, handler, context);
}

void CPlatformAchievements::Callback::Unbind() {
    // A negative handle means nothing is registered, so the Unbind inside a first Bind, or a
    // second Unbind, does nothing.
    if (m_handle < 0) return;
    plat::UnregisterServiceHandler(m_handle);
    m_handle = -1;
}

// Each registration holds the raw this pointer, so the listener must stay at one address until its
// destructor has unbound them.
CPlatformAchievements::CPlatformAchievements() {
    m_statsReceived.Bind(plat::ServiceEventKind::StatsReceived,
                         Forward<&CPlatformAchievements::OnUserStatsReceived>, this);
    m_statsStored.Bind(plat::ServiceEventKind::StatsStored,
                       Forward<&CPlatformAchievements::OnUserStatsStored>, this);
    m_achievementStored.Bind(plat::ServiceEventKind::AchievementStored,
                             Forward<&CPlatformAchievements::OnUserAchievementStored>, this);
    m_overlayActivated.Bind(plat::ServiceEventKind::OverlayActivated,
                            Forward<&CPlatformAchievements::OnGameOverlayActivated>, this);
}

CPlatformAchievements::~CPlatformAchievements() {
    m_overlayActivated.Unbind();
    m_achievementStored.Unbind();
    m_statsStored.Unbind();
    m_statsReceived.Unbind();
}

// Answers from the last accepted stats; before the first it is false for every index.
bool CPlatformAchievements::IsAchieved(int index) const {
    return index >= 0 && index < kAchievementCount && m_achieved[index].load();
}

// The application id is stored before the request goes out because OnUserStatsReceived compares
// the answer's game id with it.
bool CPlatformAchievements::RequestUserStats() {
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    // Without the utilities interface the id stays as it was.
    if (service && service->HasUtils()) m_appId.store(service->AppId());
    return SendStatsRequest();
}

bool CPlatformAchievements::SendStatsRequest() {
    plat::PlatformServiceBackend* service = StatsService();
    if (!service) return false;
    // Raised before the call: set afterwards, it could overwrite the false that an answer had
    // already stored.
    m_requestPending.store(true);
    return service->RequestCurrentStats();
}

// With nothing outstanding the answer is true at once and nothing is counted. Otherwise, from a
// counter at 0, calls 1 to 3599 give false and call 3600 gives true and restarts the count; the
// outstanding flag itself is left set.
bool CPlatformAchievements::Settle(const std::atomic<bool>& outstanding, std::atomic<std::uint32_t>& counter) {
    if (!outstanding.load()) return true;
    if (counter.fetch_add(1) + 1 < kSettleCalls) return false;
    counter.store(0);
    return true;
}

// True does not prove that stats arrived: it is also the answer before any request and when the
// count runs out. IsStatsReady tells the difference.
bool CPlatformAchievements::IsStatsRequestSettled() { return Settle(m_requestPending, m_requestCounter); }

// A store the service never confirms would otherwise block every later unlock for
// the rest of the run; it settles by the same count as the stats request.
bool CPlatformAchievements::IsAchievementStoreIdle() { return Settle(m_storing, m_storeCounter); }

bool CPlatformAchievements::SendUnlock(const char* name) {
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    if (!service || !service->HasUserStats()) return false;
    // Set before the store is sent, so a confirmation cannot be overwritten by a late true.
    m_storing.store(true);
    service->SetAchievement(name);
    return service->StoreStats();
}

void CPlatformAchievements::UnlockAchievement(std::uint32_t index) { AchievementUnlock(index); }

// The index is unsigned, so a negative value converted to it is refused like 50. An achievement
// already held gives true with no store sent.
bool CPlatformAchievements::AchievementUnlock(std::uint32_t index) {
    if (index >= static_cast<std::uint32_t>(kAchievementCount)) return false;
    if (m_achieved[index].load()) return true;
    if (!m_statsReady.load()) return false;
    return SendUnlock(kApiNames[index]);
}

// The name goes to the service as given, without a look-up in kApiNames or m_achieved, so one
// already held is sent again.
bool CPlatformAchievements::SetAchievementByName(const char* name) {
    if (!m_statsReady.load() || !name) return false;
    return SendUnlock(name);
}

void CPlatformAchievements::OnUserStatsReceived(const plat::ServiceEvent& event) {
    // A refused answer ends the wait but leaves the table and m_statsReady as they were.
    if (event.gameId != m_appId.load() || event.result != 1) {
        m_requestPending.store(false);
        return;
    }
    // Must come before the unlock of achievement 0 below, which AchievementUnlock would otherwise
    // refuse.
    m_statsReady.store(true);
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    for (int i = 0; service && service->HasUserStats() && i < kAchievementCount; ++i) {
        bool held = false;
        // If the service cannot answer for an achievement, its earlier state stays.
        if (service->GetAchievement(kApiNames[i], &held)) m_achieved[i].store(held);
    }
    if (m_achieved[0].load()) {
        m_requestPending.store(false);
        m_complete.store(true);
        return;
    }
    // Scans 1 to 49 and stops at the first one missing: with only 49 not held, nothing is sent.
    bool allOthers = true;
    for (int i = 1; i < kAchievementCount && allOthers; ++i) allOthers = m_achieved[i].load();
    if (allOthers) AchievementUnlock(0);
    m_requestPending.store(false);
}

void CPlatformAchievements::OnUserStatsStored(const plat::ServiceEvent&) { m_storing.store(false); }

// Once m_complete is set no more requests follow, which ends the round of store, request and
// unlock.
void CPlatformAchievements::OnUserAchievementStored(const plat::ServiceEvent& event) {
    if (event.gameId != m_appId.load()) return;
    m_storing.store(false);
    // Every confirmed store leads to fresh stats, so achievement 0 is given as soon
    // as the others are all held.
    if (!m_complete.load()) SendStatsRequest();
}

void CPlatformAchievements::OnGameOverlayActivated(const plat::ServiceEvent&) {}
