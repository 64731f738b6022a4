#pragma once
// Slice boxes: a source picture cut into slices whose corners and edges keep their
// size while the middle parts stretch to the box. Three slices along one axis for
// bars, three by three for frames, five by five with per-corner alpha for plates.
#include "game/ui/prim/Prim.h"

class alignas(8) CPrimStretch3 : public CPrim {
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

    void SetUV(const SpriteDef* def);
    void SetSprite(const SpriteDef* def, const TextureList* textures);
    void SetRectAt(const SpriteDef* def, PrimVec2 pos);
    void SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos);
    void SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size);

    const CPrim* DrawStretch(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimStretch9 : public CPrim {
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

    void SetUV(const SpriteDef* def);
    void SetSprite(const SpriteDef* def, const TextureList* textures);
    void SetRectAt(const SpriteDef* def, PrimVec2 pos);
    void SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos);
    void SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size);

    const CPrim* DrawStretch(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimStretch25 : public CPrim {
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

    void SetSprite(const SpriteDef* def, const TextureList* textures);
    void SetSpriteAt(const SpriteDef* def, const TextureList* textures, PrimVec2 pos);
    void SetSpriteRect(const SpriteDef* def, const TextureList* textures, PrimVec2 pos, PrimVec2 size);

    const CPrim* DrawStretch(PrimContext* context, CPrimDrawList* list) const;
};

OVT_PRIM_RECORD(CPrimStretch3);
OVT_PRIM_RECORD(CPrimStretch9);
OVT_PRIM_RECORD(CPrimStretch25);
