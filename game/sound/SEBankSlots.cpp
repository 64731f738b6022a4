/*
 * Turns sound ids into a slot, bank and index of the sound library, and loads the bank files those
 * places need. m_slots is the shared record: it names the block held by each bank, and lookups,
 * loads and unloads all go by it. Voice blocks are kept in two copies, in slots 15 apart but under
 * the same bank number, and the voice set option decides which copy a lookup uses. A block has to
 * be loaded before ids that belong to it resolve. Voice loads pass from the character calls
 * through LoadVoiceBlock to LoadBlockIntoSlot, which reads the files.
 */
#include "game/sound/SEManager.h"

#include "engine/core/ByteArrayInputStream.h"
#include "game/main/PackedContainer.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundSettings.h"
#include "sound/SoundBank.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffectManager.h"
#include "sound/SoundResourceLock.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr std::uint32_t kBankLastFile = 7508;
constexpr std::uint32_t kBankContainerKind = 0;
// Lies outside the valid bank numbers, so ResolveSoundId can pass a failed search straight to its
// final range check.
constexpr std::uint32_t kBankNone = 255;

struct BankCommonLoad {
    std::uint32_t slot, bank, block;
};
// Block 1 (system sounds of the second category) and 11..13 load with the scenes.
constexpr BankCommonLoad kBankCommonLoads[] = {{0, 0, 0}, {3, 1, 2}, {2, 0, 3}, {2, 1, 4}, {2, 2, 5},
                                               {1, 0, 6}, {1, 2, 7}, {1, 3, 8}, {1, 4, 9}, {1, 5, 10}};

} // namespace

// A voice bank has a first block and, below 100, a second one. Voice bank 20 uses blocks 34 and
// 334. The value for no block is above every valid block and so fails the range checks.
std::uint32_t CSEManager::FirstHalfBlock(std::uint32_t voiceBank) { return voiceBank < 300 ? voiceBank + 14 : 0xFFFFFFFFu; }
std::uint32_t CSEManager::SecondHalfBlock(std::uint32_t voiceBank) { return voiceBank < 100 ? voiceBank + 314 : 0xFFFFFFFFu; }

std::int32_t CSEManager::SlotOfBlockSet1(std::uint32_t block) {
    if (block < 14 || block > 413) return -1;
    if (block <= 113) return 4;
    // Blocks 114 to 313 share slots 5 to 14 in groups of 16. Block 200 gives 86 / 16 = 5, so slot
    // 10. The cap sends everything from block 258 up to slot 14.
    if (block <= 313) return 5 + static_cast<std::int32_t>(std::min<std::uint32_t>((block - 114) / 16, 9));
    return 15;
}

// The second copy sits 15 slots higher, in slots 19 to 30. Blocks outside the voice range have no
// second copy and give -1.
std::int32_t CSEManager::SlotOfBlockSet0(std::uint32_t block) {
    const std::int32_t set1 = SlotOfBlockSet1(block);
    return set1 < 0 ? -1 : set1 + 15;
}

// Gives 0 when the block has no file, which LoadBlockIntoSlot treats as a failure. Block 34 is
// file 6057 here and file 6407 in the other set.
std::uint32_t CSEManager::Set1FileOfBlock(std::uint32_t block) {
    if (block <= 10) return block + 125;
    if (block <= 313) return block + 6023;
    if (block <= 413) return block + 5973;
    return 0;
}

std::uint32_t CSEManager::Set0FileOfBlock(std::uint32_t block) {
    if (block < 14 || block > 413) return 0;
    return block <= 313 ? block + 6373 : block + 6323;
}

// Anything from kEmptyBlock up counts as free, not just the value UnloadBank writes.
std::uint32_t CSEManager::FindEmptyBank(std::uint32_t slot) const {
    if (slot >= kSlots) return kBankNone;
    for (std::uint32_t b = 0; b < kBanksPerSlot; ++b)
        if (m_slots[slot][b] >= kEmptyBlock) return b;
    return kBankNone;
}

std::uint32_t CSEManager::FindBankOfBlock(std::uint32_t slot, std::uint32_t block) const {
    if (slot >= kSlots) return kBankNone;
    for (std::uint32_t b = 0; b < kBanksPerSlot; ++b)
        if (m_slots[slot][b] == block) return b;
    return kBankNone;
}

