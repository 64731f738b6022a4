#pragma once
// What the stage's environment draws share: a shader seen by a view's camera (each shader
// keeps its own state manager), a shader of a class made from a library's bytes, and a
// texture list from a texture container's bytes.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
} // namespace fzgl

namespace stage_env {

inline void UseCamera(fzgl::CShader* shader, const fzgl::S_CAMERA& camera) {
    if (shader == nullptr || shader->m_stateManager == nullptr) return;
    shader->m_stateManager->m_defaultCamera = camera;
    fzgl::SetConstantMatrixIfChanged(shader->m_stateManager->Set(fzgl::kSetTransform), fzgl::kW2P, camera.viewProjection);
}

// The library file read from `stream` (which then stands after it) made into a shader of
// class T over the device; null when the file does not read or the shader cannot be made.
template <class T>
T* MakeShader(fzgl::IInputStream* stream, fzgl::CDX11GraphicsDevice* device, fzgl::IMemoryAllocator* heap) {
    fzgl::CShaderFile* file = fzgl::CShaderFile::CreateFromStream(stream, heap, heap);
    if (file == nullptr) return nullptr;
    fzgl::S_SHADER_FACTORY_ARGS args;
    args.context = device;
    args.file = file;
    args.table = &T::ConstantTable();
    args.createPrograms = true;
    fzgl::CShader* shader = fzgl::CreateShaderFromFile<T>(args);
    file->Release();
    return static_cast<T*>(shader);
}

template <class T>
T* MakeShader(const std::uint8_t* bytes, std::uint32_t size, fzgl::CDX11GraphicsDevice* device,
              fzgl::IMemoryAllocator* heap) {
    if (bytes == nullptr || size == 0) return nullptr;
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(bytes, 0, size)) return nullptr;
    return MakeShader<T>(&stream, device, heap);
}

fzgl::CDX11TexContext* MakeTextures(const std::uint8_t* bytes, std::uint32_t size, fzgl::CDX11GraphicsDevice* device);

} // namespace stage_env
