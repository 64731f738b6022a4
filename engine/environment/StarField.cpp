/*
 * Reads a star file into a vertex stream and owns what a draw of it needs. Create places the
 * object in allocator memory and lets Load check the header, fill the stream and take its
 * references; if Load fails, Release tears down whatever was made so far. The twinkle phase moves
 * on through Advance. The two free functions at the end supply the planet constants and the
 * rotation that Load uses for the starting orientation.
 */
#include "engine/environment/StarField.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"

#include <new>

namespace fzgl {

namespace {

// Direction (three floats), point value (one float) and colour (four bytes).
constexpr S_VERTEX_ELEMENT kStarVertexElements[3] = {
    {0, 0, 2, 0, 0, 0}, {0, 12, 0, 0, 4, 0}, {0, 16, 13, 0, 10, 0}};

// Compares exactly four bytes, so the file's tag needs no terminating zero.
bool StarHeaderTagIs(const std::uint8_t* at, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (at[i] != static_cast<std::uint8_t>(tag[i])) return false;
    return true;
}

} // namespace

CStarField* CStarField::Create(IInputStream* stream, std::uint64_t streamBytes, CDX11TexContext* starTexture,
                               CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    if (!allocator || !device || !stream) return nullptr;
    void* block = allocator->AllocAligned(sizeof(CStarField), alignof(CStarField),
                                          S_ALLOC_INFO{kStarFieldAllocTag, 0, 0});
    if (!block) return nullptr;
    CStarField* field = new (block) CStarField();
    field->m_allocator = allocator;
    if (!field->Load(stream, streamBytes, starTexture, device)) {
        // The count starts at 1, so this one call frees the block; members Load did not reach are
        // still null and are skipped.
        field->Release();
        return nullptr;
    }
    return field;
}

bool CStarField::Load(IInputStream* stream, std::uint64_t streamBytes, CDX11TexContext* starTexture,
                      CDX11GraphicsDevice* device) {
    std::uint8_t header[kStarFileHeaderBytes];
    if (streamBytes < kStarFileHeaderBytes || stream->Read(header, 0, sizeof header) != sizeof header) return false;
    if (!StarHeaderTagIs(header, "_DVS") || !StarHeaderTagIs(header + 4, "1000")) return false;
    const std::uint32_t count = static_cast<std::uint32_t>(header[8]) | static_cast<std::uint32_t>(header[9]) << 8 |
                                static_cast<std::uint32_t>(header[10]) << 16 |
                                static_cast<std::uint32_t>(header[11]) << 24;
    // 64-bit: a count of 214,748,365 or more wraps a 32-bit product into a small stream
    // that a draw of `count` points would then read past.
    const std::uint64_t bodyBytes = std::uint64_t{count} * kStarVertexBytes;
    // The subtraction cannot wrap, because streams shorter than the header were refused above. A
    // count of 100 needs 2000 body bytes, so at least 2016 in all.
    if (count == 0 || bodyBytes > streamBytes - kStarFileHeaderBytes) return false;

    m_stream = device->CreateVertexStream(nullptr, bodyBytes, 0);
    if (!m_stream) return false;
    void* data = nullptr;
    m_stream->LockAll(&data, 1);
    if (!data) return false;
    const bool whole = stream->Read(data, 0, bodyBytes) == bodyBytes;
    // Unlocked before the result is tested, so a short read does not leave the stream locked.
    m_stream->Unlock();
    if (!whole) return false;

    m_declaration = device->CreateVertexDeclaration(kStarVertexElements, 3);
    if (!m_declaration) return false;
    if (starTexture) {
        AddRefLocked(starTexture);
        m_texture = starTexture;
    }
    // Set only once everything else exists; the star shader draws nothing for a count of 0.
    m_count = count;
    ComputeSkyRotation(&m_orientation, 0.0f, 0.0f, 0.0f);
    return true;
}

void CStarField::Release() {
    if (m_refCount == 0 || --m_refCount != 0) return;
    if (m_texture) ReleaseRefLocked(m_texture);
    if (m_declaration) ReleaseRefLocked(m_declaration);
    if (m_stream) ReleaseRefLocked(m_stream);
    m_texture = nullptr;
    m_declaration = nullptr;
    m_stream = nullptr;
    m_count = 0;
    // Copied out first, because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CStarField();
    allocator->Free(this);
}

void CStarField::Advance(float dt) {
    m_phase += dt * m_phaseSpeed;
    // One subtraction is enough while a step stays below 1. At the default speed of 0.5 the phase
    // wraps once for every 2 units of dt.
    if (m_phase >= 1.0f) m_phase -= 1.0f;
}

void CStarField::ComposeTransform(Matrix44* out, const Matrix44& rotation, const Vector4& position) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = rotation.m[r][c];
    out->m[3][0] = position.x;
    out->m[3][1] = position.y;
    out->m[3][2] = position.z;
    out->m[3][3] = position.w;
}

void PlanetConstants(Vector4* out, float radius, float height, float eyeHeight) {
    const float a = radius + eyeHeight;
    // a + b is the shell's radius, so 2ab + b^2 equals (a + b)^2 - a^2. Summing it this way avoids
    // subtracting two huge, nearly equal squares, which would lose most of a float's digits.
    const float b = height - eyeHeight;
    *out = Vector4{-a, a * a, 2.0f * a * b + b * b, 0.0f};
}

void ComputeSkyRotation(Matrix44* out, float latitude, float hour, float dayFraction) {
    const float f = dayFraction > 0.5f ? dayFraction - 1.0f : dayFraction;
    const float tilt[3] = {-(mathconst::kHalfPi - latitude), 0.0f, 0.0f};
    // Hour 9.7 at fraction 0 gives no turn, and each hour adds 30 degrees. A fraction of 0.75
    // becomes f = -0.25 and turns by +90 degrees. The zeros Load passes give 291 degrees.
    const float degrees = -(f * 2.0f * 180.0f + (hour - 9.7f) * 30.0f);
    const float turn[3] = {0.0f, degrees * (mathconst::kPi / 180.0f), 0.0f};
    Matrix44 r1, r2;
    Matrix44FromEuler(&r1, tilt);
    Matrix44FromEuler(&r2, turn);
    Matrix44Multiply3x3(out, &r2, &r1);
}

} // namespace fzgl
