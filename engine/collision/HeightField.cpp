/*
 * Loads a heightfield image, keeps it directly behind its CHeightField object in one allocation,
 * and answers height, cell and triangle queries from it. Both the stream and memory paths check
 * the header before allocating, fill the image, and only then construct the object, which caches
 * values from that header. Queries work in local space with the grid starting at the origin; the
 * shift is added to go from world to local and subtracted to go back. Placements hold copies of
 * the shift, extents and height range, and must be refreshed when the field changes.
 */
#include "engine/collision/HeightField.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HeightFieldInterpolation.h"
#include "engine/collision/ShapeOps.h"
#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"

namespace fzgl {

namespace {

// Stores the float's bits lowest byte first whatever the machine's byte order. Copying the bits
// avoids reading a float through an integer pointer.
void WriteHeightFieldF32(uint8_t* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    p[0] = uint8_t(bits);
    p[1] = uint8_t(bits >> 8);
    p[2] = uint8_t(bits >> 16);
    p[3] = uint8_t(bits >> 24);
}

// The caller's allocator wins, then the system's. The result is null when there is neither, so
// callers have to handle that.
IMemoryAllocator* ChooseHeightFieldAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX11System* system = GetSystem();
    return system != nullptr ? system->m_allocator : nullptr;
}

// The floored cell along one axis, clamped in floating point so a far coordinate can
// neither overflow the conversion nor land on the wrong side; NaN gives cell 0.
uint32_t HeightFieldAxisCell(float local, float cellSize, uint32_t cells) {
    // The quotient is clamped to the last cell: with 3 cells of size 2, a coordinate of 7.5 gives
    // floor 3 and so cell 2. There must be at least one cell, or cells - 1 wraps round.
    if (!(local > 0.0f)) return 0;
    const double q = std::floor(double(local) / double(cellSize));
    const double last = double(cells - 1);
    return q >= last ? cells - 1 : uint32_t(q);
}

}  // namespace

// Reads only header fields, never the samples, so success says nothing about the height data. The
// first failed check decides the error, and the length check comes first because every later one
// reads the header.
HeightFieldImageError CheckHeightFieldHeader(const uint8_t* header, uint64_t available) {
    if (header == nullptr || available < kHeightFieldHeaderSize) return HeightFieldImageError::TooShort;
    if (ReadImageU32(header) != kHeightFieldMagic) return HeightFieldImageError::BadMagic;
    if (ReadImageU32(header + 4) != kHeightFieldVersion) return HeightFieldImageError::BadVersion;
    const uint32_t width = ReadImageU16(header + 16), height = ReadImageU16(header + 18);
    // The stored size must equal the size worked out from the grid, so later code can allocate and
    // copy by the stored field alone.
    if (ReadImageU32(header + 12) != HeightFieldImageSize(width, height)) return HeightFieldImageError::BadSize;
    if (HeightFieldImageSize(width, height) > available) return HeightFieldImageError::TooShort;
    if (width == 0 || height == 0) return HeightFieldImageError::EmptyGrid;
    const float cellSize = ReadImageF32(header + 20);
    // Finiteness is tested separately because infinity would pass the greater-than-zero test.
    if (!std::isfinite(cellSize) || !(cellSize > 0.0f)) return HeightFieldImageError::BadCellSize;
    const float minimum = ReadImageF32(header + 24), maximum = ReadImageF32(header + 28);
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum) {
        return HeightFieldImageError::BadHeightRange;
    }
    return HeightFieldImageError::None;
}

const char* DescribeHeightFieldImageError(HeightFieldImageError error) {
    switch (error) {
        case HeightFieldImageError::None: return "valid";
        case HeightFieldImageError::TooShort: return "shorter than its header or its size field";
        case HeightFieldImageError::BadMagic: return "not a heightfield image";
        case HeightFieldImageError::BadVersion: return "unknown heightfield version";
        case HeightFieldImageError::BadSize: return "size field does not match the grid";
        case HeightFieldImageError::EmptyGrid: return "grid without cells";
        case HeightFieldImageError::BadCellSize: return "cell size not a positive finite number";
        case HeightFieldImageError::BadHeightRange: return "height range not finite or reversed";
    }
    // Reached only by a value outside the enumeration. All the texts are literals, so the caller
    // must not free them.
    return "unknown error";
}

// The memory at object must hold the head with a complete, checked image behind it, because
// UpdateDerived reads that image straight away. The field takes over the block and remembers the
// allocator that will free it, with a reference count of 1 for the caller.
CHeightField* CHeightField::Initialize(void* object, IMemoryAllocator* allocator) {
    CHeightField* field = new (object) CHeightField();
    field->m_refCount = 0;
    field->m_allocator = nullptr;
    field->UpdateDerived();
    field->m_refCount = 1;
    field->m_xShift = field->m_yShift = field->m_zShift = 0.0f;
    field->m_allocator = allocator;
    return field;
}

