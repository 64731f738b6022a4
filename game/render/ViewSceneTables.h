#pragma once
// The scene director's fixed data tables for the length of a battle: hit sets (weapon-hit
// sounds and effects, ground variants of sounds, the voice alternatives), effect variants,
// the camera tables the view modules read and the unit parameter tables. Each table is an
// "XL" table read from the archive; a table whose bytes are missing or do not hold the
// cells it needs stays empty, and every lookup into an empty table or past its rows
// answers null or all-ones.
#include "game/render/CameraShake.h"

#include <cstddef>
#include <cstdint>

class CXLSBinary;

// {index, kind}: kind 0 names a hit set of the first kind table, kinds 1 and 2 of the
// second; anything else names none.
struct SHitSetRef {
    std::int16_t index = -1;
    std::uint8_t kind = 0;
};

struct SCameraRecord24 {
    std::uint16_t code = 0;
    std::uint16_t words[7] = {};
    std::uint8_t bytesA[2] = {};
    std::uint16_t wordsB[2] = {};
    std::uint8_t bytesB[2] = {};
};

class CViewSceneTables {
public:
    static constexpr std::uint32_t kGroupRows = 15;
    static constexpr std::uint32_t kSoundGroups = 20;
    static constexpr std::uint32_t kVoiceKinds = 256;
    static constexpr std::uint32_t kVoiceAlternatives = 4;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    CViewSceneTables() = default;
    ~CViewSceneTables() { UnloadAll(); }
    CViewSceneTables(const CViewSceneTables&) = delete;
    CViewSceneTables& operator=(const CViewSceneTables&) = delete;

    // Parsers over bytes the caller keeps only for the call; each replaces what the table
    // held and answers whether anything was kept.
    bool LoadHitSetsFrom(const std::uint8_t* bytes, std::size_t size);
    void LoadVoiceAlternativesFrom(const std::uint8_t* bytes, std::size_t size);
    bool LoadEffectVariantsFrom(const std::uint8_t* bytes, std::size_t size);
    bool LoadCameraRecords24From(const std::uint8_t* bytes, std::size_t size);
    bool LoadCameraRecords14From(const std::uint8_t* bytes, std::size_t size);
    // Unit tables by their position 0..3 (files 4362..4365).
    bool LoadUnitTableFrom(std::uint32_t table, const std::uint8_t* bytes, std::size_t size);

    // The archive loads: each entry read whole, parsed and let go.
    bool LoadHitSets();
    void LoadVoiceAlternatives();
    bool LoadEffectVariants();
    bool LoadCameraTables();
    bool LoadUnitTables();
    void UnloadHitSets();
    void UnloadEffectVariants();
    void UnloadCameraTables();
    void UnloadUnitTables();
    void UnloadAll();

    const SCameraRecord24* GetCameraRecord24(std::int32_t index) const;
    const SShakePreset* GetCameraRecord14(std::int32_t index) const;
    // The unit tables' rows, every cell widened to 32 bits: six, nine, seven and
    // thirteen cells.
    const std::uint32_t* GetTableRecord12(std::int32_t index) const { return UnitRow(0, index); }
    const std::uint32_t* GetTableRecord18(std::int32_t index) const { return UnitRow(1, index); }
    const std::uint32_t* GetTableRecord7(std::int32_t index) const { return UnitRow(2, index); }
    const std::uint32_t* GetTableRecord13(std::int32_t index) const { return UnitRow(3, index); }

    // Sound id of pair 3 of the hit set; all-ones for none.
    std::uint32_t GetHitSetSoundId(SHitSetRef ref) const;
    // Effect id of pair 4..7 of the hit set; all-ones for none.
    std::uint32_t GetHitSetEffectId(SHitSetRef ref, std::uint32_t pair) const;
    // The sounds a hit of sound id I and sound group g plays (P and Q stay as the caller
    // set them where nothing applies).
    void GetHitSetSounds(std::uint32_t soundId, std::int32_t group, SHitSetRef ref, std::uint32_t* p,
                         std::uint32_t* q) const;
    // The ground kind's (1..15) variant of a sound id; the id itself without a group or
    // for another kind.
    std::uint32_t GetGroundVariant(std::uint32_t soundId, std::uint32_t groundKind) const;
    // The caller's variant (1..15) of an effect outside the environment-chosen band;
    // the id unchanged without a group or for another variant.
    std::uint32_t GetEffectVariant(std::uint32_t effectId, std::uint32_t variant) const;
    // Alternative a (0..3) of a voice kind: 0..127, or -1 for none.
    std::int32_t GetVoiceAlternative(std::uint32_t voiceKind, std::uint32_t a) const;

    std::uint32_t GetHitSetRows(std::uint32_t item) const { return item < kHitSetItems ? m_hitSets[item].rows : 0; }
    std::uint32_t GetEffectVariantRows() const { return m_effectVariants.rows; }
    std::uint32_t GetCameraRecord24Rows() const { return m_camera24Rows; }
    std::uint32_t GetCameraRecord14Rows() const { return m_camera14Rows; }
    std::uint32_t GetUnitTableRows(std::uint32_t table) const { return table < kUnitTables ? m_unit[table].rows : 0; }

private:
    static constexpr std::uint32_t kHitSetItems = 5;
    static constexpr std::uint32_t kUnitTables = 4;
    struct Group {
        std::uint32_t key = 0;
        std::int32_t firstRow = 0;
    };
    // A table of rows of u32 cells (every cell widened), with its groups when grouped.
    struct Table {
        std::uint32_t* cells = nullptr;
        std::uint32_t rows = 0;
        std::uint32_t columns = 0;
        Group* groups = nullptr;
        std::uint32_t groupCount = 0;
        const std::uint32_t* Row(std::uint32_t row) const { return row < rows ? cells + row * columns : nullptr; }
    };
    static bool ReadTable(const std::uint8_t* bytes, std::size_t size, std::uint32_t columns, Table* out);
    // Groups keyed by the id made of the first two cells of every fifteenth row.
    static bool BuildGroups(Table* table, bool soundKey);
    static void Free(Table* table);
    static std::int32_t FindGroup(const Table& table, std::uint32_t key);
    const std::uint32_t* HitSet(SHitSetRef ref) const;
    const std::uint32_t* UnitRow(std::uint32_t table, std::int32_t index) const {
        return index < 0 ? nullptr : m_unit[table].Row(static_cast<std::uint32_t>(index));
    }
    static std::uint32_t SoundOf(const std::uint32_t* pair);
    static std::uint32_t EffectOf(const std::uint32_t* pair);

    Table m_hitSets[kHitSetItems];
    Table m_effectVariants;
    SCameraRecord24* m_camera24 = nullptr;
    std::uint32_t m_camera24Rows = 0;
    SShakePreset* m_camera14 = nullptr;
    std::uint32_t m_camera14Rows = 0;
    Table m_unit[kUnitTables];
    std::int8_t m_voiceAlternatives[kVoiceKinds][kVoiceAlternatives] = {};
};