// Fails when the bank holding the sound is not loaded, and then leaves out untouched. Ids below
// kFirstVoiceId go through a category row for each 128 ids, and the rest are worked out by
// arithmetic.
bool CSEManager::ResolveSoundId(std::uint32_t id, SoundSlotRef* out) const {
    if (id > kLastSoundId || !out) return false;
    std::uint32_t slot = 0, bank = 0, index = 0;
    if (id < kFirstVoiceId) {
        const SoundCategoryRow& row = GetSoundCategoryRow(id / 128);
        slot = static_cast<std::uint32_t>(row.bankSlot);
        bank = row.bank;
        index = id - row.firstId;
    } else {
        // Each voice bank spans 256 ids, 128 for each half. An offset of 1410 is voice bank 5 with
        // 130 left over, so block 319 and index 2.
        const std::uint32_t v = id - kFirstVoiceId;
        const std::uint32_t voiceBank = v / 256;
        const std::uint32_t i = v % 256;
        const std::uint32_t block = i < 128 ? voiceBank + 14 : (voiceBank < 100 ? voiceBank + 314 : 0xFFFFFFFFu);
        if (block > 416) return false;
        // Read at every resolve, so a change of the option switches copies at once.
        const std::int32_t s = GetVoiceSetOption() == 1 ? SlotOfBlockSet1(block) : SlotOfBlockSet0(block);
        if (s < 0) return false;
        slot = static_cast<std::uint32_t>(s);
        bank = FindBankOfBlock(slot, block);
        index = i < 128 ? i : i - 128;
    }
    // The range tests must stand before the m_slots access. They also catch kBankNone from a block
    // that is not loaded.
    if (slot >= kSlots || bank >= kBanksPerSlot || m_slots[slot][bank] >= kEmptyBlock) return false;
    *out = {slot, bank, index};
    return true;
}

// Builds the header and data objects from memory and hands both to the effect manager. Once
// created, each object has this function's reference released on every path, whether or not
// SetBank accepted it.
bool CSEManager::LoadBankPair(std::uint32_t slot, std::uint32_t bank, const std::uint8_t* header,
                              std::uint32_t headerSize, const std::uint8_t* data, std::uint32_t dataSize,
                              fzgl::IMemoryAllocator* allocator) {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device || !m_effects) return false;
    fzgl::CByteArrayInputStream headerStream;
    if (!headerStream.Attach(header, 0, headerSize)) return false;
    fzgl::CSoundBankHeaderData* headerObject = device->CreateBankHeaderData(&headerStream, allocator);
    if (!headerObject) return false;
    fzgl::CByteArrayInputStream dataStream;
    fzgl::CSoundBankData* dataObject =
        dataStream.Attach(data, 0, dataSize) ? device->CreateBankData(&dataStream, allocator) : nullptr;
    const bool set = dataObject && m_effects->SetBank(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(bank),
                                                      headerObject, dataObject);
    fzgl::SoundReleaseRef(headerObject);
    if (dataObject) fzgl::SoundReleaseRef(dataObject);
    return set;
}

namespace {

// Missing and refused are kept apart because LoadBlockIntoSlot marks the block as loaded for the
// first but not for the second.
enum class BankFileLoad { kMissing, kLoaded, kRefused };

BankFileLoad BankLoadFile(CSEManager* manager, std::uint32_t slot, std::uint32_t bank, std::uint32_t file) {
    // The container is local and owns the items, so their pointers must not be kept beyond this
    // call. Item 0 is the header and item 1 the data, hence the minimum of two.
    CPackedContainer container;
    if (!container.LoadFile(kBankContainerKind, file) || container.GetCount() < 2) return BankFileLoad::kMissing;
    return manager->LoadBankPair(slot, bank, container.GetItem(0), container.GetItemSize(0), container.GetItem(1),
                                 container.GetItemSize(1))
               ? BankFileLoad::kLoaded
               : BankFileLoad::kRefused;
}

} // namespace

// Puts a block in a bank and, for voice blocks, its second copy in the same bank 15 slots up:
// block 34 in bank 2 goes to slots 4 and 19. A block already marked there returns true with no
// file read.
bool CSEManager::LoadBlockIntoSlot(std::uint32_t slot, std::uint32_t bank, std::uint32_t block) {
    if (slot >= kSlots || bank >= kBanksPerSlot || block > 416) return false;
    if (m_slots[slot][bank] == block) return true;
    // Whatever the bank held is unloaded first, which also resets the extra records tied to it.
    // This happens before the file checks, so a failed load leaves the old block gone.
    UnloadBank(slot, bank);
    const std::int32_t second = SlotOfBlockSet0(block);
    if (second >= 0) UnloadBank(static_cast<std::uint32_t>(second), bank);
    const std::uint32_t file1 = Set1FileOfBlock(block);
    if (!file1 || file1 > kBankLastFile) return false;
    // A missing file counts as loaded: the default data and the resource loader rely on
    // the block being marked, and plays from it fail in the library.
    const BankFileLoad first = BankLoadFile(this, slot, bank, file1);
    if (first != BankFileLoad::kRefused) m_slots[slot][bank] = block;
    if (first == BankFileLoad::kMissing) return true;
    const std::uint32_t file0 = Set0FileOfBlock(block);
    // Blocks without a second copy end here, and their result rests on the first file alone.
    if (second < 0 || !file0 || file0 > kBankLastFile) return first == BankFileLoad::kLoaded;
    const BankFileLoad other = BankLoadFile(this, static_cast<std::uint32_t>(second), bank, file0);
    if (other == BankFileLoad::kMissing) {
        m_slots[second][bank] = block;
        return true;
    }
    // The first copy stays marked even if the second is refused, so false does not mean that
    // nothing was loaded.
    const bool both = first == BankFileLoad::kLoaded && other == BankFileLoad::kLoaded;
    if (both) m_slots[second][bank] = block;
    return both;
}

