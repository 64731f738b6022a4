#include "game/stage/StagePatternMap.h"

#include "engine/core/Resource.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathLookAt.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/Shader.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/stage/StageAreaData.h"

namespace {

StagePatternMap* g_pattern = nullptr;

// Parameter value types of the shader's constant table.
constexpr std::int32_t kFloatValue = 1;
constexpr std::int32_t kMatrixValue = 7;

} // namespace

StagePatternMap::StagePatternMap() {
    Matrix44Identity(&view);
    Matrix44Identity(&worldToPattern);
}

bool StagePatternMap::Load(const void* bytes, std::uint32_t size) {
    if (bytes == nullptr || size == 0) return false;
    ReleaseTextures();
    // A list that cannot be made leaves no textures, and Bind then binds nothing.
    textures = CreateTexContextFromMemory(bytes, size);
    float extent = kDefaultExtent;
    if (const CStageAreaData* area = GetStageAreaData(); area != nullptr && area->IsLoaded()) {
        const std::uint32_t cells = area->GetWidth() > area->GetHeight() ? area->GetWidth() : area->GetHeight();
        extent = kCellExtent * static_cast<float>(cells);
    }
    SetExtent(extent, extent);
    return true;
}

void StagePatternMap::SetExtent(float newWidth, float newDepth) {
    width = newWidth;
    depth = newDepth;
    (void)MatrixLookAt(&view, {newWidth * 0.5f, 0.0f, newDepth * 0.5f, 1.0f}, {0.0f, -1.0f, 0.0f, 0.0f},
                       {0.0f, 0.0f, -1.0f, 0.0f});
    // The texture projection of the rectangle seen from above: its centre at 0.5, its
    // edges at 0 and 1 (v grows down the picture, against the view's up).
    Matrix44 projection;
    Matrix44Identity(&projection);
    projection.m[0][0] = newWidth != 0.0f ? 1.0f / newWidth : 0.0f;
    projection.m[1][1] = newDepth != 0.0f ? -1.0f / newDepth : 0.0f;
    projection.m[2][2] = 0.0f;
    projection.m[3][0] = 0.5f;
    projection.m[3][1] = 0.5f;
    (void)Matrix44Product(&worldToPattern, &view, &projection);
}

void StagePatternMap::Bind(fzgl::CShader* shader, float strength, const Matrix44* modelMatrix,
                           std::uint32_t frame) const {
    if (shader == nullptr || textures == nullptr) return;
    const std::uint32_t count = textures->m_count;
    if (count != 0 && frame > count - 1) frame = count - 1;
    shader->SetResource(kTextureResource, textures->Slot(frame), textures);
    Matrix44 product;
    const Matrix44* matrix = &worldToPattern;
    if (modelMatrix != nullptr) matrix = Matrix44Product(&product, modelMatrix, &worldToPattern);
    // A parameter the shader does not declare is passed over.
    (void)shader->SetConstantByName("mW2Pt", kMatrixValue, 1, matrix);
    (void)shader->SetConstantByName("fPtn", kFloatValue, 1, &strength);
}

void StagePatternMap::ReleaseTextures() {
    if (textures != nullptr) fzgl::ReleaseRefLocked(textures);
    textures = nullptr;
}

bool CreateStagePatternMap() {
    if (g_pattern == nullptr) g_pattern = new StagePatternMap;
    return g_pattern != nullptr;
}

void DestroyStagePatternMap() {
    if (g_pattern != nullptr) g_pattern->ReleaseTextures();
    delete g_pattern;
    g_pattern = nullptr;
}

StagePatternMap* GetStagePatternMap() { return g_pattern; }
