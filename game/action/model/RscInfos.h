#pragma once
// What the staged loader keeps per unit type, weapon or item: the 64-bit flag word of
// twelve sub-resources (wanted, pass, loaded, load-held, release-held) and the
// resource infos whose kinds answer what each sub-resource resolves to.
#include "game/data/UnitKey.h"

#include <atomic>
#include <cstdint>

class CUnitType;
struct SUnitTypeRscValues;

// The unit type's resource values: the world's answers, else (a family unit type the
// world does not know) the family record's body model and default weapons; false
// without a unit type.
bool GetRscUnitValues(const CUnitKey& key, SUnitTypeRscValues* values);
// The part models of a unit type's body-model record (parts attribute, bit 0) as
// model resource ids 300 + part id into out (20 entries); the count.
std::uint32_t CollectPartModelIds(const CUnitKey& key, std::int32_t* out);
// The index-th (0-2) of those part models; ~0 when the unit type has fewer.
std::uint32_t GetUnitMonsterResourceId(const CUnitKey& key, std::uint32_t index);
// The weapon record's models as resource ids 700 + model id into out (4 entries), each
// only where its model and texture are registered; 0 without a record (ids 0-199).
std::uint32_t CollectWeaponResourceIds(std::int32_t* out, std::int32_t weaponId);
// The body-model values (unit-type slot 41) that have a billboard model.
bool RscHasBillboardValue(std::int32_t value);

// Sub-resources (bit positions in each 12-bit group of the flag word).
enum : std::uint32_t {
    RSC_PART_BODY = 0,
    RSC_PART_MOTION = 1,
    RSC_PART_WEAPON0 = 2,
    RSC_PART_WEAPON1 = 3,
    RSC_PART_EXTRA_MODEL = 4,
    RSC_PART_SOUND = 5,
    RSC_PART_ITEM = 6,
    RSC_PART_WEAPON_ANY = 7,
    RSC_PART_DIRECTOR = 9,
    RSC_PART_BILLBOARD = 10,
    RSC_PART_EXTRA_MOTIONS = 11,
};
enum : std::uint32_t { kRscGroupRequested = 0, kRscGroupPass = 1, kRscGroupLoaded = 2, kRscGroupLoadHeld = 3, kRscGroupReleaseHeld = 4 };
enum : std::uint32_t { RSC_KIND_ITEM = 0, RSC_KIND_PLAYER = 1, RSC_KIND_TALK = 2, RSC_KIND_ARMS = 3, RSC_KIND_CHARACTER = 4, RSC_KIND_MONSTER = 5, RSC_KIND_WEAPON = 6 };

// The 64-bit resource flag word. Atomic: "BackRead" sets loaded bits while the
// stepping thread asks readiness.
class CVeskRscFlag {
public:
    static constexpr std::uint64_t Bit(std::uint32_t group, std::uint32_t part) {
        return std::uint64_t{1} << (4 + 12 * group + part);
    }
    std::uint64_t Get() const { return m_word.load(std::memory_order_acquire); }
    void ClearFlags() { m_word.store(0, std::memory_order_release); }
    bool Test(std::uint64_t bits) const { return (Get() & bits) != 0; }
    void Set(std::uint64_t bits) { m_word.fetch_or(bits, std::memory_order_acq_rel); }
    void Clear(std::uint64_t bits) { m_word.fetch_and(~bits, std::memory_order_acq_rel); }
    void SetGroup(std::uint32_t group) { Set(std::uint64_t{0xFFF} << (4 + 12 * group)); }
    void ClearGroup(std::uint32_t group) { Clear(std::uint64_t{0xFFF} << (4 + 12 * group)); }
    std::uint32_t TakeHeldLoads();
    void RestoreHeldLoads(std::uint32_t mask);
    bool IsPassBit(std::uint32_t part, std::uint32_t pass) const { return Test(Bit(kRscGroupPass, part)) == (pass != 0); }
    bool HasLoadCandidate(std::uint32_t pass) const;
    bool HasReleaseCandidate(std::uint32_t pass) const;
    bool HasLoadedInPass(std::uint32_t pass) const;
    // A sub-resource a load or release of this pass handles: requested, in the pass,
    // not yet loaded (loaded) and not held.
    bool IsLoadDue(std::uint32_t part, std::uint32_t pass) const {
        return !Test(Bit(kRscGroupLoaded, part)) && IsPassBit(part, pass) && Test(Bit(kRscGroupRequested, part)) &&
               !Test(Bit(kRscGroupLoadHeld, part));
    }
    bool IsReleaseDue(std::uint32_t part, std::uint32_t pass) const {
        return Test(Bit(kRscGroupLoaded, part)) && IsPassBit(part, pass) && Test(Bit(kRscGroupRequested, part)) &&
               !Test(Bit(kRscGroupReleaseHeld, part));
    }
    // Each requested sub-resource in [first, end) must be loaded, but #5 and #7, which
    // never block; and at least one must be. Held loads are passed over with skipHeld.
    bool IsReadyRange(std::uint32_t first, std::uint32_t end, bool skipHeld) const;
    bool IsReady() const { return IsReadyRange(0, 12, true); }
    bool IsLoaded() const { return IsReadyRange(0, 12, false); }

