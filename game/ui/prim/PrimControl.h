#pragma once
// Control primitives: they draw nothing but change how what follows them in the same
// layer is drawn: the 2D vertex transform (scale about the screen centre, offset,
// alpha factor), the scissor rectangle, and a stretch of the layer drawn into another
// render target.
#include "game/ui/prim/Prim.h"

namespace fzgl {
class CDX11Surface;
}

class alignas(8) CPrimVSTrans2D : public CPrim {
public:
    CPrimVSTrans2D();

    std::uint32_t flags;
    std::uint32_t enabled;
    float alpha;
    float scale;
    float offset[2];
    // Factors on `scale` per axis: a panel opening sideways scales x alone.
    float axisScale[2];

    void Reset();
    // Scales x and y apart about the screen centre (alpha 1, no offset).
    void SetAxisScale(float x, float y);
    void TransitionIn(float frame, float frames, float alphaFrom, float scaleFrom, PrimVec2 offsetFrom,
                      float alphaTo);
    void TransitionOut(float frame, float frames, float alphaFrom, float scaleFrom, PrimVec2 offsetFrom,
                       float alphaTo);
    void Lerp(float frame, float frames, float alpha0, float alpha1, float scale0, float scale1, PrimVec2 offset0,
              PrimVec2 offset1);
    // The "mat" rows for an output of width x height pixels.
    void BuildMatrix(float width, float height, float out[16]) const;

    const CPrim* DrawTransform(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimScissor : public CPrim {
public:
    CPrimScissor();

    std::uint32_t flags;
    std::uint32_t enabled;
    std::uint32_t x, y, width, height;

    const CPrim* DrawScissor(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimBeginScene : public CPrim {
public:
    CPrimBeginScene();

    std::uint32_t flags;
    fzgl::CDX11Surface* target;
    std::uint32_t clearFlags;
    Rgba8 clearColor;
    std::uint8_t pushOption;

    const CPrim* DrawBeginScene(PrimContext* context, CPrimDrawList* list) const;
};

class alignas(8) CPrimEndScene : public CPrim {
public:
    CPrimEndScene();

    std::uint32_t flags;
    std::uint32_t popFlags;

    const CPrim* DrawEndScene(PrimContext* context, CPrimDrawList* list) const;
};

OVT_PRIM_RECORD(CPrimVSTrans2D);
OVT_PRIM_RECORD(CPrimScissor);
OVT_PRIM_RECORD(CPrimBeginScene);
OVT_PRIM_RECORD(CPrimEndScene);
