#pragma once
// The small view of a character's equipment that the unit types keep: equipped
// weapons, guard, accessories and costume by id.
#include <cstdint>

struct CCharacterRecord;
struct CFamilyData;

struct CEquipmentIds {
    static constexpr std::uint32_t kStoredSize = 14;

    std::int16_t weapons[2];
    std::int16_t guard;
    std::int16_t accessories[3];
    std::int16_t costume;

    CEquipmentIds() { Clear(); }
    void Clear();
    void FromRecord(const CCharacterRecord& record);
    // For characters without a save record: the family's default weapons and guard.
    void FromFamily(const CFamilyData& family);

    std::int32_t GetWeapon(std::int32_t i) const { return i >= 0 && i < 2 ? weapons[i] : -1; }
    std::int32_t GetGuard(std::int32_t i) const { return i == 0 ? guard : -1; }
    std::int32_t GetAccessory(std::int32_t i) const { return i >= 0 && i < 3 ? accessories[i] : -1; }
    void SetWeapon(std::int32_t i, std::int16_t id) {
        if (i >= 0 && i < 2) weapons[i] = id;
    }
    void SetGuard(std::int32_t i, std::int16_t id) {
        if (i == 0) guard = id;
    }
    void SetAccessory(std::int32_t i, std::int16_t id) {
        if (i >= 0 && i < 3) accessories[i] = id;
    }
    bool HasWeapon(std::int32_t i) const { return static_cast<std::uint32_t>(GetWeapon(i)) < 200; }
    bool HasGuard() const { return static_cast<std::uint16_t>(guard) < 50; }
    bool HasAccessory(std::int32_t i) const { return static_cast<std::uint32_t>(GetAccessory(i)) < 100; }

    std::uint16_t GetWeaponAttack() const;
    std::uint16_t GetGuardDefence() const;
    std::int32_t GetWeaponType() const;
    bool HasMatchingAccessories() const;
};
