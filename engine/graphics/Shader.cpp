/*
 * Resolves constant and sampler names against a shader's reflection and tears shader objects down.
 * A constant lookup walks the object's constant buffers in order and packs the first match into a
 * handle; the vertex, geometry and pixel classes first turn away their reserved names. On
 * destruction the stage class lets go of its platform shader, then the base class releases the
 * buffers and deletes the reflection.
 */
#include "engine/graphics/Shader.h"

#include "engine/graphics/ObjectRelease.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/GpuResource.h"
#include "platform/gpu/ShaderReflection.h"

#include <cstring>

namespace fzgl {

namespace {

const char* const kShaderClipPlaneName[] = {"fsgClipPlane"};
const char* const kShaderPointNames[] = {"fzglPointSize", "fzglPointScale", "fzglPointSpriteEnable"};
const char* const kShaderAlphaTestName[] = {"vATest"};

bool ShaderNameListed(const char* name, const char* const* list, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (std::strcmp(name, list[i]) == 0) return true;
    return false;
}

} // namespace

// Slot 2, offset 0x40 and count 3 give 0x20030040. The lookup passes a count of at least 1, so
// even slot 0 at offset 0 yields 0x00010000 and stays distinct from the "not found" 0.
std::uint32_t MakeConstantHandle(std::uint32_t slot, std::uint32_t offset, std::uint32_t count) {
    // A wider value would spill into the slot or count field and name another constant.
    if (slot > 0xFu || count > 0xFFFu || offset > 0xFFFFu) return 0;
    return (slot << 12 | count) << 16 | offset;
}

CDX11ShaderConstTable::~CDX11ShaderConstTable() {
    // The entry array itself is not freed here: it lies in the same block as the object and goes
    // back with it.
    for (std::uint32_t k = 0; k < m_constantBufferCount; ++k) ReleaseGpuObject(m_constantBuffers[k].buffer);
    delete m_reflection;
    m_reflection = nullptr;
}

void CDX11ShaderConstTable::Destroy() { ReturnObjectToDevice<CDX11ShaderConstTable>(this); }

std::uint32_t CDX11ShaderConstTable::FindConstantBase(const char* name) const {
    if (!name || !m_reflection) return 0;
    for (std::uint32_t k = 0; k < m_constantBufferCount; ++k) {
        const S_SHADER_CONSTANT_BUFFER& entry = m_constantBuffers[k];
        const plat::ShaderVariable* variable = m_reflection->FindVariable(entry.reflectionIndex, name);
        if (!variable) continue;
        const plat::ShaderType* type = m_reflection->TypeOf(*variable);
        if (!type) continue;
        // A variable that is not an array reports 0 elements and counts as one.
        const std::uint32_t count = type->elements ? type->elements : 1u;
        // The first typed match ends the search, even if its values are too wide and the handle
        // comes out as 0.
        return MakeConstantHandle(entry.slot, variable->startOffset, count);
    }
    return 0;
}

std::uint32_t CDX11ShaderConstTable::FindConstant(const char* name) const { return FindConstantBase(name); }

std::uint32_t CDX11ShaderConstTable::FindConstantExcept(const char* name, const char* const* except,
                                                        std::uint32_t count) const {
    // With a count of 0 the list is not read and may be null; the factories use this to find the
    // reserved names.
    if (!name || ShaderNameListed(name, except, count)) return 0;
    return FindConstantBase(name);
}

bool CDX11ShaderConstTable::FindSampler(const char* name, std::uint32_t* slot) const {
    if (!name || !m_reflection) return false;
    const plat::ShaderResourceBinding* binding = m_reflection->FindResource(name);
    // Textures and buffers share the resource list with samplers, so a matching name of another
    // kind is a miss.
    if (!binding || binding->type != plat::kShaderInputSampler) return false;
    if (slot) *slot = binding->bindPoint;
    return true;
}

CDX11HLVertexShader::~CDX11HLVertexShader() {
    ReleaseGpuObject(m_shader);
    if (m_layoutSet) {
        CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
        // The set goes back through the device while one exists; after that the reference is
        // dropped directly.
        if (device) {
            device->ReleaseInputLayoutSet(m_layoutSet);
        } else {
            ReleaseRefLocked(m_layoutSet);
        }
    }
    m_layoutSet = nullptr;
}

std::uint32_t CDX11HLVertexShader::FindConstant(const char* name) const {
    return FindConstantExcept(name, kShaderClipPlaneName, 1);
}

CDX11HLHullShader::~CDX11HLHullShader() { ReleaseGpuObject(m_shader); }
CDX11HLDomainShader::~CDX11HLDomainShader() { ReleaseGpuObject(m_shader); }
CDX11HLComputeShader::~CDX11HLComputeShader() { ReleaseGpuObject(m_shader); }

CDX11HLGeometryShader::~CDX11HLGeometryShader() { ReleaseGpuObject(m_shader); }

std::uint32_t CDX11HLGeometryShader::FindConstant(const char* name) const {
    return FindConstantExcept(name, kShaderPointNames, 3);
}

CDX11HLPixelShader::~CDX11HLPixelShader() { ReleaseGpuObject(m_shader); }

std::uint32_t CDX11HLPixelShader::FindConstant(const char* name) const {
    return FindConstantExcept(name, kShaderAlphaTestName, 1);
}

} // namespace fzgl
