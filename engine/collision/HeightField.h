#pragma once
// Heightfields ("_MHF" images): a grid of quantised heights over x-z, held by one
// reference-counted object whose allocation carries the image right behind the head.
// World = local - shift on each axis; the image itself is read in place.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/core/Resource.h"

namespace fzgl {

class IInputStream;
class IMemoryAllocator;

inline constexpr uint32_t kHeightFieldHeaderSize = 32;
inline constexpr uint32_t kHeightFieldMagic = 0x46484D5Fu;    // "_MHF"
inline constexpr uint32_t kHeightFieldVersion = 0x30303130u;  // "0100"
inline constexpr uint16_t kHeightFieldAllocTag = 28;
// One unit in the last place above 2^-24: a 24-bit sample spans the range exactly.
inline constexpr float kHeightStepScale = 5.96046519e-08f;

enum class HeightFieldImageError : uint8_t {
    None,
    TooShort,  // fewer bytes than the header or than the size field names
    BadMagic,
    BadVersion,
    BadSize,       // size field not (width + 1) * (height + 1) * 4 + 32
    EmptyGrid,     // width or height 0
    BadCellSize,   // not finite or not above 0
    BadHeightRange,  // minimum or maximum not finite, or minimum above maximum
};

// The one check of a header every reader and builder runs; available is the number of
// bytes the image may occupy (the whole image must fit in it).
HeightFieldImageError CheckHeightFieldHeader(const uint8_t* header, uint64_t available);
const char* DescribeHeightFieldImageError(HeightFieldImageError error);
// The size field a grid of that many cells must carry.
inline uint64_t HeightFieldImageSize(uint32_t width, uint32_t height) {
    return (uint64_t(width) + 1) * (uint64_t(height) + 1) * 4u + kHeightFieldHeaderSize;
}

class CHeightField final : public CResource {
public:
    // Initialises the head in place at object, the image following at GetHeadSize();
    // the image must have passed CheckHeightFieldHeader.
    static CHeightField* Initialize(void* object, IMemoryAllocator* allocator);
    static constexpr uint64_t GetHeadSize() { return (sizeof(CHeightField) + 15u) & ~uint64_t(15); }

    // Runs the destructor and frees the allocation through the stored allocator.
    void Release();
    void Destroy() override { Release(); }

    const uint8_t* GetImage() const { return reinterpret_cast<const uint8_t*>(this) + GetHeadSize(); }
    uint8_t* GetImage() { return reinterpret_cast<uint8_t*>(this) + GetHeadSize(); }
    uint32_t GetImageSize() const;
    // Copies of the image's header fields, refreshed with the derived values.
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    float GetCellSize() const { return m_cellSize; }
    float GetMinimumHeight() const { return m_minimum; }
    float GetMaximumHeight() const { return m_maximum; }

    void UpdateDerived();
    void SetDimensions(float cellSize, float maximum, float minimum);
    // The y shift is left as it is.
    void Scale(const Vector4& s);
    void SetShift(float x, float y, float z);
    Vector4 ShiftToWorld(const Vector4& p) const;
    Vector4 ShiftToLocal(const Vector4& p) const;
    float GetHeightStep() const { return m_heightStep; }
    float GetShiftX() const { return m_xShift; }
    float GetShiftY() const { return m_yShift; }
    float GetShiftZ() const { return m_zShift; }
    float GetXExtent() const { return m_xExtent; }
    float GetZExtent() const { return m_zExtent; }
    float GetHeightRange() const { return m_heightRange; }

