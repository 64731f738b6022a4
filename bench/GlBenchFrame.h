/*
 * Builds a whole GL drawing setup in the constructor, which stops at the first missing piece and
 * leaves Ok() false instead of throwing. Callers test Ok() first, then record through Gfx() and
 * call SubmitAndWait() for each frame. Shader files come from the folder OVT_ENGINE_SHADERS names,
 * and the whole header is empty unless OVT_BENCH_GL is defined. The destructor also has to cope
 * with a half-built object.
 */
#pragma once
// A graphics device over the GL backend (llvmpipe in CI) with a back buffer of the given
// size and the built-in 2D programs, for benchmarks that time whole frames on the GPU:
// record, hand over, replay and wait for the backend to drain.
#ifdef OVT_BENCH_GL
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/gl/GlBackend.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace benchgl {

class GlBenchFrame {
public:
    GlBenchFrame(std::uint32_t width, std::uint32_t height) : m_width(width), m_height(height) {
        std::string why;
        m_backend = plat::GlBackend::Create(&why);
        if (!m_backend) return;
        // A member, not a local, because the device is given its address; it is declared before
        // m_device and so outlives it.
        m_options = plat::GpuDeviceOptions{m_backend.get(), false};
        m_device = std::make_unique<gfxbench::GfxBenchDevice>(&m_options);
        fzgl::CDX11GraphicsDevice* gfx = m_device->gfx;
        if (!gfx) return;
        MakeTarget(m_back, false);
        MakeTarget(m_depth, true);
        if (!m_back.m_resource || !m_depth.m_resource) return;
        gfx->SetBackBufferSurfaces(&m_back, &m_depth);
        auto* vs = Program(&fzgl::CDX11GraphicsDevice::CreateVertexShader, "Draw2D.vs.cso");
        // Slot 5 has no program: the loop skips it and its null is copied into the contexts, while
        // a named program that cannot be made ends the setup.
        const char* pixel[7] = {"Draw2DColor.ps.cso",   "Draw2DGlyph.ps.cso",    "Draw2DTextureAlpha.ps.cso",
                                "Draw2DTexture.ps.cso", "Draw2DModulate.ps.cso", nullptr,
                                "Draw2DArraySlice.ps.cso"};
        fzgl::CDX11HLPixelShader* ps[7] = {};
        for (int i = 0; i < 7; ++i) {
            if (pixel[i] && !(ps[i] = Program(&fzgl::CDX11GraphicsDevice::CreatePixelShader, pixel[i]))) return;
        }
        const fzgl::S_VERTEX_ELEMENT elements[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
        m_declaration = gfx->CreateVertexDeclaration(elements, 3);
        if (!vs || !m_declaration) return;
        // The device's own context and its first replay context both get the 2D programs. The cast
        // gives the two list entries one type, which the braced list needs.
        for (fzgl::CDX11GraphicsContext* c : {static_cast<fzgl::CDX11GraphicsContext*>(gfx), gfx->m_replay[0]}) {
            c->m_defaultVertexShader2D = vs;
            std::memcpy(c->m_pixelShaders2D, ps, sizeof(ps));
            c->m_inputLayout2D = m_declaration;
        }
        m_ok = true;
    }
    // Runs after an early return in the constructor too, so each piece is tested before it is
    // released.
    ~GlBenchFrame() {
        if (!m_device) return;
        // The device lets go of the surfaces' addresses before they are destroyed below.
        if (m_device->gfx) m_device->gfx->SetBackBufferSurfaces(nullptr, nullptr);
        for (fzgl::CResource* p : m_programs) fzgl::ReleaseRefLocked(p);
        if (m_declaration) fzgl::ReleaseRefLocked(m_declaration);
        // The surfaces give their platform objects back before the device goes.
        m_back.~CDX11Surface();
        // An empty surface is built in place because the member's own destructor runs again when
        // this one ends.
        new (&m_back) fzgl::CDX11Surface;
        m_depth.~CDX11Surface();
        new (&m_depth) fzgl::CDX11Surface;
        if (m_backend) m_backend->Drain();
        m_device.reset();
    }
    // The device holds pointers to m_back and m_depth, so the object must stay where it was built.
    GlBenchFrame(const GlBenchFrame&) = delete;
    GlBenchFrame& operator=(const GlBenchFrame&) = delete;

    bool Ok() const { return m_ok; }
    fzgl::CDX11GraphicsDevice* Gfx() const { return m_device ? m_device->gfx : nullptr; }
    // Hands the recorded frame over and waits until the GL thread has drawn it.
    void SubmitAndWait() {
        // Needs Ok() to be true, as neither the device nor the backend is tested here.
        Gfx()->SubmitFrame(nullptr);
        m_backend->Drain();
    }
    // A program the engine's build wrote (OVT_ENGINE_SHADERS).
    static std::vector<std::uint8_t> EngineProgram(const char* name) {
        // A file that cannot be opened yields an empty vector, which Program turns into null.
        std::ifstream in(std::string(OVT_ENGINE_SHADERS) + "/" + name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    template <class T>
    T* Program(T* (fzgl::CDX11GraphicsDevice::*create)(const void*, std::size_t), const char* file) {
        const std::vector<std::uint8_t> bytes = EngineProgram(file);
        T* shader = bytes.empty() ? nullptr : (Gfx()->*create)(bytes.data(), bytes.size());
        // Listed at once, so that programs made before a later failure are still released.
        if (shader) m_programs.push_back(shader);
        return shader;
    }
    void MakeTarget(fzgl::CDX11Surface& surface, bool depth) {
        const plat::GpuTexture2DDesc desc{m_width, m_height, 1, 1,
                                          depth ? plat::GpuFormat::D24UnormS8Uint : plat::GpuFormat::R8G8B8A8Unorm,
                                          {1, 0}, plat::kUsageDefault,
                                          depth ? plat::kBindDepthStencil : plat::kBindRenderTarget, 0, 0};
        plat::GpuTexture2D* texture = nullptr;
        if (plat::GpuFailed(m_device->gpu->CreateTexture2D(desc, nullptr, &texture))) return;
        plat::GpuView* view = nullptr;
        if (depth) {
            plat::GpuDepthView* v = nullptr;
            m_device->gpu->CreateDepthView(texture, nullptr, &v);
            view = v;
        } else {
            plat::GpuTargetView* v = nullptr;
            m_device->gpu->CreateTargetView(texture, nullptr, &v);
            view = v;
        }
        // Without a view the surface stays unset, and the constructor sees that by its m_resource.
        if (view) {
            surface.Set(texture, view, m_width, m_height, depth ? 5 : 0, 0);
            surface.m_refCount = 1;
            view->Release();
        }
        texture->Release();
    }

    std::uint32_t m_width, m_height;
    // Declared before m_device, so the backend is destroyed after the device that uses it.
    std::unique_ptr<plat::GlBackend> m_backend;
    plat::GpuDeviceOptions m_options{};
    std::unique_ptr<gfxbench::GfxBenchDevice> m_device;
    fzgl::CDX11Surface m_back, m_depth;
    std::vector<fzgl::CResource*> m_programs;
    fzgl::CDX11VertexDeclaration* m_declaration = nullptr;
    bool m_ok = false;
};

}  // namespace benchgl
#endif
