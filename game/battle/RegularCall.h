#pragma once
// Callbacks run at a fixed period in frame-step units: each battle unit posts one with
// period 10 and a phase from the battle's sequence, so their work spreads over ten
// frames.
#include "game/main/Singleton.h"

#include <cstdint>

struct SRegularCall {
    using Callback = void (*)(std::uint32_t argument);
    static constexpr std::uint32_t kEmptyId = 0x7FFFFFFFu;

    std::uint32_t id = kEmptyId;
    std::uint32_t countdown = 0;
    std::uint32_t period = 0;
    Callback callback = nullptr;
    std::uint32_t argument = 0;
};

// False for a null callback or a period of 0 (the record is left as it was).
bool InitCall(SRegularCall* call, std::uint32_t phase, std::uint32_t period, SRegularCall::Callback callback,
              std::uint32_t argument);

class CRegularCallManager : public ISingleton<CRegularCallManager> {
public:
    static constexpr std::uint32_t kCapacity = 1024;
    static constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

    CRegularCallManager() { Init(); }
    void Init();
    void Term() { Init(); }

    // The new call's id; kNoId when 1024 are listed.
    std::uint32_t AddCall(const SRegularCall& call);
    bool RemoveCall(std::uint32_t id);
    // Every listed call once, in list order, frameStep sixtieths on.
    void StepAll(std::int32_t frameStep);
    std::uint32_t GetCount() const { return m_count; }
    const SRegularCall* GetCall(std::uint32_t i) const { return i < m_count ? &m_calls[i] : nullptr; }

private:
    void StepCall(std::uint32_t index, std::int32_t frameStep);
    std::uint32_t FindCallFrom(std::uint32_t id, std::uint32_t from) const;

    SRegularCall m_calls[kCapacity];
    std::uint32_t m_count = 0;
    std::uint32_t m_nextId = 0;
    // Raised by every removal, so a step can tell that its callback changed the list.
    std::uint32_t m_removals = 0;
};