    uint32_t GetSampleIndex(uint32_t c, uint32_t r) const { return c + r * (GetWidth() + 1); }
    uint32_t GetSample(uint32_t c, uint32_t r) const {
        return ReadImageU32(GetImage() + kHeightFieldHeaderSize + 4u * GetSampleIndex(c, r));
    }
    uint32_t GetSampleFlags(uint32_t c, uint32_t r) const { return GetSample(c, r) & 0xFFu; }
    // Local height (no y shift).
    float GetSampleHeight(uint32_t c, uint32_t r) const { return GetSampleValueHeight(GetSample(c, r)); }
    float GetSampleValueHeight(uint32_t sample) const {
        return float(sample >> 8) * m_heightStep + GetMinimumHeight();
    }
    Vector4 GetVertex(uint32_t c, uint32_t r) const;
    uint32_t GetCellIndex(uint32_t c, uint32_t r) const { return c + r * GetWidth(); }
    void GetCellFromIndex(uint32_t index, uint32_t* c, uint32_t* r) const;
    // Floor of local / cell size clamped to the grid; negative and NaN give 0.
    void GetCellIndices(float localX, float localZ, uint32_t* c, uint32_t* r) const;
    // The cell of a local coordinate and the offset into it, lx - c * s: inside the grid
    // the remainder, on the far edge the cell size, outside a value beyond the cell.
    void LocateLocal(float localX, float localZ, uint32_t* c, uint32_t* r, float* fx, float* fz) const;
    // Local triangles, planes computed; split flag non-zero: (C, D, A), (B, A, D), else
    // (A, C, B), (D, B, C).
    void GetCellTriangle(S_TRIANGLE* out, uint32_t c, uint32_t r, bool first) const;
    void GetCellTriangles(S_TRIANGLE out[2], uint32_t c, uint32_t r) const;
    void GetCellTriangleIndices(uint32_t out[3], uint32_t c, uint32_t r, bool first) const;
    // Local height of the surface under a world x, z (extrapolated outside the grid).
    float GetHeight(float worldX, float worldZ) const;
    // The same under a local x, z.
    float GetLocalHeight(float localX, float localZ) const;

private:
    CHeightField() = default;
    ~CHeightField() override = default;

    float m_heightRange = 0;
    float m_heightStep = 0;
    float m_xExtent = 0;
    float m_zExtent = 0;
    float m_xShift = 0;
    float m_zShift = 0;
    float m_yShift = 0;
    IMemoryAllocator* m_allocator = nullptr;
    uint32_t m_width = 0, m_height = 0;
    float m_cellSize = 0, m_minimum = 0, m_maximum = 0;
};

// Shape record of kind 7; the floats are copies refreshed by SetHeightfieldCentre.
struct alignas(16) S_HEIGHTFIELD_PLACEMENT {
    CHeightField* heightField;
    float xShift, yShift, zShift;
    float xExtent, zExtent;
    float maximumHeight, minimumHeight;
};

// F front bytes, then the image read from the stream. Null on a bad header, a short
// stream, an image larger than limit (0: no limit) or a failed allocation.
uint8_t* ReadHeightFieldFile(IInputStream* stream, IMemoryAllocator* allocator, uint64_t frontBytes, uint64_t limit);
// The creation callback the terrain loader calls; null allocator: the system's.
CHeightField* CreateHeightFieldFromStream(IInputStream* stream, IMemoryAllocator* allocator);
// The same with the section size the terrain loader knows (0: unknown).
CHeightField* CreateHeightFieldFromStream(IInputStream* stream, IMemoryAllocator* allocator,
                                          IMemoryAllocator* unused, uint64_t sectionSize);
CHeightField* CreateHeightFieldFromMemory(const uint8_t* image, uint64_t length, IMemoryAllocator* allocator);
bool IsHeightFieldFile(const uint8_t* image, uint64_t length);

void SetHeightfieldCentre(S_HEIGHTFIELD_PLACEMENT* placement, const Vector4& centre);
// Refreshes the placement's copies from its object.
void RefreshHeightFieldPlacement(S_HEIGHTFIELD_PLACEMENT* placement);
int GetHeightFieldAabb(const S_HEIGHTFIELD_PLACEMENT& placement, S_AABB* out);
Vector4 GetHeightfieldCentre(const S_HEIGHTFIELD_PLACEMENT& placement);
// World height of the surface at or above the point's y.
bool IsUnderHeightField(const S_HEIGHTFIELD_PLACEMENT& placement, const Vector4& point);

}  // namespace fzgl
