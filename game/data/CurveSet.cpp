/*
 * Copies curves out of a packed container into heap memory and evaluates them. Loading empties the
 * set first, then checks each sub-file's stored point count against its size before allocating
 * points. A refused curve keeps its place in the set, so curve indexes still match sub-file
 * indexes, and Evaluate answers it from its default value.
 */
#include "game/data/CurveSet.h"

#include "game/main/PackedContainer.h"
#include "source/system/SystemHeap.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t kHeaderBytes = 32;
constexpr std::uint32_t kPointBytes = 32;

// Builds the value from little-endian bytes, so the data needs no alignment.
float FloatAt(const std::uint8_t* p) {
    std::uint32_t bits = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                         std::uint32_t{p[3]} << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The stored point count, when it is a whole number of points the data really holds.
bool PointCount(float stored, std::uint32_t size, std::uint32_t* count) {
    // The caller must have checked that size covers the header, or the subtraction wraps. A size
    // of 100 leaves room for (100 - 32) / 32 = 2 points.
    const std::uint32_t room = (size - kHeaderBytes) / kPointBytes;
    if (!std::isfinite(stored) || stored < 0.0f || stored > static_cast<float>(room)) return false;
    if (stored != std::floor(stored)) return false;
    *count = static_cast<std::uint32_t>(stored);
    return true;
}

// One curve from its sub-file; false when refused (the curve then has no points).
bool ReadCurve(CCurveSet::Curve& curve, const std::uint8_t* data, std::uint32_t size) {
    // The curve lies in raw heap memory, and Unload frees its points pointer even after a refusal,
    // so it must be set before any return.
    curve = {0, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, nullptr};
    if (data == nullptr || size < kHeaderBytes) return false;
    for (std::uint32_t k = 0; k < 5; ++k) curve.header[k] = FloatAt(data + 4 * k);
    std::uint32_t count = 0;
    if (!PointCount(curve.header[0], size, &count)) return false;
    if (count == 0) return true;
    auto* points = static_cast<CCurveSet::Point*>(SystemHeapAllocAligned(16, std::uint64_t{count} * sizeof(CCurveSet::Point)));
    if (points == nullptr) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t k = 0; k < 8; ++k) points[i].values[k] = FloatAt(data + kHeaderBytes + i * kPointBytes + 4 * k);
    curve.points = points;
    curve.count = count;
    return true;
}

float Clamp(float v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

} // namespace

bool CCurveSet::Load(std::uint32_t containerId, ContainerLoader load) {
    Unload();
    CPackedContainer container;
    if (!load(container, containerId)) return false;
    const bool ok = LoadFrom(container);
    // The curves hold their own copies of the points, so the container can go now.
    container.Release();
    return ok;
}

bool CCurveSet::LoadFrom(const CPackedContainer& container) {
    Unload();
    const std::uint32_t n = container.GetCount();
    if (n == 0) return true;
    // The count word is stored data: a few bytes may claim millions of curves. Every
    // curve needs at least its table word, so a count the bytes cannot index is
    // refused before anything is allocated or walked.
    if (std::uint64_t{n} * 4 > container.GetLength()) return false;
    m_curves = static_cast<Curve*>(SystemHeapAllocAligned(16, std::uint64_t{n} * sizeof(Curve)));
    if (m_curves == nullptr) return false;
    m_count = n;
    bool all = true;
    // ReadCurve stands left of && so that it runs for every curve; the other way round, one
    // refusal would leave the later curves uninitialised.
    for (std::uint32_t i = 0; i < n; ++i) all = ReadCurve(m_curves[i], container.GetItem(i), container.GetItemSize(i)) && all;
    return all;
}

void CCurveSet::Unload() {
    for (std::uint32_t i = 0; i < m_count; ++i) SystemHeapFree(m_curves[i].points);
    if (m_curves != nullptr) SystemHeapFree(m_curves);
    m_curves = nullptr;
    m_count = 0;
}

float CCurveSet::Evaluate(std::uint32_t curve, float x) const {
    const Curve* c = GetCurve(curve);
    if (c == nullptr) return 0.0f;
    if (c->count == 0) return Clamp(c->DefaultValue(), c->Minimum(), c->Maximum());
    // Finds the first point whose x lies beyond the given x, which relies on points stored in
    // ascending x.
    std::uint32_t i = 0;
    while (i < c->count && !(c->points[i].values[0] > x)) ++i;
    float value;
    if (i == c->count) {
        // An x equal to the last point's x also lands here, and the answer is that point's fifth
        // float, not its y.
        value = c->points[c->count - 1].values[4];
    } else if (i == 0) {
        value = c->points[0].values[1];
    } else {
        const Point& p0 = c->points[i - 1];
        const Point& p1 = c->points[i];
        // The search leaves p0.x <= x < p1.x, so the divisor is above zero even where points share
        // an x. Between (0, 10) and (10, 30), x = 5 gives t = 0.5 and the value 20.
        const float t = Clamp((x - p0.values[0]) / (p1.values[0] - p0.values[0]), 0.0f, 1.0f);
        value = p0.values[1] + (p1.values[1] - p0.values[1]) * t;
    }
    return Clamp(value, c->Minimum(), c->Maximum());
}
