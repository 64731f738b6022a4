#pragma once
// The battle stage's map of the ground: up to 128 x 128 cells of 500 world units that
// say, for every point of the field, its base height, area kind, regions, walls and
// gameplay values; beside them the stage header, the region tables, the ambient-sound
// records, the zone table, the wall table, the occluder sets of both views and the
// fine grids (game/battle/ai/navigation/StageAreaGrids.h, which the AI reads cell by
// cell). One instance per battle scene, made and loaded by the stage lifecycle
// (StageSystem.h). The area package is outside bytes: every size comes from the file
// and is checked before anything is copied.
#include "engine/math/MathTypes.h"
#include "game/stage/StageWalls.h"
#include "game/stage/StageZones.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace fzgl {
class COccluder;
struct S_CAMERA;
class IMemoryAllocator;
} // namespace fzgl
struct StageAreaGrids;

// One 32-byte cell record as read; a triple is {split, value A, value B}.
struct SStageAreaCell {
    std::uint8_t bytes[32];
    std::int16_t BaseHeight() const { return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8); }
    const std::uint8_t* AreaKindTriple() const { return bytes + 2; }
    std::uint8_t WallCodes() const { return bytes[5]; }
    std::uint8_t GroundKind() const { return bytes[6]; }
    const std::uint8_t* EyeRegionTriple() const { return bytes + 7; }
    const std::uint8_t* RegionTriple() const { return bytes + 10; }
    std::uint8_t Value13() const { return bytes[13]; }
    std::uint8_t Value14() const { return bytes[14]; }
    std::uint8_t Value15() const { return bytes[15]; }
    const std::uint8_t* FlagTriple() const { return bytes + 16; }
    std::uint8_t SoundKind() const { return bytes[19]; }
    std::uint8_t RowSoundKind(std::uint32_t row) const { return row < 4 ? bytes[20 + row] : 255; }
    const std::uint8_t* Value24Triple() const { return bytes + 24; }
};

class CStageAreaData {
public:
    static constexpr std::uint32_t kMaxCells = 128;
    static constexpr std::uint32_t kCellBytes = 32;
    static constexpr float kCellSize = 500.0f;
    static constexpr std::uint32_t kHeaderBytes = 128;
    static constexpr std::uint32_t kRegions = 128;
    static constexpr std::uint32_t kRegionABytes = 16;
    static constexpr std::uint32_t kRegionBBytes = 4;
    static constexpr std::uint32_t kParamSets = 9;
    static constexpr std::uint32_t kParamSetBytes = 1120;
    static constexpr std::uint32_t kPointLightBytes = 64;
    static constexpr std::uint32_t kSpotLightBytes = 80;
    static constexpr std::uint32_t kSoundPointBytes = 4;
    static constexpr std::uint32_t kSoundSegmentBytes = 8;
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kOccluderCapacity = 256;
    static constexpr std::uint32_t kPresetRows = 8;
    static constexpr std::int32_t kPackageBase = 206;
    static constexpr std::int32_t kPackageStages = 150;

    CStageAreaData();
    ~CStageAreaData();
    CStageAreaData(const CStageAreaData&) = delete;
    CStageAreaData& operator=(const CStageAreaData&) = delete;

    // The storage of the largest stage, the wall table, the grids and both occluder
    // sets (from the allocator, the engine's when null); false when any cannot be made
    // (what was made is released by Term).
    bool Setup(fzgl::IMemoryAllocator* occluderAllocator = nullptr);
    void Term();
    // The stage's package from the archive (id 206 + stage, 206 past the last stage);
    // false when it is missing or refused. LoadPackage reads the bytes of one.
    bool Load(std::int32_t stageId);
    bool LoadPackage(std::int32_t stageId, const std::uint8_t* bytes, std::uint64_t size);
    // The first of an area file's parameter sets; null when the file is too short to
    // hold its header, cells, tables, sounds and that set.
    static const std::uint8_t* FindParamSets(const std::uint8_t* item, std::uint64_t size);
    void Unload();
    bool IsLoaded() const { return m_stageId >= 0; }
    std::int32_t GetStageId() const { return m_stageId; }

