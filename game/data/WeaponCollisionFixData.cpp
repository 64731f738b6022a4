#include "game/data/WeaponCollisionFixData.h"

void CWeaponResourceData::Reset() {
    weaponType = 255;
    for (std::uint8_t& s : slots) s = 255;
    for (std::uint8_t& t : companions) t = 0;
}

void CWeaponResourceData::Serialize(CArchive& ar) {
    SerializeFields(ar, weaponType);
    for (std::uint32_t i = 0; i < 4; ++i) SerializeFields(ar, slots[i], companions[i]);
}

std::int32_t CountCollisionSlots(const CWeaponResourceData& record) {
    std::int32_t n = 0;
    for (std::uint8_t s : record.slots) n += s < 255 ? 1 : 0;
    return n;
}

void CWeaponCollisionData::Reset() {
    *this = CWeaponCollisionData{};
    id = 255;
}

void CWeaponCollisionData::Serialize(CArchive& ar) {
    for (Box& b : boxes)
        for (std::uint32_t axis = 0; axis < 3; ++axis) SerializeFields(ar, b.start[axis], b.end[axis]);
    for (Group& g : groups) SerializeFields(ar, g.bytes, g.words);
    for (Segment& s : segments) SerializeFields(ar, s.presence, s.kind, s.box);
    SerializeFields(ar, id, stretchMode, byte67);
}

void CWeaponCollisionData::GetBoxSegment(std::uint32_t k, float f, std::uint32_t midpointMode, Vector4* start,
                                         Vector4* end) const {
    const Box& b = boxes[k < 7 && segments[k].box == 1 ? 1 : 0];
    Vector4 s{static_cast<float>(b.start[0]), static_cast<float>(b.start[1]), static_cast<float>(b.start[2]), 1.0f};
    Vector4 e{static_cast<float>(b.end[0]), static_cast<float>(b.end[1]), static_cast<float>(b.end[2]), 1.0f};
    switch (stretchMode) {
    case 0: e.x = s.x + (e.x - s.x) * f; break;
    case 1:
        s.x *= f;
        e.x *= f;
        break;
    case 2: e.z = s.z + (e.z - s.z) * f; break;
    default: break;
    }
    const Vector4 mid{(s.x + e.x) * 0.5f, (s.y + e.y) * 0.5f, (s.z + e.z) * 0.5f, (s.w + e.w) * 0.5f};
    if (midpointMode == 1) e = mid;
    if (midpointMode == 2) s = mid;
    *start = s;
    *end = e;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CWeaponResourceData, std::int32_t, 20, 20>;
template class IAllDataBase<CWeaponCollisionData, std::int32_t, 255, 255>;
