/*
 * Loads model records, converts their integer fields to vectors, rotations and radians, and maps
 * resource ids to records, registration ids and package files. An id is first placed in a range by
 * RangeOf; subtracting the start of that range gives the index into the range's own table. The
 * registration functions repeat the range step after the lookup, because the record alone does not
 * tell which offset to add.
 */
#include "game/data/ModelResourceFixData.h"

#include "engine/math/Math.h"

void CModelResourceData::Reset() {
    id = firstModelRef = secondModelRef = -1;
    word3 = 0;
    valueTenths = 0;
    flags = 0;
    modelByte = 0xFF;
    byte11 = 0;
}

void CModelResourceData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, firstModelRef, secondModelRef, word3, valueTenths, flags, modelByte, byte11);
}

// Takes its values from the member initialisers in the header, so a changed default there also
// changes Reset.
void CBodyModelResourceData::Reset() { *this = CBodyModelResourceData{}; }

void CBodyModelResourceData::Serialize(CArchive& ar) {
    // This order is the stored layout, 148 bytes in all. Moving a field here would shift
    // everything read after it.
    SerializeFields(ar, id, firstModelRef, secondModelRef, collisionHeight, bodySize, defaultModelScale, eyelidJoint1,
                    eyelidOffset1, eyelidRotation1, eyelidVector1, eyelidJoint2, eyelidOffset2, eyelidRotation2,
                    eyelidVector2, eyeTraceJoint0, eyeTraceJoint1, eyeTraceLimits1, eyeTraceJoint2, eyeTraceLimits2,
                    resourceSlots, partsModelIds, offsetLength, offsetAngleA, offsetAngleB, valueTenths, attributes,
                    modelByte, blinkBits);
}

namespace {

constexpr float kDegreesToRadians = mathconst::kPi / 180.0f;

Vector4 Hundredths(const std::int16_t (&v)[3]) { return Vector4{v[0] / 100.0f, v[1] / 100.0f, v[2] / 100.0f, 1.0f}; }

// The rotation of three Euler angles in hundredths of a degree, scaled by the weight.
Quaternion EyelidRotation(const std::int16_t (&angles)[3], float weight) {
    // The weight scales the angles before the rotation is built, so 9000 at weight 0.5 gives 45
    // degrees, about 0.785 radians. The weight is not clamped.
    const float radians[3] = {angles[0] / 100.0f * kDegreesToRadians * weight,
                              angles[1] / 100.0f * kDegreesToRadians * weight,
                              angles[2] / 100.0f * kDegreesToRadians * weight};
    Matrix44 identity;
    Matrix44Identity(&identity);
    Matrix44 m;
    Matrix44MultiplyEuler(&m, &identity, radians);
    Quaternion q;
    QuaternionFromMatrix(&q, &m);
    return q;
}

// Swaps the members of each pair: stored limits 10, -20, 30, -40 come out as -20, 10, -40, 30, in
// radians. These are whole degrees, so there is no division by 100 as for the eyelids.
void EyeTraceLimits(std::int16_t joint, const std::int16_t (&limits)[4], std::int32_t* outJoint, float radians[4]) {
    *outJoint = joint;
    radians[0] = limits[1] * kDegreesToRadians;
    radians[1] = limits[0] * kDegreesToRadians;
    radians[2] = limits[3] * kDegreesToRadians;
    radians[3] = limits[2] * kDegreesToRadians;
}

} // namespace

Vector4 CBodyModelResourceData::GetEyelidOffset1() const { return Hundredths(eyelidOffset1); }
Vector4 CBodyModelResourceData::GetEyelidOffset2() const { return Hundredths(eyelidOffset2); }
Vector4 CBodyModelResourceData::GetEyelidVector1() const { return Hundredths(eyelidVector1); }
Vector4 CBodyModelResourceData::GetEyelidVector2() const { return Hundredths(eyelidVector2); }

Quaternion CBodyModelResourceData::GetEyelidRotation1(float weight) const { return EyelidRotation(eyelidRotation1, weight); }
Quaternion CBodyModelResourceData::GetEyelidRotation2(float weight) const { return EyelidRotation(eyelidRotation2, weight); }

void CBodyModelResourceData::GetEyeTraceLimits1(std::int32_t* joint, float radians[4]) const {
    EyeTraceLimits(eyeTraceJoint1, eyeTraceLimits1, joint, radians);
}

void CBodyModelResourceData::GetEyeTraceLimits2(std::int32_t* joint, float radians[4]) const {
    EyeTraceLimits(eyeTraceJoint2, eyeTraceLimits2, joint, radians);
}

// Angles are in tenths, so 900 means 90 degrees; the length is used as stored. A length of -1
// means no vector, yet it is not tested here and would flip the direction, so ask HasOffsetVector
// first.
Vector4 CBodyModelResourceData::GetOffsetVector() const {
    Vector4 d = DirectionFromAngles(offsetAngleA / 10.0f, offsetAngleB / 10.0f);
    const float length = offsetLength;
    return Vector4{d.x * length, d.y * length, d.z * length, 0.0f};
}

