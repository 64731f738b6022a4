/*
 * Turns package files into registered loose files, table records and texts, then answers lookups
 * by file id and text id. OpenPackage loads a package and MergePackage sends it by type to a merge
 * method, which replaces texts and most records only if the package's revision is above the one
 * stored for its group, but registers the listed files at any revision. Text copies live in the
 * private heap, so Initialize must come first. Path lookups, collecting and the unseen markers all
 * work on m_files.
 */
#include "game/data/DlcMgr.h"

#include "engine/core/MemoryAllocator.h"
#include "game/data/Archive.h"
#include "game/data/BattleFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/TextLanguage.h"
#include "game/data/TextWordFixData.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/FixedBaseString.h"
#include "game/main/PackedContainer.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kDlcPackageAllocTag = 44;

// Per kind of loose file: the numbers a package may list, the constant between number
// and file id, and the file name on disk.
struct DlcKindRange {
    std::uint32_t firstNumber;
    std::uint32_t lastNumber;
    std::int32_t idOffset;
    const char* pathFormat;
};
// Indexed by FileKind. The four id ranges join without overlap: models 7009-7058, parts 7059-7208,
// weapons 7209-7308, battles 7309-7508. An id alone therefore tells its kind, and widening one
// range means shifting the others. The 500 ids equal the capacity of m_files.
constexpr DlcKindRange kDlcKinds[DlcMgr::kFileKindCount] = {
    {250, 299, 6759, "DLC/MDL%010d.bin"},
    {250, 399, 6809, "DLC/PRT%010d.bin"},
    {300, 399, 6909, "DLC/WPN%010d.bin"},
    {250, 449, 7059, "DLC/BTL%010d.bin"},
};

// Text tables: the first id each answers and how many.
struct DlcTextRange {
    std::int32_t firstId;
    std::int32_t count;
};
// Indexed by TextTable, so the order must follow that enum. A range ends before firstId + count:
// {30, 20} answers ids 30 to 49.
constexpr DlcTextRange kDlcTextRanges[DlcMgr::kTextTableCount] = {{30, 20}, {150, 20}, {250, 150}, {120, 30}};

enum DlcGroup : std::uint32_t { kDlcCostumeGroup, kDlcWeaponGroup, kDlcBattleGroup };

constexpr std::uint32_t kDlcLanguageCount = 7;

// Builds the value lowest byte first, so neither the host's byte order nor the alignment of p
// matters: bytes 2C 01 00 00 give 300.
std::uint32_t DlcReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The position of a Latin-script language among the five text-word items.
std::uint32_t DlcWordSlot(std::uint32_t language) { return language == 5 ? 4 : language; }

const char* DlcEmptyText() {
    static const char empty[1] = {0};
    return empty;
}

// Every whole record of the item into the table, each replacing a record of its id.
template <class Table>
void DlcReadRecords(Table* table, const std::uint8_t* item, std::uint32_t size) {
    if (!table || !item) return;
    const std::uint32_t recordSize = table->RecordSize();
    // The offset never passes size, so the unsigned subtraction cannot wrap. With 100 bytes and
    // 40-byte records, offsets 0 and 40 are read and the last 20 bytes ignored. The test for 0
    // prevents an endless loop.
    for (std::uint32_t at = 0; recordSize != 0 && size - at >= recordSize; at += recordSize) {
        CArchive ar;
        if (!ar.Open(ArchiveMode::Read, recordSize, const_cast<std::uint8_t*>(item + at))) continue;
        table->ReadOneInsertOrReplace(ar);
    }
}

} // namespace

// A package's container with the facts every handler needs.
struct DlcMgr::PackageView {
    CPackedContainer container;
    const char* name = "";
    std::uint32_t revision = 0;

    const std::uint8_t* Item(std::uint32_t i) const { return container.GetItem(i); }
    std::uint32_t Size(std::uint32_t i) const { return container.GetItem(i) ? container.GetItemSize(i) : 0; }
    // The u32 an item starts with; false for an item too short to hold one.
    bool Word(std::uint32_t i, std::uint32_t* out) const {
        if (Size(i) < 4) return false;
        *out = DlcReadU32(Item(i));
        return true;
    }
};

