/*
 * Turns the menu's sprites, quads and lines into graphics commands. Setters fill in texture,
 * texture coordinates, screen corners and flags; the draw methods then pass through PrimPrologue,
 * which brings the render state in line with the flags, and emit their geometry. The draw list
 * remembers the last shader, blend mode, depth function and texture, so its cached values have to
 * match what the context really holds or a needed change is skipped. Each draw method returns the
 * address just past its own object, which lets a caller walk primitives of mixed types stored back
 * to back.
 */
#include "game/ui/prim/Prim.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathScalar.h"
#include "game/data/AppData.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/SpriteSheet.h"
#include "source/system/VirtualScreen2D.h"

#include <cmath>
#include <cstring>

namespace {

constexpr Rgba8 kPrimWhite{255, 255, 255, 255};
constexpr Rgba8 kPrimClearBlack{0, 0, 0, 0};

// Each rectangle lands on whole virtual units, cut toward zero.
float PrimTrunc(float value) { return std::trunc(value); }

// Straight to the virtual screen's quad, corners in strip order.
void PrimRect(const float rect[4], float dx, float dy, const float uv[4], Rgba8 color, float depth) {
    // The offset is added before the cut and each edge is cut by itself, so a size can change by a
    // unit with the position: 10.9 to 21.0 becomes 10 to 21, 11 wide instead of 10.1.
    const float x0 = PrimTrunc(rect[0] + dx), y0 = PrimTrunc(rect[1] + dy);
    const float x1 = PrimTrunc(rect[2] + dx), y1 = PrimTrunc(rect[3] + dy);
    const float corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const float uvs[8] = {uv[0], uv[1], uv[2], uv[1], uv[0], uv[3], uv[2], uv[3]};
    const std::uint32_t word = color.Word();
    const std::uint32_t words[4] = {word, word, word, word};
    DrawQuad2D(corners, uvs, words, depth);
}

// The drop shadow, eight-way outline and the wide outline's soft ring.
constexpr float kOutlineShadow[1][2] = {{2, 2}};
constexpr float kOutlineEight[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
// The last entry is the unshifted centre. All thirteen copies overlap, so their coverage adds up,
// which is why each is drawn at the low alpha below.
constexpr float kOutlineWideRing[13][2] = {{0, -4}, {-2, -3}, {2, -3}, {-3, -2}, {3, -2}, {-4, 0}, {4, 0},
                                           {-3, 2}, {3, 2},   {-2, 3}, {2, 3},   {0, 4},  {0, 0}};
constexpr std::uint8_t kOutlineWideRingAlpha = 40;

} // namespace

// Raises the value to the power 2.2 and truncates: 255 stays 255, 128 becomes 55, and 20 or less
// becomes 0.
std::uint8_t GammaExpand(std::uint8_t designValue) {
    const float linear = std::pow(static_cast<float>(designValue) / 255.0f, 2.2f);
    return static_cast<std::uint8_t>(linear * 255.0f);
}

// Alpha passes through unchanged, since it is a blend weight and not a light level.
Rgba8 GammaColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {GammaExpand(r), GammaExpand(g), GammaExpand(b), a};
}

TextureHandle TextureOfList(const TextureList* textures, std::uint32_t index) {
    return textures ? textures->Slot(index) : nullptr;
}

