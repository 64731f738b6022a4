#pragma once
// A "_L1G" stream set: a header and a table of stream offsets, the streams read
// through the set's own stream file. A set that reads its streams from elsewhere
// keeps only header and table; one held wholly in memory keeps the whole file.
#include "engine/core/Resource.h"
#include "sound/SoundStreamFile.h"

#include <cstdint>

namespace fzgl {

class CSoundDevice;
class IMemoryAllocator;

inline constexpr std::uint32_t kStreamsetHeaderBytes = 24;

class CSoundStreamset final : public CSafeResource {
public:
    // Keeps the set alive while the library has the file in use.
    class CMySoundStreamFile final : public CSoundStreamFile {
    public:
        explicit CMySoundStreamFile(CSoundStreamset* owner) : m_owner(owner) {}
        std::int32_t OnOpened() override;
        void OnClosed() override;

    private:
        CSoundStreamset* m_owner;
    };

    CSoundStreamset(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint8_t* kept, std::uint32_t keptSize);
    ~CSoundStreamset() override;
    void Destroy() override;

    CSoundStreamFile* GetStreamFile() { return &m_file; }
    std::uint32_t GetStreamCount() const;
    // 0xFFFFFFFF for an index past the table.
    std::uint32_t GetStreamOffset(std::uint32_t index) const;
    CSoundDevice* GetDevice() const { return m_owner; }
    const std::uint8_t* GetKeptBytes() const { return m_kept; }

private:
    friend class CSoundDevice;

    CSoundDevice* m_owner;
    std::uint8_t* m_kept;
    IMemoryAllocator* m_allocator;
    CMySoundStreamFile m_file;
    std::uint32_t m_keptSize;
};

} // namespace fzgl
