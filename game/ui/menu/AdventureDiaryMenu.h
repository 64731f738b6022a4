#pragma once
// The adventure diary's main menu: continue, new adventure, delete, the graphics, key
// and mouse settings, and quitting. Continue and delete are listed always but refused
// (the base menu's refusal sound) while no slot holds a diary. The owner acts on the
// decided value through the decide and cancel callbacks it binds; the cursor's value
// is remembered in the play log, so a rebuilt menu opens on the entry left last.
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuAdventureDiary : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 32;
    static constexpr std::uint32_t kLines = 11;
    static constexpr std::int32_t kItems = 7;
    enum Entry : std::int32_t {
        kContinue = 0,
        kNewAdventure = 1,
        kDelete = 2,
        kGraphics = 3,
        kKeys = 4,
        kMouse = 5,
        kQuit = 6,
    };

    CMenuAdventureDiary();

    void Setup() override;
    void UpdateMain() override;
    void BuildItems() override;
    void BindLines() override;
    const char* GetItemText(const MenuValueRecord* record) override;
    bool IsItemSelectable(const MenuValueRecord* record) override;
};

// Whether any of the slots 0..10 holds a diary (its summary names a hero 0..99).
bool IsAnyDiarySlotInUse();