// Returns false only for a hidden primitive, and does so before touching any state, so the caches
// stay true. The flags hold the pixel shader in bits 8 to 15, the blend mode in 16 to 19 and the
// depth function in 20 to 23.
bool PrimPrologue(const CPrim& prim, PrimContext* context, CPrimDrawList* list, TextureHandle texture,
                  bool withTexture) {
    // Every glyph and sprite passes here: the checks against the caches are inline and
    // only a change calls out to record.
    const std::uint32_t flags = prim.Flags();
    if (flags & kPrimHiddenBit) return false;
    if (!list->transformActive && list->defaultShader) {
        if (context->m_vertexShader != list->defaultShader) RecordPrimVertexShader(context, list->defaultShader);
        // Unlike the shader above, the screen size has no cached copy to compare with, so it is
        // sent again for each visible primitive while the default shader is in use.
        if (list->screenSizeReg != 0) {
            // Six words: the packet header, the register and four words of data. When no space can
            // be reserved the upload is skipped and the primitive still goes on.
            if (std::uint32_t* p = context->Reserve(6)) {
                p[0] = fzgl::GfxWord(fzgl::kGfxSetVsConstants, 4);
                p[1] = list->screenSizeReg;
                std::memcpy(p + 2, list->screenSize, 16);
                context->Commit(p + 6);
            }
        }
    }
    const std::uint32_t shader = (flags >> 8) & 0xFFu;
    if (shader != list->cachedPixelShader) {
        RecordPrimPixelShader(context, list, shader);
        list->cachedPixelShader = shader;
    }
    const std::uint32_t blend = (flags >> 16) & 0xFu;
    if (blend != list->cachedBlendMode) {
        RecordPrimBlendMode(context, blend);
        list->cachedBlendMode = blend;
    }
    const std::uint32_t func = (flags >> 20) & 0xFu;
    if (func != list->cachedDepthFunc) {
        // Index 0 maps to 7, which compares always, and 1 to 6 map to themselves. The cache below
        // keeps the index from the flags, not this code, because that is what the next primitive
        // is compared by.
        static constexpr std::uint32_t kPrimDepthCodes[7] = {7, 1, 2, 3, 4, 5, 6};
        // Indices the game never sets compare always.
        RecordPrimDepthFunc(context, func < 7 ? kPrimDepthCodes[func] : 7);
        list->cachedDepthFunc = func;
    }
    // A null texture binds nothing and leaves the previous one in place. A primitive without a
    // texture therefore needs a shader that does not sample, or has to be hidden.
    if (withTexture && texture && texture != list->cachedTexture) {
        context->BindTextureCached(fzgl::kGfxPixelStage, 0, texture);
        list->cachedTexture = texture;
    }
    const bool depthWrite = (flags & kPrimDepthWriteBit) != 0;
    // Depth write is compared with the context's own state, not with a cached value in the list.
    if ((context->m_states.depthWrite != 0) != depthWrite) RecordPrimDepthWrite(context, depthWrite);
    return true;
}

// --- sprite ------------------------------------------------------------------------

CPrimSprt::CPrimSprt()
    : flags(kPrimDefaultFlags | kPrimSprt), texture(nullptr), uv{0.0f, 0.0f, 1.0f, 1.0f}, rect{}, depth(0.0f),
      color(kPrimWhite), outlineColor(kPrimClearBlack) {}

// Scales sheet units to 0..1: a sprite at x 64, 32 wide, on a sheet 256 wide spans 0.25 to 0.375.
void CPrimSprt::SetUV(const SpriteDef* def) {
    const float sw = def->sheetWidth, sh = def->sheetHeight;
    uv[0] = def->x / sw;
    uv[1] = def->y / sh;
    uv[2] = def->x / sw + def->w / sw;
    uv[3] = def->y / sh + def->h / sh;
}

void CPrimSprt::SetPicture(TextureHandle picture, const float screen[4], const float texCoords[4], std::uint8_t alpha) {
    texture = picture;
    for (int i = 0; i < 4; ++i) {
        rect[i] = screen[i];
        uv[i] = texCoords[i];
    }
    color = Rgba8{255, 255, 255, alpha};
    SetHidden(picture == nullptr);
}

// A missing definition or sheet clears only the texture; coordinates, rectangle and hidden flag
// keep their values, so hiding the sprite is left to the caller.
void CPrimSprt::SetSprite(const SpriteDef* def, const TextureList* textures) {
    if (!def || !textures) {
        texture = nullptr;
        return;
    }
    texture = TextureOfList(textures, def->textureIndex);
    SetUV(def);
}

void CPrimSprt::SetRectAt(const SpriteDef* def, PrimVec2 pos) {
    rect[0] = pos.x;
    rect[1] = pos.y;
    rect[2] = pos.x + def->w;
    rect[3] = pos.y + def->h;
}

// Without a definition there is no size to use, so the old rectangle stays. SetSpriteRect is given
// its size and sets the rectangle in either case.
void CPrimSprt::SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos) {
    SetSprite(def, textures);
    if (def) SetRectAt(def, pos);
}

