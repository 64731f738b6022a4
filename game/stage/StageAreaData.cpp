/*
 * Loads one stage's packed area data and answers position queries from it. Setup allocates the
 * buffers, which loading then fills: Load fetches the package from the archive, and LoadPackage
 * splits it into the area file, occluders, grids and an optional zone item before deriving the
 * walls and grid kinds. Queries turn world x and z into 500-unit cells, and a cell outside the
 * loaded size reads as a shared default cell. A single global instance is created and destroyed by
 * the functions at the end; creating it does not run Setup.
 */
#include "game/stage/StageAreaData.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/model/Occluder.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageEnvSystem.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

CStageAreaData* g_areaData = nullptr;

constexpr std::uint32_t kAreaGridItems = 6;
constexpr std::uint8_t kSoundKindNone = 255;

// Stands in for every cell outside the loaded grid. Its bytes are zero except byte 14, so its
// triples have shape 0 and resolve to 0, not to -1.
SStageAreaCell MakeDefaultCell() {
    SStageAreaCell cell{};
    cell.bytes[14] = 255;
    return cell;
}
const SStageAreaCell kDefaultCell = MakeDefaultCell();

// Assembled byte by byte, so the result depends neither on the alignment of p nor on the host's
// byte order: 10 27 00 00 in hex gives 10000.
std::uint32_t AreaU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t AreaU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// int(x * 0.002) clamped to 0..127, NaN giving 0.
std::uint32_t AreaCellIndex(float coordinate) {
    // The limits are tested before the cast because converting an out-of-range float to an integer
    // is undefined. Examples: 1250 gives 2, 64000 gives 127 and -1 gives 0.
    const float c = coordinate * 0.002f;
    // Written as a negated comparison so that NaN, which fails every comparison, takes this branch
    // too.
    if (!(c >= 0.0f)) return 0;
    return c >= 127.0f ? 127u : static_cast<std::uint32_t>(c);
}

// Copies min(item, section) bytes and zeroes the rest of the section.
void CopyAreaSection(void* section, std::uint32_t sectionBytes, const std::uint8_t* item, std::uint32_t itemBytes) {
    // A null item counts as zero bytes, so the whole section is cleared; an item longer than the
    // section is cut off.
    const std::uint32_t n = item == nullptr ? 0u : (itemBytes < sectionBytes ? itemBytes : sectionBytes);
    if (n != 0) std::memcpy(section, item, n);
    std::memset(static_cast<std::uint8_t*>(section) + n, 0, sectionBytes - n);
}

// The u16 grids are stored little-endian, 256 x 256 row by row.
void CopyAreaU16Grid(std::uint16_t* grid, const std::uint8_t* item, std::uint32_t itemBytes) {
    // Halving drops an odd last byte: 5 bytes fill two cells, and the rest become 0.
    const std::uint32_t cells = itemBytes / 2 < StageAreaGrids::kCellCount ? itemBytes / 2 : StageAreaGrids::kCellCount;
    for (std::uint32_t i = 0; i < cells; ++i) grid[i] = AreaU16(item + 2 * i);
    for (std::uint32_t i = cells; i < StageAreaGrids::kCellCount; ++i) grid[i] = 0;
}

} // namespace

CStageAreaData::CStageAreaData() { m_zones.Clear(); }

CStageAreaData::~CStageAreaData() { Term(); }

// Must succeed before LoadPackage can, which refuses to run without the buffers. A failure returns
// false and leaves whatever was allocated in place for Term to free.
bool CStageAreaData::Setup(fzgl::IMemoryAllocator* occluderAllocator) {
    m_cells.reset(new (std::nothrow) SStageAreaCell[kMaxCells * kMaxCells]);
    // The area file counts points and segments in 16 bits, so room for 0xFFFF records holds any
    // count it can name.
    m_soundPoints.reset(new (std::nothrow) std::uint8_t[0xFFFFu * kSoundPointBytes]);
    m_soundSegments.reset(new (std::nothrow) std::uint8_t[0xFFFFu * kSoundSegmentBytes]);
    m_walls.reset(new (std::nothrow) CStageWalls);
    m_grids.reset(new (std::nothrow) StageAreaGrids);
    for (fzgl::COccluder*& set : m_occluders)
        if (set == nullptr) set = fzgl::COccluder::Create(kOccluderCapacity, occluderAllocator);
    if (!m_cells || !m_soundPoints || !m_soundSegments || !m_walls || !m_grids || !m_occluders[0] || !m_occluders[1])
        return false;
    m_walls->SetArea(this);
    ResetStageAreaGrids(m_grids.get());
    m_zones.Clear();
    return true;
}

