#pragma once
// The battle menu's open state: the menu sets it while it is shown, and the actor
// resource loader starts no cycle meanwhile (the menu's screens read the resources).
#include "game/main/Singleton.h"

#include <atomic>

class CBattleMenu final : public ISingleton<CBattleMenu> {
public:
    void SetOpen(bool open) { m_open.store(open, std::memory_order_release); }
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_open{false};
};

// The battle menu exists and is open.
inline bool IsBattleMenuOpen() {
    const CBattleMenu* menu = CBattleMenu::GetInstance();
    return menu != nullptr && menu->IsOpen();
}
