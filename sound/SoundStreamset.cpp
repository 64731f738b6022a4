/*
 * Builds stream sets from a "_L1G" header and offset table, and looks up stream offsets in them.
 * The four public create methods narrow their arguments down to CreateStreamset, which checks the
 * header, places the set and its kept bytes in one block, and opens the set's stream file on the
 * chosen source. Players later ask the set for an offset and read through that file. The file's
 * open and close callbacks take and drop a reference on the set, so both the set and its allocator
 * must cope with release from other threads.
 */
#include "sound/SoundStreamset.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "platform/Sync.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Joins four bytes, lowest first, so neither alignment nor the machine's byte order matters: 24 0
// 0 0 gives 24, and 0 1 0 0 gives 256.
std::uint32_t StreamsetWord(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

std::int32_t CSoundStreamset::CMySoundStreamFile::OnOpened() {
    AddRefLocked(m_owner);
    return 0;
}

// Drops the reference that OnOpened took. It may be the last one, so nothing here touches the set
// afterwards.
void CSoundStreamset::CMySoundStreamFile::OnClosed() { ReleaseRefLocked(m_owner); }

CSoundStreamset::CSoundStreamset(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint8_t* kept,
                                 std::uint32_t keptSize)
    : m_owner(owner), m_kept(kept), m_allocator(allocator), m_file(this), m_keptSize(keptSize) {}

// An attached engine file belongs to the caller, so it is let go without closing; a file the set
// opened itself is closed.
CSoundStreamset::~CSoundStreamset() {
    if (m_file.IsEngineFileAttached())
        m_file.DetachEngineFile();
    else
        m_file.Close(nullptr);
}

// The kept bytes share the set's block, so one Free releases both. The allocator is read before
// the destructor ends the member's life.
void CSoundStreamset::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundStreamset();
    allocator->Free(this);
}

std::uint32_t CSoundStreamset::GetStreamCount() const { return StreamsetWord(m_kept + 20); }

std::uint32_t CSoundStreamset::GetStreamOffset(std::uint32_t index) const {
    if (index >= GetStreamCount()) return 0xFFFFFFFFu;
    // The entries follow the header, four bytes each: index 2 is read at 24 + 8 = 32.
    return StreamsetWord(m_kept + kStreamsetHeaderBytes + 4 * index);
}

CSoundStreamset* CSoundDevice::CreateStreamset(IInputStream* stream, const char* path, const void* memory,
                                               std::uint32_t memorySize, std::uint64_t option,
                                               std::uint64_t engineFile, IMemoryAllocator* allocator) {
    std::uint8_t head[kStreamsetHeaderBytes];
    if (!stream || stream->Read(head, 0, sizeof head) != sizeof head) return nullptr;
    if (std::memcmp(head, "_L1G", 4) != 0 || std::memcmp(head + 4, "0000", 4) != 0) return nullptr;
    allocator = Choose(allocator);
    // The last release can come through OnClosed, so the block may be freed on a different thread
    // from the one that made it.
    if (!allocator->IsThreadSafe()) return nullptr;
    const std::uint32_t total = StreamsetWord(head + 8);
    const std::uint32_t table = StreamsetWord(head + 12);
    const std::uint32_t count = StreamsetWord(head + 20);
    // The table must be what the header says it is and lie inside the kept bytes.
    if (count == 0 || count > (0xFFFFFFFFu - kStreamsetHeaderBytes) / 4 ||
        table != kStreamsetHeaderBytes + 4 * count)
        return nullptr;
    // With no other source the streams must come from the kept bytes, so the whole file is kept.
    // For 3 streams the table ends at 24 + 12 = 36: a 1000-byte file keeps 1000 bytes here, but 36
    // when its streams are read from elsewhere.
    const bool wholeInMemory = !path && !memory && !engineFile;
    const std::uint32_t kept = wholeInMemory ? total : table;
    // Only a whole-file set can fail this, when its stated total is too small to hold its own
    // table.
    if (kept < table) return nullptr;
    void* block = allocator->Alloc(sizeof(CSoundStreamset) + std::uint64_t(kept), S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* keptBytes = static_cast<std::uint8_t*>(block) + sizeof(CSoundStreamset);
    auto* set = new (block) CSoundStreamset(this, allocator, keptBytes, kept);
    // The stream has already given up the header, so it is copied from `head` and the read below
    // carries on at byte 24.
    std::memcpy(keptBytes, head, sizeof head);
    if (kept != kStreamsetHeaderBytes &&
        stream->Read(keptBytes, kStreamsetHeaderBytes, kept - kStreamsetHeaderBytes) != kept - kStreamsetHeaderBytes) {
        set->Destroy();
        return nullptr;
    }
    std::int32_t rc;
    CSoundStreamFile* file = set->GetStreamFile();
    // The first source present wins: path, memory, engine file, then the kept bytes. `option`
    // matters only together with a path.
    if (path)
        rc = option != 0 ? file->OpenEx(path, 0x101, 5, option, nullptr) : file->OpenA(path, nullptr);
    else if (memory)
        rc = file->OpenMemory(static_cast<const std::uint8_t*>(memory), memorySize, nullptr);
    else if (engineFile)
        rc = file->AttachEngineFile(engineFile);
    else
        rc = file->OpenMemory(keptBytes, kept, nullptr);
    if (rc != 0) {
        set->Destroy();
        return nullptr;
    }
    // The caller's reference, taken only after the file is open; the failures above destroy the
    // set directly instead.
    AddRefLocked(set);
    return set;
}

CSoundStreamset* CSoundDevice::CreateStreamsetInMemory(IInputStream* stream, IMemoryAllocator* allocator) {
    return CreateStreamset(stream, nullptr, nullptr, 0, 0, 0, allocator);
}

CSoundStreamset* CSoundDevice::CreateStreamsetFromFile(IInputStream* stream, const char* path, std::uint64_t option,
                                                       IMemoryAllocator* allocator) {
    // Without this check a null path would fall through to the whole-in-memory case.
    if (!path) return nullptr;
    return CreateStreamset(stream, path, nullptr, 0, option, 0, allocator);
}

CSoundStreamset* CSoundDevice::CreateStreamsetFromMemory(IInputStream* stream, const void* memory, std::uint32_t size,
                                                         IMemoryAllocator* allocator) {
    if (!memory) return nullptr;
    return CreateStreamset(stream, nullptr, memory, size, 0, 0, allocator);
}

CSoundStreamset* CSoundDevice::CreateStreamsetFromEngineFile(IInputStream* stream, std::uint64_t engineFile,
                                                             IMemoryAllocator* allocator) {
    if (!engineFile) return nullptr;
    return CreateStreamset(stream, nullptr, nullptr, 0, 0, engineFile, allocator);
}

} // namespace fzgl
