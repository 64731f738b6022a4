#pragma once
// The stage object file ("DJBO", version 1) held in memory: the object types, their
// model records, the placements and the value map, each behind a 16-byte block header,
// with one run summary per model record and the set of numbered attachment ids. The
// bytes come from the stage's data container (outside bytes): a block or count that
// runs past the entry, a type whose model range leaves the model block, or a placement
// naming a type outside the file fails the load, and nothing stays loaded.
#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

class CStageObjectData {
public:
    static constexpr std::uint32_t kMagic = 0x4F424A44u; // "DJBO"
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::uint32_t kHeaderBytes = 16;
    static constexpr std::uint32_t kBlockHeaderBytes = 16;
    static constexpr std::uint32_t kObjectTypeBytes = 64;
    static constexpr std::uint32_t kModelBytes = 512;
    static constexpr std::uint32_t kPlacementBytes = 64;
    static constexpr std::uint32_t kValueBytes = 16;
    static constexpr std::uint32_t kSummaryBytes = 16;
    static constexpr std::uint32_t kAttachments = 8;
    static constexpr std::uint32_t kAttachmentBytes = 48;
    static constexpr std::uint32_t kAttachmentOffset = 80;
    static constexpr std::uint32_t kAllocTag = 44;

    CStageObjectData() = default;
    ~CStageObjectData() { Term(); }
    CStageObjectData(const CStageObjectData&) = delete;
    CStageObjectData& operator=(const CStageObjectData&) = delete;

    void Init(fzgl::IMemoryAllocator* allocator);
    void Term();
    void Release();
    // The entry's `size` bytes. False for a null or damaged entry (nothing kept) and for
    // a wrong magic or version (the copies kept, as the stage load then gives up).
    bool Load(const std::uint8_t* entry, std::uint64_t size);
    bool IsValid() const;

    std::uint32_t GetObjectTypeCount() const { return m_header != nullptr ? m_typeCount : 0; }
    std::uint32_t GetModelCount() const { return m_header != nullptr ? m_modelCount : 0; }
    std::uint32_t GetPlacementCount() const { return m_header != nullptr ? m_placementCount : 0; }
    std::uint32_t GetValueMapCount() const { return m_header != nullptr ? m_valueCount : 0; }
    // Null when nothing is loaded or i is not below the block's count.
    const std::uint8_t* GetObjectType(std::uint32_t i) const;
    const std::uint8_t* GetModel(std::uint32_t i) const;
    const std::uint8_t* GetModelSummary(std::uint32_t i) const;
    const std::uint8_t* GetPlacement(std::uint32_t i) const;
    // 0xFFFFFFFF when no entry holds the key.
    std::uint32_t FindValue(std::uint32_t key) const;
    // Whether a numbered attachment (kind 1) with the id was read (ids 0..255).
    bool HasAttachmentId(std::uint32_t id) const { return id < 256 && (m_attachmentIds[id >> 6] >> (id & 63) & 1u) != 0; }

    static const std::uint8_t* DefaultObjectType();
    static const std::uint8_t* DefaultModel();
    static const std::uint8_t* DefaultModelSummary();
    static const std::uint8_t* DefaultPlacement();

private:
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    std::uint64_t m_attachmentIds[4] = {};
    std::uint8_t* m_header = nullptr;
    std::uint8_t* m_types = nullptr;
    std::uint8_t* m_models = nullptr;
    std::uint8_t* m_placements = nullptr;
    std::uint8_t* m_values = nullptr;
    std::uint8_t* m_summaries = nullptr;
    std::uint32_t m_typeCount = 0;
    std::uint32_t m_modelCount = 0;
    std::uint32_t m_placementCount = 0;
    std::uint32_t m_valueCount = 0;

    std::uint8_t* Copy(const std::uint8_t* from, std::uint64_t size);
    void Free(std::uint8_t*& block);
};

// Little-endian fields of the file's records.
inline std::uint16_t StageObjectU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::int16_t StageObjectI16(const std::uint8_t* p) { return static_cast<std::int16_t>(StageObjectU16(p)); }
inline std::uint32_t StageObjectU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
float StageObjectF32(const std::uint8_t* p);
