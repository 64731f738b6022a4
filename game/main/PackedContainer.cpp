/*
 * Reads a container of numbered items whose table of 32-bit words gives each item's offset and, in
 * some layouts, its size. The bytes are either borrowed through Attach or loaded from the archive
 * and owned; LoadIndex holds the table alone and leaves item bytes to ReadItem. Table lookups go
 * through ItemWord, which turns an item number into a word index, and TableWord, which checks that
 * index against the bytes held. Two lengths matter: m_length covers the bytes in memory, m_extent
 * the whole entry.
 */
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

// Kinds 3 to 5 repeat 0 to 2 in big-endian order. In kind 0, item 3 has its offset in word 1 + 3 *
// 2 = 7 and its size in word 8.
constexpr LayoutKind kKinds[6] = {
    {1, 2, false}, {1, 1, false}, {0, 2, false}, {1, 2, true}, {1, 1, true}, {0, 2, true},
};

constexpr std::uint32_t kIndexAllocTag = 44;

// Assembled byte by byte, so the address needs no alignment and the host's byte order does not
// matter: 00 00 01 02 reads as 258 in big-endian order.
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
    if (m_ownsData) Release();
    m_data = static_cast<std::uint8_t*>(data);
    m_length = data ? length : 0;
    m_extent = m_length;
    // A kind of 6 or more keeps the layout and byte order already set.
    if (kind < 6) {
        m_firstTableWord = kKinds[kind].firstTableWord;
        m_wordsPerItem = kKinds[kind].wordsPerItem;
        m_bigEndian = kKinds[kind].bigEndian;
    }
    return m_bigEndian;
}

// The old contents go first, so a failed load leaves the container empty. Clear also nulls the
// allocator, which later sends this block back to the system heap.
bool CPackedContainer::LoadFile(std::uint32_t kind, std::uint32_t fileId) {
    Clear();
    // An absent entry goes through the read too, so it is logged like any failed read.
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    void* block = ReadArchiveFile(static_cast<std::int32_t>(fileId), nullptr, 0, 0, nullptr);
    if (!block) return false;
    Attach(kind, block, size);
    m_fileId = fileId;
    m_ownsData = true;
    return true;
}

bool CPackedContainer::LoadIndex(std::uint32_t kind, std::uint32_t fileId, fzgl::IMemoryAllocator* allocator) {
    Clear();
    // The size computed below, one count word and two words per item, fits these two layouts only.
    if (kind != 0 && kind != 3) return false;
    const auto id = static_cast<std::int32_t>(fileId);
    const std::uint32_t entrySize = GetArchiveFileSize(id);
    if (entrySize < 4) return false;
    std::uint8_t countBytes[4];
    if (!ReadArchiveFile(id, countBytes, 0, 4, nullptr)) return false;
    const std::uint64_t count = ReadWordOrdered(countBytes, kKinds[kind].bigEndian);
    if (count == 0) return false;
    // Computed in 64 bits because a damaged count could wrap 32; 100 items take 804 bytes. Once it
    // is known not to exceed the entry size, the cast for the read loses nothing.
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
    // Offsets refer to the whole entry, so GetItemSize has to check against its size, while
    // GetItem still refuses items lying beyond the table in memory.
    m_extent = entrySize;
    m_fileId = fileId;
    m_allocator = allocator;
    m_ownsData = true;
    return true;
}

// Relies on m_allocator still being the one the block came from, so Release calls this before
// nulling it.
void CPackedContainer::FreeOwned() {
    if (m_allocator) {
        m_allocator->Free(m_data);
    } else {
        SystemHeapFree(m_data);
    }
}

// Release leaves borrowed bytes attached; this drops them as well, without freeing them.
void CPackedContainer::Clear() {
    Release();
    m_data = nullptr;
    m_length = 0;
    m_extent = 0;
}

