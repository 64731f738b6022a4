#pragma once
// The per-vertex words of the 32-byte effect vertex. The recorder writes positions and
// texture coordinates; a fill operation chosen by the draw record's primitive type (a
// row) and by the recorder path building the vertices (a column) packs colours, a
// value byte, texture-cell numbers, half sizes and encoded directions around them.
#include "engine/math/MathTypes.h"

#include <array>
#include <cstdint>

namespace fzgl {

// Offsets 24 and 28 start as the texture coordinates; the packing fills keep them in
// the fraction (x 0.5) and add an integer.
struct S_EFFECT_VERTEX {
    float x, y, z;
    float aux;          // half size, cell number or packed normal
    std::uint32_t a;    // bytes B, G, R, A
    std::uint32_t b;
    float packed;       // 24: u
    float packed2;      // 28: v
};
static_assert(sizeof(S_EFFECT_VERTEX) == 32);

struct S_PRIMITIVE_FILL_ROW;

// Indices of the view lighting words.
enum : std::uint32_t {
    kLightNF = 0,
    kLightNR = 1,
    kLightC0 = 2,
    kLightD0 = 6,
    kLightNR2 = 10,
    kLightNU = 11,
    kLightWordCount = 12,
};

// One per frame record of a display list, copied into the recorder when it records.
struct alignas(16) S_PRIMITIVE_VIEW_BLOCK {
    Vector4 light;              // read by the recorder's diagonal choice, not by the fills
    Matrix44 cameraWorld;       // rows: right, up, forward, position
    const S_PRIMITIVE_FILL_ROW* fillRow;
    std::uint32_t lighting[kLightWordCount];
    const S_PRIMITIVE_FILL_ROW* fillOps;
    const std::uint8_t* programIds;
    std::uint8_t reserved[8];
};
static_assert(sizeof(S_PRIMITIVE_VIEW_BLOCK) == 160);

// Quad fills get the quad's first vertex: column 0 nothing more, column 1 the rotation
// pair (p, q), column 2 the orientation matrix (16 floats).
using QuadFillOp = void (*)(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* quad, const std::uint8_t* record,
                            const float* arguments);
using NormalFillOp = void (*)(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* vertex, std::uint32_t colour,
                              const float* normal);
using StripFillOp = void (*)(const S_PRIMITIVE_VIEW_BLOCK& view, S_EFFECT_VERTEX* vertex, std::uint32_t colour,
                             const std::uint8_t* record);

struct S_PRIMITIVE_FILL_ROW {
    QuadFillOp quad[3];
    NormalFillOp normal;
    StripFillOp strip;
};
static_assert(sizeof(S_PRIMITIVE_FILL_ROW) == 40);

constexpr std::uint32_t kPrimitiveFillRowCount = 61;
// Every entry is callable; an empty one writes nothing.
extern const std::array<S_PRIMITIVE_FILL_ROW, kPrimitiveFillRowCount> PrimitiveFillOps;

// Draw record fields the fills read (the record's header is the particle's material
// state; its colour and sizes follow at 16).
namespace primrec {
constexpr std::uint32_t kKind = 0;
constexpr std::uint32_t kFlags = 2;
constexpr std::uint32_t kValue = 3;
constexpr std::uint32_t kCategory = 8;
constexpr std::uint32_t kType = 10;
constexpr std::uint32_t kMaterial = 12;
constexpr std::uint32_t kSecondValue = 15;
constexpr std::uint32_t kColour = 16;
constexpr std::uint32_t kSize = 20;
constexpr std::uint32_t kSecondSize = 24;
constexpr std::uint32_t kDepthValue = 28; // the rotation of a rotated billboard
constexpr std::uint32_t kRect = 32;
constexpr std::uint32_t kPosition = 48;   // or the 4 x 4 matrix of the oriented kinds
constexpr std::uint32_t kFlagValueOffset = 0x20;
} // namespace primrec

// enc: each component mapped from [-1, 1] to a byte, packed R = x, G = y, B = z.
std::uint32_t EncodeDirection(float x, float y, float z);
// enc with a signed scale: clamp(component x s + 127.5).
std::uint32_t EncodeDirectionScaled(float x, float y, float z, float s);
// The value byte, plus 128 (mod 256) with flag bit 5.
std::uint32_t DrawValueByte(const std::uint8_t* record);
// (value byte >> 1), with flag bit 5 as its top bit.
std::uint32_t DrawHalfValueByte(const std::uint8_t* record);

// NF, NR, NU, C0..C3 and D0..D3 from the block's camera world matrix.
void EncodeViewLightingWords(S_PRIMITIVE_VIEW_BLOCK* block);
// The camera world matrix from the view matrix (its rigid inverse), then the words.
void SetViewLightingBlock(S_PRIMITIVE_VIEW_BLOCK* block, const Matrix44& view);
// No fill row selected yet; both tables installed.
void InstallPrimitiveFillTables(S_PRIMITIVE_VIEW_BLOCK* block);

} // namespace fzgl