    // --- the grid ---
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    // The default cell (all zero but byte 14 = 255) outside W x H.
    const SStageAreaCell& GetCell(std::uint32_t column, std::uint32_t row) const;
    const SStageAreaCell& GetCellAt(const Vector4& position) const;
    // A triple of the cell under the position resolved by its split: -1 none.
    static std::int8_t ResolveTriple(const std::uint8_t* triple, float u, float v);
    std::int32_t GetAreaKind(const Vector4& position) const;
    std::int32_t GetAreaKindAtCell(std::uint32_t column, std::uint32_t row) const;
    std::int32_t GetRegion(const Vector4& position) const;
    std::int32_t GetEyeRegion(const Vector4& position) const;
    std::int32_t GetCellGroundKind(const Vector4& position) const { return GetCellAt(position).GroundKind(); }
    std::int32_t GetCellValue13(const Vector4& position) const { return GetCellAt(position).Value13(); }
    std::int32_t GetCellValue14(const Vector4& position) const { return GetCellAt(position).Value14(); }
    std::int32_t GetCellValue15(const Vector4& position) const { return GetCellAt(position).Value15(); }
    // n in 1..8: bit n - 1 of the resolved flag byte; false for other n.
    bool TestFlag(const Vector4& position, std::int32_t n) const;
    std::int32_t GetValue24(const Vector4& position) const;
    // 30000 outside [0, 64000] on either axis; else the cell's height.
    float GetBaseHeight(const Vector4& position) const;

    // --- regions ---
    // The visibility mask of a region (all bits for none or a region out of range).
    void GetRegionRecordA(std::uint32_t out[4], std::int32_t region) const;
    std::int32_t GetRegionWeatherEffect(std::int32_t region) const;
    std::int32_t GetRegionLocation(std::int32_t region) const;
    bool IsRegionOpen(std::int32_t region) const;
    // Both eye-region values of every cell in the rectangle, as a 128-bit mask.
    void CollectRegions(std::uint32_t out[4], const Vector4& min, const Vector4& max) const;

    // --- ambient sound ---
    std::uint32_t GetSoundPointCount() const { return m_soundPointCount; }
    std::uint32_t GetSoundSegmentCount() const { return m_soundSegmentCount; }
    // The sound id of point i and its cell centre; -1 without such a point.
    std::int32_t GetSoundPoint(std::uint32_t i, Vector4* position) const;
    // The sound id of segment kind `kind` (-1 above 15 or without one) and, over the
    // segments of that kind (their end cells' centres at the listener's height), the
    // closest point to the listener and its distance; the distance stays FLT_MAX (no
    // point written) without such a segment or for a listener outside the field.
    std::int32_t GetNearestSoundSegmentPoint(std::uint32_t kind, const Vector4& listener, Vector4* point,
                                             float* distance) const;

    // --- what the other stage parts read ---
    const std::uint8_t* GetHeader() const { return m_header; }
    std::int16_t GetPresetRow(std::uint32_t index) const;
    std::uint32_t GetHeaderU32(std::uint32_t offset) const;
    std::uint16_t GetHeaderU16(std::uint32_t offset) const;
    const CStageWalls& GetWalls() const { return *m_walls; }
    const CStageZones& GetZones() const { return m_zones; }
    StageAreaGrids* GetGrids() const { return m_grids.get(); }
    fzgl::COccluder* GetOccluders(std::uint32_t view) const { return view < kViews ? m_occluders[view] : nullptr; }
    // The view's occluder set built for the camera the view's objects are recorded with
    // (a set unchanged since its last build for the same view volume returns at once).
    void UpdateOccluders(std::uint32_t view, const fzgl::S_CAMERA& camera);
    // The step builds the sets as it records the objects, while the drawing thread culls
    // the terrain against them: both hold this lock over their use of a set.
    std::mutex& GetOccluderLock() const { return m_occluderLock; }

private:
    bool ReadAreaFile(const std::uint8_t* item, std::uint64_t size);
    bool ReadOccluders(const std::uint8_t* item, std::uint32_t size);
    void ReadGrids(const std::uint8_t* item, std::uint32_t size);
    void PublishGridKinds();

    std::int32_t m_stageId = -1;
    std::uint8_t m_header[kHeaderBytes] = {};
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::unique_ptr<SStageAreaCell[]> m_cells;
    std::uint8_t m_regionA[kRegions * kRegionABytes] = {};
    std::uint8_t m_regionB[kRegions * kRegionBBytes] = {};
    std::unique_ptr<std::uint8_t[]> m_soundPoints;
    std::unique_ptr<std::uint8_t[]> m_soundSegments;
    std::uint32_t m_soundPointCount = 0;
    std::uint32_t m_soundSegmentCount = 0;
    CStageZones m_zones;
    std::unique_ptr<CStageWalls> m_walls;
    std::unique_ptr<StageAreaGrids> m_grids;
    fzgl::COccluder* m_occluders[kViews] = {};
    mutable std::mutex m_occluderLock;
};

CStageAreaData* CreateStageAreaData();
void DestroyStageAreaData();
CStageAreaData* GetStageAreaData();
