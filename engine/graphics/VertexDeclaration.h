#pragma once
// Shared vertex declarations (8 bytes per element) and the input-layout sets that
// vertex shaders of one input signature share, with their per-declaration layouts.
#include "engine/core/Resource.h"
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace plat {
struct ShaderReflection;
}

namespace fzgl {

class IMemoryAllocator;

struct S_VERTEX_ELEMENT {
    std::int16_t stream;
    std::int16_t offset;
    std::uint8_t type;   // element-type table index
    std::uint8_t method; // carried and hashed only
    std::uint8_t usage;  // semantic table index
    std::uint8_t usageIndex;
};

constexpr std::uint32_t kMaxVertexElements = 32;
// Usage number of a semantic no element can feed.
constexpr std::uint32_t kNoVertexUsage = 14;

std::uint32_t HashVertexElements(const S_VERTEX_ELEMENT* elements, std::uint32_t count);
std::uint32_t UsageFromSemanticName(const char* name, std::uint32_t column);
// Column 0: the names declarations feed; column 1: the names shaders write.
const char* VertexSemanticName(std::uint32_t usage, std::uint32_t column = 0);
plat::GpuFormat VertexElementFormat(std::uint32_t type);

class CDX11VertexDeclaration final : public CSafeResource {
public:
    // Unlinks itself from the device and every input-layout set, then is freed.
    void Destroy() override;
    std::uint32_t GetElements(S_VERTEX_ELEMENT* destination) const;

    CDX11VertexDeclaration* m_next = nullptr;
    // Times a creator took it back at count 0 while a destroy was on its way (under the
    // device's list lock): that many destroys must not free it.
    std::uint32_t m_revivals = 0;
    std::uint32_t m_hash = 0;
    std::uint32_t m_streamCount = 0;
    std::uint8_t m_streams[kMaxVertexElements] = {};
    std::uint32_t m_elementCount = 0;
    S_VERTEX_ELEMENT m_elements[kMaxVertexElements] = {};
};

// One input parameter of a vertex shader: usage, semantic index, system value,
// register, component type, mask, read-write mask and a zero byte.
struct S_INPUT_SIGNATURE_RECORD {
    std::uint8_t bytes[8];
    bool operator==(const S_INPUT_SIGNATURE_RECORD& other) const;
};
S_INPUT_SIGNATURE_RECORD InputRecordOf(const char* semanticName, std::uint32_t semanticIndex,
                                       std::uint32_t systemValue, std::uint32_t reg, std::uint32_t componentType,
                                       std::uint32_t mask, std::uint32_t readWriteMask);

// Built layouts of one declaration, one node per slot number used.
struct S_LAYOUT_SLOT {
    S_LAYOUT_SLOT* next;
    std::uint32_t slot;
    plat::GpuInputLayout* layout;
};
struct S_LAYOUT_ENTRY {
    S_LAYOUT_ENTRY* next;
    const CDX11VertexDeclaration* declaration;
    S_LAYOUT_SLOT* slots;
};

class CDX11InputLayoutSet final : public CResource {
public:
    ~CDX11InputLayoutSet() override;
    // Unlinks itself from the device's list, then is freed.
    void Destroy() override;

    // Whether the shader's inputs are this set's records in any order.
    bool MatchesSignature(const plat::ShaderReflection& reflection) const;
    // The layout for the declaration with per-slot values (1 per vertex, 0 per instance,
    // indexed by stream number), built on first use; null when building fails.
    plat::GpuInputLayout* GetInputLayout(const CDX11VertexDeclaration* declaration, const std::uint32_t* perSlot,
                                         const void* shaderBytes, std::size_t shaderSize);
    bool RemoveDeclaration(const CDX11VertexDeclaration* declaration);

private:
    plat::GpuInputLayout* FindOrBuildLayout(const CDX11VertexDeclaration* declaration, std::uint32_t slotNumber,
                                            const std::uint32_t* perSlot, const void* shaderBytes,
                                            std::size_t shaderSize);

public:

    // Layouts found lately, by (declaration, slot number) hashed: draws that change
    // declaration or shader ask again and again for the same few.
    struct S_RECENT_LAYOUT {
        const CDX11VertexDeclaration* declaration;
        std::uint32_t slot;
        plat::GpuInputLayout* layout;
    };
    static constexpr std::uint32_t kRecentLayouts = 256;

    CDX11InputLayoutSet* m_next = nullptr;
    std::uint32_t m_revivals = 0; // as for declarations
    S_RECENT_LAYOUT m_recent[kRecentLayouts] = {};
    IMemoryAllocator* m_allocator = nullptr;
    S_LAYOUT_ENTRY* m_entries = nullptr;
    std::uint32_t m_inputCount = 0;
    S_INPUT_SIGNATURE_RECORD* m_inputs = nullptr;
};

} // namespace fzgl
