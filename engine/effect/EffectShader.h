#pragma once
// What the effect engine draws through: the shader interface, the draw context a
// shader records into and the draw items it is handed, one per draw of a pass.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
struct S_TEXTURE_BINDING;

struct EffectDrawContext {
    CDX11SynergisticGraphicsContext* context;
    // Bound where an item has no texture of its own.
    S_TEXTURE_BINDING* defaultTexture;
    std::uint32_t blendWords[8];
    // The draw state's second row, which some passes take their blend word from.
    std::uint32_t blendWords1[8];
};

struct EffectDrawItem {
    // Bits 0-2 topology, 3-5 blend index, 6-7 stencil mode, 8-19 texture index,
    // 20-31 the draw's count when the word is above 0xFFFFF (a direct draw).
    std::uint32_t word;
    // A direct draw's first vertex, else the byte offset into the argument buffer.
    std::uint32_t word1;
    CDX11TexContext* textures;
    std::uint8_t alphaReference;
    // A direct draw's vertices, else the buffer of an indirect draw's arguments.
    const void* vertices;

    std::uint32_t Topology() const { return word & 7u; }
    std::uint32_t BlendIndex() const { return (word >> 3) & 7u; }
    std::uint32_t StencilMode() const { return (word >> 6) & 3u; }
    std::uint32_t TextureIndex() const { return (word >> 8) & 0xFFFu; }
};

// The view a frame of effects is drawn for.
struct S_CAMERA;
struct S_EFFECT_SCENE {
    float transform[16];
    // The camera the transform was made from (null: none known); the library shader
    // derives its view constants from it.
    const S_CAMERA* camera = nullptr;
};

struct S_EFFECT_FOG {
    float color[4];
    std::uint32_t mode; // 0 none, 1 linear, 3 quadratic exponential, any other exponential
    float start;
    float end;
};

class IEffectShader;
using EffectRecordWriter = void (*)(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item);

class IEffectShader {
public:
    virtual bool Begin(const EffectDrawContext& draw, const S_EFFECT_SCENE& scene, const S_EFFECT_FOG& fog,
                       const void* lights, const void* object, std::uint32_t option) = 0;
    virtual void End(const EffectDrawContext& draw) = 0;
    virtual bool BeginPass(const EffectDrawContext& draw, std::uint32_t pass) = 0;
    virtual void EndPass(const EffectDrawContext& draw) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual ~IEffectShader() = default;
    virtual void RenewSceneCopy() {}

    // The pass's writer, called for every item of the pass.
    void DrawItem(const EffectDrawContext& draw, const EffectDrawItem& item) {
        if (m_drawItem) m_drawItem(this, draw, item);
    }

protected:
    EffectRecordWriter m_drawItem = nullptr;
};

// Records the item's draw and counts it against the context's kick countdown.
void DrawEffectItem(const EffectDrawItem& item, CDX11SynergisticGraphicsContext* context);
// Stencil mode 0 turns the stencil test off and draws as above. Mode 1 draws each
// pixel once per reference (the test passes where the stencil does not hold it yet
// and writes it) and answers the mask's next reference; modes 2 and 3 draw the item's
// quads twice, marking the stencil with the colour writes off, then drawing where it
// is marked, and keep the reference. Answers the reference for the next item.
std::uint32_t DrawEffectItemStencil(const EffectDrawItem& item, CDX11SynergisticGraphicsContext* context,
                                    std::uint32_t reference, std::uint32_t mask);

} // namespace fzgl
