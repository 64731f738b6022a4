#pragma once
// The battle environment as the actor layer reads it at stage start: the scenario's
// set-up word (0 for a scene without combat set-up) and the mode byte.
#include "game/main/Singleton.h"

#include <cstdint>

// Lives for the whole run: start-up creates it in the system heap and teardown destroys
// it. Tests may install an environment of their own with SetInstance, which Destroy
// never deletes.
class CBattleEnv : public SystemHeapObject {
public:
    static CBattleEnv* GetInstance() { return s_instance; }
    static void SetInstance(CBattleEnv* env) {
        s_instance = env;
        s_created = false;
    }
    static bool Exists() { return s_instance != nullptr; }
    // A failed allocation leaves it absent; the next Create tries again.
    static void Create() {
        if (s_instance != nullptr) return;
        s_instance = new CBattleEnv;
        s_created = s_instance != nullptr;
    }
    static void Destroy() {
        if (s_created) delete s_instance;
        s_instance = nullptr;
        s_created = false;
    }

    std::uint32_t GetScenarioSetupWord() const { return m_setupWord; }
    std::uint8_t GetModeByte() const { return m_modeByte; }
    void SetScenarioSetupWord(std::uint32_t word) { m_setupWord = word; }
    void SetModeByte(std::uint8_t mode) { m_modeByte = mode; }
    std::uint64_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint64_t flags) { m_flags = flags; }
    std::int32_t GetScenarioId() const { return m_scenarioId; }
    void SetScenarioId(std::int32_t id) { m_scenarioId = id; }

private:
    static inline CBattleEnv* s_instance = nullptr;
    static inline bool s_created = false;
    std::uint32_t m_setupWord = 0;
    std::uint8_t m_modeByte = 0;
    std::uint64_t m_flags = 0;
    std::int32_t m_scenarioId = -1;
};
