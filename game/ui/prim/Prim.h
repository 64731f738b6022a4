#pragma once
// 2D primitives: plain records of fixed layout that owners embed, fill while updating
// and queue on the draw list as contiguous blocks. A block is walked by each record's
// kind: `Draw` records the primitive and answers the address just past it. Records
// hold borrowed texture handles and numbers only and are copied bytewise (the render
// manager's frame snapshot does), so they carry no virtual table: every kind is
// trivially copyable, 8-byte aligned and a multiple of 8 bytes long, so mixed kinds
// laid out back to back in an owner form one block without gaps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace fzgl {
class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
struct S_TEXTURE_BINDING;
} // namespace fzgl

class CPrimDrawList;

using PrimContext = fzgl::CDX11SynergisticGraphicsContext;
// A texture list: the counted object the device makes from one texture file.
using TextureList = fzgl::CDX11TexContext;
using TextureHandle = fzgl::S_TEXTURE_BINDING*;

// Four colour bytes, red first; red, green and blue gamma-expanded, alpha linear.
struct Rgba8 {
    std::uint8_t r, g, b, a;
    // The 2D vertex colour word: the four bytes in memory order, red lowest.
    std::uint32_t Word() const {
        return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
               static_cast<std::uint32_t>(g) << 8 | r;
    }
    bool operator==(const Rgba8&) const = default;
};

// trunc((c / 255)^2.2 x 255) in single precision.
std::uint8_t GammaExpand(std::uint8_t designValue);
Rgba8 GammaColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// A sprite of a texture list: which texture and which pixel rectangle of it.
struct SpriteDef {
    std::uint16_t textureIndex, cell, x, y, w, h, sheetWidth, sheetHeight;
};
static_assert(sizeof(SpriteDef) == 16);

struct PrimVec2 {
    float x, y;
};

enum PrimKind : std::uint32_t {
    kPrimSprt = 0, kPrimQuad = 1, kPrimLine = 2, kPrimStretch3 = 3, kPrimStretch9 = 4, kPrimStretch25 = 5,
    kPrimVSTrans2D = 6, kPrimScissor = 7, kPrimBeginScene = 8, kPrimEndScene = 9,
};

// The flag word: kind in bits 0-6, hidden bit 7, pixel shader 8-15, blend mode
// 16-19, depth-compare mode 20-23, outline mode 24-27, bit 30 for the quad and depth
// write in bit 31.
constexpr std::uint32_t kPrimHiddenBit = 1u << 7;
constexpr std::uint32_t kPrimQuadBit = 1u << 30;
constexpr std::uint32_t kPrimDepthWriteBit = 1u << 31;
constexpr std::uint32_t kPixelShaderNone = 15;
constexpr std::uint32_t kPixelShaderTextured = 9;
constexpr std::uint32_t kPixelShaderColor = 12;

// A fresh flag word: nothing of an earlier word survives. The kind byte is taken
// whole, so a kind with bit 7 starts hidden; blend, depth and outline keep their low
// four bits; bits 28-30 are clear and depth write is on.
constexpr std::uint32_t PrimFlagWord(std::uint32_t kind, std::uint32_t pixelShader, std::uint32_t blend,
                                     std::uint32_t depth, std::uint32_t outline) {
    return (kind & 0xFFu) | (pixelShader & 0xFFu) << 8 | (blend & 0xFu) << 16 | (depth & 0xFu) << 20 |
           (outline & 0xFu) << 24 | kPrimDepthWriteBit;
}
// Every kind starts textured, blending plainly, comparing less-or-equal; the line
// draws with the untextured shader.
constexpr std::uint32_t kPrimDefaultFlags = PrimFlagWord(0, kPixelShaderTextured, 0, 3, 0);
constexpr std::uint32_t kPrimLineDefaultFlags = PrimFlagWord(0, kPixelShaderColor, 0, 3, 0);

// The base of every kind. It holds no data: each kind's first field is its flag word,
// which the base reads through the kind's address (every kind is standard layout, so
// the base and that field share it).
class CPrim {
public:
    std::uint32_t Flags() const {
        std::uint32_t f;
        std::memcpy(&f, this, sizeof f);
        return f;
    }
    void SetFlags(std::uint32_t f) { std::memcpy(static_cast<void*>(this), &f, sizeof f); }

    std::uint32_t Kind() const { return Flags() & 0x7Fu; }
    bool IsHidden() const { return (Flags() & kPrimHiddenBit) != 0; }
    void SetHidden(bool hidden) { SetFlags(hidden ? Flags() | kPrimHiddenBit : Flags() & ~kPrimHiddenBit); }
    std::uint32_t PixelShader() const { return (Flags() >> 8) & 0xFFu; }
    void SetPixelShader(std::uint32_t index) { SetFlags((Flags() & ~0xFF00u) | (index & 0xFFu) << 8); }
    std::uint32_t BlendMode() const { return (Flags() >> 16) & 0xFu; }
    void SetBlendMode(std::uint32_t mode) { SetFlags((Flags() & ~0xF0000u) | (mode & 0xFu) << 16); }
    std::uint32_t DepthFunc() const { return (Flags() >> 20) & 0xFu; }
    void SetDepthFunc(std::uint32_t func) { SetFlags((Flags() & ~0xF00000u) | (func & 0xFu) << 20); }
    std::uint32_t OutlineMode() const { return (Flags() >> 24) & 0xFu; }
    void SetOutlineMode(std::uint32_t mode) { SetFlags((Flags() & ~0xF000000u) | (mode & 0xFu) << 24); }
    bool DepthWrite() const { return (Flags() & kPrimDepthWriteBit) != 0; }
    void SetDepthWrite(bool on) { SetFlags(on ? Flags() | kPrimDepthWriteBit : Flags() & ~kPrimDepthWriteBit); }

