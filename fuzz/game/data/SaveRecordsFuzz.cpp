// Save records read from arbitrary bytes, then worked on: the first input byte picks
// the record, the rest is its stream (short input must be refused). Whatever the
// bytes, the operations stay within the records and the serials within 0..32,767.
#include "fuzz/FuzzTarget.h"

#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/data/BattleTally.h"
#include "game/data/BonusValues.h"
#include "game/data/EquipmentIds.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveRecordStream.h"
#include "tools/fixtures/ByteWriter.h"

#include <cstdlib>
#include <memory>

namespace {

// Built once on the first call and registered as the current game data, because the quest updates
// and GetNextItemSerial take no block argument. It is not reset between runs, so records accepted
// from earlier inputs are still there for later ones.
CGameSaveData& FuzzBlock() {
    static const std::unique_ptr<CGameSaveData> block = [] {
        EnsureFuzzSystemHeap(32u << 20);
        auto b = std::make_unique<CGameSaveData>();
        SetCurrentGameData(b.get());
        return b;
    }();
    return *block;
}

// The answer is checked both ways: a stream shorter than kStoredSize must be refused, and one at
// least that long must be accepted whatever it holds. A longer stream is no error.
template <class Record>
bool FuzzRead(Record& r, const std::uint8_t* data, std::size_t size) {
    const bool ok = ReadSaveRecord(r, data, static_cast<std::uint32_t>(size));
    if (ok != (size >= Record::kStoredSize)) std::abort();
    return ok;
}

void FuzzCharacter(CGameSaveData& b, const std::uint8_t* data, std::size_t size) {
    CCharacterRecord& r = b.characters[0];
    if (!FuzzRead(r, data, size)) return;
    for (std::int32_t slot = 0; slot < 7; ++slot) (void)r.GetWeaponId(slot), (void)r.GetAccessoryId(slot);
    // The first stream byte is used twice, as record data and as the amount: 0 gives -100 and 255
    // gives 155, so experience is both taken and given.
    r.AddExp(static_cast<std::int32_t>(data[0]) - 100);
    // The bounds are tested after AddExp, not after the read, since the stream may store any level
    // or experience.
    if (r.level < 1 || r.level > 99 || r.experience > 9999999) std::abort();
    CBonusValues v;
    v.SumEquipment(r);
    v.SumLearnedSkills(r);
    CEquipmentIds ids;
    ids.FromRecord(r);
    // Done last, so that the sums and the id list above work on the equipment the stream named.
    r.UnequipAll();
}

void FuzzBags(CGameSaveData& b, const std::uint8_t* data, std::size_t size) {
    if (!FuzzRead(b.materialBag, data, size)) return;
    // With 150 entries a count of 150 is valid (all free), but an index must stop at 149.
    if (b.materialBag.CountFree(true) > 150 || b.materialBag.FindFirstFree(true) >= 150) std::abort();
    (void)b.materialBag.UseFirstFreeEntry();
    b.materialBag.ClearNewOfSeen();
    b.materialBag.UpgradeCapacity();
    // The last stream byte becomes the counter's top byte and the first its lowest: 0x80 and 0x01
    // give 0x80000001, far beyond what a 16-bit serial holds.
    b.itemSerialCounter = static_cast<std::uint32_t>(data[size - 1]) << 24 | data[0];
    const std::int16_t serial = GetNextItemSerial();
    // The type already caps the serial at 32,767, so only the lower end needs a test; -1 is the
    // one negative answer allowed.
    if (serial < -1) std::abort();
    for (std::int32_t i = 0; i < 150; ++i) b.materialBag.RemoveCount(i, 1);
}

void FuzzMail(CGameSaveData& b, const std::uint8_t* data, std::size_t size) {
    if (!FuzzRead(b.mailBox, data, size)) return;
    b.mailBox.ClearNewFlags();
    // Remove gets 0 to 255 and Add gets 0 to 199 (a byte of 255 gives 55). Reading data[1] relies
    // on the accepted read above.
    b.mailBox.Remove(data[0]);
    b.mailBox.Add(data[1] % 200);
    if (b.mailBox.GetCount() < 0 || b.mailBox.GetCount() > 300) std::abort();
}

void FuzzQuests(CGameSaveData& b, const std::uint8_t* data, std::size_t size) {
    // Each entry is read from the start of the same stream, so all of them end up holding the same
    // record.
    for (CQuestProgress& q : b.questProgress)
        if (!FuzzRead(q, data, size)) return;
    SBattleTally tally{};
    // The result is left unused on purpose: a stream long enough for a quest but too short for a
    // tally still goes on to the updates.
    FuzzRead(tally, data, size);
    UpdateFromBattle(tally);
    UpdateFromPossessions();
    for (std::int32_t slot = 0; slot < 8; ++slot) CompleteQuest(slot);
    // The remainder runs from 0 to 8, one past the slots completed above: a byte of 17 asks for
    // slot 8.
    RemoveSlot(data[0] % 9);
}

// Every record here is read from the start of the same stream and judged by its own size, so a
// refusal skips only that record's operations and the next one is still tried.
void FuzzOthers(CGameSaveData& b, const std::uint8_t* data, std::size_t size) {
    if (FuzzRead(b.party, data, size)) {
        b.party.AddMember(data[0] % 17);
        b.party.RemoveRosterEntry(data[1] % 17);
        b.AddExpToParty(1);
    }
    if (FuzzRead(b.worldProgress, data, size)) {
        b.worldProgress.AddObtainedItem(CBagItem::Empty());
        (void)b.worldProgress.IsValid();
    }
    if (FuzzRead(b.playRecord, data, size)) {
        (void)b.playRecord.GetTotalDefeats();
        (void)b.playRecord.GetPlayTimeBand();
        b.playRecord.SetPlayTimeMilestone();
    }
    FuzzRead(b.options, data, size);
    FuzzRead(b.storyProgress[0], data, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One byte picks the record and at least one must remain, so the handlers may read data[0] and
    // data[size - 1].
    if (size < 2) return 0;
    CGameSaveData& block = FuzzBlock();
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 5) {
    case 0: FuzzCharacter(block, data, size); break;
    case 1: FuzzBags(block, data, size); break;
    case 2: FuzzMail(block, data, size); break;
    case 3: FuzzQuests(block, data, size); break;
    default: FuzzOthers(block, data, size); break;
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    CGameSaveData fresh;
    const auto seed = [&seeds](std::uint8_t pick, const fixtures::Bytes& stream) {
        fixtures::Bytes s{pick};
        s.insert(s.end(), stream.begin(), stream.end());
        seeds.push_back(s);
    };
    const auto stream = [](auto& record) {
        // The buffer is exactly kStoredSize long, the shortest stream FuzzRead accepts. The
        // reference has to be stripped from the type before its constant can be named.
        fixtures::Bytes out(std::remove_reference_t<decltype(record)>::kStoredSize);
        WriteSaveRecord(record, out.data(), static_cast<std::uint32_t>(out.size()));
        return out;
    };
    fresh.characters[0].level = 5;
    seed(0, stream(fresh.characters[0]));
    seed(1, stream(fresh.materialBag));
    fresh.mailBox.Add(4);
    seed(2, stream(fresh.mailBox));
    seed(3, stream(fresh.questProgress[0]));
    seed(4, stream(fresh.worldProgress));
    seed(4, stream(fresh.playRecord));
}
