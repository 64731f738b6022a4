#pragma once
// The downloadable-content manager: reads the packages of the folder "DLC", merges
// their texts and table records, registers the loose files they list (archive ids
// 7009-7508, kept sorted by id, each with an unseen marker) and tells the game which
// downloadable costumes, weapons and items exist.
//
// Packages are the user's files: every count, size and number in them is checked
// before use, and a damaged package registers less, never more.
//
// Threads: packages are opened on the content job's thread while the main thread
// leaves the manager alone; afterwards everything runs on the main thread or inside
// archive reads, which never overlap.
#include "game/main/DlcFiles.h"
#include "game/main/FixedList.h"
#include "game/main/XLSBinary.h"
#include "source/system/BlockHeap.h"

#include <cstddef>
#include <cstdint>

// One downloadable thing the game can offer. The default entry (an empty list
// position) is kind, number and id -1.
struct DlcData {
    static constexpr std::int32_t kWeapon = 0;
    static constexpr std::int32_t kCostume = 1;
    static constexpr std::int32_t kItem = 2;

    virtual ~DlcData() = default;
    std::int32_t kind = -1;
    std::uint32_t number = 0xFFFFFFFFu;
    std::uint32_t dataId = 0xFFFFFFFFu;
};

using DlcDataList = FixedList<DlcData, 100>;

// Kept for the stored layout of the manager; nothing ever adds to it.
struct AddContent {
    std::int32_t id = 0;
};

class DlcMgr final : public IDlcFileSource {
public:
    static constexpr std::uint32_t kPackageNameCapacity = 24;
    static constexpr std::uint32_t kPackageNameLength = 17;
    static constexpr std::uint32_t kPrivateHeapBytes = 32768;

    struct DlcInfo {
        char name[kPackageNameCapacity];
    };
    struct DlcFileInfo {
        std::int32_t fileId;
        std::uint8_t unseen;
        const DlcInfo* package;
    };

    // Kinds of loose file, each a range of numbers and of file ids.
    enum FileKind : std::uint32_t { kModel, kParts, kWeapon, kBattle, kFileKindCount };

    static DlcMgr& Instance();

    // Takes the private heap's block from the system heap and empties the lists; false
    // when the block cannot be had.
    bool Initialize();
    // Gives the text tables and the private heap back; the lists keep their contents.
    bool Terminate();

    // "<directory>/<name>.bin": false only when the file is missing or empty. Once its
    // name is listed, a package that cannot be read or is damaged merges what passed
    // its checks and answers true.
    bool OpenPackage(const char* directory, const char* name);
    // The same over package bytes already in memory (the file's whole contents).
    void MergePackage(const std::uint8_t* bytes, std::uint64_t size);

    bool GetFilePath(char* out, std::size_t capacity, std::int32_t fileId) const override;
    std::uint32_t GetFileSize(std::int32_t fileId) const override;

    // Downloadable texts by id; the shared empty string outside the table's ids or
    // while it has no data.
    const char* GetCostumeText(std::int32_t id, std::uint32_t column) const;
    const char* GetWeaponText(std::int32_t id, std::uint32_t column) const;
    const char* GetBattleText(std::int32_t id, std::uint32_t column) const;
    const char* GetItemText(std::int32_t id, std::uint32_t column) const;

    // Appends, in file-id order, every model, weapon or battle file whose number a
    // downloadable costume, weapon or item record carries (parts files add nothing).
    void CollectDlcData(DlcDataList& list) const;
    void CollectUnseenDlcData(DlcDataList& list) const;

    // False when the file of that number is not registered.
    bool SetModelUnseen(std::uint32_t number, bool unseen);
    bool SetWeaponUnseen(std::uint32_t number, bool unseen);
    bool SetBattleUnseen(std::uint32_t number, bool unseen);
    void FlagAllUnseen();
    bool HasPackages() const { return m_packages.Begin() != m_packages.End(); }

    // Number <-> file id of a kind; false (and 0xFFFFFFFF) outside the kind's range.
    static bool NumberToFileId(FileKind kind, std::uint32_t number, std::int32_t* fileId);
    static bool FileIdToNumber(FileKind kind, std::int32_t fileId, std::uint32_t* number);

    const FixedList<DlcInfo, 100>& GetPackages() const { return m_packages; }
    const FixedList<DlcFileInfo, 500>& GetFiles() const { return m_files; }
    const DlcFileInfo* FindFile(std::int32_t fileId) const;
    // Revisions of the costume, weapon and battle groups.
    std::uint32_t GetRevision(std::uint32_t group) const { return group < 3 ? m_revisions[group] : 0; }

    enum TextTable : std::uint32_t { kCostumeText, kWeaponText, kBattleText, kItemText, kTextTableCount };

private:
    struct PackageView;

    void MergeCostumes(const PackageView& package);
    void MergeWeapons(const PackageView& package);
    void MergeBattles(const PackageView& package);
    void TakeText(const PackageView& package, std::uint32_t firstItem, TextTable table, std::uint32_t stored);
    void TakeTextWords(const PackageView& package, std::uint32_t firstItem, std::uint32_t wordTable,
                       std::uint32_t stored);
    void RegisterGroup(const PackageView& package, std::uint32_t item, bool firstIsModel, FileKind kind);
    void RegisterFile(FileKind kind, std::uint32_t number);
    void CollectFiles(DlcDataList& list, bool unseenOnly) const;
    bool SetUnseen(FileKind kind, std::uint32_t number, bool unseen);
    const char* Text(TextTable table, std::int32_t id, std::uint32_t column) const;
    void DropText(TextTable table);

    FixedList<AddContent, 1> m_addOns;
    FixedList<DlcInfo, 100> m_packages;
    FixedList<DlcFileInfo, 500> m_files;
    void* m_heapBlock = nullptr;
    CBlockHeap m_heap;
    std::uint32_t m_revisions[3] = {};
    void* m_textData[kTextTableCount] = {};
    CXLSBinary m_texts[kTextTableCount];
};
