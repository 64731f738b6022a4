#pragma once
// The pair that hangs a weapon actor on its bearer (kind 0): the weapon takes its set-up
// from the bearer's weapon set and the weapon tables, runs at the bearer's rate, hangs
// on the bearer's model at its part's joint and shares the bearer's state bits.
#include "game/action/core/PairClasses.h"

class CVeskPairLv1AttachWeapon final : public CVeskPairQuiet {
public:
    static constexpr std::uint32_t kModelAttached = 1u << 1;

    void Init() override;
    void Term() override;
    void SetAttachment(const void* object, std::int8_t a, std::int8_t b) override;
    void Update() override;
    void UpdateAfterMotion() override;
    void UpdateAfterModelTransform() override;
    void UpdatePose() override;
    void EndFrame() override;

    // 255 without an attach object or for a weapon index outside the two sets.
    std::uint8_t GetBukataId() const;
    // The part value: the bearer model's joint the weapon hangs on; 0 without records.
    std::int32_t GetPartValue() const;
    bool HasPartValue(std::int32_t value) const { return GetPartValue() == value; }
    // The variant's column value equals the value (a variant outside 0-3 reads 255).
    bool MatchesBukataColumn(std::int32_t value) const;
    // The attach object's 8-byte entry for the weapon index; null without one.
    const std::uint8_t* GetAttachEntry() const;
    void SetAttachObject(const void* object) { m_attach = static_cast<const std::uint8_t*>(object); }

    // The attach object is the equipment record the bearer's hold record names, two
    // bytes in: its byte n is the hold record's byte n + 2.
    const std::uint8_t* m_attach = nullptr;
    std::int32_t m_weaponIndex = -1;
    std::int32_t m_variant = -1;
};
