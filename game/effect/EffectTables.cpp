/*
 * Keeps heap copies of four binary tables and answers range-checked lookups in them. Load takes
 * the archive files one by one through LoadFile, which hands the raw bytes to the matching setter;
 * the setter checks them, frees the old copy and takes a new one. The blocks stay in file format,
 * so numbers are decoded from little-endian bytes at each lookup. The two stage section pointers
 * point into m_stage and must be cleared and set together with it.
 */
#include "game/effect/EffectTables.h"

#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace Effect {

namespace {

// Built byte by byte, so neither alignment nor the host's byte order matters. Each byte is widened
// before its shift, since a promoted int shifted by 24 could reach the sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The cast gives the 16 bits their sign: bytes FE FF make 65534, which becomes -2.
std::int16_t ReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

} // namespace

// Null stands for empty input and for a failed allocation alike, so setters test only the result.
// The member that receives the block owns it.
std::uint8_t* CEffectTables::Copy(const std::uint8_t* bytes, std::uint32_t size) {
    if (bytes == nullptr || size == 0) return nullptr;
    auto* block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, size));
    if (block != nullptr) std::memcpy(block, bytes, size);
    return block;
}

// Nulls the caller's pointer through the reference, so a second Release, or the destructor after
// one, frees nothing twice.
void CEffectTables::Free(std::uint8_t*& block) {
    if (block != nullptr) SystemHeapFree(block);
    block = nullptr;
}

bool CEffectTables::SetAttributes(const std::uint8_t* bytes, std::uint32_t size) {
    // Checked before the free: a table that is too short leaves the earlier one in use.
    if (!IsAttributeTable(size)) return false;
    Free(m_attributes);
    // Copies exactly 2860 * 4 = 11440 bytes; a longer file's tail is dropped.
    m_attributes = Copy(bytes, kIds * 4u);
    return m_attributes != nullptr;
}

bool CEffectTables::SetNeeds(const std::uint8_t* bytes, std::uint32_t size) {
    if (!IsNeedTable(size)) return false;
    Free(m_needs);
    m_needs = Copy(bytes, kIds * kNeedRecordBytes);
    return m_needs != nullptr;
}

// Has no minimum size, and the old pairs go even when the call then fails. A size of 10 gives 2
// pairs, 8 bytes copied.
bool CEffectTables::SetTextureUse(const std::uint8_t* bytes, std::uint32_t size) {
    Free(m_textureUse);
    // Zeroed before the copy is tried, because GetTextureUse relies on the count alone to know
    // that a block exists.
    m_textureUseCount = 0;
    // No pair at all is a table that names no texture; a trailing odd part is not a pair.
    const std::uint32_t count = size / 4;
    if (count == 0) return bytes != nullptr;
    m_textureUse = Copy(bytes, count * 4);
    if (m_textureUse == nullptr) return false;
    m_textureUseCount = count;
    return true;
}

// The header is three 32-bit words: section count, effect offset, light offset. The outputs are
// written only on success.
bool CEffectTables::ReadStageEffectSections(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t* effects,
                                            std::uint32_t* lights) {
    if (bytes == nullptr || size < 12 || ReadU32(bytes) != 2) return false;
    const std::uint64_t e = ReadU32(bytes + 4), l = ReadU32(bytes + 8);
    // Summed in 64 bits: an offset of 0xFFFFFFF0 plus 4096 would wrap to 4080 in 32 bits and pass.
    if (e + std::uint64_t{kStageEffectNumbers} * kStageEffectEntryBytes > size) return false;
    if (l + std::uint64_t{kStageEffectNumbers} * kStageLightEntryBytes > size) return false;
    *effects = static_cast<std::uint32_t>(e);
    *lights = static_cast<std::uint32_t>(l);
    return true;
}

bool CEffectTables::SetStageEffects(const std::uint8_t* bytes, std::uint32_t size) {
    std::uint32_t effects = 0, lights = 0;
    if (!ReadStageEffectSections(bytes, size, &effects, &lights)) return false;
    Free(m_stage);
    m_stageEffects = m_stageLights = nullptr;
    // The whole file is copied, header included, so the offsets just read hold in the copy too.
    m_stage = Copy(bytes, size);
    if (m_stage == nullptr) return false;
    m_stageEffects = m_stage + effects;
    m_stageLights = m_stage + lights;
    return true;
}