// Can be called repeatedly, as each pointer is null afterwards. The destructor relies on it as
// well.
void CStageAreaData::Term() {
    // Runs first, while the walls and grids it resets still exist.
    Unload();
    for (fzgl::COccluder*& set : m_occluders) {
        if (set != nullptr) set->Release();
        set = nullptr;
    }
    m_grids.reset();
    m_walls.reset();
    m_cells.reset();
    m_soundPoints.reset();
    m_soundSegments.reset();
    m_zones.Clear();
}

// Empties the contents but keeps the buffers for the next load. With width and height 0, GetCell
// returns the default cell everywhere, so old cell data cannot be reached.
void CStageAreaData::Unload() {
    m_stageId = -1;
    m_width = m_height = 0;
    m_soundPointCount = m_soundSegmentCount = 0;
    std::memset(m_header, 0, sizeof m_header);
    if (m_walls) m_walls->Reset();
    if (m_grids) {
        // Everything but the second grid, which no query reads: no height, link or bit.
        StageAreaGrids& g = *m_grids;
        std::memset(g.heights, 0, sizeof g.heights);
        std::memset(g.kinds, 0, sizeof g.kinds);
        std::memset(g.links, 0, sizeof g.links);
        std::memset(g.groundBits, 0, sizeof g.groundBits);
        std::memset(g.obstacleBits, 0, sizeof g.obstacleBits);
        std::memset(g.blockBits, 0, sizeof g.blockBits);
    }
}

bool CStageAreaData::Load(std::int32_t stageId) {
    // A stage id outside the package range reads the package of stage 0, while LoadPackage still
    // records the id that was asked for.
    const std::int32_t fileId = kPackageBase + (stageId >= 0 && stageId < kPackageStages ? stageId : 0);
    Unload();
    const std::uint32_t size = GetArchiveFileSize(fileId);
    if (size == 0) return false;
    // The package bytes live only until this method returns.
    std::vector<std::uint8_t> bytes(size);
    if (ReadArchiveFile(fileId, bytes.data(), 0, size, nullptr) == nullptr) return false;
    return LoadPackage(stageId, bytes.data(), bytes.size());
}

// Three items are required in this order: area file, occluders, grids. A fourth with the zones is
// optional, and the result of reading it does not affect success.
bool CStageAreaData::LoadPackage(std::int32_t stageId, const std::uint8_t* bytes, std::uint64_t size) {
    Unload();
    if (bytes == nullptr || !m_cells || !m_grids || !m_walls) return false;
    CPackedContainer package;
    (void)package.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (package.GetCountHeld() < 3 || !ReadAreaFile(package.GetItem(0), package.GetItemSize(0))) return false;
    m_stageId = stageId;
    if (!ReadOccluders(package.GetItem(1), package.GetItemSize(1))) return false;
    ReadGrids(package.GetItem(2), package.GetItemSize(2));
    if (package.GetCountHeld() > 3) (void)m_zones.Read(package.GetItem(3), package.GetItemSize(3));
    // Derived data comes last: the grid kinds are computed from the cells that ReadAreaFile
    // copied, and ReadGrids does not fill them.
    m_walls->BuildWalls(*this);
    PublishGridKinds();
    return true;
}

// Finds the parameter sets in a raw area file without loading it, by adding up the sections in
// front of them. The result points into the item and is valid only as long as the item is. Null
// means a short header, a grid that is too large, or no room for even one set.
const std::uint8_t* CStageAreaData::FindParamSets(const std::uint8_t* item, std::uint64_t size) {
    if (item == nullptr || size < kHeaderBytes) return nullptr;
    const std::uint64_t w = AreaU32(item + 8), h = AreaU32(item + 12);
    if (w > kMaxCells || h > kMaxCells) return nullptr;
    const std::uint64_t at = kHeaderBytes + w * h * kCellBytes + kRegions * (kRegionABytes + kRegionBBytes) +
                             std::uint64_t{AreaU16(item + 120)} * kSoundPointBytes +
                             std::uint64_t{AreaU16(item + 122)} * kSoundSegmentBytes;
    return at + kParamSetBytes <= size ? item + at : nullptr;
}