DlcMgr& DlcMgr::Instance() {
    static DlcMgr manager;
    return manager;
}

bool DlcMgr::Initialize() {
    // A second start must not leak the first one's block and texts.
    if (m_heapBlock) Terminate();
    m_addOns.Clear();
    m_heapBlock = SystemHeap::Alloc(16, kPrivateHeapBytes, true);
    if (!m_heapBlock) {
        Terminate();
        return false;
    }
    // With the stored revisions back at 0, any package of revision 1 or higher brings its texts
    // and records again.
    for (std::uint32_t& r : m_revisions) r = 0;
    for (std::uint32_t t = 0; t < kTextTableCount; ++t) {
        m_texts[t].Detach(false);
        m_textData[t] = nullptr;
    }
    m_packages.Clear();
    m_files.Clear();
    m_heap.Initialize(m_heapBlock, kPrivateHeapBytes);
    return true;
}

bool DlcMgr::Terminate() {
    // Texts go before the heap they were allocated from, and the heap before the block it manages.
    for (std::uint32_t t = kTextTableCount; t-- > 0;) DropText(static_cast<TextTable>(t));
    m_heap.Reset();
    if (m_heapBlock) SystemHeap::Free(m_heapBlock, true);
    m_heapBlock = nullptr;
    m_addOns.Clear();
    return true;
}

// Detaches the table before its bytes are freed, and nulls the pointer, which Text takes as the
// sign that there is no data.
void DlcMgr::DropText(TextTable table) {
    m_texts[table].Detach(false);
    if (m_textData[table]) m_heap.Free(m_textData[table], false);
    m_textData[table] = nullptr;
}

bool DlcMgr::OpenPackage(const char* directory, const char* name) {
    if (!directory || !name) return false;
    FixedBaseString<char, 1024> path(directory);
    path.Append("/");
    path.Append(name);
    path.Append(".bin");
    const std::uint64_t size = DlcFile::Exists(path.GetBuffer()) ? DlcFile::SizeOf(path.GetBuffer()) : 0;
    if (size == 0) return false;

    DlcInfo info{};
    // At most 17 characters are kept, and the zeroed 24-byte buffer supplies the terminator. A
    // longer name is cut in the list but not in the path.
    for (std::uint32_t i = 0; i < kPackageNameLength && name[i]; ++i) info.name[i] = name[i];
    // Listed before the file is read, because MergePackage and RegisterFile take the last entry as
    // the package they are working on.
    m_packages.PushBack(info);

    DlcFile file;
    if (!file.Open(path.GetBuffer())) return true;
    fzgl::IMemoryAllocator* allocator = SystemHeap::GetSubHeapAllocator();
    void* block = allocator ? allocator->AllocAligned(size, 16, fzgl::S_ALLOC_INFO{kDlcPackageAllocTag, 0, 0})
                            : SystemHeapAllocAligned(16, size);
    if (!block) {
        LogPrintf(GetLog(), "DLC package %s: no memory for %llu bytes\n", path.GetBuffer(),
                  static_cast<unsigned long long>(size));
        return true;
    }
    std::uint64_t count = 0;
    // A short read counts as a failure, since merging would otherwise run over bytes that were
    // never filled in.
    if (file.ReadAt(block, 0, size, &count) && count == size) {
        MergePackage(static_cast<const std::uint8_t*>(block), size);
    } else {
        LogPrintf(GetLog(), "DLC package %s: read failed\n", path.GetBuffer());
    }
    // The block goes back to whichever source it came from, hence the same test on allocator as
    // above. Texts survive this because TakeText copied them.
    if (allocator) allocator->Free(block);
    else SystemHeapFree(block);
    file.Close();
    return true;
}

