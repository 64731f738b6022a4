/*
 * Loads a stage object entry by checking its four counted blocks against the entry's size, copying
 * them into owned memory and deriving per-model run summaries and a bit set of attachment ids.
 * Readers then get raw record pointers by index and decode fields with the little-endian helpers.
 * Those pointers last only until the next release, which loading, initialising and terminating all
 * perform. The allocator set at initialisation both makes and frees the blocks, with the C heap
 * used when it is null. A separate set of built-in default records lives for the whole program and
 * needs no load.
 */
#include "game/stage/StageObjectData.h"

#include "engine/core/MemoryAllocator.h"

#include <cstdlib>
#include <cstring>

// Assembling the bits from bytes first makes the read independent of the host's byte order and of
// the pointer's alignment; `memcpy` then reinterprets them without breaking aliasing rules.
float StageObjectF32(const std::uint8_t* p) {
    const std::uint32_t bits = StageObjectU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

namespace {

// Default records in the same byte layout as the file's, so the same field helpers read both.
// Bytes the constructor does not set stay zero.
struct SDefaultRecords {
    std::uint8_t type[CStageObjectData::kObjectTypeBytes] = {};
    std::uint8_t model[CStageObjectData::kModelBytes] = {};
    std::uint8_t summary[CStageObjectData::kSummaryBytes] = {};
    std::uint8_t placement[CStageObjectData::kPlacementBytes] = {};

    // Lowest byte first, the inverse of `StageObjectF32`: 1.0f has the bits 0x3F800000 and is
    // stored as 00 00 80 3F.
    static void PutF32(std::uint8_t* p, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    static void PutU16(std::uint8_t* p, std::uint16_t v) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }

    SDefaultRecords() {
        PutF32(type + 28, 1.0f);
        // Four 0xFF bytes read back as -1 or 0xFFFFFFFF, depending on the helper used.
        std::memset(type + 32, 0xFF, 4);
        PutU16(type + 48, 0xFFFF);
        PutU16(type + 50, 0xFFFF);
        PutU16(type + 52, 4);
        PutU16(type + 54, 0xFFFF);
        PutU16(type + 56, 0xFFFF);
        // The model default: no models, no collision, drawn at class 5, motions none.
        for (int k = 0; k < 4; ++k) PutU16(model + 464 + 2 * k, 0xFFFF);
        PutU16(model + 478, 0xFFFF);
        PutU16(model + 480, 1);
        model[482] = 5;
        std::memset(model + 497, 0xFF, 4);
        for (int k = 0; k < 3; ++k) PutF32(placement + 4 * k, 1.0f);
        PutF32(placement + 44, 1.0f);
        PutU16(placement + 48, 0xFFFF);
        placement[50] = 0xFF;
        placement[51] = 0xFF;
        PutU16(placement + 52, 0xFFFF);
        PutU16(placement + 54, 0xFFFF);
    }
};

// Built on the first call and never changed afterwards, so the pointers handed out stay valid
// until the program's static objects are destroyed.
const SDefaultRecords& Defaults() {
    static const SDefaultRecords records;
    return records;
}

// The summary of one model record's attachment runs: effects (kind 0) first, then
// numbered attachments (kind 1), then climb anchors (kind 2).
void Summarise(const std::uint8_t* model, std::uint8_t* summary) {
    // `i` carries on from one kind to the next, so only runs in ascending kind order are counted.
    // Kinds 0, 0, 1, 2, 3 give the start and count pairs (0,2), (2,1), (3,1); with kinds 1, 0 the
    // second slot belongs to no run.
    std::uint32_t i = 0;
    std::uint8_t counts[3] = {};
    for (std::uint16_t kind = 0; kind < 3; ++kind) {
        summary[kind * 2] = static_cast<std::uint8_t>(i);
        while (i < CStageObjectData::kAttachments &&
               StageObjectU16(model + CStageObjectData::kAttachmentOffset + i * CStageObjectData::kAttachmentBytes + 32) == kind) {
            ++counts[kind];
            ++i;
        }
        summary[kind * 2 + 1] = counts[kind];
    }
}

} // namespace

const std::uint8_t* CStageObjectData::DefaultObjectType() { return Defaults().type; }
const std::uint8_t* CStageObjectData::DefaultModel() { return Defaults().model; }
const std::uint8_t* CStageObjectData::DefaultModelSummary() { return Defaults().summary; }
const std::uint8_t* CStageObjectData::DefaultPlacement() { return Defaults().placement; }

void CStageObjectData::Init(fzgl::IMemoryAllocator* allocator) {
    // Blocks must go back through the allocator that made them, so the release comes before the
    // allocator is replaced.
    Release();
    m_allocator = allocator;
}

void CStageObjectData::Term() {
    Release();
    m_allocator = nullptr;
}

// Returns a zero-filled, owned copy, or null when the allocation fails. A null `from` gives just
// the zeroed block, as the summaries need.
std::uint8_t* CStageObjectData::Copy(const std::uint8_t* from, std::uint64_t size) {
    // One byte at least, so that an empty block still reads as present.
    const std::uint64_t bytes = size == 0 ? 16 : size;
    void* block = m_allocator != nullptr ? m_allocator->AllocAlignedZeroed(bytes, 16, fzgl::S_ALLOC_INFO{kAllocTag, 0, 0})
                                         : std::calloc(1, bytes);
    if (block != nullptr && from != nullptr && size != 0) std::memcpy(block, from, size);
    return static_cast<std::uint8_t*>(block);
}

void CStageObjectData::Free(std::uint8_t*& block) {
    if (block == nullptr) return;
    if (m_allocator != nullptr) m_allocator->Free(block);
    else std::free(block);
    block = nullptr;
}

// Also cleans up after a partly failed load, since `Free` skips null blocks and nulls those it
// frees; repeated calls do no harm.
void CStageObjectData::Release() {
    Free(m_summaries);
    Free(m_values);
    Free(m_placements);
    Free(m_models);
    Free(m_types);
    Free(m_header);
    std::memset(m_attachmentIds, 0, sizeof m_attachmentIds);
    m_typeCount = m_modelCount = m_placementCount = m_valueCount = 0;
}

bool CStageObjectData::Load(const std::uint8_t* entry, std::uint64_t size) {
    if (entry == nullptr) return false;
    Release();
    if (size < kHeaderBytes) return false;
    const std::uint32_t counts[4] = {StageObjectU16(entry + 6), StageObjectU16(entry + 8), StageObjectU16(entry + 10),
                                     StageObjectU16(entry + 12)};
    const std::uint32_t recordBytes[4] = {kObjectTypeBytes, kModelBytes, kPlacementBytes, kValueBytes};
    // Every block inside the entry and large enough for its count (64-bit sums: a size
    // word near 4 GiB cannot wrap).
    const std::uint8_t* blocks[4] = {};
    std::uint64_t at = kHeaderBytes;
    for (int b = 0; b < 4; ++b) {
        // `at` never exceeds `size` here, so the subtraction cannot wrap.
        if (size - at < kBlockHeaderBytes) return false;
        const std::uint64_t dataSize = StageObjectU32(entry + at + 8);
        at += kBlockHeaderBytes;
        // A block may be longer than its records need: three model records take 1536 bytes, and
        // anything beyond that is stepped over and not copied.
        if (dataSize > size - at || dataSize < std::uint64_t{counts[b]} * recordBytes[b]) return false;
        blocks[b] = entry + at;
        at += dataSize;
    }
    // Every type's models inside the model block, every placement's type inside the file.
    for (std::uint32_t t = 0; t < counts[0]; ++t) {
        const std::uint8_t* type = blocks[0] + t * kObjectTypeBytes;
        const std::int32_t first = StageObjectI16(type + 50);
        const std::uint32_t n = StageObjectU16(type + 52);
        // A type without models may hold any first index, such as -1. Otherwise the whole range
        // must fit: first 2 with 4 models needs at least 6 model records.
        if (n != 0 && (first < 0 || static_cast<std::uint64_t>(first) + n > counts[1])) return false;
    }
    for (std::uint32_t p = 0; p < counts[2]; ++p)
        if (StageObjectU16(blocks[2] + p * kPlacementBytes + 52) >= counts[0]) return false;

    m_header = Copy(entry, kHeaderBytes);
    m_types = Copy(blocks[0], std::uint64_t{counts[0]} * kObjectTypeBytes);
    m_models = Copy(blocks[1], std::uint64_t{counts[1]} * kModelBytes);
    m_placements = Copy(blocks[2], std::uint64_t{counts[2]} * kPlacementBytes);
    m_values = Copy(blocks[3], std::uint64_t{counts[3]} * kValueBytes);
    m_summaries = Copy(nullptr, std::uint64_t{counts[1]} * kSummaryBytes);
    if (m_header == nullptr || m_types == nullptr || m_models == nullptr || m_placements == nullptr ||
        m_values == nullptr || m_summaries == nullptr) {
        Release();
        return false;
    }
    // The counts are set only once every copy exists, so the getters never see a count without its
    // block.
    m_typeCount = counts[0];
    m_modelCount = counts[1];
    m_placementCount = counts[2];
    m_valueCount = counts[3];
    for (std::uint32_t m = 0; m < m_modelCount; ++m) {
        const std::uint8_t* model = m_models + m * kModelBytes;
        Summarise(model, m_summaries + m * kSummaryBytes);
        // All eight slots are searched, including those outside the summarised runs. Id 70 sets
        // bit 6 of word 1; ids repeated across models share one bit.
        for (std::uint32_t a = 0; a < kAttachments; ++a) {
            const std::uint8_t* attachment = model + kAttachmentOffset + a * kAttachmentBytes;
            const std::int32_t id = StageObjectI16(attachment + 34);
            // The id set has 256 bits: other ids are not collected.
            if (StageObjectU16(attachment + 32) == 1 && id >= 0 && id < 256)
                m_attachmentIds[id >> 6] |= std::uint64_t{1} << (id & 63);
        }
    }
    return IsValid();
}

bool CStageObjectData::IsValid() const {
    return m_header != nullptr && StageObjectU32(m_header) == kMagic && StageObjectU16(m_header + 4) == kVersion;
}

const std::uint8_t* CStageObjectData::GetObjectType(std::uint32_t i) const {
    return m_types != nullptr && i < m_typeCount ? m_types + std::uint64_t{i} * kObjectTypeBytes : nullptr;
}
const std::uint8_t* CStageObjectData::GetModel(std::uint32_t i) const {
    return m_models != nullptr && i < m_modelCount ? m_models + std::uint64_t{i} * kModelBytes : nullptr;
}
const std::uint8_t* CStageObjectData::GetModelSummary(std::uint32_t i) const {
    return m_summaries != nullptr && i < m_modelCount ? m_summaries + std::uint64_t{i} * kSummaryBytes : nullptr;
}
const std::uint8_t* CStageObjectData::GetPlacement(std::uint32_t i) const {
    return m_placements != nullptr && i < m_placementCount ? m_placements + std::uint64_t{i} * kPlacementBytes : nullptr;
}

// Linear search in file order, so the first of several equal keys wins. A stored value of
// 0xFFFFFFFF cannot be told apart from a missing key.
std::uint32_t CStageObjectData::FindValue(std::uint32_t key) const {
    for (std::uint32_t i = 0; i < GetValueMapCount(); ++i)
        if (StageObjectU32(m_values + i * kValueBytes) == key) return StageObjectU32(m_values + i * kValueBytes + 4);
    return 0xFFFFFFFFu;
}