void CPrimSprt::SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size) {
    SetSprite(def, textures);
    rect[0] = pos.x;
    rect[1] = pos.y;
    rect[2] = pos.x + size.x;
    rect[3] = pos.y + size.y;
}

void CPrimSprt::SetSpriteTiled(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size) {
    SetSpriteTiledUV(def, textures, pos, size, size);
}

// Repeats the whole sheet and ignores the sprite's place on it: a uvSize of 512 over a sheet 128
// wide runs u from 0 to 4. Passing the drawn size as uvSize, as SetSpriteTiled does, keeps one
// texel per unit.
void CPrimSprt::SetSpriteTiledUV(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size,
                                 PrimVec2 uvSize) {
    // Has to come first, because it writes the plain sprite coordinates that the tiled ones below
    // replace.
    SetSpriteRect(def, textures, pos, size);
    if (!def) return;
    uv[0] = 0.0f;
    uv[1] = 0.0f;
    uv[2] = uvSize.x / def->sheetWidth;
    uv[3] = uvSize.y / def->sheetHeight;
}

void CPrimSprt::SetCellUV(const SpriteDef* def, std::int32_t columns, std::int32_t rows, std::int32_t cell,
                          float trimX, float trimY) {
    const Ui::STexRect r = Ui::GridCellRect(*def, columns, rows, cell, trimX, trimY);
    uv[0] = r.u0;
    uv[1] = r.v0;
    uv[2] = r.u1;
    uv[3] = r.v1;
}

void CPrimSprt::SetSpriteCell(const SpriteDef* def, const TextureList* textures, std::int32_t columns,
                              std::int32_t rows, std::int32_t cell, float trimX, float trimY) {
    if (!def || !textures) {
        texture = nullptr;
        return;
    }
    texture = TextureOfList(textures, def->textureIndex);
    SetCellUV(def, columns, rows, cell, trimX, trimY);
}

// Takes the size of one grid cell, so columns and rows must not be zero. The trims given to
// SetCellUV narrow the sampled area only, not this rectangle.
void CPrimSprt::SetRectCell(const SpriteDef* def, PrimVec2 pos, std::int32_t columns, std::int32_t rows) {
    rect[0] = pos.x;
    rect[1] = pos.y;
    rect[2] = pos.x + static_cast<float>(def->w / columns);
    rect[3] = pos.y + static_cast<float>(def->h / rows);
}

void CPrimSprt::SetSpriteCellAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos,
                                std::int32_t columns, std::int32_t rows, std::int32_t cell, float trimX,
                                float trimY) {
    SetSpriteCell(def, textures, columns, rows, cell, trimX, trimY);
    if (def) SetRectCell(def, pos, columns, rows);
}

void CPrimSprt::SetSpriteCellRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size,
                                  std::int32_t columns, std::int32_t rows, std::int32_t cell, float trimX,
                                  float trimY) {
    SetSpriteCell(def, textures, columns, rows, cell, trimX, trimY);
    rect[0] = pos.x;
    rect[1] = pos.y;
    rect[2] = pos.x + size.x;
    rect[3] = pos.y + size.y;
}

// Outline copies reuse the sprite's own texture and depth and differ only in offset and colour, so
// they have to be drawn before the sprite to end up beneath it. An eight-way outline costs nine
// quads, the wide one up to 22.
const CPrim* CPrimSprt::DrawSprt(PrimContext* context, CPrimDrawList* list) const {
    if (PrimPrologue(*this, context, list, texture, true)) {
        const auto copies = [&](const float (*offsets)[2], std::uint32_t n, Rgba8 c) {
            for (std::uint32_t i = 0; i < n; ++i) PrimRect(rect, offsets[i][0], offsets[i][1], uv, c, depth);
        };
        switch (OutlineMode()) {
        case 1: copies(kOutlineShadow, 1, outlineColor); break;
        case 2: copies(kOutlineEight, 8, outlineColor); break;
        case 3:
            // Asian languages leave out the soft ring and keep only the eight-way outline, which
            // makes 9 quads in place of 22. The ring uses its fixed alpha whatever alpha the
            // outline colour has.
            if (!IsAsianLanguage()) {
                Rgba8 soft = outlineColor;
                soft.a = kOutlineWideRingAlpha;
                copies(kOutlineWideRing, 13, soft);
            }
            copies(kOutlineEight, 8, outlineColor);
            break;
        default: break;
        }
        PrimRect(rect, 0.0f, 0.0f, uv, color, depth);
    }
    // Also returned for a hidden sprite, so the walk goes on to the next primitive.
    return this + 1;
}

