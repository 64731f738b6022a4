#pragma once
// The stage's pattern: a list of textures projected straight down over the whole stage,
// which the terrain, tree, grass and water shaders sample through a world-to-pattern
// matrix and modulate by a strength. One object for the program; the stage package
// fills its textures, and the stage's passes bind it to their shaders.
#include "engine/math/MathTypes.h"
#include "game/main/Singleton.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
class CShader;
} // namespace fzgl

struct StagePatternMap : SystemHeapObject {
    // The shader resource slot of the pattern texture.
    static constexpr std::uint32_t kTextureResource = 7;
    // The extent without area data, and the extent of one area cell.
    static constexpr float kDefaultExtent = 64000.0f;
    static constexpr float kCellExtent = 500.0f;

    fzgl::CDX11TexContext* textures = nullptr;  // one reference
    float depth = 0.0f;
    float width = 0.0f;
    Matrix44 view{};
    Matrix44 worldToPattern{};

    StagePatternMap();
    // The texture list from the image; the extent from the stage's area data (500 x its
    // larger side in cells), 64,000 without one. False for an empty image (nothing kept).
    bool Load(const void* bytes, std::uint32_t size);
    // The top-down view over the centre of width x depth and the matrix that maps the
    // rectangle's edges to texture coordinates 0 and 1.
    void SetExtent(float width, float depth);
    // Frame (clamped to the last texture) to slot 7, "mW2Pt" the world-to-pattern matrix
    // (after the model matrix when one is given), "fPtn" the strength; nothing without a
    // shader or textures.
    void Bind(fzgl::CShader* shader, float strength, const Matrix44* modelMatrix, std::uint32_t frame) const;
    void ReleaseTextures();
};

// Made once (a second call keeps it); false when it could not be made.
bool CreateStagePatternMap();
// Its textures go too; the next CreateStagePatternMap makes it again.
void DestroyStagePatternMap();
StagePatternMap* GetStagePatternMap();
