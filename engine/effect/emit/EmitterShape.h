#pragma once
// Emitter shapes: records of the effect data, used in place, in which particles are
// born and against which particle areas test. Each begins {u32 size, i32 kind, 8-byte
// operation pointer, shape matrix (row vectors, translation in row 3)}, then the
// kind's parameters. Y is the shape's axis; azimuth 0 is +Z, pi/2 is +X; planar kinds
// lie in the local XZ plane. Callers go through the kind's row of the one table.
#include <cstdint>

namespace fzgl {

class CDX11Texture;

constexpr std::uint32_t kEmitterShapeKindCount = 12;

enum EmitterShapeKind : std::int32_t {
    SphereVolume,
    BoxVolume,
    CylinderVolume,
    SphereSurface,
    DiscArea,
    RectangleArea,
    CylinderSurface,
    ConeSurface,
    CircleArc,
    LineSegment,
    PointShape,
    TextureSource,
};

namespace shape {
constexpr std::uint32_t kSize = 0;
constexpr std::uint32_t kKind = 4;
constexpr std::uint32_t kOps = 8;
constexpr std::uint32_t kMatrix = 16;
constexpr std::uint32_t kTranslation = 64;
constexpr std::uint32_t kParams = 80;
constexpr std::uint32_t kTextureA = 80;
constexpr std::uint32_t kTextureB = 88;
constexpr std::uint32_t kTextureCamera = 96;
constexpr std::uint32_t kDepthFormat = 104;
constexpr std::uint32_t kTextureFlags = 108;
constexpr std::uint32_t kSourceRect = 112;
constexpr std::uint32_t kViewport = 128;
constexpr std::uint32_t kDepthRange = 144;
} // namespace shape

struct S_EMITTER_SHAPE_OPS {
    std::uint32_t (*getDimension)(const std::uint8_t* shape);                              // 0
    float (*getMeasure)(const std::uint8_t* shape);                                        // 1
    void (*samplePoint)(const std::uint8_t* shape, float* out);                            // 2
    void (*samplePoints)(const std::uint8_t* shape, std::uint32_t count, float* out);      // 3
    bool (*contains)(const std::uint8_t* shape, const float* point);                       // 4
    void (*updateDerived)(std::uint8_t* shape);                                            // 5
    std::uint32_t (*getStoredParamCount)(const std::uint8_t* shape);                       // 6
    std::uint32_t (*getInputParamCount)(const std::uint8_t* shape);                        // 7
    void (*wrapPoint)(const std::uint8_t* shape, float* out, const float* point);          // 8
    void (*addReferences)(std::uint8_t* shape);                                            // 9
    void (*releaseReferences)(std::uint8_t* shape);                                        // 10
};

extern const S_EMITTER_SHAPE_OPS EmitterShapeOpTable[kEmitterShapeKindCount];
// Record size of each kind.
extern const std::uint32_t EmitterShapeRecordSize[kEmitterShapeKindCount];

void BindEmitterShapeOps(std::uint8_t* shape);
void ClearEmitterShapeOps(std::uint8_t* shape);
// The row the record is bound to (the kind's row: the stored pointer is only a sign
// that binding ran, never followed, so a record copied from elsewhere cannot misroute).
const S_EMITTER_SHAPE_OPS& ShapeOps(const std::uint8_t* shape);
bool IsEmitterShapeBound(const std::uint8_t* shape);

void InitSphereVolume(std::uint8_t* shape);
void InitBoxVolume(std::uint8_t* shape);
void InitCylinderVolume(std::uint8_t* shape);
void InitSphereSurface(std::uint8_t* shape);
void InitDiscArea(std::uint8_t* shape);
void InitRectangleArea(std::uint8_t* shape);
void InitCylinderSurface(std::uint8_t* shape);
void InitConeSurface(std::uint8_t* shape);
void InitCircleArc(std::uint8_t* shape);
void InitLineSegment(std::uint8_t* shape);
void InitPointShape(std::uint8_t* shape);
void InitTextureSource(std::uint8_t* shape);
// The initialiser of `kind`; the matrix is left as it was.
void InitEmitterShape(std::uint8_t* shape, std::int32_t kind);

float ShapeParam(const std::uint8_t* shape, std::uint32_t offset);
void SetShapeParam(std::uint8_t* shape, std::uint32_t offset, float value);
// Maximum minus minimum of the azimuth range at `minOffset`.
float ShapeAngleSpan(const std::uint8_t* shape, std::uint32_t minOffset);
float Determinant3x3(const float* matrix);

// Load check of a shape record lying in [begin, end) without writing it: the kind,
// its size, finite parameters (an infinite azimuth bound could not be folded) and,
// for the texture kind, no pointer (the file's bytes are never references).
bool VerifyEmitterShape(const std::uint8_t* shape, const std::uint8_t* begin, const std::uint8_t* end);
// What loading leaves as run-time state: the operation pointer and, for the texture
// kind, its texture and camera pointers.
void ClearEmitterShapeRuntime(std::uint8_t* shape);

// The texture source's arguments in the order an emitter's command hands them over.
struct S_TEXTURE_SOURCE_ARGS {
    CDX11Texture* textureA;
    CDX11Texture* textureB;
    void* camera;
    std::uint32_t depthFormat;
    const std::int32_t* rectangle; // {left, top, right, bottom}, or null: the whole texture
    const std::uint32_t* viewport; // {width, height, left, top, f32 depth min, f32 depth max}, or null
    std::uint8_t wholeTarget;
    std::uint8_t flag;
};

// Texture source: takes a reference to each given texture and lets go of the one held
// before; the rectangle defaults to texture A's size (B's, else 1 x 1), the viewport to
// the device's drawing surface (1 x 1 without a texture).
void SetTextureSource(std::uint8_t* shape, CDX11Texture* textureA, CDX11Texture* textureB, void* camera,
                      std::uint32_t depthFormat, const std::int32_t* rectangle, const std::uint32_t* viewport,
                      bool wholeTarget, bool flag);
void SetTextureSource(std::uint8_t* shape, const S_TEXTURE_SOURCE_ARGS& args);
// Lets go of both textures (as the kind's reference release).
void ReleaseTextureSource(std::uint8_t* shape);
// Clip coordinates to texel-normalised ones, (su, ou, sv, ov) ("vDPort"); all 0 without
// a texture.
void GetTextureSourceUvTransform(const std::uint8_t* shape, float* out);
// The depth decode weights ("vDDot") for a sampled texel.
void GetTextureSourceDepthDecode(const std::uint8_t* shape, float* out);

} // namespace fzgl