    static constexpr std::uint64_t kHasParts = 1u << 0;
    static constexpr std::uint64_t kQueued = 1u << 1;
    static constexpr std::uint64_t kHasBillboard = 1u << 3;

private:
    std::atomic<std::uint64_t> m_word{0};
};

// Priority -1 and the largest distance: nothing in this game sets them, so the
// loader's own selection skips every info and loads come from queued requests.
struct RscDynamicState {
    std::int32_t priority = -1;
    float distance = 3.4028235e38f;
    std::uint32_t stateFlags = 0;
};

// A resource info. A free element is one that is not valid; Reset frees it. The
// base answers are those of a kind without the resource.
class CVeskRscInfoBase {
public:
    CVeskRscInfoBase() = default;
    CVeskRscInfoBase(const CVeskRscInfoBase&) = delete;
    CVeskRscInfoBase& operator=(const CVeskRscInfoBase&) = delete;
    virtual ~CVeskRscInfoBase() = default;
    virtual void Reset() { flags.ClearFlags(); }
    virtual bool IsValid() const = 0;
    virtual const CUnitType* GetUnitType() const { return nullptr; }
    virtual std::int32_t GetModelVariant() const { return 0; }
    virtual std::int32_t GetModelResourceId() const { return -1; }
    // Part model resource ids into `out` (20 entries); the count.
    virtual std::uint32_t GetPartModelIds(std::int32_t* /*out*/) const { return 0; }
    virtual std::int32_t GetBillboardModelId() const { return -1; }
    virtual std::int32_t GetWeaponValue() const { return -1; }
    virtual std::int32_t GetWeaponId(std::uint32_t /*slot*/) const { return -1; }
    virtual std::int32_t GetOwnWeaponId() const { return -1; }
    virtual std::int32_t GetWeaponVariant() const { return -1; }
    virtual std::int32_t GetSoundBankId() const { return -1; }
    virtual std::int32_t GetItemId() const { return -1; }
    virtual std::int32_t GetSceneDirectorId() const { return -1; }
    virtual bool MatchesUnit(const CUnitType* /*unitType*/) const { return false; }
    virtual std::uint32_t GetKind() const { return RSC_KIND_ITEM; }
    virtual RscDynamicState* GetDynamicState() { return nullptr; }
    virtual std::int32_t GetPlayerIndex() const { return -1; }
    virtual std::int32_t GetExtraModelId() const { return -1; }

    CVeskRscFlag flags;
};

class CVeskRscInfoDynamic : public CVeskRscInfoBase {
public:
    void Reset() override {
        CVeskRscInfoBase::Reset();
        dynamic = RscDynamicState{};
    }
    RscDynamicState* GetDynamicState() override { return &dynamic; }

    RscDynamicState dynamic;
};

// What a unit info's loads took, so that its releases give back exactly that even
// when the unit type's equipment changed in between; -1 for none.
struct SRscLoadedIds {
    static constexpr std::uint32_t kPartCapacity = 20;
    std::int32_t body = -1;
    std::int32_t parts[kPartCapacity] = {};
    std::uint32_t partCount = 0;
    std::int32_t billboard = -1;
    std::int32_t weapons[2] = {-1, -1};
    std::int32_t extraModel = -1;
    std::int32_t item = -1;
    std::int32_t director = -1;
    std::int32_t pack = -1;
};

// The dynamic infos of a unit key (players, characters, monsters): valid while the key
// names a kind and a non-negative id; their unit type is the key's.
class CVeskUnitRscInfo : public CVeskRscInfoDynamic {
public:
    void Reset() override {
        CVeskRscInfoDynamic::Reset();
        key = CUnitKey{};
        loaded = SRscLoadedIds{};
    }
    bool IsValid() const override { return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0; }
    const CUnitType* GetUnitType() const override;
    std::int32_t GetModelResourceId() const override;
    std::int32_t GetSoundBankId() const override;
    std::int32_t GetSceneDirectorId() const override;