bool CEffectTables::LoadFile(std::int32_t file, bool (CEffectTables::*set)(const std::uint8_t*, std::uint32_t)) {
    const std::uint32_t size = GetArchiveFileSize(file);
    if (size == 0) return false;
    void* block = ReadArchiveFile(file, nullptr, 0, 0, nullptr);
    if (block == nullptr) return false;
    // The setter has made its own copy by the time it returns, so the archive block is freed
    // whether or not the table was accepted.
    const bool kept = (this->*set)(static_cast<const std::uint8_t*>(block), size);
    SystemHeapFree(block);
    return kept;
}

// A failure does not undo the tables already set; they stay until Release or a later setter call.
bool CEffectTables::Load(bool gpuParticles) {
    return LoadFile(kAttributeFile, &CEffectTables::SetAttributes) && LoadFile(kNeedFile, &CEffectTables::SetNeeds) &&
           LoadFile(kTextureUseFiles[gpuParticles ? 1 : 0], &CEffectTables::SetTextureUse) &&
           LoadFile(kStageEffectFile, &CEffectTables::SetStageEffects);
}

void CEffectTables::Release() {
    Free(m_attributes);
    Free(m_needs);
    Free(m_textureUse);
    m_textureUseCount = 0;
    Free(m_stage);
    m_stageEffects = m_stageLights = nullptr;
}

std::uint32_t CEffectTables::GetAttributes(std::int32_t id) const {
    if (m_attributes == nullptr || id < 0 || id >= static_cast<std::int32_t>(kIds)) return 0;
    return ReadU32(m_attributes + 4u * static_cast<std::uint32_t>(id));
}

bool CEffectTables::HasNeedBit(std::int32_t id, std::uint32_t bit) const {
    if (m_needs == nullptr || id < 0 || id >= static_cast<std::int32_t>(kIds) || bit >= kNeedBits) return false;
    // Id 2, bit 13: the record starts at byte 320, and the bit is bit 5 of byte 321.
    const std::uint8_t* record = m_needs + std::uint64_t{kNeedRecordBytes} * static_cast<std::uint32_t>(id);
    return (record[bit / 8] >> (bit % 8) & 1u) != 0;
}

bool CEffectTables::GetTextureUse(std::uint32_t i, std::int16_t* texture, std::int16_t* id) const {
    if (i >= m_textureUseCount) return false;
    *texture = ReadI16(m_textureUse + 4u * i);
    *id = ReadI16(m_textureUse + 4u * i + 2);
    return true;
}

const std::uint8_t* CEffectTables::GetStageEffectEntry(std::uint32_t number) const {
    return m_stageEffects != nullptr && number < kStageEffectNumbers ? m_stageEffects + kStageEffectEntryBytes * number
                                                                     : nullptr;
}

const std::uint8_t* CEffectTables::GetStageLightEntry(std::uint32_t number) const {
    return m_stageLights != nullptr && number < kStageEffectNumbers ? m_stageLights + kStageLightEntryBytes * number
                                                                    : nullptr;
}

std::int32_t CEffectTables::GetStageEffectId(std::uint32_t number) const {
    const std::uint8_t* entry = GetStageEffectEntry(number);
    // The raw 16 bits are compared before the signed read, where 0xFFFF would be -1 and give id
    // 2419. A stored 5 gives 2425, a stored 0xFFFE gives 2418.
    if (entry == nullptr || (entry[0] | entry[1] << 8) == kNoStageEffect) return -1;
    return kStageEffectIdBase + ReadI16(entry);
}

// Changes the heap copy only, so the next SetStageEffects overwrites it. The entry's last three
// bytes and the light entry's fourth keep their values.
void CEffectTables::SetStageEffectEntry(std::uint32_t number, const std::uint8_t entry[5], const std::uint8_t light[3]) {
    if (m_stageEffects == nullptr || number >= kStageEffectNumbers) return;
    std::memcpy(m_stageEffects + kStageEffectEntryBytes * number, entry, 5);
    std::memcpy(m_stageLights + kStageLightEntryBytes * number, light, 3);
}

} // namespace Effect
