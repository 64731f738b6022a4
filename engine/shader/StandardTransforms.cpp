/*
 * Swaps the standard transforms in the manager's global data for versions that start from another
 * space, and swaps them back. The block carries the state between calls: the world-space values,
 * and what was last written in their place. Comparing the live constants with the written copy
 * tells whether someone has set a new value since, so one block must stay with one manager while a
 * rebinding stands.
 */
#include "engine/shader/StandardTransforms.h"

#include "engine/math/MathMatrix.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Compares bits, not numbers: 0 and -0 differ, which at worst counts a value as rewritten.
template <class T>
bool Same(const T* a, const T* b, std::size_t n) {
    return std::memcmp(a, b, sizeof(T) * n) == 0;
}

// What stands now is the world-space value unless it is what the rebinding wrote.
template <class T>
void TakeWorld(const T* now, const T* written, T* world, std::size_t n, bool rebound) {
    if (!rebound || !Same(now, written, n)) std::memcpy(world, now, sizeof(T) * n);
}

void WriteW2P(CShaderConstantSet* set, const Matrix44& m) { SetConstantMatrixIfChanged(set, kW2P, m); }

void WriteW2S(CShaderConstantSet* set, Matrix44* storage, const Matrix44 (&m)[4]) {
    if (Same(storage, m, 4)) return;
    SetShaderParamMatrixArray(set, kW2S, 0, 4, m);
}

// Writes the rows in place, so the constant has to be marked dirty by hand, over its first three
// registers.
void WritePalette(CShaderConstantSet* set, Vector4* rows, const Vector4 (&m)[3]) {
    if (Same(rows, m, 3)) return;
    std::memcpy(rows, m, sizeof m);
    set->MarkDirty(kL2W);
    set->WidenDirty(kL2W, 0, 3);
}

// Palette entry 0 is three transposed rows; as a 4 x 4 of the row-vector convention.
Matrix44 PaletteMatrix(const Vector4 (&rows)[3]) {
    Matrix44 m;
    Matrix44Identity(&m);
    const float* r[3] = {&rows[0].x, &rows[1].x, &rows[2].x};
    // The palette leaves out the fourth column, which keeps the identity's 0, 0, 0, 1.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[j][i];
    return m;
}

void PaletteRowsOf(const Matrix44& m, Vector4 (&rows)[3]) {
    for (int j = 0; j < 3; ++j) rows[j] = Vector4{m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]};
}

}  // namespace

void RebindStandardTransformsCurrent(CShaderStateManager* manager, S_STANDARD_TRANSFORM_BLOCK* block) {
    if (!manager || !block || !block->rebound || !manager->m_data) return;
    CShaderStateManager::S_GLOBAL_DATA& d = *manager->m_data;
    CShaderConstantSet* set = manager->Set(kSetTransform);
    // A constant that no longer holds what the rebinding wrote was set by someone else and is left
    // alone; the same test guards the shadow matrices and the palette.
    if (Same(&d.w2p, &block->w2pWritten, 1)) WriteW2P(set, block->w2pWorld);
    if (Same(d.w2s, block->w2sWritten, 4)) WriteW2S(set, d.w2s, block->w2sWorld);
    if (block->palette && Same(d.palette, block->paletteWritten, 3)) WritePalette(set, d.palette, block->paletteWorld);
    block->rebound = false;
    block->palette = false;
}

void RebindStandardTransforms(CShaderStateManager* manager, S_STANDARD_TRANSFORM_BLOCK* block,
                              const Matrix44& worldToSpace, bool palette) {
    if (!manager || !block || !manager->m_data) return;
    Matrix44 spaceToWorld;
    Vector4 determinant;
    Matrix44Inverse(&spaceToWorld, &determinant, &worldToSpace);
    // Without a usable inverse an earlier rebinding is undone, so the constants do not stay in a
    // previous space.
    if (determinant.x == 0.0f || !std::isfinite(determinant.x)) {
        RebindStandardTransformsCurrent(manager, block);
        return;
    }
    CShaderStateManager::S_GLOBAL_DATA& d = *manager->m_data;
    CShaderConstantSet* set = manager->Set(kSetTransform);
    // Must come before any write below. On a second rebinding in a row the kept world values are
    // used again, so the transforms do not pile up.
    TakeWorld(&d.w2p, &block->w2pWritten, &block->w2pWorld, 1, block->rebound);
    TakeWorld(d.w2s, block->w2sWritten, block->w2sWorld, 4, block->rebound);
    const Vector4(&rows)[3] = *reinterpret_cast<const Vector4(*)[3]>(d.palette);
    TakeWorld(rows, block->paletteWritten, block->paletteWorld, 3, block->rebound && block->palette);

    // With row vectors, a point p x M times M^-1 x W2P gives p x W2P, the same projected point as
    // before.
    Matrix44Product(&block->w2pWritten, &spaceToWorld, &block->w2pWorld);
    WriteW2P(set, block->w2pWritten);
    for (int i = 0; i < 4; ++i) Matrix44Product(&block->w2sWritten[i], &spaceToWorld, &block->w2sWorld[i]);
    WriteW2S(set, d.w2s, block->w2sWritten);
    if (palette) {
        const Matrix44 local = PaletteMatrix(block->paletteWorld);
        Matrix44 placed;
        Matrix44Product(&placed, &local, &worldToSpace);
        PaletteRowsOf(placed, block->paletteWritten);
        WritePalette(set, d.palette, block->paletteWritten);
    } else if (block->rebound && block->palette && Same(d.palette, block->paletteWritten, 3)) {
        // The last rebinding placed the palette but this one does not want it, so its world value
        // returns, unless a new palette has been set meanwhile.
        WritePalette(set, d.palette, block->paletteWorld);
    }
    block->rebound = true;
    block->palette = palette;
}

}  // namespace fzgl