    // Records this primitive (nothing while hidden) and answers the address just past
    // it; null for a kind that is not one of the ten, which ends its block.
    const CPrim* Draw(PrimContext* context, CPrimDrawList* list) const;
    // The address just past this primitive without drawing; null for an unknown kind.
    const CPrim* Next() const;

protected:
    CPrim() = default;
};

// The render-state prologue every drawable kind runs; false when the primitive is
// hidden and records nothing.
bool PrimPrologue(const CPrim& prim, PrimContext* context, CPrimDrawList* list, TextureHandle texture,
                  bool withTexture);

class alignas(8) CPrimSprt : public CPrim {
public:
    CPrimSprt();

    std::uint32_t flags;
    TextureHandle texture;
    float uv[4];   // U0, V0, U1, V1
    float rect[4]; // x0, y0, x1, y1
    float depth;
    Rgba8 color;
    Rgba8 outlineColor;

    void SetUV(const SpriteDef* def);
    // A picture: the texture's rectangle uv {u0, v0, u1, v1} over the screen rectangle
    // {x0, y0, x1, y1}, white with the alpha; hidden without a texture.
    void SetPicture(TextureHandle picture, const float screen[4], const float texCoords[4], std::uint8_t alpha);
    void SetSprite(const SpriteDef* def, const TextureList* textures);
    void SetRectAt(const SpriteDef* def, PrimVec2 pos);
    void SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos);
    void SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size);
    void SetSpriteTiled(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size);
    void SetSpriteTiledUV(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size,
                          PrimVec2 uvSize);
    void SetCellUV(const SpriteDef* def, std::int32_t columns, std::int32_t rows, std::int32_t cell, float trimX,
                   float trimY);
    void SetSpriteCell(const SpriteDef* def, const TextureList* textures, std::int32_t columns, std::int32_t rows,
                       std::int32_t cell, float trimX, float trimY);
    void SetRectCell(const SpriteDef* def, PrimVec2 pos, std::int32_t columns, std::int32_t rows);
    void SetSpriteCellAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, std::int32_t columns,
                         std::int32_t rows, std::int32_t cell, float trimX, float trimY);
    void SetSpriteCellRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size,
                           std::int32_t columns, std::int32_t rows, std::int32_t cell, float trimX, float trimY);

    const CPrim* DrawSprt(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimQuad : public CPrim {
public:
    CPrimQuad();

    std::uint32_t flags;
    TextureHandle texture;
    float uv[8];      // (u, v) top-left, top-right, bottom-left, bottom-right
    float corners[8]; // (x, y) in the same order
    float depth;
    Rgba8 colors[4];

    void SetUV(const SpriteDef* def);
    // A picture: the texture's rectangle uv {u0, v0, u1, v1} over the screen rectangle
    // {x0, y0, x1, y1}, white with the alpha; hidden without a texture.
    void SetPicture(TextureHandle picture, const float screen[4], const float texCoords[4], std::uint8_t alpha);
    void SetSprite(const SpriteDef* def, const TextureList* textures);
    void SetRectAt(const SpriteDef* def, PrimVec2 pos);
    void SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos);
    void SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size);
    void SetCellUV(const SpriteDef* def, std::int32_t columns, std::int32_t rows, std::int32_t cell);
    void SetRectCell(const SpriteDef* def, PrimVec2 pos, std::int32_t columns, std::int32_t rows);
    void SetSpriteCellAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, std::int32_t columns,
                         std::int32_t rows, std::int32_t cell);
    void SetSpriteCellRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size,
                           std::int32_t columns, std::int32_t rows, std::int32_t cell);
    void RotateAboutCentre(float angle);
    void RotateAbout(float angle, PrimVec2 pivot);

    const CPrim* DrawQuad(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimLine : public CPrim {
public:
    CPrimLine();

    std::uint32_t flags;
    Rgba8 color;
    float x0, y0, x1, y1;
    float depth;

    const CPrim* DrawLine(PrimContext* context, CPrimDrawList* list) const;
};

// Turns four points (x, y pairs) about a pivot in place: the angle is measured from the
// +y axis, so with y down a positive angle turns counter-clockwise on screen.
void RotatePointsAbout(float points[8], float angle, PrimVec2 pivot);

// n consecutive sprites.
void ShowSprites(CPrimSprt* first, std::uint32_t n);
void HideSprites(CPrimSprt* first, std::uint32_t n);
void MoveSprites(CPrimSprt* first, std::uint32_t n, PrimVec2 pos);

// A flat sprite over the whole virtual screen: no texture, the colour shader, alpha
// blending and no depth test (a fade, a dim or a veil); its colour is the caller's.
void SetupFullScreenColorSprite(CPrimSprt& sprite);

// Immediate rectangles through the virtual screen, with no state handling.
void DrawRect(const float rect[4], const float uv[4], Rgba8 color, float depth);
void DrawQuadOneColor(const float corners[8], const float uv[8], Rgba8 color, float depth);

// The texture handle number `index` of a list, or null.
TextureHandle TextureOfList(const TextureList* textures, std::uint32_t index);

// What the snapshot and block layouts rely on.
#define OVT_PRIM_RECORD(T)                                                                                    \
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>, #T " is a plain record"); \
    static_assert(offsetof(T, flags) == 0, #T " starts with its flag word");                                 \
    static_assert(alignof(T) == 8 && sizeof(T) % 8 == 0, #T " keeps the block alignment")
OVT_PRIM_RECORD(CPrimSprt);
OVT_PRIM_RECORD(CPrimQuad);
OVT_PRIM_RECORD(CPrimLine);
