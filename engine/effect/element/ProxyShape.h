#pragma once
// Proxy shapes: what a particle's proxy looks like around it (an oriented box, a sphere,
// two axial shapes, or a thickness only that the GPU depth collision reads). A shape is a
// record inside the element's proxy description; the proxy service outside the engine
// makes the proxies from its data. Records are read and written through byte copies.
#include <cstdint>

struct Matrix44;

namespace fzgl {

enum ProxyShapeKind : std::int32_t { ProxyBox, ProxySphere, ProxyAxialA, ProxyAxialB, ProxyThickness };
inline constexpr std::int32_t kProxyShapeKindCount = 5;
inline constexpr std::uint32_t kProxyShapeBytes[kProxyShapeKindCount] = {96, 48, 64, 64, 24};

// The service that keeps the proxies outside the engine (the collision side of the game).
// Nothing in the game installs one yet; without it no proxy is made.
class IParticleProxyService {
public:
    virtual ~IParticleProxyService() = default;
    // From the shape's data (the bytes 16 on of its record); 0 when none is made. A
    // handle carries in its byte 7 the particle manager table index it is made for
    // (GetParticleManagerIndex), so that it leads back to its element.
    virtual std::uint64_t CreateBoxProxy(const std::uint8_t* data, std::uint32_t managerIndex) = 0;
    virtual std::uint64_t CreateSphereProxy(const std::uint8_t* data, std::uint32_t managerIndex) = 0;
    virtual std::uint64_t CreateAxialProxyA(const std::uint8_t* data, std::uint32_t managerIndex) = 0;
    virtual std::uint64_t CreateAxialProxyB(const std::uint8_t* data, std::uint32_t managerIndex) = 0;
    virtual void FreeProxy(std::uint64_t handle) = 0;
    virtual void RegisterProxy(std::uint64_t handle, std::uint64_t paramA, std::uint64_t paramB, std::uint8_t* particle) = 0;
    virtual void SetProxyPosition(std::uint64_t handle, const float* position) = 0;
    virtual void SetProxyTransform(std::uint64_t handle, const float* translation, const float* rotation) = 0;
};
// The process-wide service (null: none). The installer keeps it alive while effects run.
void SetParticleProxyService(IParticleProxyService* service);
IParticleProxyService* GetParticleProxyService();

struct ProxyShapeOps {
    std::uint32_t (*getSizeCount)(const std::uint8_t* shape);
    float (*getSize)(const std::uint8_t* shape, std::int32_t i);
    void (*getLocalMatrix)(const std::uint8_t* shape, Matrix44* out);
    void (*setFromMatrix)(std::uint8_t* shape, const Matrix44* m);
    std::uint64_t (*createProxy)(const std::uint8_t* shape, std::uint32_t managerIndex);
};
extern const ProxyShapeOps ProxyShapeOpTable[kProxyShapeKindCount];

// Writes the kind's size, kind, bound operations and defaults into `shape` (at least
// kProxyShapeBytes[kind] bytes).
void ConstructProxyShape(std::uint8_t* shape, ProxyShapeKind kind);
// Stores the kind's entry as the record's operation pointer (the element's reset).
void BindShape(std::uint8_t* shape);

// Dispatch by the record's kind (a pointer from the file is never called through).
std::uint32_t GetProxyShapeSizeCount(const std::uint8_t* shape);
float GetProxyShapeSize(const std::uint8_t* shape, std::int32_t i);
void GetProxyShapeLocalMatrix(const std::uint8_t* shape, Matrix44* out);
void SetProxyShapeFromMatrix(std::uint8_t* shape, const Matrix44* m);
std::uint64_t CreateProxyShapeProxy(const std::uint8_t* shape, std::uint32_t managerIndex);

// Load check: a kind in the table and a record of its size inside `bytes`.
bool VerifyProxyShape(const std::uint8_t* shape, std::uint64_t bytes);

} // namespace fzgl