void CHeightField::Release() {
    // The allocator is copied out first because the member may not be read once the destructor has
    // run. With a null allocator the object is destroyed but its memory stays with whoever
    // provided it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHeightField();
    if (allocator != nullptr) allocator->Free(this);
}

uint32_t CHeightField::GetImageSize() const { return ReadImageU32(GetImage() + 12); }
// Refreshes the cached copies of header fields and the values computed from them. Call it after
// any change to the header, or queries will use old sizes.
void CHeightField::UpdateDerived() {
    const uint8_t* image = GetImage();
    m_width = ReadImageU16(image + 16);
    m_height = ReadImageU16(image + 18);
    m_cellSize = ReadImageF32(image + 20);
    m_minimum = ReadImageF32(image + 24);
    m_maximum = ReadImageF32(image + 28);
    m_heightRange = GetMaximumHeight() - GetMinimumHeight();
    m_heightStep = m_heightRange * kHeightStepScale;
    m_xExtent = float(GetWidth()) * GetCellSize();
    m_zExtent = float(GetHeight()) * GetCellSize();
}

void CHeightField::SetDimensions(float cellSize, float maximum, float minimum) {
    // The new values go into the image header itself, so the image and the cached fields keep
    // agreeing. Note that maximum comes before minimum in the arguments.
    WriteHeightFieldF32(GetImage() + 20, cellSize);
    WriteHeightFieldF32(GetImage() + 28, maximum);
    WriteHeightFieldF32(GetImage() + 24, minimum);
    UpdateDerived();
}

void CHeightField::Scale(const Vector4& s) {
    SetDimensions(GetCellSize() * s.x, GetMaximumHeight() * s.y, GetMinimumHeight() * s.y);
    m_xShift *= s.x;
    m_zShift *= s.z;
}

// Placements keep their own copy of the shift and do not see this change until
// RefreshHeightFieldPlacement runs.
void CHeightField::SetShift(float x, float y, float z) {
    m_xShift = x;
    m_yShift = y;
    m_zShift = z;
}

// The shift is what was added to reach local space: with an x shift of 40, local 50 is world 10.
// ShiftToLocal is the exact reverse, and w passes through both.
Vector4 CHeightField::ShiftToWorld(const Vector4& p) const {
    return Vector4{p.x - m_xShift, p.y - m_yShift, p.z - m_zShift, p.w};
}

Vector4 CHeightField::ShiftToLocal(const Vector4& p) const {
    return Vector4{p.x + m_xShift, p.y + m_yShift, p.z + m_zShift, p.w};
}

// Takes sample coordinates, which run one past the cell coordinates on each axis. The result is in
// local space, without the shift.
Vector4 CHeightField::GetVertex(uint32_t c, uint32_t r) const {
    const float s = GetCellSize();
    return Vector4{float(c) * s, GetSampleHeight(c, r), float(r) * s, 1.0f};
}

// Cells are numbered row by row with GetWidth() to a row, so in a grid 3 wide, index 7 is column
// 1, row 2. Sample indices use rows one longer and must not be passed here.
void CHeightField::GetCellFromIndex(uint32_t index, uint32_t* c, uint32_t* r) const {
    *c = index % GetWidth();
    *r = index / GetWidth();
}

void CHeightField::GetCellIndices(float localX, float localZ, uint32_t* c, uint32_t* r) const {
    const float s = GetCellSize();
    *c = HeightFieldAxisCell(localX, s, GetWidth());
    *r = HeightFieldAxisCell(localZ, s, GetHeight());
}

// The offsets are lengths within the cell, not fractions of it, and are not clamped. With 3 cells
// of size 2, local 7.5 gives cell 2 with offset 3.5, and -1 gives cell 0 with offset -1.
void CHeightField::LocateLocal(float localX, float localZ, uint32_t* c, uint32_t* r, float* fx, float* fz) const {
    GetCellIndices(localX, localZ, c, r);
    const double s = GetCellSize();
    // Exact in double for a coordinate inside the grid, so it equals the remainder.
    *fx = float(double(localX) - double(*c) * s);
    *fz = float(double(localZ) - double(*r) * s);
}

