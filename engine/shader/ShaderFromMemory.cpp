#include "engine/shader/ShaderFromMemory.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/ShaderFile.h"

#include <atomic>
#include <cstring>

namespace fzgl {

namespace {

// Installed once at device set-up, read by whichever thread loads shaders.
std::atomic<ShaderBodyAllocatorSource> g_shaderBodyAllocatorSource{nullptr};

IMemoryAllocator* ShaderSystemAllocator() {
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

} // namespace

void SetShaderBodyAllocatorSource(ShaderBodyAllocatorSource source) {
    g_shaderBodyAllocatorSource.store(source, std::memory_order_release);
}

IMemoryAllocator* GetShaderBodyAllocator(bool createNow) {
    if (createNow) {
        if (ShaderBodyAllocatorSource source = g_shaderBodyAllocatorSource.load(std::memory_order_acquire)) {
            if (IMemoryAllocator* allocator = source()) return allocator;
        }
    }
    return ShaderSystemAllocator();
}

CShaderFile* OpenShaderLibraryFromMemory(const void* data, std::uint64_t size, bool createNow) {
    // The reader turns an older library into the current layout in memory, so the
    // magic that decides is the one in the caller's bytes.
    if (!data || size < 4 || std::memcmp(data, "_S2G", 4) != 0) return nullptr;
    CByteArrayInputStream stream;
    if (!stream.Attach(data, 0, size)) return nullptr;
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, ShaderSystemAllocator(), GetShaderBodyAllocator(createNow));
    stream.Close();
    return file;
}

CDX11SynergisticGraphicsContext* GetShaderFactoryContext() { return CDX11GraphicsDevice::GetInstance(); }

} // namespace fzgl