void DlcMgr::MergePackage(const std::uint8_t* bytes, std::uint64_t size) {
    PackageView package;
    const DlcInfo* last = m_packages.Last() ? &m_packages.Last()->value : nullptr;
    package.name = last ? last->name : "";
    package.container.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    std::uint32_t type = 0;
    if (!package.Word(0, &type)) {
        LogPrintf(GetLog(), "DLC package %s: no type\n", package.name);
        return;
    }
    // No stored revision is below 0, so a package without a readable revision has its texts and
    // revision-bound records passed over, while its files are still registered.
    if (!package.Word(1, &package.revision)) package.revision = 0;
    switch (type) {
    case 1: MergeCostumes(package); break;
    case 2:
    case 4: MergeWeapons(package); break;
    case 3:
    case 5: MergeBattles(package); break;
    default: LogPrintf(GetLog(), "DLC package %s: unknown type %u\n", package.name, type); break;
    }
    package.container.Release();
}

// Seven consecutive items hold one table per language: with firstItem 2 and language 3, item 5 is
// used. Every early return leaves the old text in place.
void DlcMgr::TakeText(const PackageView& package, std::uint32_t firstItem, TextTable table, std::uint32_t stored) {
    if (stored >= package.revision) return;
    const std::uint32_t language = GetLoadTextLanguage();
    if (language >= kDlcLanguageCount) return;
    const std::uint32_t item = firstItem + language;
    const std::uint32_t size = package.Size(item);
    if (size == 0) return;
    // The table is checked on the package's bytes first: a damaged one must not
    // replace text that works.
    CXLSBinary probe;
    if (!probe.Attach(package.Item(item), size)) {
        LogPrintf(GetLog(), "DLC package %s: text item %u refused\n", package.name, item);
        return;
    }
    // Copied before the old text is dropped, so a failed allocation also keeps the old text. The
    // price is that the private heap must briefly hold both.
    void* copy = m_heap.Alloc(16, size, false);
    if (!copy) return;
    std::memcpy(copy, package.Item(item), size);
    DropText(table);
    m_textData[table] = copy;
    m_texts[table].Attach(copy, size);
}

// Five consecutive items hold the words, chosen by DlcWordSlot: with firstItem 9, language 5 reads
// item 13. Records go into the shared word manager under wordTable, and a tail shorter than
// kStoredSize is ignored.
void DlcMgr::TakeTextWords(const PackageView& package, std::uint32_t firstItem, std::uint32_t wordTable,
                           std::uint32_t stored) {
    if (stored >= package.revision || !IsLatinScriptLanguage()) return;
    CAllTextWordFixDataManager* words = CAllTextWordFixDataManager::GetInstance();
    if (!words) return;
    const std::uint32_t item = firstItem + DlcWordSlot(GetLoadTextLanguage());
    const std::uint8_t* bytes = package.Item(item);
    const std::uint32_t size = package.Size(item);
    for (std::uint32_t at = 0; bytes && size - at >= CTextWordFixData::kStoredSize; at += CTextWordFixData::kStoredSize) {
        CArchive ar;
        if (ar.Open(ArchiveMode::Read, CTextWordFixData::kStoredSize, const_cast<std::uint8_t*>(bytes + at)))
            words->ReadOneInsertOrReplace(wordTable, ar);
    }
}

// Costume layout: items 2-8 are texts by language, 9-13 words, 14-16 records, 17 the group count,
// and the file groups follow.
void DlcMgr::MergeCostumes(const PackageView& package) {
    std::uint32_t& stored = m_revisions[kDlcCostumeGroup];
    TakeText(package, 2, kCostumeText, stored);
    TakeTextWords(package, 9, CAllTextWordFixDataManager::kCostume, stored);
    if (stored < package.revision) {
        DlcReadRecords(CAllCostumeFixData::GetInstance(), package.Item(14), package.Size(14));
        DlcReadRecords(CAllBodyModelResourceData::GetInstance(), package.Item(15), package.Size(15));
        DlcReadRecords(CAllPartsModelResourceData::GetInstance(), package.Item(16), package.Size(16));
        // Raised last, because the texts, words and records above must be compared with the old
        // value. With 1 stored, a package of revision 2 merges, and a later one of revision 2 only
        // registers its files.
        stored = package.revision;
    }
    RegisterGroup(package, 17, true, kParts);
}

