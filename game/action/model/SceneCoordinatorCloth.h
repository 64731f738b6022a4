#pragma once
// Drawing the actors' display lists: the list drawer, which begins a shader once per
// run of entries that share it and records every render state only when the context's
// cache holds another value, and the actors' list coordinator, which draws a list's
// opaque then translucent range with the states each range needs.
#include "game/action/model/PrimSetDisplayList.h"

#include <cstdint>

namespace fzgl {
class CShader;
class CDX11SynergisticGraphicsContext;
class CScene;
class CSceneContext;
} // namespace fzgl

// The scene as the list drawer reads it: the context, the shader slot table (the 256
// slots and an override entry), the table's stride and offset (1 and 0; 0 and 256 draw
// everything with the override), the current shader and the saved cull mode.
struct SPrimSetScene {
    static constexpr std::uint32_t kShaderEntries = 257;
    fzgl::CDX11SynergisticGraphicsContext* context = nullptr;
    fzgl::CShader* const* shaders = nullptr;
    std::uint32_t stride = 1;
    std::uint32_t offset = 0;
    fzgl::CShader* current = nullptr;
    std::uint32_t savedCullMode = 0;
    // Set by a begin with an override shader: the draw state's colour stays untouched.
    bool noColourChange = false;
    // Set by the same begin: the draw flags' shadow sampling mode (bits 0-3) stays the
    // state manager's.
    bool noStateChange = false;
    // The table the alternate passes read in place of `shaders` (null: they draw nothing).
    fzgl::CShader* const* alternateShaders = nullptr;
    // The engine scene an entry's object switches to its own light set in, and the set
    // it falls back to for an object without one (no scene: no switch).
    fzgl::CScene* lightScene = nullptr;
    fzgl::CSceneContext* defaultContext = nullptr;
    // Set by a pass whose light set holds for every mesh.
    bool noContextChange = false;
    // The view draws fogged: an entry without its no-fog flag (bit 4) takes the fog.
    bool fog = true;
};

// Filled while a list draws; State is the draw state of the entries' model kind.
template <class State>
struct SPrimSetDrawWorkOf {
    const fzgl::S_MODEL_MESH* mesh = nullptr;
    const State* state = nullptr;
    const State* previousState = nullptr;
    // 0 opaque, 1 translucent.
    std::uint32_t passKind = 0;
    // The entry's colour the mesh draw tints its submeshes' material colours by; null
    // where the scene keeps the colour fixed.
    const Vector4* materialTint = nullptr;
};
using SPrimSetDrawWork = SPrimSetDrawWorkOf<SPrimSetDrawState>;

// The shader an entry draws with: null past the table or for an empty slot.
fzgl::CShader* PrimSetShaderOf(const SPrimSetScene& scene, const SPrimSetEntry& entry);
// Makes the shader the scene's current one: the old one ended, the new one begun. True
// when it already was current or is null, else its Begin's answer (it stays current
// either way).
bool SwitchCurrentShader(SPrimSetScene& scene, fzgl::CShader* shader);
void DrawPrimitiveSetList(SPrimSetScene& scene, std::uint32_t count, const SPrimSetEntry* entries,
                          SPrimSetDrawWork& work, bool reversed);
void SetupPrimitiveSetDraw(SPrimSetScene& scene, const SPrimSetEntry& entry, SPrimSetDrawWork& work);
void DrawPrimitiveSet(const SPrimSetEntry& entry, SPrimSetDrawWork& work, fzgl::CDX11SynergisticGraphicsContext* context,
                      fzgl::CShader* shader);
// Every kind's per-entry states: the light set of the object (`own`, or the scene's
// default without one), the material colour (white without one), the fog (the scene's
// unless the draw flags' bit 4 turns it off) and the shadow sampling mode of bits 0-3,
// each handed to the state manager only when it holds another, and the cull mode, 1 for
// the pass kind's two-sided flag (0x20 opaque, 0x40 translucent), else the mesh's, else
// the one the list began with.
void PreparePrimSetStates(SPrimSetScene& scene, fzgl::CShader* shader, const fzgl::S_MODEL_MESH& mesh,
                          const Vector4* colour, std::uint16_t flags, std::uint32_t passKind,
                          fzgl::CSceneContext* own);
inline const SPrimSetDrawState* PrimSetDrawStateOf(const SPrimSetEntry& entry) { return entry.state; }

// The one list-drawing algorithm for every model kind: entries without a draw state
// skipped; a shader begun once per run of entries that share it and left current for
// the next list; its passes over the whole run, or per entry when the shader asks
// (option bit 0); the cull mode current at the start restored at the end. A kind gives
// PrimSetDrawStateOf, PrimSetShaderOf, SetupPrimitiveSetDraw and DrawPrimitiveSet for
// its entries. The body: game/action/model/PrimSetListDrawer.h.
template <class Entry, class Work>
void DrawPrimitiveSetList(SPrimSetScene& scene, std::uint32_t count, const Entry* entries, Work& work, bool reversed);

// Which of a list's ranges a pass draws, and how its translucent range is drawn: with
// blending or as the solid part its alpha test keeps, at the list's own alpha reference
// or at the one the pass set.
struct SPrimSetRangeSelection {
    bool opaque = true;
    bool translucent = true;
    bool blend = true;
    bool keepAlphaFunc = false;
};

// One view's display list with the way its two ranges draw.
class CSceneCoordinatorCloth {
public:
    CSceneCoordinatorCloth() = default;
    CPrimSetDisplayList& GetList() { return m_list; }
    const CPrimSetDisplayList& GetList() const { return m_list; }
    // The selected of the opaque then the translucent range; an empty range records
    // nothing.
    void Draw(SPrimSetScene& scene, const SPrimSetRangeSelection& selection = {});
    // The same over ranges copied out of the list (a frame's published copy).
    void DrawRanges(SPrimSetScene& scene, const SPrimSetEntry* opaque, std::uint32_t opaqueCount,
                    const SPrimSetEntry* translucent, std::uint32_t translucentCount,
                    const SPrimSetRangeSelection& selection = {}) const;

    bool m_alphaReference = true;
    bool m_translucentKeepsCulling = false;
    bool m_opaqueCullsBack = true;
    // {first entry, most entries} of each range.
    std::uint32_t m_opaqueWindow[2] = {0, 0xFFFFFFFFu};
    std::uint32_t m_translucentWindow[2] = {0, 0xFFFFFFFFu};

private:
    CPrimSetDisplayList m_list;
};