void CPackedContainer::Release() {
    if (m_ownsData) {
        FreeOwned();
        m_data = nullptr;
        m_length = 0;
        m_extent = 0;
        m_ownsData = false;
        m_bigEndian = false;
    }
    m_fileId = kNoFile;
    m_allocator = nullptr;
}

std::uint32_t CPackedContainer::ReadWord(const void* address) const {
    return ReadWordOrdered(static_cast<const std::uint8_t*>(address), m_bigEndian);
}

bool CPackedContainer::TableWord(std::uint64_t word, std::uint32_t* out) const {
    // Division rounds down, so a trailing partial word is refused: 10 bytes hold words 0 and 1. On
    // failure the output is left untouched.
    if (!m_data || word >= m_length / 4) return false;
    *out = ReadWordOrdered(m_data + word * 4, m_bigEndian);
    return true;
}

std::uint32_t CPackedContainer::GetCount() const {
    std::uint32_t count = 0;
    return TableWord(0, &count) ? count : 0;
}

// The stored count limited to items whose table words are in memory. With 44 bytes of kind 0, 11
// words less the count leave room for 5 items, so a stored count of 8 answers 5.
std::uint32_t CPackedContainer::GetCountHeld() const {
    const std::uint32_t count = GetCount();
    const std::uint64_t words = m_length / 4;
    // Guards the division by zero and the unsigned subtraction that follows.
    if (m_wordsPerItem == 0 || words <= m_firstTableWord) return 0;
    const std::uint64_t room = (words - m_firstTableWord) / m_wordsPerItem;
    return count < room ? count : static_cast<std::uint32_t>(room);
}

bool CPackedContainer::ItemWord(std::uint32_t i, std::uint64_t* word) const {
    if (i >= GetCount()) return false;
    *word = static_cast<std::uint64_t>(i) * m_wordsPerItem + m_firstTableWord;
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
    if (m_wordsPerItem == 1) return size <= m_extent ? size : 0; // the next item's offset
    // Added in 64 bits, since an offset near the 32-bit limit plus a size could wrap and pass.
    // Zero therefore means an empty item or a refused one.
    return static_cast<std::uint64_t>(offset) + size <= m_extent ? size : 0;
}

std::uint8_t* CPackedContainer::GetItem(std::uint32_t i) const {
    std::uint64_t t = 0;
    std::uint32_t offset = 0;
    // An offset equal to the length passes, so an empty item at the very end still gets a pointer.
    if (!ItemWord(i, &t) || !TableWord(t, &offset) || offset > m_length) return nullptr;
    if (m_wordsPerItem != 1) {
        std::uint32_t size = 0;
        if (!TableWord(t + 1, &size) || static_cast<std::uint64_t>(offset) + size > m_length) return nullptr;
    }
    return m_data + offset;
}

// Needs a container loaded from the archive, as the bytes come from the entry and not from memory.
// A size of 0 asks for the whole item. With no buffer given, the result is a system heap block
// that the caller must free.
void* CPackedContainer::ReadItem(std::uint32_t i, void* buffer, std::uint32_t size) {
    if (m_fileId == kNoFile) return nullptr;
    std::uint64_t t = 0;
    std::uint32_t offset = 0;
    if (!ItemWord(i, &t) || !TableWord(t, &offset)) return nullptr;
    if (size == 0) size = GetItemSize(i);
    const auto id = static_cast<std::int32_t>(m_fileId);
    // A short or empty read would make the archive read from the start or to the end.
    if (size == 0 || static_cast<std::uint64_t>(offset) + size > GetArchiveFileSize(id)) return nullptr;

    void* block = buffer ? buffer : SystemHeapAllocAligned(16, size);
    if (!block) return nullptr;
    if (!ReadArchiveFile(id, block, offset, size, nullptr)) {
        // A caller's buffer stays the caller's even when the read fails.
        if (!buffer) SystemHeapFree(block);
        return nullptr;
    }
    return block;
}