// Same layout as costumes up to item 13, then records in 14 and 15 and the group count in 16. The
// revision is kept per group, so a weapon package never blocks a costume package.
void DlcMgr::MergeWeapons(const PackageView& package) {
    std::uint32_t& stored = m_revisions[kDlcWeaponGroup];
    TakeText(package, 2, kWeaponText, stored);
    TakeTextWords(package, 9, CAllTextWordFixDataManager::kWeapon, stored);
    if (stored < package.revision) {
        DlcReadRecords(CAllWeaponFixData::GetInstance(), package.Item(14), package.Size(14));
        DlcReadRecords(CAllWeaponModelResourceData::GetInstance(), package.Item(15), package.Size(15));
        stored = package.revision;
    }
    RegisterGroup(package, 16, false, kWeapon);
}

// Battle packages carry two sets of text: items 2-8 and 9-13 for battles, 14-20 and 21-25 for
// items. Records follow in 26-28, and item 29 is a single file number instead of a counted list of
// groups.
void DlcMgr::MergeBattles(const PackageView& package) {
    std::uint32_t& stored = m_revisions[kDlcBattleGroup];
    TakeText(package, 2, kBattleText, stored);
    TakeTextWords(package, 9, CAllTextWordFixDataManager::kBattleScenario, stored);
    TakeText(package, 14, kItemText, stored);
    TakeTextWords(package, 21, CAllTextWordFixDataManager::kItem, stored);
    if (stored < package.revision) {
        DlcReadRecords(CAllBtlSnFixData::GetInstance(), package.Item(26), package.Size(26));
        DlcReadRecords(CAllItemFixData::GetInstance(), package.Item(27), package.Size(27));
        stored = package.revision;
    }
    // Outside the revision test: battle entries are read from every battle package, so for equal
    // ids the package merged last wins.
    DlcReadRecords(CAllBattleEntryFixData::GetInstance(), package.Item(28), package.Size(28));
    std::uint32_t number = 0;
    if (package.Word(29, &number)) {
        RegisterFile(kBattle, number);
        if (m_files.GetCount() >= 2) m_files.Sort();
    }
}

// Item `countItem` holds G, the G items after it the file groups; G is held to the
// items the package really has (its own count word is not trusted either), and the
// groups refused are logged once: a damaged package must not fill the log.
void DlcMgr::RegisterGroup(const PackageView& package, std::uint32_t countItem, bool firstIsModel, FileKind kind) {
    std::uint32_t groups = 0;
    if (!package.Word(countItem, &groups)) return;
    const std::uint32_t itemCount = package.container.GetCountHeld();
    // Groups start one past the count item: with countItem 17 and 21 items held, items 18 to 20
    // are present, which allows 3 groups. Comparing first keeps the unsigned subtraction from
    // wrapping.
    const std::uint32_t present = itemCount > countItem + 1 ? itemCount - countItem - 1 : 0;
    if (groups > present) {
        LogPrintf(GetLog(), "DLC package %s: %u file groups listed, %u present\n", package.name, groups, present);
        groups = present;
    }
    std::uint32_t refused = 0;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t item = countItem + 1 + g;
        const std::uint8_t* bytes = package.Item(item);
        const std::uint32_t size = package.Size(item);
        // A group is a run of 4-byte numbers, so any other length rejects the whole group.
        if (!bytes || size % 4 != 0) {
            if (refused++ == 0) {
                LogPrintf(GetLog(), "DLC package %s: file group %u of %u bytes refused\n", package.name, g, size);
            }
            continue;
        }
        for (std::uint32_t at = 0; at < size; at += 4) {
            // In a costume group the first number is the model and the rest are parts: 250, 251,
            // 252 become model id 7009 and parts ids 7060 and 7061.
            const FileKind k = firstIsModel && at == 0 ? kModel : kind;
            RegisterFile(k, DlcReadU32(bytes + at));
        }
    }
    if (refused > 1) LogPrintf(GetLog(), "DLC package %s: %u file groups refused\n", package.name, refused);
    if (m_files.GetCount() >= 2) m_files.Sort();
}

