#pragma once
// The star field behind the clouds: one point per star from a "_DVS" file, turned with
// the sky by its orientation and drawn by the star program on the far plane. A plain
// record with its own reference count; the stage makes two (one per buffer) at load.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;
class CDX11GraphicsDevice;
class CDX11TexContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;

constexpr std::uint32_t kStarFileHeaderBytes = 16;
constexpr std::uint32_t kStarVertexBytes = 20;
constexpr std::uint16_t kStarFieldAllocTag = 27;

class CStarField {
public:
    // Null when the allocator, device or stream is missing or the file does not load;
    // `streamBytes` is what the stream holds from its position, so that a star count
    // the file cannot back is refused before anything is made for it.
    static CStarField* Create(IInputStream* stream, std::uint64_t streamBytes, CDX11TexContext* starTexture,
                              CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    // Drops one reference; the last releases texture, declaration and stream.
    void Release();

    // phase += dt x speed, less 1 once when it reaches 1.
    void Advance(float dt);

    std::uint32_t GetCount() const { return m_count; }
    float GetScaleValue() const { return m_scaleValue; }

    // The rotation's first three rows with the position as fourth row.
    static void ComposeTransform(Matrix44* out, const Matrix44& rotation, const Vector4& position);

    Matrix44 m_orientation{};
    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_stream = nullptr;
    CDX11TexContext* m_texture = nullptr;
    std::uint32_t m_count = 0;
    float m_scaleValue = 1.0f;
    float m_phase = 0.0f;
    float m_phaseSpeed = 0.5f;
    float m_intensity = 1.0f;
    std::uint32_t m_refCount = 1;

private:
    bool Load(IInputStream* stream, std::uint64_t streamBytes, CDX11TexContext* starTexture,
              CDX11GraphicsDevice* device);
};

// The atmosphere's planet constants (-a, a^2, 2ab + b^2, 0), a = radius + eye height,
// b = height - eye height: the shell test of the sky, cloud and star programs.
void PlanetConstants(Vector4* out, float radius, float height, float eyeHeight);

// The sky's rotation for a latitude (radians), an hour and a day fraction: about x by
// -(pi/2 - latitude), then about y by -(f x 2 pi + (hour - 9.7) x pi/6), with f the day
// fraction less 1 above one half. The stars turn with it.
void ComputeSkyRotation(Matrix44* out, float latitude, float hour, float dayFraction);

} // namespace fzgl
