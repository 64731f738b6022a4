#pragma once
// The four small effect tables read once at start-up: per-id attribute words, per-id
// need bitmaps, the texture-use pairs and the stage effect tables. Every reader checks
// that the bytes it will index are there: a table too short for the ids, or a stage
// table whose two sections do not fit its file, is refused and nothing of it is kept.
#include <cstdint>

namespace Effect {

class CEffectTables {
public:
    static constexpr std::uint32_t kIds = 2860;
    static constexpr std::uint32_t kNeedRecordBytes = 160;
    static constexpr std::uint32_t kNeedBits = kNeedRecordBytes * 8;
    static constexpr std::uint32_t kTextures = 511;
    static constexpr std::uint32_t kStageEffectNumbers = 512;
    static constexpr std::uint32_t kStageEffectEntryBytes = 8;
    static constexpr std::uint32_t kStageLightEntryBytes = 4;
    static constexpr std::uint16_t kNoStageEffect = 0xFFFF;
    // A stage effect entry's offset counts from this id.
    static constexpr std::int32_t kStageEffectIdBase = 2420;
    static constexpr std::int32_t kAttributeFile = 136;
    static constexpr std::int32_t kNeedFile = 137;
    static constexpr std::int32_t kTextureUseFiles[2] = {139, 138}; // without, with GPU particles
    static constexpr std::int32_t kStageEffectFile = 140;

    CEffectTables() = default;
    ~CEffectTables() { Release(); }
    CEffectTables(const CEffectTables&) = delete;
    CEffectTables& operator=(const CEffectTables&) = delete;

    // Files 136, 137, 138 (GPU particles) or 139, and 140 from the archive, in that order;
    // false at the first that is missing or refused (later ones stay unloaded).
    bool Load(bool gpuParticles);
    void Release();

    // Each takes a copy of the table's bytes into a system-heap block; false (nothing
    // kept) when the bytes are refused or no block is given.
    bool SetAttributes(const std::uint8_t* bytes, std::uint32_t size);
    bool SetNeeds(const std::uint8_t* bytes, std::uint32_t size);
    bool SetTextureUse(const std::uint8_t* bytes, std::uint32_t size);
    bool SetStageEffects(const std::uint8_t* bytes, std::uint32_t size);

    bool HasAttributes() const { return m_attributes != nullptr; }
    bool HasNeeds() const { return m_needs != nullptr; }
    bool HasStageEffects() const { return m_stage != nullptr; }
    // 0 for an id outside 0..2859 or without the table.
    std::uint32_t GetAttributes(std::int32_t id) const;
    // Bit b of an id's record: bit (b mod 8) of byte (b / 8); false outside the record.
    bool HasNeedBit(std::int32_t id, std::uint32_t bit) const;
    std::uint32_t GetTextureUseCount() const { return m_textureUseCount; }
    // Pair i as stored (texture index, effect id); false past the last pair.
    bool GetTextureUse(std::uint32_t i, std::int16_t* texture, std::int16_t* id) const;
    // A number's stage effect entry (8 bytes) and light entry (4 bytes); null for a
    // number of 512 or more or without the table.
    const std::uint8_t* GetStageEffectEntry(std::uint32_t number) const;
    const std::uint8_t* GetStageLightEntry(std::uint32_t number) const;
    // The effect id a stage effect number plays: 2420 + the entry's signed offset; -1
    // when the entry has no effect (offset 0xFFFF) or there is no entry. The answer may
    // lie outside 0..2859; callers compare.
    std::int32_t GetStageEffectId(std::uint32_t number) const;
    // Writes a number's 16-bit effect offset and three bytes, and its three light bytes.
    void SetStageEffectEntry(std::uint32_t number, const std::uint8_t entry[5], const std::uint8_t light[3]);

    // The checks alone, over outside bytes.
    static bool IsAttributeTable(std::uint32_t size) { return size >= kIds * 4u; }
    static bool IsNeedTable(std::uint32_t size) { return size >= kIds * kNeedRecordBytes; }
    // Section count 2 and both sections inside the file; the offsets come back.
    static bool ReadStageEffectSections(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t* effects,
                                        std::uint32_t* lights);

private:
    static std::uint8_t* Copy(const std::uint8_t* bytes, std::uint32_t size);
    static void Free(std::uint8_t*& block);
    bool LoadFile(std::int32_t file, bool (CEffectTables::*set)(const std::uint8_t*, std::uint32_t));

    std::uint8_t* m_attributes = nullptr;
    std::uint8_t* m_needs = nullptr;
    std::uint8_t* m_textureUse = nullptr;
    std::uint32_t m_textureUseCount = 0;
    std::uint8_t* m_stage = nullptr;
    std::uint8_t* m_stageEffects = nullptr; // inside m_stage
    std::uint8_t* m_stageLights = nullptr;  // inside m_stage
};

} // namespace Effect
