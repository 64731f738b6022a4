#include "engine/environment/WaterPatchStrips.h"

#include "engine/environment/ChoppyWaterTile.h"

namespace fzgl {

namespace {

std::uint32_t StripDiff(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Every piece of a list (a band, a skirt, one triangle) starts with its first index
// repeated and ends with its last repeated, so pieces join in any order without a
// stray triangle between them. Every piece has an even length, so each starts on an
// even place of its list and its triangles are wound alike: as drawn (a strip turns
// every second triangle round), each has a negative turn in grid (i, j), which faces
// the surface up and the skirts outward. A lone triangle is p p q r r r.
template <typename Index>
struct PatchStripWriter {
    Index* out;
    std::uint32_t written;
    std::uint32_t rowStride;
    bool pieceStart;

    void Put(std::int32_t i, std::int32_t j) {
        const Index index = static_cast<Index>((i + 1) + (j + 1) * static_cast<std::int32_t>(rowStride));
        out[written++] = index;
        if (pieceStart) out[written++] = index;
        pieceStart = false;
    }
    void StartPiece() { pieceStart = true; }
    void EndPiece() {
        out[written] = out[written - 1];
        ++written;
    }
    void Triangle(std::int32_t i0, std::int32_t j0, std::int32_t i1, std::int32_t j1, std::int32_t i2, std::int32_t j2) {
        // p q r lands on an odd place and is drawn q p r: p q r itself turns positive.
        const std::int64_t turn = std::int64_t{i1 - i0} * (j2 - j0) - std::int64_t{j1 - j0} * (i2 - i0);
        StartPiece();
        Put(i0, j0);
        if (turn >= 0) {
            Put(i1, j1);
            Put(i2, j2);
        } else {
            Put(i2, j2);
            Put(i1, j1);
        }
        EndPiece();
        EndPiece();
    }
};

// Grid points of one edge transition in edge coordinates: u runs along the edge, v
// across it; swap turns them into (i, j) for the +x edge.
struct PatchEdgeFrame {
    bool swap;
    template <typename Index>
    void Triangle(PatchStripWriter<Index>& w, std::int32_t u0, std::int32_t v0, std::int32_t u1, std::int32_t v1,
                  std::int32_t u2, std::int32_t v2) const {
        if (swap)
            w.Triangle(v0, u0, v1, u1, v2, u2);
        else
            w.Triangle(u0, v0, u1, v1, u2, v2);
    }
};

// The band between the own level's last line (edge - own) and the edge, segment by
// segment up to `limit`: fine vertices fanned to the nearer coarse end, the middle fine
// vertex closing each segment.
template <typename Index>
void WriteEdgeTransition(PatchStripWriter<Index>& w, const PatchEdgeFrame& frame, std::int32_t edge, std::int32_t own,
                         std::int32_t neighbour, std::int32_t limit) {
    const std::int32_t coarse = own > neighbour ? own : neighbour;
    const std::int32_t fine = own > neighbour ? neighbour : own;
    const std::int32_t coarseLine = neighbour > own ? edge : edge - own;
    const std::int32_t fineLine = neighbour > own ? edge - own : edge;
    for (std::int32_t u0 = 0; u0 + coarse <= limit; u0 += coarse) {
        const std::int32_t middle = u0 + coarse / 2;
        for (std::int32_t u = u0; u < middle; u += fine)
            frame.Triangle(w, u, fineLine, u + fine, fineLine, u0, coarseLine);
        for (std::int32_t u = middle; u < u0 + coarse; u += fine)
            frame.Triangle(w, u, fineLine, u + fine, fineLine, u0 + coarse, coarseLine);
        frame.Triangle(w, u0, coarseLine, u0 + coarse, coarseLine, middle, fineLine);
    }
}

// The L-shaped corner left by both transitions: a fan around (N, M) over the own
// level's inner line, and fans from the inner line's two ends over the neighbours'
// edge vertices.
template <typename Index>
void WriteCornerPiece(PatchStripWriter<Index>& w, std::int32_t n, std::int32_t m, std::int32_t own, std::int32_t stepX,
                      std::int32_t stepZ) {
    const std::int32_t spanZ = own > stepZ ? own : stepZ;
    const std::int32_t spanX = own > stepX ? own : stepX;
    // The inner line: along row M - own leftwards end first, then down column N - own.
    const std::int32_t firstI = n - spanZ, firstJ = m - own;
    for (std::int32_t i = n; i > n - spanZ; i -= stepZ) w.Triangle(firstI, firstJ, i, m, i - stepZ, m);
    std::int32_t pi = firstI, pj = firstJ;
    for (std::int32_t i = firstI + own; i <= n - own; i += own) {
        w.Triangle(n, m, pi, pj, i, m - own);
        pi = i;
    }
    for (std::int32_t j = m - 2 * own; j >= m - spanX; j -= own) {
        w.Triangle(n, m, pi, pj, n - own, j);
        pj = j;
    }
    for (std::int32_t j = m; j > m - spanX; j -= stepX) w.Triangle(pi, pj, n, j - stepX, n, j);
}

template <typename Index>
void WriteSkirt(PatchStripWriter<Index>& w, bool alongX, std::int32_t line, std::int32_t ring, std::int32_t length,
                std::int32_t step) {
    w.StartPiece();
    for (std::int32_t u = 0; u <= length; u += step) {
        // Along x the higher row comes first, along z the lower column: both wind negative.
        if (alongX) {
            w.Put(u, ring < line ? line : ring);
            w.Put(u, ring < line ? ring : line);
        } else {
            w.Put(ring < line ? ring : line, u);
            w.Put(ring < line ? line : ring, u);
        }
    }
    w.EndPiece();
}

template <typename Index>
void WritePatchList(PatchStripWriter<Index>& w, std::int32_t n, std::int32_t m, std::uint32_t a, std::uint32_t b,
                    std::uint32_t c, bool mode1) {
    const std::int32_t own = 1 << a, stepX = 1 << b, stepZ = 1 << c;
    const bool xDiffers = b != a, zDiffers = c != a;
    const std::int32_t endX = xDiffers ? n - own : n;
    const std::int32_t endZ = zDiffers ? m - own : m;
    if (endX > 0 && endZ > 0) {
        for (std::int32_t r = 0; r < endZ; r += own) {
            w.StartPiece();
            for (std::int32_t x = 0; x <= endX; x += own) {
                w.Put(x, r + own);
                w.Put(x, r);
            }
            w.EndPiece();
        }
    }
    const std::int32_t spanZ = own > stepZ ? own : stepZ;
    const std::int32_t spanX = own > stepX ? own : stepX;
    if (zDiffers) WriteEdgeTransition(w, PatchEdgeFrame{false}, m, own, stepZ, xDiffers ? n - spanZ : n);
    if (xDiffers) WriteEdgeTransition(w, PatchEdgeFrame{true}, n, own, stepX, zDiffers ? m - spanX : m);
    if (xDiffers && zDiffers) WriteCornerPiece(w, n, m, own, stepX, stepZ);
    if (!mode1) {
        WriteSkirt(w, true, 0, -1, n, own);
        WriteSkirt(w, true, m, m + 1, n, stepZ);
    }
    WriteSkirt(w, false, 0, -1, m, own);
    WriteSkirt(w, false, n, n + 1, m, stepX);
}

template <typename Index>
void BuildPatchStripsAs(CChoppyWaterTileCommon* tile, Index* out, std::uint32_t e) {
    const std::uint32_t d = tile->m_lodCount;
    const bool mode1 = tile->m_vertexOutputMode == 1;
    PatchStripWriter<Index> w{out, 0, tile->m_nResolutionX + 3, false};
    for (std::uint32_t a = 0; a < d; ++a)
        for (std::uint32_t b = 0; b < d; ++b)
            for (std::uint32_t c = 0; c < d; ++c) {
                S_PATCH_RANGE& range = tile->m_rangeTable[(a * d + b) * d + c];
                range = S_PATCH_RANGE{0, 0};
                if (StripDiff(a, b) > e || StripDiff(a, c) > e) continue;
                const std::uint32_t first = w.written;
                WritePatchList(w, static_cast<std::int32_t>(tile->m_nResolutionX),
                               static_cast<std::int32_t>(tile->m_nResolutionZ), a, b, c, mode1);
                range = S_PATCH_RANGE{first, w.written - first};
            }
}

std::uint32_t CountSkirtIndices(std::uint32_t length, std::uint32_t step) { return 2 * (length / step + 1) + 2; }

} // namespace

std::uint32_t CountPatchIndices(std::uint32_t n, std::uint32_t m, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                bool mode1) {
    const std::uint32_t own = 1u << a, stepX = 1u << b, stepZ = 1u << c;
    const bool xDiffers = b != a, zDiffers = c != a;
    const std::uint32_t endX = xDiffers ? n - own : n;
    const std::uint32_t endZ = zDiffers ? m - own : m;
    std::uint32_t count = 0;
    if (endX > 0 && endZ > 0) count += endZ / own * (2 * (endX / own + 1) + 2);
    const std::uint32_t spanZ = own > stepZ ? own : stepZ, fineZ = own > stepZ ? stepZ : own;
    const std::uint32_t spanX = own > stepX ? own : stepX, fineX = own > stepX ? stepX : own;
    // Six indices a lone triangle; a segment has span / fine fan triangles and its closer.
    if (zDiffers) count += 6 * ((xDiffers ? n - spanZ : n) / spanZ) * (spanZ / fineZ + 1);
    if (xDiffers) count += 6 * ((zDiffers ? m - spanX : m) / spanX) * (spanX / fineX + 1);
    if (xDiffers && zDiffers) count += 6 * (spanZ / stepZ + spanX / stepX + (spanZ - own) / own + (spanX - own) / own);
    if (!mode1) count += CountSkirtIndices(n, own) + CountSkirtIndices(n, stepZ);
    count += CountSkirtIndices(m, own) + CountSkirtIndices(m, stepX);
    return count;
}

std::uint32_t CountAllPatchIndices(std::uint32_t n, std::uint32_t m, std::uint32_t lodCount, std::uint32_t e, bool mode1) {
    std::uint64_t total = 0;
    for (std::uint32_t a = 0; a < lodCount; ++a)
        for (std::uint32_t b = 0; b < lodCount; ++b)
            for (std::uint32_t c = 0; c < lodCount; ++c)
                if (StripDiff(a, b) <= e && StripDiff(a, c) <= e) {
                    // One list alone stays far below 2^32 for the sizes a tile takes.
                    total += CountPatchIndices(n, m, a, b, c, mode1);
                    if (total >= kWaterTooManyIndices) return kWaterTooManyIndices;
                }
    return static_cast<std::uint32_t>(total);
}

void BuildPatchStripsWithWidth(CChoppyWaterTileCommon* tile, void* indexMemory, std::uint32_t e, bool shortIndices) {
    if (shortIndices)
        BuildPatchStripsAs(tile, static_cast<std::uint16_t*>(indexMemory), e);
    else
        BuildPatchStripsAs(tile, static_cast<std::uint32_t*>(indexMemory), e);
}

void BuildPatchStrips(CChoppyWaterTileCommon* tile, void* indexMemory, std::uint32_t e) {
    BuildPatchStripsWithWidth(tile, indexMemory, e, UsesShortWaterIndices(tile->m_nResolutionX, tile->m_nResolutionZ));
}

} // namespace fzgl