// Returns false for a bank that is already empty, so callers that want that to count as success
// test the mark first, as UnloadSlot does.
bool CSEManager::UnloadBank(std::uint32_t slot, std::uint32_t bank) {
    if (slot >= kSlots || bank >= kBanksPerSlot || m_slots[slot][bank] >= kEmptyBlock || !m_effects) return false;
    // The library refuses banks it never held (a missing file); the mark goes all the same.
    m_effects->UnloadBank(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(bank));
    m_slots[slot][bank] = 0xFFFFFFFFu;
    for (ExtraBankRecord& record : m_extra)
        if (record.slot == slot && record.bank == bank) record.entry = 255;
    return true;
}

bool CSEManager::UnloadSlot(std::uint32_t slot) {
    if (slot >= kSlots) return false;
    for (std::uint32_t b = 0; b < kBanksPerSlot; ++b)
        if (m_slots[slot][b] < kEmptyBlock) UnloadBank(slot, b);
    return true;
}

// Single failures are passed over: the result is true whatever the loads returned.
bool CSEManager::LoadCommonBanks() {
    for (const BankCommonLoad& load : kBankCommonLoads) LoadBlockIntoSlot(load.slot, load.bank, load.block);
    return true;
}

// A block already present counts as success. If each bank of its slot is taken the call fails and
// evicts nothing, so room has to be made by unloading first.
bool CSEManager::LoadVoiceBlock(std::uint32_t block) {
    if (block < 14 || block > 413) return false;
    // The range check above rules out -1, so the cast cannot produce a huge slot number.
    const std::uint32_t slot = static_cast<std::uint32_t>(SlotOfBlockSet1(block));
    if (FindBankOfBlock(slot, block) != kBankNone) return true;
    const std::uint32_t bank = FindEmptyBank(slot);
    if (bank == kBankNone) return false;
    return LoadBlockIntoSlot(slot, bank, block);
}

// Searches both copies by block, since the caller does not know the bank. A block that is not
// loaded gives true, and so does a common block, which has no voice slot and is left in place.
bool CSEManager::UnloadVoiceBlock(std::uint32_t block) {
    if (block > 416) return false;
    bool ok = true;
    for (const std::int32_t slot : {SlotOfBlockSet1(block), SlotOfBlockSet0(block)}) {
        if (slot < 0) continue;
        // UnloadBank stands left of the and, so it still runs after an earlier failure.
        for (std::uint32_t b = 0; b < kBanksPerSlot; ++b)
            if (m_slots[slot][b] == block) ok = UnloadBank(static_cast<std::uint32_t>(slot), b) && ok;
    }
    return ok;
}

// Looks at the first copy only, so it says nothing about the second.
bool CSEManager::IsVoiceBlockLoaded(std::uint32_t block) const {
    const std::int32_t slot = block <= 416 ? SlotOfBlockSet1(block) : -1;
    return slot >= 0 && FindBankOfBlock(static_cast<std::uint32_t>(slot), block) != kBankNone;
}

// A voice bank of 300 or more has nothing to load and counts as success. The second half is tried
// even if the first failed, and a half that did load is not taken back.
bool CSEManager::LoadCharacterVoiceBlocks(std::uint32_t voiceBank, bool secondHalf) {
    if (voiceBank >= 300) return true;
    bool result = LoadVoiceBlock(voiceBank + 14);
    if (secondHalf && voiceBank <= 99) result = LoadVoiceBlock(voiceBank + 314) && result;
    return result;
}

bool CSEManager::UnloadCharacterVoiceBlocks(std::uint32_t voiceBank, bool secondHalf) {
    if (voiceBank >= 300) return true;
    bool result = UnloadVoiceBlock(voiceBank + 14);
    if (secondHalf && voiceBank <= 99) result = UnloadVoiceBlock(voiceBank + 314) && result;
    return result;
}

// Voice banks up to 99 need both halves, so loading one with secondHalf false does not satisfy
// this test. Unlike the load and unload calls, it answers false for 300 and above.
bool CSEManager::AreCharacterVoiceBlocksLoaded(std::uint32_t voiceBank) const {
    if (voiceBank >= 300) return false;
    return IsVoiceBlockLoaded(voiceBank + 14) && (voiceBank > 99 || IsVoiceBlockLoaded(voiceBank + 314));
}