void CHeightField::GetCellTriangleIndices(uint32_t out[3], uint32_t c, uint32_t r, bool first) const {
    // The corners are a at (c, r), b one column on, cc one row on and d diagonally opposite a. In
    // a grid 3 wide, cell (1, 2) has a = 9, b = 10, cc = 13 and d = 14.
    const uint32_t a = GetSampleIndex(c, r), b = a + 1, cc = a + GetWidth() + 1, d = cc + 1;
    // The flag of the cell's first sample chooses the diagonal: a to d when set, b to cc
    // otherwise. All four triangles are wound so that the cross product of their edges points to
    // +y; a new order must keep that.
    if (GetSampleFlags(c, r) != 0) {
        const uint32_t t[2][3] = {{cc, d, a}, {b, a, d}};
        std::memcpy(out, t[first ? 0 : 1], sizeof t[0]);
    } else {
        const uint32_t t[2][3] = {{a, cc, b}, {d, b, cc}};
        std::memcpy(out, t[first ? 0 : 1], sizeof t[0]);
    }
}

void CHeightField::GetCellTriangle(S_TRIANGLE* out, uint32_t c, uint32_t r, bool first) const {
    uint32_t idx[3];
    GetCellTriangleIndices(idx, c, r, first);
    // A row of samples is one longer than a row of cells, so this turns each index back into
    // column and row.
    const uint32_t row = GetWidth() + 1;
    for (int i = 0; i < 3; ++i) out->vertex[i] = GetVertex(idx[i] % row, idx[i] / row);
    // The plane depends on the vertices, so it is updated after all three are set.
    UpdateTrianglePlane(out);
}

void CHeightField::GetCellTriangles(S_TRIANGLE out[2], uint32_t c, uint32_t r) const {
    GetCellTriangle(&out[0], c, r, true);
    GetCellTriangle(&out[1], c, r, false);
}

float CHeightField::GetHeight(float worldX, float worldZ) const {
    // Only x and z are shifted; the returned height is still local and needs the y shift
    // subtracted to become a world height.
    return GetLocalHeight(worldX + m_xShift, worldZ + m_zShift);
}

float CHeightField::GetLocalHeight(float localX, float localZ) const {
    uint32_t c, r;
    float fx, fz;
    LocateLocal(localX, localZ, &c, &r, &fx, &fz);
    // The corners go in the order (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1). The extra sample
    // row and column keep c + 1 and r + 1 in range even for the last cell.
    const float corners[4] = {GetSampleHeight(c, r), GetSampleHeight(c + 1, r), GetSampleHeight(c, r + 1),
                              GetSampleHeight(c + 1, r + 1)};
    // The region depends on the same flag that splits the cell into triangles, so the height
    // follows the diagonal those triangles use.
    const S_HEIGHTFIELD_CELL_POINT at = ChooseCellRegion(GetSampleFlags(c, r) != 0, GetCellSize(), fx, fz);
    return InterpolateRegionHeight(at, GetCellSize(), corners);
}

// Returns a block with frontBytes of unset space followed by the whole image, or null on any
// failure. The caller owns it and frees it through the same allocator.
uint8_t* ReadHeightFieldFile(IInputStream* stream, IMemoryAllocator* allocator, uint64_t frontBytes, uint64_t limit) {
    if (stream == nullptr || allocator == nullptr) return nullptr;
    uint8_t header[kHeightFieldHeaderSize];
    // The header is read to the stack first, so a bad or short file is refused before anything is
    // allocated.
    if (stream->Read(header, 0, sizeof header) != sizeof header) return nullptr;
    // The header names its own size; without a section size, the largest grid may be read.
    const uint64_t available = limit != 0 ? limit : HeightFieldImageSize(0xFFFF, 0xFFFF);
    if (CheckHeightFieldHeader(header, available) != HeightFieldImageError::None) return nullptr;
    const uint64_t size = ReadImageU32(header + 12);
    const S_ALLOC_INFO info{kHeightFieldAllocTag, 0, 0};
    auto* block = static_cast<uint8_t*>(allocator->AllocAligned(frontBytes + size, 16, info));
    if (block == nullptr) return nullptr;
    std::memcpy(block + frontBytes, header, sizeof header);
    const uint64_t rest = size - kHeightFieldHeaderSize;
    // The stream has already passed the header, so only the remainder is read, placed right behind
    // the copied header. A short read gives the block back.
    if (stream->Read(block, frontBytes + kHeightFieldHeaderSize, rest) != rest) {
        allocator->Free(block);
        return nullptr;
    }
    return block;
}

CHeightField* CreateHeightFieldFromStream(IInputStream* stream, IMemoryAllocator* allocator) {
    return CreateHeightFieldFromStream(stream, allocator, nullptr, 0);
}