// The sections follow one another without gaps: header, cells, region tables A and B, sound
// points, sound segments, parameter sets, point lights, spot lights. Each offset is the previous
// one plus that section's size, so a changed record size moves everything behind it, and
// FindParamSets must change with it.
bool CStageAreaData::ReadAreaFile(const std::uint8_t* item, std::uint64_t size) {
    if (item == nullptr || size < kHeaderBytes) return false;
    const std::uint32_t w = AreaU32(item + 8), h = AreaU32(item + 12);
    // Bounding both sides also keeps the cell copy below within the kMaxCells by kMaxCells buffer.
    if (w == 0 || h == 0 || w > kMaxCells || h > kMaxCells) return false;
    const std::uint64_t points = AreaU16(item + 120), segments = AreaU16(item + 122);
    // Held in 64 bits so that a huge 32-bit light count cannot wrap the end offset and slip past
    // the size test.
    const std::uint64_t pointLights = AreaU32(item + 16), spotLights = AreaU32(item + 20);
    const std::uint64_t cellsAt = kHeaderBytes, regionAAt = cellsAt + std::uint64_t{w} * h * kCellBytes;
    const std::uint64_t regionBAt = regionAAt + kRegions * kRegionABytes, pointsAt = regionBAt + kRegions * kRegionBBytes;
    const std::uint64_t segmentsAt = pointsAt + points * kSoundPointBytes, setsAt = segmentsAt + segments * kSoundSegmentBytes;
    const std::uint64_t end =
        setsAt + kParamSets * kParamSetBytes + pointLights * kPointLightBytes + spotLights * kSpotLightBytes;
    // The whole layout lies inside the item before anything is copied.
    if (end > size) return false;
    std::memcpy(m_header, item, kHeaderBytes);
    m_width = w;
    m_height = h;
    std::memcpy(m_cells.get(), item + cellsAt, static_cast<std::size_t>(regionAAt - cellsAt));
    std::memcpy(m_regionA, item + regionAAt, sizeof m_regionA);
    std::memcpy(m_regionB, item + regionBAt, sizeof m_regionB);
    // Trailing records of kind 255 are dropped; one in the middle stays.
    auto count = [](const std::uint8_t* records, std::uint64_t n, std::uint32_t bytes, std::uint32_t kindAt) {
        while (n > 0 && records[(n - 1) * bytes + kindAt] == kSoundKindNone) --n;
        return static_cast<std::uint32_t>(n);
    };
    std::memcpy(m_soundPoints.get(), item + pointsAt, static_cast<std::size_t>(points * kSoundPointBytes));
    m_soundPointCount = count(m_soundPoints.get(), points, kSoundPointBytes, 2);
    std::memcpy(m_soundSegments.get(), item + segmentsAt, static_cast<std::size_t>(segments * kSoundSegmentBytes));
    m_soundSegmentCount = count(m_soundSegments.get(), segments, kSoundSegmentBytes, 4);
    // The parameter sets and the lights belong to the environment system; the layout
    // check above covers every record it reads.
    if (CStageEnvSystem* env = GetStageEnvSystem()) {
        env->SetArea(this);
        const std::uint8_t* lights = env->ReadParamSets(item + setsAt);
        lights = env->ReadPointLights(lights, static_cast<std::uint32_t>(pointLights));
        (void)env->ReadSpotLights(lights, static_cast<std::uint32_t>(spotLights));
    }
    return true;
}

bool CStageAreaData::ReadOccluders(const std::uint8_t* item, std::uint32_t size) {
    // An item of only the header (no quads) is an empty set, not a damaged file.
    if (item == nullptr || size == 0 || (size == 16 && AreaU32(item + 12) == 0)) return true;
    bool loaded = true;
    // A fresh stream is attached for each set, so both read the item from its start. The load is
    // called before the earlier result is tested, so the second set is loaded even if the first
    // failed.
    for (fzgl::COccluder* set : m_occluders) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(const_cast<std::uint8_t*>(item), 0, size);
        loaded = set->Load(&stream) >= 0 && loaded;
    }
    return loaded;
}

// Rebuilds the view's set for the camera. The lock keeps two such rebuilds from running at once; a
// view without a set is ignored.
void CStageAreaData::UpdateOccluders(std::uint32_t view, const fzgl::S_CAMERA& camera) {
    fzgl::COccluder* set = GetOccluders(view);
    if (set == nullptr) return;
    std::lock_guard<std::mutex> lock(m_occluderLock);
    (void)set->Build(camera);
}

