/*
 * Keeps one current OnlineTus and one current OnlineTss in process-wide holders and drives their
 * requests. The entry points fill an empty holder; Update then steps the held object's request,
 * copies its result words up into the storage object and lets go of whatever is finished. A caller
 * learns the outcome from the storage object it still holds, since the request itself may be gone
 * by then. Both kinds allocate through the online manager, so the holders have to be emptied while
 * its heap still exists.
 */
#include "game/online/OnlineStorage.h"

#include "game/online/OnlineManager.h"

namespace {

OnlineHandle<OnlineTus> g_currentTus;
OnlineHandle<OnlineTss> g_currentTss;
std::int32_t g_tssSlot = -1;

template <typename Request, typename Base, typename... Args>
OnlineHandle<Base> MakeRequest(Args... args) {
    // The class's operator new is noexcept, so a failed allocation yields null without running the
    // constructor, and Adopt then gives an empty handle.
    Request* request = new Request(args...);
    return OnlineHandle<Base>::Adopt(request);
}

void EnsureCurrentTus(OnlineHandle<OnlineTusRequest>* out) {
    // The new object starts with a count of 1, which the holder adopts without adding another. If
    // the allocation failed the holder stays empty, and the next call tries again.
    if (!g_currentTus) g_currentTus = OnlineHandle<OnlineTus>::Adopt(new OnlineTus());
    if (out) out->Reset();
}

template <typename Storage>
void StepStorage(OnlineHandle<Storage>& holder) {
    if (!holder) return;
    Storage* storage = holder.Get();
    if (storage->m_request) {
        const bool running = storage->m_request->Update();
        // The words are copied before the reset below, which can destroy the request that owns
        // them.
        storage->m_result = storage->m_request->m_result;
        storage->m_resultValue = storage->m_request->m_resultValue;
        if (!running) storage->m_request.Reset();
    }
    // A count of 1 means only the holder is left. After RequestGetData the count is 2 (holder and
    // caller), so the object stays with its results; once the caller lets go, the next step drops
    // it. A request still running does not keep it.
    if (storage->GetRefCount() == 1) holder.Reset();
}

} // namespace

OnlineTus::OnlineTus() {
    for (void*& buffer : m_buffers) buffer = COnlineManager::Allocate(16, kBufferBytes);
}

OnlineTus::~OnlineTus() {
    // Members are destroyed only after this body, so without the explicit reset the request would
    // outlive the buffers.
    m_request.Reset();
    for (void*& buffer : m_buffers) {
        COnlineManager::Release(buffer);
        buffer = nullptr;
    }
}

void OnlineTus::RequestSetVariable(OnlineHandle<OnlineTusRequest>* out) { EnsureCurrentTus(out); }
void OnlineTus::RequestGetVariable(OnlineHandle<OnlineTusRequest>* out) { EnsureCurrentTus(out); }
void OnlineTus::RequestAddVariable(OnlineHandle<OnlineTusRequest>* out) { EnsureCurrentTus(out); }
void OnlineTus::RequestSetData(OnlineHandle<OnlineTusRequest>* out) { EnsureCurrentTus(out); }
void OnlineTus::RequestGetData(OnlineHandle<OnlineTusRequest>* out) { EnsureCurrentTus(out); }
void OnlineTus::RequestDeleteData(OnlineHandle<OnlineTusRequest>* out) { EnsureCurrentTus(out); }

OnlineHandle<OnlineTusRequest> OnlineTus::CreateAddVariable(std::int32_t id) {
    return MakeRequest<OnlineTusAddVariable, OnlineTusRequest>(id);
}
OnlineHandle<OnlineTusRequest> OnlineTus::CreateAddVariableConflict(std::int32_t id, const OnlineTusTarget& target,
                                                                    std::int64_t value, std::uint32_t callerA,
                                                                    std::uint32_t callerB) {
    return OnlineHandle<OnlineTusRequest>::Adopt(
        new OnlineTusAddVariableConflict(id, target, value, callerA, callerB));
}
OnlineHandle<OnlineTusRequest> OnlineTus::CreateGetVariable(std::int32_t id) {
    return MakeRequest<OnlineTusGetVariable, OnlineTusRequest>(id);
}
OnlineHandle<OnlineTusRequest> OnlineTus::CreateSetData(std::int32_t id) {
    return MakeRequest<OnlineTusSetData, OnlineTusRequest>(id);
}
OnlineHandle<OnlineTusRequest> OnlineTus::CreateGetData(std::int32_t id) {
    return MakeRequest<OnlineTusGetData, OnlineTusRequest>(id);
}

OnlineTss::~OnlineTss() { m_request.Reset(); }

OnlineHandle<OnlineTss> OnlineTss::RequestGetData(std::uint32_t callerA, std::uint32_t callerB) {
    // One object at a time: a second call gets an empty handle until the first has been dropped
    // from the holder.
    if (g_currentTss) return {};
    OnlineTss* storage = new OnlineTss();
    if (!storage) return {};
    g_currentTss = OnlineHandle<OnlineTss>::Adopt(storage);
    if (!storage->m_request) {
        storage->m_request = CreateGetData(g_tssSlot, callerA, callerB);
        // Without a request the storage object is still returned, its result words left at zero.
        if (storage->m_request) {
            storage->m_result = storage->m_request->m_result;
            storage->m_resultValue = storage->m_request->m_resultValue;
        }
    }
    return g_currentTss;
}

OnlineHandle<OnlineTssRequest> OnlineTss::CreateGetData(std::int32_t slot, std::uint32_t callerA,
                                                       std::uint32_t callerB) {
    return MakeRequest<OnlineTssGetData, OnlineTssRequest>(slot, callerA, callerB);
}

std::int32_t OnlineTss::ResetSlot() {
    g_tssSlot = -1;
    return -255;
}
std::int32_t OnlineTss::GetSlot() { return g_tssSlot; }
void OnlineTss::SetSlot(std::int32_t slot) { g_tssSlot = slot; }

namespace OnlineStorage {

void Update() {
    StepStorage(g_currentTss);
    StepStorage(g_currentTus);
}

void ReleaseHolders() {
    // Only the holder's own reference goes here; an object a caller still holds is destroyed at
    // that caller's release.
    g_currentTss.Reset();
    g_currentTus.Reset();
    OnlineTss::ResetSlot();
}

OnlineTus* CurrentTus() { return g_currentTus.Get(); }
OnlineTss* CurrentTss() { return g_currentTss.Get(); }

} // namespace OnlineStorage