CHeightField* CreateHeightFieldFromStream(IInputStream* stream, IMemoryAllocator* allocator, IMemoryAllocator*,
                                          uint64_t sectionSize) {
    IMemoryAllocator* chosen = ChooseHeightFieldAllocator(allocator);
    // The space in front is the object head, where Initialize then constructs the field. A section
    // size of 0 means no limit was given, and a missing allocator ends in null inside the reader.
    uint8_t* block = ReadHeightFieldFile(stream, chosen, CHeightField::GetHeadSize(), sectionSize);
    return block != nullptr ? CHeightField::Initialize(block, chosen) : nullptr;
}

CHeightField* CreateHeightFieldFromMemory(const uint8_t* image, uint64_t length, IMemoryAllocator* allocator) {
    // This also refuses a null image, so the size field can be read below.
    if (CheckHeightFieldHeader(image, length) != HeightFieldImageError::None) return nullptr;
    IMemoryAllocator* chosen = ChooseHeightFieldAllocator(allocator);
    if (chosen == nullptr) return nullptr;
    const uint64_t size = ReadImageU32(image + 12);
    const S_ALLOC_INFO info{kHeightFieldAllocTag, 0, 0};
    auto* block = static_cast<uint8_t*>(chosen->AllocAligned(CHeightField::GetHeadSize() + size, 16, info));
    if (block == nullptr) return nullptr;
    // Copies the image, so the caller keeps its buffer and may release it afterwards. Bytes beyond
    // the stored size are ignored.
    std::memcpy(block + CHeightField::GetHeadSize(), image, size);
    return CHeightField::Initialize(block, chosen);
}

bool IsHeightFieldFile(const uint8_t* image, uint64_t length) {
    return CheckHeightFieldHeader(image, length) == HeightFieldImageError::None;
}

// The placement must point at a field. Run this after a change of shift or dimensions, since the
// copied values do not follow by themselves.
void RefreshHeightFieldPlacement(S_HEIGHTFIELD_PLACEMENT* placement) {
    const CHeightField& f = *placement->heightField;
    placement->xShift = f.GetShiftX();
    placement->yShift = f.GetShiftY();
    placement->zShift = f.GetShiftZ();
    placement->xExtent = f.GetXExtent();
    placement->zExtent = f.GetZExtent();
    placement->maximumHeight = f.GetMaximumHeight();
    placement->minimumHeight = f.GetMinimumHeight();
}

void SetHeightfieldCentre(S_HEIGHTFIELD_PLACEMENT* placement, const Vector4& centre) {
    CHeightField& f = *placement->heightField;
    // The shift is the local middle minus the wanted centre: for an extent of 100 and a centre x
    // of 10 it is 40. This changes the field itself, so other placements of the same field need a
    // refresh too.
    f.SetShift(f.GetXExtent() * 0.5f - centre.x, (f.GetMaximumHeight() + f.GetMinimumHeight()) * 0.5f - centre.y,
               f.GetZExtent() * 0.5f - centre.z);
    RefreshHeightFieldPlacement(placement);
}

int GetHeightFieldAabb(const S_HEIGHTFIELD_PLACEMENT& placement, S_AABB* out) {
    const CHeightField& f = *placement.heightField;
    // Local bounds run from 0 to the extents and from lowest to highest height; subtracting the
    // shift moves them to world space. The field is read directly, so stale copies in the
    // placement do not matter.
    out->maximum = Vector4{f.GetXExtent() - f.GetShiftX(), f.GetMaximumHeight() - f.GetShiftY(),
                           f.GetZExtent() - f.GetShiftZ(), 0.0f};
    out->minimum = Vector4{-f.GetShiftX(), f.GetMinimumHeight() - f.GetShiftY(), -f.GetShiftZ(), 0.0f};
    return 0;
}

Vector4 GetHeightfieldCentre(const S_HEIGHTFIELD_PLACEMENT& placement) {
    const CHeightField& f = *placement.heightField;
    // Reverses SetHeightfieldCentre: the middle at 50 with a shift of 40 gives back 10.
    return Vector4{f.GetXExtent() * 0.5f - f.GetShiftX(),
                   (f.GetMaximumHeight() + f.GetMinimumHeight()) * 0.5f - f.GetShiftY(),
                   f.GetZExtent() * 0.5f - f.GetShiftZ(), 0.0f};
}

bool IsUnderHeightField(const S_HEIGHTFIELD_PLACEMENT& placement, const Vector4& point) {
    // GetHeight answers a local height: take it to the world frame of the point first.
    const CHeightField& f = *placement.heightField;
    // A point exactly on the surface counts as under it. A local height of 12 with a y shift of 2
    // is world height 10, so y = 10 is true. Points beyond the grid are not rejected but judged by
    // the nearest edge cell.
    return f.GetHeight(point.x, point.z) - f.GetShiftY() >= point.y;
}

}  // namespace fzgl
