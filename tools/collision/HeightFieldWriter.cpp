/*
 * Turns a grid of heights into a heightfield image, loads such an image into a live object, and
 * rebuilds the same surface as triangles. QuantiseHeightField packs each height and its split flag
 * into one 32-bit sample, and WriteHeightFieldImage lays those samples out behind the header.
 * PlacedHeightField then creates the object from the bytes on its own heap, and HeightFieldToMesh
 * reads vertices and flags back from it. Samples run row by row, with one more per side than there
 * are cells.
 */
#include "tools/collision/HeightFieldWriter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GradientNoise.h"
#include "tools/collision/ImageBytes.h"

namespace collisiontest {

std::vector<uint8_t> WriteHeightFieldImage(const HeightFieldLayout& layout) {
    const size_t sampleCount = layout.samples.size();
    std::vector<uint8_t> out(fzgl::kHeightFieldHeaderSize + 4 * sampleCount, 0);
    PutImageU32(out, 0, layout.magic);
    PutImageU32(out, 4, layout.version);
    // The size field follows width, height and sizeDelta, while the buffer's length follows the
    // sample count, so the two can disagree. Signed 64-bit arithmetic lets a negative delta shrink
    // the size.
    const int64_t size = int64_t(fzgl::HeightFieldImageSize(layout.width, layout.height)) + layout.sizeDelta;
    PutImageU32(out, 12, uint32_t(size));
    PutImageU16(out, 16, layout.width);
    PutImageU16(out, 18, layout.height);
    PutImageF32(out, 20, layout.cellSize);
    PutImageF32(out, 24, layout.minimum);
    PutImageF32(out, 28, layout.maximum);
    for (size_t i = 0; i < sampleCount; ++i) PutImageU32(out, fzgl::kHeightFieldHeaderSize + 4 * i, layout.samples[i]);
    return out;
}

HeightFieldLayout QuantiseHeightField(uint16_t width, uint16_t height, float cellSize, const std::vector<float>& heights,
                                      HeightFieldSplits splits) {
    HeightFieldLayout layout;
    layout.width = width;
    layout.height = height;
    layout.cellSize = cellSize;
    // Needs at least one height: dereferencing the result for an empty range is undefined.
    layout.minimum = *std::min_element(heights.begin(), heights.end());
    layout.maximum = *std::max_element(heights.begin(), heights.end());
    const float step = (layout.maximum - layout.minimum) * fzgl::kHeightStepScale;
    const uint32_t row = uint32_t(width) + 1;
    layout.samples.resize(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
        // A flat field has a zero step, so every sample becomes 0 instead of dividing by zero.
        const double q = step > 0.0f ? std::round(double(heights[i] - layout.minimum) / double(step)) : 0.0;
        const uint32_t value = uint32_t(std::clamp(q, 0.0, 16777215.0));
        const uint32_t c = uint32_t(i % row), r = uint32_t(i / row);
        const bool split = splits == HeightFieldSplits::All || (splits == HeightFieldSplits::Checker && ((c + r) & 1));
        // Height goes in the upper 24 bits, the flag in bit 0. The last column and row start no
        // cell, so their flag stays 0. With width 2, sample 3 is c 0, r 1: an odd sum, split under
        // Checker.
        layout.samples[i] = (value << 8) | (split && c < width && r < height ? 1u : 0u);
    }
    return layout;
}

std::vector<float> MakeTerrainHeights(uint32_t cells, float amplitude, uint32_t seed) {
    FzglUT::CGradientNoise noise;
    noise.InitializeSeeded(seed);
    const uint32_t side = cells + 1;
    std::vector<float> heights;
    heights.reserve(size_t(side) * side);
    for (uint32_t z = 0; z < side; ++z) {
        for (uint32_t x = 0; x < side; ++x) {
            heights.push_back(amplitude * noise.FractalNoise3(0.05f * float(x), 0.05f * float(z), 0.5f, 4, 0.5f));
        }
    }
    return heights;
}

PlacedHeightField::PlacedHeightField() = default;

PlacedHeightField::~PlacedHeightField() {
    if (field != nullptr) field->Release();
}

bool PlacedHeightField::Load(const std::vector<uint8_t>& image) {
    // The old object must go before its backing memory is reassigned and the heap restarted.
    if (field != nullptr) {
        field->Release();
        field = nullptr;
    }
    m_memory.assign(image.size() + 65536, 0);
    heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 16);
    field = fzgl::CreateHeightFieldFromMemory(image.data(), image.size(), &heap);
    if (field == nullptr) return false;
    placement.heightField = field;
    fzgl::RefreshHeightFieldPlacement(&placement);
    return true;
}

void HeightFieldToMesh(const fzgl::CHeightField& field, std::vector<Vector4>* vertices,
                       std::vector<MeshTriangleIndices>* triangles) {
    const uint32_t width = field.GetWidth(), height = field.GetHeight();
    const Vector4 shift{field.GetShiftX(), field.GetShiftY(), field.GetShiftZ(), 0.0f};
    vertices->clear();
    triangles->clear();
    for (uint32_t r = 0; r <= height; ++r) {
        for (uint32_t c = 0; c <= width; ++c) {
            const Vector4 v = field.GetVertex(c, r);
            vertices->push_back(Vector4{v.x - shift.x, v.y - shift.y, v.z - shift.z, 0.0f});
        }
    }
    for (uint32_t r = 0; r < height; ++r) {
        for (uint32_t c = 0; c < width; ++c) {
            // Indices are 16-bit, so the grid may have at most 65536 vertices, such as 255 by 255
            // cells. With width 2, cell c 0, r 1 gives a 3, b 4, cc 6, d 7.
            const auto a = uint16_t(r * (width + 1) + c), b = uint16_t(a + 1);
            const auto cc = uint16_t(a + width + 1), d = uint16_t(cc + 1);
            // Counter-clockwise from above, along the diagonal the split flag names.
            if (field.GetSampleFlags(c, r) != 0) {
                // Split cells share the edge a-d, the others b-cc; each pair runs its shared edge
                // in opposite directions, which keeps the winding consistent.
                triangles->push_back({cc, d, a});
                triangles->push_back({b, a, d});
            } else {
                triangles->push_back({a, cc, b});
                triangles->push_back({d, b, cc});
            }
        }
    }
}

}  // namespace collisiontest