// A new file starts with its unseen marker at 1. The entry points into m_packages, so that list
// must not be cleared while files are kept; kNoPackage stands in when bytes are merged with no
// package listed.
void DlcMgr::RegisterFile(FileKind kind, std::uint32_t number) {
    std::int32_t fileId = 0;
    if (!NumberToFileId(kind, number, &fileId)) {
        LogPrintf(GetLog(), "DLC file number %u of kind %u dropped: outside %u-%u\n", number, kind,
                  kDlcKinds[kind].firstNumber, kDlcKinds[kind].lastNumber);
        return;
    }
    const DlcInfo* package = m_packages.Last() ? &m_packages.Last()->value : nullptr;
    static const DlcInfo kNoPackage{};
    m_files.PushBack(DlcFileInfo{fileId, 1, package ? package : &kNoPackage});
}

// Both bounds are inclusive, and the kind is tested first so that a bad one never indexes the
// table. Weapon 300 gives 300 + 6909 = 7209. A failure writes -1, and a null fileId turns the call
// into a plain range test.
bool DlcMgr::NumberToFileId(FileKind kind, std::uint32_t number, std::int32_t* fileId) {
    if (kind >= kFileKindCount || number < kDlcKinds[kind].firstNumber || number > kDlcKinds[kind].lastNumber) {
        if (fileId) *fileId = -1;
        return false;
    }
    if (fileId) *fileId = static_cast<std::int32_t>(number) + kDlcKinds[kind].idOffset;
    return true;
}

bool DlcMgr::FileIdToNumber(FileKind kind, std::int32_t fileId, std::uint32_t* number) {
    if (kind < kFileKindCount) {
        // Widened to 64 bits so that an extreme id cannot overflow. Id 7209 gives 300 as a weapon,
        // but 400 as a part, one past that kind's last number.
        const std::int64_t n = std::int64_t{fileId} - kDlcKinds[kind].idOffset;
        if (n >= kDlcKinds[kind].firstNumber && n <= kDlcKinds[kind].lastNumber) {
            if (number) *number = static_cast<std::uint32_t>(n);
            return true;
        }
    }
    if (number) *number = 0xFFFFFFFFu;
    return false;
}

const DlcMgr::DlcFileInfo* DlcMgr::FindFile(std::int32_t fileId) const {
    const auto it = m_files.Find(fileId);
    return it.GetNode() ? &it.GetNode()->value : nullptr;
}

// An id inside a kind's range still needs a registered file to get a path. Id 7309 becomes battle
// number 250 and DLC/BTL0000000250.bin.
bool DlcMgr::GetFilePath(char* out, std::size_t capacity, std::int32_t fileId) const {
    if (!out || capacity == 0 || !FindFile(fileId)) return false;
    for (const FileKind kind : {kModel, kParts, kWeapon, kBattle}) {
        std::uint32_t number = 0;
        if (!FileIdToNumber(kind, fileId, &number)) continue;
        const int n = std::snprintf(out, capacity, kDlcKinds[kind].pathFormat, static_cast<int>(number));
        // The result of snprintf leaves out the terminator: a path of 21 characters fails with
        // capacity 21 and fits in 22. On false, out may hold a cut path.
        return n > 0 && static_cast<std::size_t>(n) < capacity;
    }
    return false;
}

std::uint32_t DlcMgr::GetFileSize(std::int32_t fileId) const {
    char path[CFileReader::kPathCapacity];
    return GetFilePath(path, sizeof path, fileId) ? GetChunkedZlibFileSize(path) : 0;
}

// Rows count from the table's first id, so costume 32 reads row 2.
const char* DlcMgr::Text(TextTable table, std::int32_t id, std::uint32_t column) const {
    const DlcTextRange range = kDlcTextRanges[table];
    if (id < range.firstId || id >= range.firstId + range.count || !m_textData[table]) return DlcEmptyText();
    return m_texts[table].GetString(static_cast<std::uint32_t>(id - range.firstId), column);
}