// --- quad --------------------------------------------------------------------------

CPrimQuad::CPrimQuad()
    : flags(kPrimDefaultFlags | kPrimQuad | kPrimQuadBit), texture(nullptr), uv{0, 0, 1, 0, 0, 1, 1, 1}, corners{}, depth(0.0f),
      colors{kPrimWhite, kPrimWhite, kPrimWhite, kPrimWhite} {}

void CPrimQuad::SetUV(const SpriteDef* def) {
    const Ui::STexRect r = Ui::TextureRect(*def);
    const float values[8] = {r.u0, r.v0, r.u1, r.v0, r.u0, r.v1, r.u1, r.v1};
    for (int i = 0; i < 8; ++i) uv[i] = values[i];
}

void CPrimQuad::SetSprite(const SpriteDef* def, const TextureList* textures) {
    if (!def || !textures) {
        texture = nullptr;
        return;
    }
    texture = TextureOfList(textures, def->textureIndex);
    SetUV(def);
}

namespace {
void QuadRect(float corners[8], float x0, float y0, float x1, float y1) {
    const float values[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    for (int i = 0; i < 8; ++i) corners[i] = values[i];
}
} // namespace

void CPrimQuad::SetRectAt(const SpriteDef* def, PrimVec2 pos) {
    QuadRect(corners, pos.x, pos.y, pos.x + def->w, pos.y + def->h);
}

void CPrimQuad::SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos) {
    SetSprite(def, textures);
    if (def) SetRectAt(def, pos);
}

void CPrimQuad::SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size) {
    SetSprite(def, textures);
    QuadRect(corners, pos.x, pos.y, pos.x + size.x, pos.y + size.y);
}

// Borrows a temporary sprite for the cell calculation, then spreads its left, top, right and
// bottom over four corners in strip order.
void CPrimQuad::SetCellUV(const SpriteDef* def, std::int32_t columns, std::int32_t rows, std::int32_t cell) {
    CPrimSprt s;
    s.SetCellUV(def, columns, rows, cell, 0.0f, 0.0f);
    const float values[8] = {s.uv[0], s.uv[1], s.uv[2], s.uv[1], s.uv[0], s.uv[3], s.uv[2], s.uv[3]};
    for (int i = 0; i < 8; ++i) uv[i] = values[i];
}

void CPrimQuad::SetRectCell(const SpriteDef* def, PrimVec2 pos, std::int32_t columns, std::int32_t rows) {
    QuadRect(corners, pos.x, pos.y, pos.x + static_cast<float>(def->w / columns),
             pos.y + static_cast<float>(def->h / rows));
}

void CPrimQuad::SetSpriteCellAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos,
                                std::int32_t columns, std::int32_t rows, std::int32_t cell) {
    if (!def || !textures) {
        texture = nullptr;
        return;
    }
    texture = TextureOfList(textures, def->textureIndex);
    SetCellUV(def, columns, rows, cell);
    SetRectCell(def, pos, columns, rows);
}

// The corners are set even when the definition or sheet is missing, whereas SetSpriteCellAt
// returns early and keeps the old ones.
void CPrimQuad::SetSpriteCellRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size,
                                  std::int32_t columns, std::int32_t rows, std::int32_t cell) {
    if (!def || !textures) {
        texture = nullptr;
    } else {
        texture = TextureOfList(textures, def->textureIndex);
        SetCellUV(def, columns, rows, cell);
    }
    QuadRect(corners, pos.x, pos.y, pos.x + size.x, pos.y + size.y);
}

// The angle is in radians. Swapping the arguments of atan2 measures each point's angle from the y
// axis, which is why sine gives x and cosine gives y. A point 10 to the right of the pivot turned
// by a quarter moves to 10 above it, as y grows downward, so positive angles turn
// counter-clockwise on screen.
void RotatePointsAbout(float points[8], float angle, PrimVec2 pivot) {
    for (int i = 0; i < 8; i += 2) {
        const float dx = points[i] - pivot.x, dy = points[i + 1] - pivot.y;
        const float a = std::atan2(dx, dy);
        const float d = std::sqrt(dx * dx + dy * dy);
        float s = 0.0f, c = 1.0f;
        SinCos(angle + a, &s, &c);
        points[i] = pivot.x + d * s;
        points[i + 1] = pivot.y + d * c;
    }
}

