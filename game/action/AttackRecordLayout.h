#pragma once
// The stored attack record: 192 bytes, little-endian, read field by field into
// SAttackRecordView. One table gives every field's offset, width and sign; the reader
// walks it. A record shorter than a field leaves that field at the view's "none" value,
// so a short or damaged record never reads past its bytes.
//
// Offsets (byte: field). Some places serve two readers: byte 10 is the object's
// lifeLength and the node entry's start (tenths of a frame), byte 87 ownerLinkMode and
// the entry's source kind.
//   0 flagsA u64            8 launchJoint i8        9 rehitInterval u8     10 lifeLength u16
//  12 entryEnd u16         14 damageValueB u8      15 valueC i16          17 attachSource i8
//  18 valueA u8            19 gimmickValue u8      20 valueB i8           21 valueF i16
//  23 valueD u8            24 valueE i8            25 maxHits i8          26 tickPeriod u8
//  27 maxContactTime u16   29 minHitDistance u8    30 startSound category u16
//  33 repeatInterval u8    34 shotPitch i16        36 startSound index u16
//  38 hitSound category u16 40 hitSound index u16  42 searchHalfAngle u8  43 reflectMode u8
//  44 searchCount u8       45 groundSuccessor i8   46 searchMinDistance u8 47 searchMaxDistance u8
//  48 damageValueA u16     50 collisionClass u32   54 spreadDegrees i16   56 tiltDegrees i16
//  58 shotCount u8         60 launchOffset 3 x i16 66 turnDegrees i16     68 yawOffsetDegrees i16
//  71 gimmickBits u8       72 offset 3 x i16       78 pitchOffsetDegrees i16
//  84 secondClassWord u8   86 hitScaleTenths u8    87 ownerLinkMode u8    88 reactionValue u8
//  89 damageValueC u8
//  90 companion i8         95 group i8             96 flagsB u32         100 size u16
// 102 height u16          104 shapeKind u8        105 launchSpeed u8     106 spin 3 x i8
// 109 growthPercent u8    110 weaponPart u16      112 tetherDistance i16 116 groundOffset i8
// 117 effectScaleTenths u8 118 launchAngles 3 x i8 121 scalePercent u8   122 objectGroup u8
// 123 dedupGroup i8       124 lifeSuccessor i16   126 mainEffectNumber[0] i16
// 128 ownerNotice i8      129 gravityScale u8     130 depth u16          132 successorGenerations u8
// 133 aimOffset 3 x i8    136 hitSuccessor i16    138 turnRate u8        142 objectKind i8
// 143 directorWindow 2 x u16                       170 conditionId u16    172 shakeType i8
// 173 skillBonusA i8      174 reactionSuccessorA i8 175 mainEffectCategory[0] u8
// 176 searchInnerHalfAngle u8 177 searchInnerDistance u8 178 reactionCodeA i8
// 179 shakeMode u8        180 effectSizeTenths u8  181 mainEffectCategory[1] u8
// 182 mainEffectNumber[1] i16 184 tickSuccessor i8 185 reflectSuccessor i8
// 186 reactionCodeB i8    187 reactionSuccessorB i8 188 skillBonusB i8
#include "game/action/AttackRecordView.h"

#include <cstdint>

constexpr std::uint32_t kAttackRecordBytes = 192;

// One stored field: where it lies, how wide each element is, how many elements.
struct SAttackRecordField {
    const char* name;
    std::uint16_t offset;
    std::uint8_t width; // 1, 2, 4 or 8 bytes
    std::uint8_t count;
};

const SAttackRecordField* GetAttackRecordFields(std::uint32_t* count);

// Fills out from the record's bytes; null bytes or size 0 give the default view.
void ReadAttackRecord(const std::uint8_t* bytes, std::uint32_t size, SAttackRecordView* out);