    CUnitKey key;
    SRscLoadedIds loaded;
};

class CVeskPlayerRscInfo final : public CVeskUnitRscInfo {
public:
    std::uint32_t GetKind() const override { return RSC_KIND_PLAYER; }
    std::int32_t GetWeaponVariant() const override { return 0; }
    std::int32_t GetWeaponId(std::uint32_t slot) const override;
    std::int32_t GetExtraModelId() const override;
    std::int32_t GetPlayerIndex() const override;
};

class CVeskCharacterRscInfo : public CVeskUnitRscInfo {
public:
    std::uint32_t GetKind() const override { return RSC_KIND_CHARACTER; }
    std::int32_t GetWeaponVariant() const override { return 0; }
    std::uint32_t GetPartModelIds(std::int32_t* out) const override { return CollectPartModelIds(key, out); }
    std::int32_t GetWeaponValue() const override;
    std::int32_t GetWeaponId(std::uint32_t slot) const override;
    std::int32_t GetExtraModelId() const override;
    // A unit of another kind by its whole key; a family member by its id, extra
    // model, weapons and equipment appearance.
    bool MatchesUnit(const CUnitType* unitType) const override;
};

class CVeskGalleryTavinRscInfo final : public CVeskCharacterRscInfo {
public:
    void Reset() override {
        CVeskCharacterRscInfo::Reset();
        modelVariant = -1;
    }
    std::int32_t GetModelVariant() const override { return modelVariant; }

    std::int32_t modelVariant = -1;
};

class CVeskMonsterRscInfo final : public CVeskUnitRscInfo {
public:
    void Reset() override {
        CVeskUnitRscInfo::Reset();
        itemId = -1;
    }
    std::uint32_t GetKind() const override { return RSC_KIND_MONSTER; }
    std::int32_t GetItemId() const override { return itemId; }
    std::uint32_t GetPartModelIds(std::int32_t* out) const override { return CollectPartModelIds(key, out); }
    std::int32_t GetBillboardModelId() const override;
    // The same body model and scene-director id as the given unit type's.
    bool MatchesUnit(const CUnitType* unitType) const override;

    std::int32_t itemId = -1;
};

class CVeskTalkRscInfo final : public CVeskRscInfoDynamic {
public:
    void Reset() override {
        CVeskRscInfoDynamic::Reset();
        valid = 1;
    }
    bool IsValid() const override { return valid != 0; }
    std::uint32_t GetKind() const override { return RSC_KIND_TALK; }

    std::uint8_t valid = 1;
};

class CVeskWeaponRscInfo final : public CVeskRscInfoDynamic {
public:
    void Reset() override {
        CVeskRscInfoDynamic::Reset();
        weaponId = -1;
    }
    bool IsValid() const override { return weaponId >= 0 && weaponId < 200; }
    std::uint32_t GetKind() const override { return RSC_KIND_WEAPON; }
    std::int32_t GetWeaponId(std::uint32_t slot) const override { return slot == 0 ? weaponId : -1; }
    std::int32_t GetOwnWeaponId() const override { return weaponId; }
    std::int32_t GetWeaponVariant() const override { return 0; }

    std::int32_t weaponId = -1;
};

class CVeskArmsRscInfo final : public CVeskRscInfoBase {
public:
    void Reset() override {
        CVeskRscInfoBase::Reset();
        key = CUnitKey{};
        loaded = SRscLoadedIds{};
    }
    bool IsValid() const override { return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0; }
    std::uint32_t GetKind() const override { return RSC_KIND_ARMS; }
    const CUnitType* GetUnitType() const override;
    std::int32_t GetModelResourceId() const override;
    std::uint32_t GetPartModelIds(std::int32_t* out) const override { return CollectPartModelIds(key, out); }
    std::int32_t GetSceneDirectorId() const override;
    // The same body model and scene-director id as the given unit type's.
    bool MatchesUnit(const CUnitType* unitType) const override;

    CUnitKey key;
    SRscLoadedIds loaded;
};

class CVeskItemRscInfo final : public CVeskRscInfoBase {
public:
    void Reset() override {
        CVeskRscInfoBase::Reset();
        itemId = -1;
    }
    bool IsValid() const override { return itemId >= 0 && itemId <= 99; }
    std::int32_t GetItemId() const override { return itemId; }

    std::int32_t itemId = -1;
};

// The flat index infos are compared by, that of the unit-type registry: a party slot
// 0-3 is its own index; otherwise family ids from 4, ally monsters from 104, enemy
// monsters from 304, arms from 504, any other kind 515.
std::uint32_t GetRscUnitTypeIndex(const CUnitKey& key);