// Angles 0 and 0 point along -z, and a = 90 with b = 0 points along -x. The formula already has
// unit length, so normalising only removes rounding error.
Vector4 DirectionFromAngles(float a, float b) {
    float sa, ca, sb, cb;
    SinCos(a * kDegreesToRadians, &sa, &ca);
    SinCos(b * kDegreesToRadians, &sb, &cb);
    Vector4 v{-sa * cb, -sb, -ca * cb, 0.0f};
    Vector3Normalize(&v, &v);
    v.w = 0.0f;
    return v;
}

namespace {

// The enumerators index kRangeStart, so both must keep the same order. None has no entry there and
// must be ruled out before indexing.
enum class ModelRange { Body, Parts, Weapon, Item, BodyAgain, None };

ModelRange RangeOf(std::int32_t n) {
    if (n < 0 || n >= 1500) return ModelRange::None;
    if (n < 300) return ModelRange::Body;
    if (n < 700) return ModelRange::Parts;
    if (n < 1100) return ModelRange::Weapon;
    if (n < 1200) return ModelRange::Item;
    return ModelRange::BodyAgain;
}

constexpr std::int32_t kRangeStart[] = {0, 300, 700, 1100, 1200};

template <class Table>
const CModelResourceData* FindIn(std::int32_t id) {
    const Table* table = Table::GetInstance();
    return table != nullptr ? table->GetById(id) : nullptr;
}

} // namespace

// Sets at most one of the two pointers. Id 750 is weapon record 50, and 1250 finds the same body
// record as 50, since both body ranges share one table.
ModelResourceRecord FindModelResource(std::int32_t resourceId) {
    ModelResourceRecord r;
    const ModelRange range = RangeOf(resourceId);
    if (range == ModelRange::None) return r;
    const std::int32_t id = resourceId - kRangeStart[static_cast<int>(range)];
    switch (range) {
    case ModelRange::Body:
    case ModelRange::BodyAgain: {
        const CAllBodyModelResourceData* bodies = CAllBodyModelResourceData::GetInstance();
        r.body = bodies != nullptr ? bodies->GetById(id) : nullptr;
        break;
    }
    case ModelRange::Parts: r.model = FindIn<CAllPartsModelResourceData>(id); break;
    case ModelRange::Weapon: r.model = FindIn<CAllWeaponModelResourceData>(id); break;
    case ModelRange::Item: r.model = FindIn<CAllItemModelResourceData>(id); break;
    case ModelRange::None: break;
    }
    return r;
}

std::int32_t GetFirstRegistrationId(std::int32_t resourceId) {
    const ModelResourceRecord r = FindModelResource(resourceId);
    const ModelRange range = RangeOf(resourceId);
    // Also protects the index below: an id outside the ranges has no record and so returns here.
    if (r.body == nullptr && r.model == nullptr) return -1;
    const std::int32_t ref = r.body != nullptr ? r.body->firstModelRef : r.model->firstModelRef;
    return ref + kRangeStart[static_cast<int>(range)];
}

// The offset depends on the range and differs from the first id for parts: a second reference of
// 20 stays 20, without the 300. In the range from 1200 the first reference is used again, so both
// functions give the same id. The switch may dereference body or model unchecked because
// FindModelResource fills the one that belongs to the range.
std::int32_t GetSecondRegistrationId(std::int32_t resourceId) {
    const ModelResourceRecord r = FindModelResource(resourceId);
    const ModelRange range = RangeOf(resourceId);
    if (r.body == nullptr && r.model == nullptr) return -1;
    switch (range) {
    case ModelRange::Body: return r.body->secondModelRef;
    case ModelRange::BodyAgain: return r.body->firstModelRef + 1200;
    case ModelRange::Parts: return r.model->secondModelRef;
    case ModelRange::Weapon: return r.model->secondModelRef + 700;
    case ModelRange::Item: return r.model->secondModelRef + 1100;
    case ModelRange::None: break;
    }
    return -1;
}

// Works from the number alone, without looking up a record, so an id in range gets a file id even
// if its table has no entry.
std::int32_t GetModelPackageFileId(std::int32_t n) {
    if (RangeOf(n) == ModelRange::None) return -1;
    // Three ranges come from downloadable content, files 7009..7308.
    if (n >= 250 && n < 300) return n + 6759;
    // The three blocks follow each other without a gap: 250..299 gives 7009..7058, 550..699 gives
    // 7059..7208 and 1000..1099 gives 7209..7308.
    if (n >= 550 && n < 700) return n + 6509;
    if (n >= 1000 && n < 1100) return n + 6209;
    // The remaining ids lie between 806 for id 0 and 2305 for id 1499.
    return n + 806;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CModelResourceData, E_HAIR_MODEL_ID, 255, 255>;
// The id enumeration is part of the type, so weapon and parts tables stay distinct although both
// hold 400 records of the same struct.
template class IAllDataBase<CModelResourceData, E_WEAPON_MODEL_ID, 400, 400>;
template class IAllDataBase<CModelResourceData, E_ITEM_MODEL_ID, 100, 100>;
template class IAllDataBase<CModelResourceData, E_PARTS_MODEL_ID, 400, 400>;
template class IAllDataBase<CBodyModelResourceData, std::int32_t, 300, 300>;
