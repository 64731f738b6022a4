#pragma once
// Slice boxes: a source picture cut into slices whose corners and edges keep their
// size while the middle parts stretch to the box. Three slices along one axis for
// bars, three by three for frames, five by five with per-corner alpha for plates.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/SpriteSheet.h"

// The setters every slice box shares, over its texture, uv and rect fields; they leave
// the slice sizes, sheet size, scales and rotation alone.
template <class Box>
class CStretchSetters {
public:
    void SetUV(const SpriteDef* def) {
        Box& b = static_cast<Box&>(*this);
        const Ui::STexRect r = Ui::TextureRect(*def);
        b.uv[0] = r.u0;
        b.uv[1] = r.v0;
        b.uv[2] = r.u1;
        b.uv[3] = r.v1;
    }
    void SetSprite(const SpriteDef* def, const TextureList* textures) {
        Box& b = static_cast<Box&>(*this);
        if (!def || !textures) {
            b.texture = nullptr;
            return;
        }
        b.texture = TextureOfList(textures, def->textureIndex);
        SetUV(def);
    }
    void SetRectAt(const SpriteDef* def, PrimVec2 pos) { SetBoxRect(pos.x, pos.y, def->w, def->h); }
    void SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos) {
        SetSprite(def, textures);
        if (def) SetRectAt(def, pos);
    }
    void SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size) {
        SetSprite(def, textures);
        SetBoxRect(pos.x, pos.y, size.x, size.y);
    }

private:
    void SetBoxRect(float x, float y, float w, float h) {
        Box& b = static_cast<Box&>(*this);
        b.rect[0] = x;
        b.rect[1] = y;
        b.rect[2] = x + w;
        b.rect[3] = y + h;
    }
};

class alignas(8) CPrimStretch3 : public CPrim, public CStretchSetters<CPrimStretch3> {
public:
    CPrimStretch3();

    std::uint32_t flags;
    TextureHandle texture;
    float uv[4];
    Rgba8 color;
    float rect[4];
    float depth;
    float sheetWidth, sheetHeight;
    float capA, middle, capB;
    float capScale;
    std::uint32_t horizontal;
    float scale;
    float rotation;

    // A bar of common sprite n from the position, length x k long and the sprite's
    // height x k high, with the sheet's three-slice style s (window/DrawHelpers.cpp).
    void SetFrame(const float pos[2], float length, std::int32_t number, std::uint32_t style, float k);
    // A bar over the whole rectangle, plain blending, depth 0.001.
    void SetFrameRect(std::int32_t number, std::uint32_t style, const float pos[2], const float size[2]);
    // A horizontal bar of that width and the sprite's height, additive, depth 0; hidden
    // for a width of 0 or less.
    void SetBarWidth(std::int32_t number, std::uint32_t style, const float pos[2], float width);
    const CPrim* DrawStretch(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimStretch9 : public CPrim, public CStretchSetters<CPrimStretch9> {
public:
    CPrimStretch9();
    explicit CPrimStretch9(std::uint32_t kind);

    std::uint32_t flags;
    TextureHandle texture;
    float uv[4];
    float rect[4];
    float depth;
    Rgba8 color;
    float sheetWidth, sheetHeight;
    float left, center, right;
    float top, middle, bottom;
    float capScale;
    float scale;
    float rotation;

    // A box of common sprite n over position .. position + size x k with the sheet's
    // nine-slice style s (window/DrawHelpers.cpp).
    void SetFrame(const float pos[2], const float size[2], std::int32_t number, std::uint32_t style, float k);
    const CPrim* DrawStretch(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimStretch25 : public CPrim, public CStretchSetters<CPrimStretch25> {
public:
    CPrimStretch25();

    std::uint32_t flags;
    TextureHandle texture;
    float uv[4];
    float rect[4];
    float depth;
    Rgba8 color;
    float sheetWidth, sheetHeight;
    float columns[5];
    float rows[5];
    float capScale;
    float scale;
    std::uint8_t cornerAlpha[25][4];

    const CPrim* DrawStretch(PrimContext* context, CPrimDrawList* list) const;
};

OVT_PRIM_RECORD(CPrimStretch3);
OVT_PRIM_RECORD(CPrimStretch9);
OVT_PRIM_RECORD(CPrimStretch25);