void CStageAreaData::ReadGrids(const std::uint8_t* item, std::uint32_t size) {
    CPackedContainer grids;
    (void)grids.Attach(0, const_cast<std::uint8_t*>(item), item != nullptr ? size : 0);
    // Gives null and size 0 for an absent part, which the copy helpers turn into a zeroed grid, so
    // a short container still leaves every grid defined.
    auto part = [&](std::uint32_t i, std::uint32_t* bytes) -> const std::uint8_t* {
        if (item == nullptr || i >= grids.GetCountHeld() || i >= kAreaGridItems) {
            *bytes = 0;
            return nullptr;
        }
        *bytes = grids.GetItemSize(i);
        return grids.GetItem(i);
    };
    std::uint32_t n = 0;
    const std::uint8_t* p = part(0, &n);
    CopyAreaU16Grid(m_grids->heights, p, p != nullptr ? n : 0);
    p = part(1, &n);
    CopyAreaSection(m_grids->groundBits, StageAreaGrids::kBitBytes, p, n);
    p = part(2, &n);
    CopyAreaSection(m_grids->obstacleBits, StageAreaGrids::kBitBytes, p, n);
    p = part(3, &n);
    CopyAreaSection(m_grids->blockBits, StageAreaGrids::kBitBytes, p, n);
    p = part(4, &n);
    CopyAreaSection(m_grids->links, StageAreaGrids::kCellCount, p, n);
    p = part(5, &n);
    CopyAreaU16Grid(m_grids->secondGrid, p, p != nullptr ? n : 0);
}

void CStageAreaData::PublishGridKinds() {
    // The kinds at each 250-unit cell's centre: the battle reads them below the stage.
    for (std::uint32_t row = 0; row < StageAreaGrids::kCells; ++row) {
        for (std::uint32_t column = 0; column < StageAreaGrids::kCells; ++column) {
            // Each 500-unit cell is sampled four times, at offsets 125 and 375 on both axes, so a
            // diagonally split cell can publish both of its kinds.
            const Vector4 centre{static_cast<float>(column) * 250.0f + 125.0f, 0.0f,
                                 static_cast<float>(row) * 250.0f + 125.0f, 1.0f};
            const std::int32_t kind = GetAreaKind(centre);
            // The grid is unsigned, so a negative kind is stored as 0.
            m_grids->kinds[row * StageAreaGrids::kCells + column] = static_cast<std::uint8_t>(kind < 0 ? 0 : kind);
        }
    }
}

// Cells are stored row by row with the loaded width as stride, not kMaxCells: with width 100,
// column 5 of row 2 is entry 205.
const SStageAreaCell& CStageAreaData::GetCell(std::uint32_t column, std::uint32_t row) const {
    if (!m_cells || column >= m_width || row >= m_height) return kDefaultCell;
    return m_cells[column + row * m_width];
}

const SStageAreaCell& CStageAreaData::GetCellAt(const Vector4& position) const {
    return GetCell(AreaCellIndex(position.x), AreaCellIndex(position.z));
}

// A triple is a shape byte and two signed values, a and b. Shapes 0 and 5 give a or b for the
// whole cell; 3 and 4 split it along u + v = 500, and 2 and the remaining values along u = v. At u
// 100, v 200, shape 3 gives a, since the sum is below 500, and shape 2 gives b, since u is not
// above v. A point exactly on the line takes the second choice.
std::int8_t CStageAreaData::ResolveTriple(const std::uint8_t* triple, float u, float v) {
    const auto a = static_cast<std::int8_t>(triple[1]), b = static_cast<std::int8_t>(triple[2]);
    switch (triple[0]) {
    case 0: return a;
    case 5: return b;
    case 3: return u + v - 500.0f < 0.0f ? a : b;
    case 4: return u + v - 500.0f < 0.0f ? b : a;
    case 2: return u - v > 0.0f ? a : b;
    default: return u - v > 0.0f ? b : a;
    }
}

namespace {
std::int8_t ResolveAreaTripleAt(const CStageAreaData& area, const Vector4& p, std::uint32_t offset) {
    const std::uint32_t c = AreaCellIndex(p.x), r = AreaCellIndex(p.z);
    // u and v are offsets from the clamped cell, so a position outside the grid yields values
    // below 0 or above 500, and the split still picks a side.
    const float u = p.x - static_cast<float>(c) * 500.0f, v = p.z - static_cast<float>(r) * 500.0f;
    return CStageAreaData::ResolveTriple(area.GetCell(c, r).bytes + offset, u, v);
}
} // namespace

