#pragma once
// Title-user storage (OnlineTus) and title-small storage (OnlineTss) with their
// request objects. No request reaches a service: every request ends on its first
// update with the result words it was made with (zero).
#include "game/online/SharedPtr.h"

#include <cstddef>
#include <cstdint>

// A request of either storage: the slot or variable id and the two result words the
// owner copies out after each update.
class OnlineStorageRequest : public SharedPtr {
public:
    explicit OnlineStorageRequest(std::int32_t id) : m_id(id) {}
    // True while the request runs.
    virtual bool Update() = 0;

    std::int32_t m_id;
    std::uint32_t m_result = 0;
    std::uint32_t m_resultValue = 0;
};

class OnlineTusRequest : public OnlineStorageRequest {
public:
    using OnlineStorageRequest::OnlineStorageRequest;
};

class OnlineTssRequest : public OnlineStorageRequest {
public:
    using OnlineStorageRequest::OnlineStorageRequest;
};

class OnlineTusAddVariable final : public OnlineTusRequest {
public:
    using OnlineTusRequest::OnlineTusRequest;
    bool Update() override { return false; }

    bool (*m_onComplete)(OnlineTusRequest* request) = nullptr;
};

struct OnlineTusTarget {
    std::uint32_t words[3];
};

class OnlineTusAddVariableConflict final : public OnlineTusRequest {
public:
    using CompletionFn = bool (*)(OnlineTusAddVariableConflict* request);
    OnlineTusAddVariableConflict(std::int32_t id, const OnlineTusTarget& target, std::int64_t value,
                                 std::uint32_t callerA, std::uint32_t callerB)
        : OnlineTusRequest(id), m_target(target), m_value(value), m_callerA(callerA), m_callerB(callerB) {}
    // Without a completion handler it never finishes.
    bool Update() override { return m_onComplete ? m_onComplete(this) : true; }

    CompletionFn m_onComplete = nullptr;
    std::uint32_t m_mode = 3;
    OnlineTusTarget m_target;
    std::int64_t m_value;
    std::uint32_t m_callerA;
    std::uint32_t m_callerB;
};

// Requests that only carry a result or data area of their own; they finish at once.
template <std::size_t kAreaBytes>
class OnlineTusAreaRequest final : public OnlineTusRequest {
public:
    using OnlineTusRequest::OnlineTusRequest;
    bool Update() override { return false; }

    std::uint8_t m_area[kAreaBytes] = {};
};
using OnlineTusGetVariable = OnlineTusAreaRequest<24>;
using OnlineTusSetData = OnlineTusAreaRequest<384>;
using OnlineTusGetData = OnlineTusAreaRequest<504>;

class OnlineTssGetData final : public OnlineTssRequest {
public:
    OnlineTssGetData(std::int32_t slot, std::uint32_t callerA, std::uint32_t callerB)
        : OnlineTssRequest(slot), m_callerA(callerA), m_callerB(callerB) {}
    bool Update() override { return false; }

    std::uint32_t m_callerA;
    std::uint32_t m_callerB;
};

class OnlineTus final : public SharedPtr {
public:
    static constexpr std::uint32_t kBufferBytes = 1024;
    OnlineTus();
    ~OnlineTus() override;

    // The six entry points: each makes sure a storage object is held and hands back
    // no request.
    static void RequestSetVariable(OnlineHandle<OnlineTusRequest>* out);
    static void RequestGetVariable(OnlineHandle<OnlineTusRequest>* out);
    static void RequestAddVariable(OnlineHandle<OnlineTusRequest>* out);
    static void RequestSetData(OnlineHandle<OnlineTusRequest>* out);
    static void RequestGetData(OnlineHandle<OnlineTusRequest>* out);
    static void RequestDeleteData(OnlineHandle<OnlineTusRequest>* out);

    // Request construction: null without an online manager.
    static OnlineHandle<OnlineTusRequest> CreateAddVariable(std::int32_t id);
    static OnlineHandle<OnlineTusRequest> CreateAddVariableConflict(std::int32_t id, const OnlineTusTarget& target,
                                                                    std::int64_t value, std::uint32_t callerA,
                                                                    std::uint32_t callerB);
    static OnlineHandle<OnlineTusRequest> CreateGetVariable(std::int32_t id);
    static OnlineHandle<OnlineTusRequest> CreateSetData(std::int32_t id);
    static OnlineHandle<OnlineTusRequest> CreateGetData(std::int32_t id);

    std::uint32_t m_result = 0;
    std::uint32_t m_resultValue = 0;
    void* m_buffers[2] = {};
    OnlineHandle<OnlineTusRequest> m_request;
};

class OnlineTss final : public SharedPtr {
public:
    ~OnlineTss() override;

    // Null while a storage object is current, or when nothing could be made.
    static OnlineHandle<OnlineTss> RequestGetData(std::uint32_t callerA, std::uint32_t callerB);
    static OnlineHandle<OnlineTssRequest> CreateGetData(std::int32_t slot, std::uint32_t callerA,
                                                       std::uint32_t callerB);
    // Forgets the slot (-1) and answers -255.
    static std::int32_t ResetSlot();
    static std::int32_t GetSlot();
    static void SetSlot(std::int32_t slot);

    std::uint32_t m_result = 0;
    std::uint32_t m_resultValue = 0;
    OnlineHandle<OnlineTssRequest> m_request;
};

namespace OnlineStorage {

// Steps the current requests and drops the storage objects only the holders keep.
void Update();
// Called by the manager's shutdown before its heap goes: clears both holders and the
// title-small slot.
void ReleaseHolders();
OnlineTus* CurrentTus();
OnlineTss* CurrentTss();

} // namespace OnlineStorage
