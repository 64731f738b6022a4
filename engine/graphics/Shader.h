#pragma once
// Shader objects of the six stages. Each knows its constant buffers from the reflection
// of its container and answers constant handles by name; a few engine-reserved
// constants are hidden from ordinary lookups and their places kept by the object.
#include "engine/core/Resource.h"

#include <cstddef>
#include <cstdint>

namespace plat {
class GpuBuffer;
class GpuShader;
struct ShaderReflection;
} // namespace plat

namespace fzgl {

class CDX11InputLayoutSet;

// A constant handle: bits 28-31 bind slot, 16-27 element count, 0-15 byte offset;
// 0 means "not found". A count or offset too wide for its field has no handle.
std::uint32_t MakeConstantHandle(std::uint32_t slot, std::uint32_t offset, std::uint32_t count);
inline std::uint32_t ConstantHandleSlot(std::uint32_t handle) { return handle >> 28; }
inline std::uint32_t ConstantHandleCount(std::uint32_t handle) { return (handle >> 16) & 0xFFFu; }
inline std::uint32_t ConstantHandleOffset(std::uint32_t handle) { return handle & 0xFFFFu; }

// One constant buffer of a shader: the GPU buffer, its size (a multiple of 16), its bind
// slot (0-13) and the reflection's buffer it describes.
struct S_SHADER_CONSTANT_BUFFER {
    plat::GpuBuffer* buffer;
    std::uint32_t size;
    std::uint32_t slot;
    std::uint32_t reflectionIndex;
};

class CDX11ShaderConstTable : public CResource {
public:
    ~CDX11ShaderConstTable() override;
    // Runs the destructor and returns the block to the device's allocator.
    void Destroy() override;

    virtual std::uint32_t FindConstant(const char* name) const;
    // 0 when the name is one of the listed ones, else the plain lookup.
    std::uint32_t FindConstantExcept(const char* name, const char* const* except, std::uint32_t count) const;
    // The bind point of a sampler of that name.
    bool FindSampler(const char* name, std::uint32_t* slot) const;

    plat::ShaderReflection* m_reflection = nullptr;
    std::uint32_t m_constantBufferCount = 0;
    S_SHADER_CONSTANT_BUFFER* m_constantBuffers = nullptr;

protected:
    // The lookup without any class's hidden names.
    std::uint32_t FindConstantBase(const char* name) const;
};

class CDX11HLVertexShader final : public CDX11ShaderConstTable {
public:
    ~CDX11HLVertexShader() override;
    std::uint32_t FindConstant(const char* name) const override;
    plat::GpuShader* GetShader() const { return m_shader; }

    plat::GpuShader* m_shader = nullptr;
    // A copy of the bytecode, which input layouts are later made against.
    const std::uint8_t* m_bytecode = nullptr;
    std::size_t m_bytecodeSize = 0;
    CDX11InputLayoutSet* m_layoutSet = nullptr;
    std::uint32_t m_clipPlaneHandle = 0;
    std::uint32_t m_clipPlaneCount = 0;
};

class CDX11HLHullShader final : public CDX11ShaderConstTable {
public:
    ~CDX11HLHullShader() override;
    plat::GpuShader* GetShader() const { return m_shader; }

    plat::GpuShader* m_shader = nullptr;
    std::uint32_t m_controlPoints = 0;
};

class CDX11HLDomainShader final : public CDX11ShaderConstTable {
public:
    ~CDX11HLDomainShader() override;
    plat::GpuShader* GetShader() const { return m_shader; }

    plat::GpuShader* m_shader = nullptr;
};

class CDX11HLGeometryShader final : public CDX11ShaderConstTable {
public:
    ~CDX11HLGeometryShader() override;
    std::uint32_t FindConstant(const char* name) const override;
    plat::GpuShader* GetShader() const { return m_shader; }

    plat::GpuShader* m_shader = nullptr;
    std::uint32_t m_pointSizeHandle = 0;
    std::uint32_t m_pointScaleHandle = 0;
    std::uint32_t m_pointSpriteEnableHandle = 0;
};

class CDX11HLPixelShader final : public CDX11ShaderConstTable {
public:
    ~CDX11HLPixelShader() override;
    std::uint32_t FindConstant(const char* name) const override;
    plat::GpuShader* GetShader() const { return m_shader; }

    plat::GpuShader* m_shader = nullptr;
    std::uint32_t m_alphaTestHandle = 0;
};

class CDX11HLComputeShader final : public CDX11ShaderConstTable {
public:
    ~CDX11HLComputeShader() override;
    plat::GpuShader* GetShader() const { return m_shader; }

    plat::GpuShader* m_shader = nullptr;
};

// One stream-output element as shader libraries store it (8 bytes, the last two unread).
struct S_STREAM_OUT_ELEMENT {
    std::uint8_t stream;
    std::uint8_t semantic; // semantic table index (shader-side names)
    std::uint8_t semanticIndex;
    std::uint8_t startComponent;
    std::uint8_t componentCount;
    std::uint8_t outputSlot;
    std::uint8_t unused[2];
};

} // namespace fzgl