std::int32_t CStageAreaData::GetAreaKind(const Vector4& position) const { return ResolveAreaTripleAt(*this, position, 2); }
std::int32_t CStageAreaData::GetAreaKindAtCell(std::uint32_t column, std::uint32_t row) const {
    // The centre lies exactly on both diagonals, so the tie decides: shapes 2 and 3 give b, shape
    // 4 and the default give a.
    return GetAreaKind({(static_cast<float>(column) + 0.5f) * kCellSize, 0.0f, (static_cast<float>(row) + 0.5f) * kCellSize, 1.0f});
}
std::int32_t CStageAreaData::GetEyeRegion(const Vector4& position) const { return ResolveAreaTripleAt(*this, position, 7); }
std::int32_t CStageAreaData::GetRegion(const Vector4& position) const { return ResolveAreaTripleAt(*this, position, 10); }
std::int32_t CStageAreaData::GetValue24(const Vector4& position) const { return ResolveAreaTripleAt(*this, position, 24); }

bool CStageAreaData::TestFlag(const Vector4& position, std::int32_t n) const {
    if (n < 1 || n > 8) return false;
    // The resolved byte goes back to unsigned so that the shift brings in no sign bits. Flag n is
    // bit n - 1: a byte of 5 has flags 1 and 3 set.
    const auto flags = static_cast<std::uint8_t>(ResolveAreaTripleAt(*this, position, 16));
    return (flags >> (n - 1) & 1u) != 0;
}

float CStageAreaData::GetBaseHeight(const Vector4& position) const {
    // Positions off the 64000-unit square, NaN included, get 30000 instead of the height of the
    // clamped edge cell.
    if (!(position.x >= 0.0f && position.x <= 64000.0f && position.z >= 0.0f && position.z <= 64000.0f)) return 30000.0f;
    return static_cast<float>(GetCellAt(position).BaseHeight());
}

void CStageAreaData::GetRegionRecordA(std::uint32_t out[4], std::int32_t region) const {
    // A region below -1 or past the table reads as none: every region visible.
    if (region < 0 || region >= static_cast<std::int32_t>(kRegions)) {
        for (std::uint32_t i = 0; i < 4; ++i) out[i] = 0xFFFFFFFFu;
        return;
    }
    for (std::uint32_t i = 0; i < 4; ++i) out[i] = AreaU32(m_regionA + region * kRegionABytes + 4 * i);
}

std::int32_t CStageAreaData::GetRegionWeatherEffect(std::int32_t region) const {
    if (region < 0 || region >= static_cast<std::int32_t>(kRegions)) return -1;
    // The stored byte is signed, so 255 reads as -1, the same answer as for a region outside the
    // table.
    return static_cast<std::int8_t>(m_regionB[region * kRegionBBytes]);
}
std::int32_t CStageAreaData::GetRegionLocation(std::int32_t region) const {
    if (region < 0 || region >= static_cast<std::int32_t>(kRegions)) return -1;
    return static_cast<std::int8_t>(m_regionB[region * kRegionBBytes + 1]);
}
bool CStageAreaData::IsRegionOpen(std::int32_t region) const {
    // No region counts as open.
    if (region < 0 || region >= static_cast<std::int32_t>(kRegions)) return true;
    return m_regionB[region * kRegionBBytes + 2] != 0;
}

// Gathers the regions of all cells the box touches in x and z as 128 bits in four words; region
// 37, for instance, sets bit 5 of word 1. Height is ignored. If min lies in a later cell than max
// on either axis, the loops do not run and no bit is set.
void CStageAreaData::CollectRegions(std::uint32_t out[4], const Vector4& min, const Vector4& max) const {
    for (std::uint32_t i = 0; i < 4; ++i) out[i] = 0;
    const std::uint32_t c0 = AreaCellIndex(min.x), c1 = AreaCellIndex(max.x), r0 = AreaCellIndex(min.z),
                        r1 = AreaCellIndex(max.z);
    for (std::uint32_t r = r0; r <= r1; ++r) {
        for (std::uint32_t c = c0; c <= c1; ++c) {
            const std::uint8_t* triple = GetCell(c, r).EyeRegionTriple();
            // Both values of the triple are taken whatever its shape, so the set may include a
            // region that the box does not reach within a split cell.
            for (std::uint32_t k = 1; k <= 2; ++k) {
                const auto region = static_cast<std::int8_t>(triple[k]);
                // Negative values mean no region and must be skipped before they are used as an
                // index.
                if (region >= 0) out[region / 32] |= 1u << (region % 32);
            }
        }
    }
}

