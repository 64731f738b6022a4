/*
 * Tests an element's particles against a shape and acts on the outcome, working in place on byte
 * records addressed by offsets. The init functions bind the shape's operations and fill the cached
 * world-to-area matrix, UpdateParticleArea moves the tracker and refreshes that matrix, and
 * TestParticleArea carries a particle's position through it and dispatches on the kind. Changing
 * the placement or the tracker without refreshing the cached matrix leaves the tests in the old
 * frame. VerifyParticleArea has to accept the record first, because the later functions index the
 * table and follow offsets unchecked.
 */
#include "engine/effect/emit/ParticleArea.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"

#include <cstring>
#include <initializer_list>

namespace fzgl {

namespace {

constexpr std::uint32_t kPositionAttribute = 6;
constexpr std::uint32_t kCounterAttribute = 57;
constexpr std::uint32_t kAreaRecordBytes = area::kShape;

std::uint8_t* AreaShape(std::uint8_t* a) { return a + area::kShape; }
std::uint8_t* AreaTracker(std::uint8_t* a) { return a + area::kTracker; }

Matrix44 LoadMatrix(const std::uint8_t* at) {
    Matrix44 m;
    std::memcpy(m.m, at, 64);
    return m;
}
void StoreMatrix(std::uint8_t* at, const Matrix44& m) { std::memcpy(at, m.m, 64); }

// W = tracker inverse x placement: world points into the area's frame.
void RefreshWorldToArea(std::uint8_t* a) {
    // The tracker's inverse is taken as it stands, which is why init and update bring the tracker
    // up to date before they refresh.
    const Matrix44 inverse = TrackerMatrix(AreaTracker(a), tracker::kInverse);
    const Matrix44 placement = LoadMatrix(a + area::kPlacement);
    Matrix44 w;
    Matrix44Product(&w, &inverse, &placement);
    StoreMatrix(a + area::kWorldToArea, w);
}

void SetResetWord(std::uint8_t* tracker) { SetEffectU64(tracker + tracker::kResetWord, 1); }

std::uint8_t* Position(std::uint8_t* element, std::uint8_t* particle) {
    return particle + ElementAttributeOffset(element, kPositionAttribute);
}

bool Inside(std::uint8_t* a, const float* local) {
    const std::uint8_t* shape = AreaShape(a);
    return ShapeOps(shape).contains(shape, local);
}

SPoolBlock* CurrentBlock(const std::uint8_t* element) { return ElementPointer<SPoolBlock>(element, element::kBlockCursor); }

void AreaKillOutside(std::uint8_t* a, std::uint8_t* element, std::uint8_t* particle, const float* local) {
    // The block comes from the element's block cursor, not from the particle, so the cursor must
    // stand on this particle's block during the test.
    if (!Inside(a, local)) FreeParticle(element, particle, CurrentBlock(element));
}
void AreaFlagInsideA(std::uint8_t* a, std::uint8_t*, std::uint8_t* particle, const float* local) {
    SetParticleFlagA(particle, Inside(a, local));
}
void AreaFlagInsideB(std::uint8_t* a, std::uint8_t*, std::uint8_t* particle, const float* local) {
    SParticleLinks* links = ParticleLinks(particle);
    // Uses bit value 2 of the state word, so it does not disturb bit value 1, which
    // SetParticleFlagA writes.
    links->state = SetFlagBits(links->state, 2, Inside(a, local));
}
void AreaActivateInside(std::uint8_t* a, std::uint8_t* element, std::uint8_t* particle, const float* local) {
    if (Inside(a, local)) {
        // Bit value 1 gates the other branch: an outside particle without it is left alone, and
        // clearing it after the deselection keeps later outside tests from deselecting again.
        ElementOps(element).selectParticle(element, particle);
    } else if (TestFlagBits(ParticleLinks(particle)->state, 1)) {
        ElementOps(element).deselectParticle(element, particle);
        ClearParticleFlagA(particle);
    }
}
void AreaWrapInside(std::uint8_t* a, std::uint8_t* element, std::uint8_t* particle, const float* local) {
    if (Inside(a, local)) return;
    const std::uint8_t* shape = AreaShape(a);
    Vector4 wrapped{local[0], local[1], local[2], local[3]};
    ShapeOps(shape).wrapPoint(shape, &wrapped.x, local);
    // Whatever wrapPoint wrote to w is replaced, so the way back to world space uses the w that
    // came in.
    wrapped.w = local[3];
    const Matrix44 w = LoadMatrix(a + area::kWorldToArea);
    Matrix44 back;
    // Only the world-to-area matrix is cached; its inverse is worked out here, for just the
    // particles that have left the shape.
    InverseScaledRigid(&back, &w);
    Vector4 world;
    Vector4Transform(&world, &back, &wrapped);
    std::memcpy(Position(element, particle), &world, 16);
}

} // namespace

// The order must follow ParticleAreaKind, since the kind stored in the record is used directly as
// the index.
const ParticleAreaOp ParticleAreaOpTable[kParticleAreaKindCount] = {
    AreaKillOutside, AreaFlagInsideA, AreaFlagInsideB, AreaActivateInside, AreaWrapInside,
};

std::int32_t GetParticleAreaKind(const std::uint8_t* a) { return EffectI32(a + area::kKind); }

void ResetAreaTracker(std::uint8_t* t) {
    SetResetWord(t);
    std::memset(t + tracker::kSourceA, 0, 16);
}

void InitParticleArea(std::uint8_t* a, const CEffectContainer* container) {
    BindEmitterShapeOps(AreaShape(a));
    SetResetWord(AreaTracker(a));
    ResolveTrackerSources(AreaTracker(a), container);
    RefreshWorldToArea(a);
}

void InitStaticParticleArea(std::uint8_t* a) {
    BindEmitterShapeOps(AreaShape(a));
    ResetAreaTracker(AreaTracker(a));
    // Without a tracker the placement alone maps world points into the area, so it is copied
    // instead of being multiplied by a tracker inverse.
    std::memcpy(a + area::kWorldToArea, a + area::kPlacement, 64);
}

void UpdateParticleArea(std::uint8_t* a, const CEffectContainer* container, float dt) {
    (void)ResolveTrackerSources(AreaTracker(a), container);
    // The tracker is updated whatever the resolve returned, and the matrix is refreshed last so
    // that it sees this frame's inverse.
    UpdateTracker(AreaTracker(a), dt);
    RefreshWorldToArea(a);
}

void ShiftParticleArea(std::uint8_t* a, const float* by) {
    const std::uint8_t* t = AreaTracker(a);
    // A slot of 0 or more means the area follows a source; only with both slots negative is the
    // placement moved.
    if (EffectI32(t + tracker::kSlotA) >= 0 || EffectI32(t + tracker::kSlotB) >= 0) return;
    // Points are rows (p P): the shifted area reads (p - by) P, so the translation row
    // loses by P.
    Matrix44 placement = LoadMatrix(a + area::kPlacement);
    // With a placement that scales by 2 and a shift of (3,0,0), the translation's x loses 6, so
    // the point (3,0,0) now maps to 3*2-6 = 0, where the origin mapped before.
    for (int c = 0; c < 4; ++c)
        placement.m[3][c] -= by[0] * placement.m[0][c] + by[1] * placement.m[1][c] + by[2] * placement.m[2][c];
    StoreMatrix(a + area::kPlacement, placement);
    RefreshWorldToArea(a);
}

void TestParticleArea(std::uint8_t* a, std::uint8_t* element, std::uint8_t* particle) {
    // With mask 3 a counter running 0, 1, 2, 3, 4 is tested at 0 and 4 only. The counter advances
    // on skipped calls too, and different starting values put particles on different frames. Mask
    // 0 tests on every call and never touches the counter.
    if (const std::uint32_t mask = EffectU32(a + area::kMask)) {
        std::uint8_t* counter = particle + ElementAttributeOffset(element, kCounterAttribute);
        const std::uint32_t c = EffectU32(counter);
        SetEffectU32(counter, c + 1);
        if ((c & mask) != 0) return;
    }
    Vector4 position;
    std::memcpy(&position, Position(element, particle), 16);
    const Matrix44 w = LoadMatrix(a + area::kWorldToArea);
    Vector4 local;
    Vector4Transform(&local, &w, &position);
    // The kind is not range-checked here; VerifyParticleArea has bounded it.
    ParticleAreaOpTable[GetParticleAreaKind(a)](a, element, particle, &local.x);
}

bool TestFlagBits(std::uint16_t value, std::uint16_t bits) { return (value & bits) != 0; }
std::uint16_t SetFlagBits(std::uint16_t value, std::uint16_t bits, bool on) {
    return static_cast<std::uint16_t>(on ? (value | bits) : (value & ~bits));
}
void SetParticleFlagA(std::uint8_t* particle, bool on) {
    ParticleLinks(particle)->state = SetFlagBits(ParticleLinks(particle)->state, 1, on);
}
void ClearParticleFlagA(std::uint8_t* particle) { SetParticleFlagA(particle, false); }

bool VerifyParticleArea(const std::uint8_t* a, const std::uint8_t* element, const std::uint8_t* begin,
                        const std::uint8_t* end, std::uint32_t particleSize) {
    // The pointer comparisons come first so that the distance cast to unsigned cannot be a
    // negative one turned huge.
    if (a < begin || a > end || static_cast<std::uint64_t>(end - a) < kAreaRecordBytes + 80) return false;
    const std::int32_t kind = GetParticleAreaKind(a);
    if (kind < 0 || kind >= kParticleAreaKindCount) return false;
    if (!VerifyTransformTracker(a + area::kTracker)) return false;
    const std::uint8_t* shape = a + area::kShape;
    if (!VerifyEmitterShape(shape, begin, end) || EffectI32(shape + shape::kKind) == TextureSource) return false;
    // The area's size word must cover its fixed part and the shape behind it. The sum is taken in
    // 64 bits: in 32 bits a shape size of 0xFFFFFFFF plus 384 would wrap to 383 and pass.
    if (EffectU32(a) < kAreaRecordBytes + std::uint64_t{EffectU32(shape)}) return false;
    // Written attributes (the wrapped position, the counter) keep off the engine's
    // pointers (parent link, proxy).
    auto carries = [&](std::uint32_t id, std::uint32_t width) {
        const std::int32_t offset = ElementAttributeOffset(element, id);
        if (offset < 0 || static_cast<std::uint64_t>(offset) + width > particleSize) return false;
        for (const std::uint32_t pointer : {27u, 58u}) {
            const std::int32_t p = ElementAttributeOffset(element, pointer);
            // Two half-open ranges overlap when each begins before the other ends. A position at
            // 16 to 32 collides with a pointer at 24 but not with one at 32; a pointer the element
            // does not carry has a negative offset and is skipped.
            if (p >= 0 && offset < p + 8 && p < offset + static_cast<std::int32_t>(width)) return false;
        }
        return true;
    };
    if (!carries(kPositionAttribute, 16)) return false;
    // TestParticleArea touches the counter only when the mask is set, so only then is it required.
    if (EffectU32(a + area::kMask) != 0 && !carries(kCounterAttribute, 4)) return false;
    return true;
}

void ClearParticleAreaRuntime(std::uint8_t* a) {
    ClearEmitterShapeRuntime(a + area::kShape);
    std::memset(a + area::kTracker + tracker::kSourceA, 0, 16);
}

} // namespace fzgl
