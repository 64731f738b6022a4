/*
 * Reward items are turned into a fixed byte layout and back by two small cursors, one writing and
 * one reading, which must step through the fields in the same order. CreateBattleDrop builds on
 * both: it unpacks a record, spawns the drop and packs the changed item back into the same bytes.
 * The last two functions note break flags and last targets on a player, and do nothing when the
 * manager or the player is absent.
 */
#include "game/battle/BattleDropRecord.h"

#include "game/battle/BattlePlayer.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/PlayerManager.h"

namespace {

// The cursor moves on with each write and knows no end, so the caller's buffer must hold all 33
// bytes.
class CDropRecordWriter {
public:
    explicit CDropRecordWriter(std::uint8_t* at) : m_at(at) {}
    void U8(std::uint32_t v) { *m_at++ = static_cast<std::uint8_t>(v); }
    // Low byte first: 0x1234 is stored as 34 12.
    void U16(std::uint32_t v) {
        U8(v & 0xFFu);
        U8(v >> 8 & 0xFFu);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFFu);
        U16(v >> 16);
    }

private:
    std::uint8_t* m_at;
};

class CDropRecordReader {
public:
    explicit CDropRecordReader(const std::uint8_t* at) : m_at(at) {}
    std::uint8_t U8() { return *m_at++; }
    std::uint16_t U16() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated; with both reads in one expression the bytes could swap.
        // U32 does the same.
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | U8() << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | static_cast<std::uint32_t>(U16()) << 16;
    }

private:
    const std::uint8_t* m_at;
};

} // namespace

// The sizes add up to 12 + 4 + 12 + 5 = 33 bytes, which puts kind at offset 28. A field added,
// moved or resized here needs the same change in UnpackDropRecord and in kBattleDropRecordBytes,
// and records saved earlier would no longer read back correctly.
void PackDropRecord(const CRewardItem& item, std::uint8_t* record) {
    CDropRecordWriter w(record);
    w.U32(item.unitSlot);
    w.U32(static_cast<std::uint32_t>(item.amount));
    w.U32(static_cast<std::uint32_t>(item.sourceValue));
    w.U16(item.unitKey.id);
    w.U8(item.unitKey.kind);
    w.U8(item.unitKey.partySlot);
    // Signed fields travel as their bit pattern: -1 is written as FF FF, and the int16 cast in
    // UnpackDropRecord makes it -1 again.
    w.U16(static_cast<std::uint16_t>(item.unitNameIndex));
    w.U16(item.id);
    w.U16(static_cast<std::uint16_t>(item.dropLook));
    w.U16(item.dropSlot);
    w.U16(item.dropLifetime);
    w.U16(item.extraValue);
    w.U8(item.kind);
    w.U8(item.noticeFlag);
    w.U8(static_cast<std::uint8_t>(item.pieces));
    w.U8(item.forcedFlag);
    w.U8(static_cast<std::uint8_t>(item.managerFlagIndex));
}

CRewardItem UnpackDropRecord(const std::uint8_t* record) {
    CDropRecordReader r(record);
    CRewardItem item;
    item.unitSlot = r.U32();
    item.amount = static_cast<std::int32_t>(r.U32());
    item.sourceValue = static_cast<std::int32_t>(r.U32());
    item.unitKey.id = r.U16();
    item.unitKey.kind = r.U8();
    item.unitKey.partySlot = r.U8();
    item.unitNameIndex = static_cast<std::int16_t>(r.U16());
    item.id = r.U16();
    item.dropLook = static_cast<std::int16_t>(r.U16());
    item.dropSlot = r.U16();
    item.dropLifetime = r.U16();
    item.extraValue = r.U16();
    item.kind = r.U8();
    item.noticeFlag = r.U8();
    item.pieces = static_cast<std::int8_t>(r.U8());
    item.forcedFlag = r.U8();
    item.managerFlagIndex = static_cast<std::int8_t>(r.U8());
    return item;
}

bool CreateBattleDrop(std::uint8_t* record, std::uint32_t unitSlot, const Vector4& position, float heading) {
    if (record == nullptr) return false;
    CRewardItem item = UnpackDropRecord(record);
    // A wall given no contents keeps a zeroed record: money of nothing, which would be
    // thrown as an empty coin. Nothing is dropped for it, nor for a record of no kind.
    if (item.kind > 17 || (item.kind == 0 && item.amount <= 0)) return false;
    // The item goes in by pointer so that the spawn can change it. It is packed again whatever the
    // result, while the early returns above leave the record as it was.
    const bool unit = SpawnRewardDrop(&item, unitSlot, position, heading, true, item.sourceValue, item.forcedFlag, item.managerFlagIndex);
    PackDropRecord(item, record);
    return unit;
}

void RecordPlayerBreak(std::uint32_t player, std::uint32_t index, std::uint8_t value) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    CBattlePlayer* record = players != nullptr ? players->GetPlayer(player) : nullptr;
    if (record != nullptr) record->SetPointFlag(index, value);
}

void SetPlayerLastTarget(std::uint32_t player, std::int32_t groupIndex) {
    CPlayerManager* players = CPlayerManager::GetInstance();
    CBattlePlayer* record = players != nullptr ? players->GetPlayer(player) : nullptr;
    if (record != nullptr) record->SetLastHitTarget(groupIndex);
}