std::int32_t CStageAreaData::GetSoundPoint(std::uint32_t i, Vector4* position) const {
    static constexpr std::int32_t kPointSounds[] = {286, 294, 292, 291, 293};
    if (i >= m_soundPointCount) return -1;
    const std::uint8_t* p = m_soundPoints.get() + i * kSoundPointBytes;
    // The height is left at 0. The position is written even when the kind has no sound and -1 is
    // returned, so a record 2, 3, 1 gives (1250, 0, 1750) and sound 294.
    if (position != nullptr)
        *position = {(static_cast<float>(p[0]) + 0.5f) * kCellSize, 0.0f, (static_cast<float>(p[1]) + 0.5f) * kCellSize, 1.0f};
    return p[2] < sizeof kPointSounds / sizeof kPointSounds[0] ? kPointSounds[p[2]] : -1;
}

// Projects the listener onto each segment of the kind and keeps the nearest point. From (250, 250)
// to (2250, 250), a listener at x 1250, z 1250 gives t 0.5, the point (1250, 250) and distance
// 1000. The distance pointer must not be null, but the point may be.
std::int32_t CStageAreaData::GetNearestSoundSegmentPoint(std::uint32_t kind, const Vector4& listener, Vector4* point,
                                                         float* distance) const {
    static constexpr std::int32_t kSegmentSounds[] = {286, 287, 288, 289, 292};
    *distance = FLT_MAX;
    if (kind > 15) return -1;
    // Kinds 5 to 15 have no sound id, yet their segments are still searched and the point and
    // distance filled in.
    const std::int32_t id = kind < std::size(kSegmentSounds) ? kSegmentSounds[kind] : -1;
    if (!(listener.x >= 0.0f) || !(listener.y < 64000.0f) || !(listener.z >= 0.0f && listener.z < 64000.0f)) return id;
    for (std::uint32_t s = 0; s < m_soundSegmentCount; ++s) {
        const std::uint8_t* r = m_soundSegments.get() + s * kSoundSegmentBytes;
        if (r[4] != kind) continue;
        const float ax = (static_cast<float>(r[0]) + 0.5f) * kCellSize, az = (static_cast<float>(r[1]) + 0.5f) * kCellSize;
        const float bx = (static_cast<float>(r[2]) + 0.5f) * kCellSize, bz = (static_cast<float>(r[3]) + 0.5f) * kCellSize;
        const float dx = bx - ax, dz = bz - az, length2 = dx * dx + dz * dz;
        // A segment that starts and ends in the same cell has length 0; t is then 0, which avoids
        // a division by zero.
        float t = length2 > 0.0f ? ((listener.x - ax) * dx + (listener.z - az) * dz) / length2 : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float px = ax + t * dx, pz = az + t * dz;
        // Measured in the ground plane only, which fits the point taking the listener's own
        // height.
        const float d = std::sqrt((px - listener.x) * (px - listener.x) + (pz - listener.z) * (pz - listener.z));
        // On a tie the earlier record wins.
        if (d >= *distance) continue;
        *distance = d;
        if (point != nullptr) *point = {px, listener.y, pz, 1.0f};
    }
    return id;
}

std::int16_t CStageAreaData::GetPresetRow(std::uint32_t index) const {
    // The rows are signed 16-bit values from header byte 52 on, so index 3 is read at byte 58. An
    // index past the table gives 0.
    return index < kPresetRows ? static_cast<std::int16_t>(AreaU16(m_header + 52 + 2 * index)) : 0;
}
std::uint32_t CStageAreaData::GetHeaderU32(std::uint32_t offset) const {
    return offset + 4 <= kHeaderBytes ? AreaU32(m_header + offset) : 0u;
}
std::uint16_t CStageAreaData::GetHeaderU16(std::uint32_t offset) const {
    return offset + 2 <= kHeaderBytes ? AreaU16(m_header + offset) : std::uint16_t{0};
}

// Returns the existing instance on a repeated call, and null when the allocation fails.
CStageAreaData* CreateStageAreaData() {
    if (g_areaData == nullptr) g_areaData = new (std::nothrow) CStageAreaData;
    return g_areaData;
}
void DestroyStageAreaData() {
    delete g_areaData;
    // Cleared so that later lookups get null and a new instance can be created.
    g_areaData = nullptr;
}
CStageAreaData* GetStageAreaData() { return g_areaData; }
