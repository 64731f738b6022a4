#include "game/main/PackedContainer.h"

#include "engine/core/MemoryAllocator.h"
#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"

namespace {

struct LayoutKind {
    std::uint32_t firstTableWord;
    std::uint32_t wordsPerItem;
    bool bigEndian;
};

constexpr LayoutKind kKinds[6] = {
    {1, 2, false}, {1, 1, false}, {0, 2, false}, {1, 2, true}, {1, 1, true}, {0, 2, true},
};

constexpr std::uint32_t kIndexAllocTag = 44;

std::uint32_t ReadWordOrdered(const std::uint8_t* p, bool bigEndian) {
    if (bigEndian) {
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    }
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

} // namespace

bool CPackedContainer::Attach(std::uint32_t kind, void* data, std::uint64_t length) {
    // Attaching over owned bytes would leak them, and a later Release would free the
    // caller's bytes in their place.
    if (ownsData_) Release();
    data_ = static_cast<std::uint8_t*>(data);
    length_ = data ? length : 0;
    extent_ = length_;
    if (kind < 6) {
        firstTableWord_ = kKinds[kind].firstTableWord;
        wordsPerItem_ = kKinds[kind].wordsPerItem;
        bigEndian_ = kKinds[kind].bigEndian;
    }
    return bigEndian_;
}

bool CPackedContainer::LoadFile(std::uint32_t kind, std::uint32_t fileId) {
    Clear();
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    if (size == 0) return false;
    void* block = ReadArchiveFile(static_cast<std::int32_t>(fileId), nullptr, 0, 0, nullptr);
    if (!block) return false;
    Attach(kind, block, size);
    fileId_ = fileId;
    ownsData_ = true;
    return true;
}

bool CPackedContainer::LoadIndex(std::uint32_t kind, std::uint32_t fileId, fzgl::IMemoryAllocator* allocator) {
    Clear();
    if (kind != 0 && kind != 3) return false;
    const auto id = static_cast<std::int32_t>(fileId);
    const std::uint32_t entrySize = GetArchiveFileSize(id);
    if (entrySize < 4) return false;
    std::uint8_t countBytes[4];
    if (!ReadArchiveFile(id, countBytes, 0, 4, nullptr)) return false;
    const std::uint64_t count = ReadWordOrdered(countBytes, kKinds[kind].bigEndian);
    if (count == 0) return false;
    const std::uint64_t tableBytes = count * 8 + 4;
    if (tableBytes > entrySize) return false;

    const fzgl::S_ALLOC_INFO info = {kIndexAllocTag, 0, 0};
    void* block = allocator ? allocator->AllocAligned(tableBytes, 16, info) : SystemHeapAllocAligned(16, tableBytes);
    if (!block) return false;
    if (!ReadArchiveFile(id, block, 0, static_cast<std::uint32_t>(tableBytes), allocator)) {
        if (allocator) {
            allocator->Free(block);
        } else {
            SystemHeapFree(block);
        }
        return false;
    }
    Attach(kind, block, tableBytes);
    extent_ = entrySize;
    fileId_ = fileId;
    allocator_ = allocator;
    ownsData_ = true;
    return true;
}

void CPackedContainer::FreeOwned() {
    if (allocator_) {
        allocator_->Free(data_);
    } else {
        SystemHeapFree(data_);
    }
}

void CPackedContainer::Clear() {
    Release();
    data_ = nullptr;
    length_ = 0;
    extent_ = 0;
}

void CPackedContainer::Release() {
    if (ownsData_) {
        FreeOwned();
        data_ = nullptr;
        length_ = 0;
        extent_ = 0;
        ownsData_ = false;
        bigEndian_ = false;
    }
    fileId_ = kNoFile;
    allocator_ = nullptr;
}

std::uint32_t CPackedContainer::ReadWord(const void* address) const {
    return ReadWordOrdered(static_cast<const std::uint8_t*>(address), bigEndian_);
}

bool CPackedContainer::TableWord(std::uint64_t word, std::uint32_t* out) const {
    if (!data_ || word >= length_ / 4) return false;
    *out = ReadWordOrdered(data_ + word * 4, bigEndian_);
    return true;
}

std::uint32_t CPackedContainer::GetCount() const {
    std::uint32_t count = 0;
    return TableWord(0, &count) ? count : 0;
}

bool CPackedContainer::ItemWord(std::uint32_t i, std::uint64_t* word) const {
    if (i >= GetCount()) return false;
    *word = static_cast<std::uint64_t>(i) * wordsPerItem_ + firstTableWord_;
    return true;
}

std::uint32_t CPackedContainer::GetItemOffsetWord(std::uint32_t i) const {
    std::uint64_t t = 0;
    std::uint32_t offset = 0;
    return ItemWord(i, &t) && TableWord(t, &offset) ? offset : 0;
}

std::uint32_t CPackedContainer::GetItemSize(std::uint32_t i) const {
    std::uint64_t t = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    if (!ItemWord(i, &t) || !TableWord(t, &offset) || !TableWord(t + 1, &size)) return 0;
    if (wordsPerItem_ == 1) return size <= extent_ ? size : 0; // the next item's offset
    return static_cast<std::uint64_t>(offset) + size <= extent_ ? size : 0;
}

std::uint8_t* CPackedContainer::GetItem(std::uint32_t i) const {
    std::uint64_t t = 0;
    std::uint32_t offset = 0;
    if (!ItemWord(i, &t) || !TableWord(t, &offset) || offset > length_) return nullptr;
    if (wordsPerItem_ != 1) {
        std::uint32_t size = 0;
        if (!TableWord(t + 1, &size) || static_cast<std::uint64_t>(offset) + size > length_) return nullptr;
    }
    return data_ + offset;
}

void* CPackedContainer::ReadItem(std::uint32_t i, void* buffer, std::uint32_t size) {
    if (fileId_ == kNoFile) return nullptr;
    std::uint64_t t = 0;
    std::uint32_t offset = 0;
    if (!ItemWord(i, &t) || !TableWord(t, &offset)) return nullptr;
    if (size == 0) size = GetItemSize(i);
    const auto id = static_cast<std::int32_t>(fileId_);
    // A short or empty read would make the archive read from the start or to the end.
    if (size == 0 || static_cast<std::uint64_t>(offset) + size > GetArchiveFileSize(id)) return nullptr;

    void* block = buffer ? buffer : SystemHeapAllocAligned(16, size);
    if (!block) return nullptr;
    if (!ReadArchiveFile(id, block, offset, size, nullptr)) {
        if (!buffer) SystemHeapFree(block);
        return nullptr;
    }
    return block;
}
