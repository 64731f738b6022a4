#pragma once
// Models actors wear: bodies with their face and body animation settings, and the
// plain hair, weapon, item and parts model tables. Resource ids 0..1499 number the
// body, parts, weapon and item models side by side.
#include "engine/math/MathTypes.h"
#include "game/data/FixTable.h"

#include <cstdint>

struct CModelResourceData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t id;
    std::int16_t firstModelRef;
    std::int16_t secondModelRef;
    std::uint16_t word3;
    std::int8_t valueTenths;
    std::uint8_t flags;     // bit 3 of an item model: resident while referenced
    std::uint8_t modelByte; // handed to the model module unchanged
    std::uint8_t byte11;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

// The four plain model tables: one class template over the id enumeration and the
// capacity, one name for all of them.
enum E_HAIR_MODEL_ID : std::int32_t {};
enum E_WEAPON_MODEL_ID : std::int32_t {};
enum E_ITEM_MODEL_ID : std::int32_t {};
enum E_PARTS_MODEL_ID : std::int32_t {};

template <class TId, std::uint32_t Capacity>
class CAllModelResourceData final : public IAllDataBase<CModelResourceData, TId, Capacity, Capacity>,
                                    public ISingleton<CAllModelResourceData<TId, Capacity>> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CModelResourceData, TId, Capacity, Capacity>::Exists;
public:
    const char* GetName() const override { return "CAllModelResourceData"; }
};

extern template class IAllDataBase<CModelResourceData, E_HAIR_MODEL_ID, 255, 255>;
extern template class IAllDataBase<CModelResourceData, E_WEAPON_MODEL_ID, 400, 400>;
extern template class IAllDataBase<CModelResourceData, E_ITEM_MODEL_ID, 100, 100>;
extern template class IAllDataBase<CModelResourceData, E_PARTS_MODEL_ID, 400, 400>;
using CAllHairModelResourceData = CAllModelResourceData<E_HAIR_MODEL_ID, 255>;
using CAllWeaponModelResourceData = CAllModelResourceData<E_WEAPON_MODEL_ID, 400>;
using CAllItemModelResourceData = CAllModelResourceData<E_ITEM_MODEL_ID, 100>;
using CAllPartsModelResourceData = CAllModelResourceData<E_PARTS_MODEL_ID, 400>;

struct CBodyModelResourceData {
    static constexpr std::uint32_t kStoredSize = 148;
    static constexpr std::uint32_t kResourceSlots = 22;
    static constexpr std::uint32_t kPartsModels = 10;
    // A record no data filled: its references none (-1), the model byte 0xFF.
    std::int16_t id = -1;
    std::int16_t firstModelRef = -1;
    std::int16_t secondModelRef = -1;
    std::int16_t collisionHeight = 0;
    std::int16_t bodySize = 0;          // hundredths
    std::int16_t defaultModelScale = 0; // hundredths
    std::int16_t eyelidJoint1 = -1;
    std::int16_t eyelidOffset1[3] = {};   // hundredths
    std::int16_t eyelidRotation1[3] = {}; // hundredths of a degree
    std::int16_t eyelidVector1[3] = {};   // hundredths
    std::int16_t eyelidJoint2 = -1;
    std::int16_t eyelidOffset2[3] = {};
    std::int16_t eyelidRotation2[3] = {};
    std::int16_t eyelidVector2[3] = {};
    std::int16_t eyeTraceJoint0 = -1;
    std::int16_t eyeTraceJoint1 = -1;
    std::int16_t eyeTraceLimits1[4] = {}; // a, b, c, d in whole degrees
    std::int16_t eyeTraceJoint2 = -1;
    std::int16_t eyeTraceLimits2[4] = {};
    std::int16_t resourceSlots[kResourceSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int16_t partsModelIds[kPartsModels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int16_t offsetLength = -1;
    std::int16_t offsetAngleA = 0; // tenths of a degree
    std::int16_t offsetAngleB = 0;
    std::int8_t valueTenths = 0;
    std::uint8_t attributes = 0;
    std::uint8_t modelByte = 0xFF;
    std::uint8_t blinkBits = 0;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    bool HasEyelidJoints() const { return eyelidJoint1 != -1 || eyelidJoint2 != -1; }
    Vector4 GetEyelidOffset1() const;
    Vector4 GetEyelidOffset2() const;
    Quaternion GetEyelidRotation1(float weight) const;
    Quaternion GetEyelidRotation2(float weight) const;
    Vector4 GetEyelidVector1() const;
    Vector4 GetEyelidVector2() const;
    bool HasEyeTraceJoints() const { return eyeTraceJoint0 != -1 || eyeTraceJoint1 != -1; }
    // The joint, then the limits b, a, d, c in radians.
    void GetEyeTraceLimits1(std::int32_t* joint, float radians[4]) const;
    void GetEyeTraceLimits2(std::int32_t* joint, float radians[4]) const;
    bool HasResourceSlot(std::uint32_t i) const { return i < kResourceSlots && resourceSlots[i] != -1; }
    std::int32_t GetResourceSlot(std::uint32_t i) const { return i < kResourceSlots ? resourceSlots[i] : 0; }
    std::int32_t GetPartsModelId(std::uint32_t i) const { return i < kPartsModels ? partsModelIds[i] : -1; }
    bool HasOffsetVector() const { return offsetLength != -1; }
    Vector4 GetOffsetVector() const;
};

OVT_FIX_TABLE(CAllBodyModelResourceData, CBodyModelResourceData, 300, 300);

// The unit direction of two angles in degrees, w = 0: (-sa cb, -sb, -ca cb).
Vector4 DirectionFromAngles(float a, float b);

// Resource id n (0..1499) resolved: the table record, or null.
struct ModelResourceRecord {
    const CBodyModelResourceData* body = nullptr;
    const CModelResourceData* model = nullptr;
};
ModelResourceRecord FindModelResource(std::int32_t resourceId);
// The ids under which the model package's two sub-files are registered; -1 when the
// table or record is missing.
std::int32_t GetFirstRegistrationId(std::int32_t resourceId);
std::int32_t GetSecondRegistrationId(std::int32_t resourceId);
// The archive file of the resource's model package; -1 outside 0..1499.
std::int32_t GetModelPackageFileId(std::int32_t resourceId);
