#pragma once
// Turns a recorded effect frame into draw commands: an effect shader is begun for the
// view, the frame's entries are walked group by group and the shader's pass switched
// whenever the draw key changes, each entry handed to the pass's record writer. Every
// render state the walk changes is put back afterwards, each only where it differs.
#include "engine/effect/DefaultEffectShader.h"
#include "engine/effect/EffectShader.h"
#include "engine/graphics/TextureBinding.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11VertexDeclaration;
class CEffectContainer;
class CResource;
class CDX11VertexStream;
struct S_CAMERA;
struct S_EFFECT_FRAME;

// Keys 52-57 and 84-87 are the special keys the back group can be drawn with or
// without; keys from 58 are mesh instances, whose data are 64-byte instance records.
bool IsSpecialDrawKey(std::uint32_t key);
constexpr std::uint32_t kFirstMeshInstanceKey = 58;

class CEffectDrawContext {
public:
    CEffectDrawContext() = default;
    ~CEffectDrawContext() { Teardown(); }
    CEffectDrawContext(const CEffectDrawContext&) = delete;
    CEffectDrawContext& operator=(const CEffectDrawContext&) = delete;

    // The white texture, the two declarations of the 32-byte effect vertex and the
    // default shader's programs; false (with what was made released) when any fails.
    bool Init(CDX11GraphicsDevice* device);
    // Unbinds what of it is still bound and frees it; nothing when not initialised.
    void Teardown();

    // Draws a recorded frame (`shader` null: the default shader; `camera` null: the
    // frame's own). `drawState` is the list's draw-state record (its 14 blend words);
    // `backOption` 0 draws every back entry, 1 only the special keys, 2 the others.
    // False without a device or the frame's stream, touching nothing.
    bool DrawFrame(const S_EFFECT_FRAME& frame, IEffectShader* shader, const void* lights, const void* object,
                   const std::uint32_t* drawState, const S_CAMERA* camera, bool drawBackGroup, bool drawFrontGroup,
                   std::uint32_t backOption);

    // Draws the GPU elements of one container from the vertices their vertex pass wrote
    // into each element's work buffer: one indirect draw an element, through the
    // arguments behind its particle storage. The frame, shader, lights, object, draw
    // state and camera are DrawFrame's; `resource` is the object's texture context.
    bool DrawContainerGpu(CEffectContainer& container, CResource* resource, const S_EFFECT_FRAME& frame,
                          IEffectShader* shader, const void* lights, const void* object,
                          const std::uint32_t* drawState, const S_CAMERA* camera);

    CDX11GraphicsDevice* Device() const { return m_device; }
    CDX11DefaultEffectShader& DefaultShader() { return m_defaultShader; }
    // The draw state while a frame is drawn, else null.
    const std::uint32_t* CurrentDrawState() const { return m_drawState; }

private:
    // The draw state set and the shader begun for the frame's view.
    bool BeginShader(const S_EFFECT_FRAME& frame, IEffectShader* shader, const void* lights, const void* object,
                     const std::uint32_t* drawState, const S_CAMERA* camera);
    void DrawGpuElement(std::uint8_t* element, CResource* resource, IEffectShader* shader);
    void DrawGroup(const S_EFFECT_FRAME& frame, IEffectShader* shader, bool back, std::uint32_t backOption);

    CDX11GraphicsDevice* m_device = nullptr;
    S_TEXTURE_BINDING m_white;
    CDX11VertexDeclaration* m_declarations[2] = {};
    const std::uint32_t* m_drawState = nullptr;
    // What the shaders read: the context, the white texture and the frame's blend words.
    EffectDrawContext m_items{};
    CDX11DefaultEffectShader m_defaultShader;
};

} // namespace fzgl
