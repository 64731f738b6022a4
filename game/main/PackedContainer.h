#pragma once
// View of a packed container: 32-bit table words, then the items. The caller names the
// layout kind (the bytes carry no sign of it):
//   kind 0 / 3: word 0 count; item i offset at word 1 + 2i, size at word 2 + 2i
//   kind 1 / 4: word 0 count; item i offset at word 1 + i (the "size" answered is the
//               next word, that is the next item's offset)
//   kind 2 / 5: no count word; item i offset at word 2i, size at word 2i + 1 (the count
//               read from word 0 is then the first item's offset)
// Kinds 3-5 are big-endian: table words are byte-reversed, item contents are not.
//
// The view knows the length of the bytes it holds, so every answer is checked: an
// index at or past the count, or a table word, offset or size outside the container,
// answers 0 or null.
#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

class CPackedContainer {
public:
    static constexpr std::uint32_t kNoFile = 0xFFFFFFFFu;

    CPackedContainer() = default;
    ~CPackedContainer() { Release(); }
    CPackedContainer(const CPackedContainer&) = delete;
    CPackedContainer& operator=(const CPackedContainer&) = delete;

    // Views `length` bytes the caller keeps; answers whether the kind is big-endian.
    // A kind above 5 keeps the earlier table shape. Data the view owned is freed first.
    bool Attach(std::uint32_t kind, void* data, std::uint64_t length);
    // Reads the whole archive entry into a system-heap block the view owns. Whatever
    // the view held before is let go first (freed when owned).
    bool LoadFile(std::uint32_t kind, std::uint32_t fileId);
    // Reads only the table of a counted pair layout (kind 0 or 3) into a block from the
    // allocator (the system heap when null); items are then read with ReadItem. False
    // for a count of 0 or a table longer than the entry.
    bool LoadIndex(std::uint32_t kind, std::uint32_t fileId, fzgl::IMemoryAllocator* allocator);
    // Frees owned data and empties the view; data the caller attached stays attached.
    // The file id and the allocator are forgotten in every case.
    void Release();

    bool IsLoaded() const { return m_data != nullptr; }
    bool IsBigEndian() const { return m_bigEndian; }
    std::uint32_t GetFileId() const { return m_fileId; }
    // Bytes held: the whole container, or only its table after LoadIndex.
    std::uint64_t GetLength() const { return m_length; }

    std::uint32_t GetCount() const;
    // The count held to the items whose table words lie in the bytes held: what a loop
    // over the items may trust, as a damaged count word can claim four billion.
    std::uint32_t GetCountHeld() const;
    std::uint32_t GetItemOffsetWord(std::uint32_t i) const;
    // Item i inside the bytes held, or null.
    std::uint8_t* GetItem(std::uint32_t i) const;
    std::uint32_t GetItemSize(std::uint32_t i) const;
    // Reads item i (size 0: its stored size) from the container's archive file into the
    // buffer, or into a new system-heap block when the buffer is null. Null on failure.
    void* ReadItem(std::uint32_t i, void* buffer, std::uint32_t size);

    // A 32-bit word at any address, in this container's byte order.
    std::uint32_t ReadWord(const void* address) const;

private:
    bool TableWord(std::uint64_t word, std::uint32_t* out) const;
    // Word index of item i's offset, when i is below the count.
    bool ItemWord(std::uint32_t i, std::uint64_t* word) const;
    void FreeOwned();
    // Release, and forget attached data too: a failed load leaves the view empty.
    void Clear();

    std::uint8_t* m_data = nullptr;
    std::uint32_t m_firstTableWord = 0;
    std::uint32_t m_wordsPerItem = 0;
    std::uint32_t m_fileId = kNoFile;
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    bool m_ownsData = false;
    bool m_bigEndian = false;
    std::uint64_t m_length = 0;
    // How far items may reach: the container's full length (the entry's size after
    // LoadIndex, when only the table is held).
    std::uint64_t m_extent = 0;
};