void CPrimQuad::RotateAbout(float angle, PrimVec2 pivot) {
    RotatePointsAbout(corners, angle, pivot);
}

// Takes x from the middle of the top edge and y from the middle of the left edge, which is the
// centre only while the quad is an upright rectangle. Set the corners anew before each turn
// instead of adding turns up.
void CPrimQuad::RotateAboutCentre(float angle) {
    RotateAbout(angle, {(corners[0] + corners[2]) / 2.0f, (corners[1] + corners[5]) / 2.0f});
}

const CPrim* CPrimQuad::DrawQuad(PrimContext* context, CPrimDrawList* list) const {
    if (PrimPrologue(*this, context, list, texture, true)) {
        float c[8];
        // Corners are cut one by one after any rotation, so a turned quad can be slightly out of
        // square.
        for (int i = 0; i < 8; ++i) c[i] = PrimTrunc(corners[i]);
        const std::uint32_t words[4] = {colors[0].Word(), colors[1].Word(), colors[2].Word(), colors[3].Word()};
        DrawQuad2D(c, uv, words, depth);
    }
    return this + 1;
}

// --- line --------------------------------------------------------------------------

CPrimLine::CPrimLine()
    : flags(kPrimLineDefaultFlags | kPrimLine), color(kPrimWhite), x0(0.0f), y0(0.0f), x1(0.0f), y1(0.0f),
      depth(0.0f) {}

// Asks for no texture, so the one bound for earlier sprites stays cached for later ones.
const CPrim* CPrimLine::DrawLine(PrimContext* context, CPrimDrawList* list) const {
    if (PrimPrologue(*this, context, list, nullptr, false)) {
        DrawLine2D(PrimTrunc(x0), PrimTrunc(y0), PrimTrunc(x1), PrimTrunc(y1), color.Word(), depth);
    }
    return this + 1;
}

// --- runs of sprites and immediate rectangles -----------------------------------------

void ShowSprites(CPrimSprt* first, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) first[i].SetHidden(false);
}

// Covers the 1920 by 1080 virtual screen with a plain colour. The null texture goes with the
// colour shader, and depth function 0 compares always. Colour, depth and hidden flag remain for
// the caller to set.
void SetupFullScreenColorSprite(CPrimSprt& sprite) {
    sprite.rect[0] = 0.0f;
    sprite.rect[1] = 0.0f;
    sprite.rect[2] = 1920.0f;
    sprite.rect[3] = 1080.0f;
    sprite.texture = nullptr;
    sprite.SetPixelShader(kPixelShaderColor);
    sprite.SetDepthFunc(0);
    sprite.SetBlendMode(0);
}

void HideSprites(CPrimSprt* first, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) first[i].SetHidden(true);
}

void MoveSprites(CPrimSprt* first, std::uint32_t n, PrimVec2 pos) {
    if (n == 0) return;
    // Copied before the loop because the first pass overwrites them. The run moves as one: sprites
    // at 100 and 130 moved to 500 land at 500 and 530.
    const float fx = first->rect[0], fy = first->rect[1];
    for (std::uint32_t i = 0; i < n; ++i) {
        float* r = first[i].rect;
        const float w = r[2] - r[0], h = r[3] - r[1];
        r[0] = r[0] - fx + pos.x;
        r[1] = r[1] - fy + pos.y;
        r[2] = r[0] + w;
        r[3] = r[1] + h;
    }
}

// Skips PrimPrologue, so it draws with whatever shader, texture and blend state are current, and
// does not cut the edges to whole units here.
void DrawRect(const float rect[4], const float uv[4], Rgba8 color, float depth) {
    DrawRect2D(rect, uv, color.Word(), depth);
}

void DrawQuadOneColor(const float corners[8], const float uv[8], Rgba8 color, float depth) {
    DrawQuad2DOneColour(corners, uv, color.Word(), depth);
}
