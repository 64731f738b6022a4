#pragma once
// The 16-byte item value exchanged by bags, rewards, shops and alchemy: an id of the
// table its kind names, a count and three bonus slots.
#include <cstdint>

class CArchive;

struct CBagBonusSlot {
    std::uint16_t value;
    std::uint8_t type; // 0..99; 0xFF empty
    std::uint8_t extra;
};

struct CBagItem {
    enum Kind : std::uint8_t { kWeapon = 0, kGuard = 1, kAccessory = 2, kItem = 3, kEmpty = 0xFF };

    CBagBonusSlot slots[3];
    std::int16_t id;
    std::uint8_t kind;
    std::uint8_t count;

    static CBagItem Empty() {
        CBagItem item;
        item.Init();
        return item;
    }
    void Init();
    bool IsValid() const { return kind < 4; }
    // Stream form: id, kind, count, then the three slots.
    void Serialize(CArchive& ar);
};