const char* DlcMgr::GetCostumeText(std::int32_t id, std::uint32_t column) const { return Text(kCostumeText, id, column); }
const char* DlcMgr::GetWeaponText(std::int32_t id, std::uint32_t column) const { return Text(kWeaponText, id, column); }
const char* DlcMgr::GetBattleText(std::int32_t id, std::uint32_t column) const { return Text(kBattleText, id, column); }
const char* DlcMgr::GetItemText(std::int32_t id, std::uint32_t column) const { return Text(kItemText, id, column); }

void DlcMgr::CollectDlcData(DlcDataList& list) const { CollectFiles(list, false); }
void DlcMgr::CollectUnseenDlcData(DlcDataList& list) const { CollectFiles(list, true); }

namespace {

// The first record of ids [first, last] whose downloadable number is `number`.
template <class Table, class NumberOf>
std::int32_t DlcFindRecord(const Table* table, std::int32_t first, std::int32_t last, std::uint32_t number,
                           NumberOf numberOf) {
    if (!table) return -1;
    for (std::int32_t id = first; id <= last; ++id) {
        const auto* record = table->GetById(id);
        if (record && numberOf(*record) == static_cast<std::int32_t>(number)) return id;
    }
    return -1;
}

} // namespace

// Works back from file to record: the file id gives kind and number, then the records of that kind
// are searched for the number. Model file 7009 is number 250 and yields an entry only if a costume
// from 30 to 49 has bodyModelId 250.
void DlcMgr::CollectFiles(DlcDataList& list, bool unseenOnly) const {
    for (auto it = m_files.Begin(); it != m_files.End(); ++it) {
        if (unseenOnly && !it->unseen) continue;
        std::uint32_t number = 0;
        std::int32_t kind = -1;
        std::int32_t id = -1;
        if (FileIdToNumber(kModel, it->fileId, &number)) {
            kind = DlcData::kCostume;
            id = DlcFindRecord(CAllCostumeFixData::GetInstance(), 30, 49, number, [](const CCostumeFixData& r) {
                // Through int16 a stored 0xFFFF becomes -1, which no file number equals.
                return static_cast<std::int32_t>(static_cast<std::int16_t>(r.bodyModelId));
            });
        } else if (FileIdToNumber(kWeapon, it->fileId, &number)) {
            kind = DlcData::kWeapon;
            id = DlcFindRecord(CAllWeaponFixData::GetInstance(), 150, 199, number, [](const CWeaponFixData& r) {
                return static_cast<std::int32_t>(static_cast<std::int16_t>(r.modelIds[0]));
            });
        } else if (FileIdToNumber(kBattle, it->fileId, &number)) {
            kind = DlcData::kItem;
            id = DlcFindRecord(CAllItemFixData::GetInstance(), 120, 149, number,
                               [](const CItemFixData& r) { return static_cast<std::int32_t>(r.battleScenarioId); });
        }
        // Parts files match none of the branches and keep id -1, as does a file that no record
        // refers to.
        if (id < 0) continue;
        DlcData entry;
        entry.kind = kind;
        entry.number = number;
        entry.dataId = static_cast<std::uint32_t>(id);
        list.PushBack(entry);
    }
}

// A number outside the kind's range and one that is merely not registered both answer false and
// change no marker.
bool DlcMgr::SetUnseen(FileKind kind, std::uint32_t number, bool unseen) {
    std::int32_t fileId = 0;
    if (!NumberToFileId(kind, number, &fileId)) return false;
    const auto it = m_files.Find(fileId);
    if (!it.GetNode()) return false;
    it->unseen = unseen ? 1 : 0;
    return true;
}

bool DlcMgr::SetModelUnseen(std::uint32_t number, bool unseen) { return SetUnseen(kModel, number, unseen); }
bool DlcMgr::SetWeaponUnseen(std::uint32_t number, bool unseen) { return SetUnseen(kWeapon, number, unseen); }
bool DlcMgr::SetBattleUnseen(std::uint32_t number, bool unseen) { return SetUnseen(kBattle, number, unseen); }

void DlcMgr::FlagAllUnseen() {
    for (auto it = m_files.Begin(); it != m_files.End(); ++it) it->unseen = 1;
}
