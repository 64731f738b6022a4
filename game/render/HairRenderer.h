#pragma once
// The units' hair on the drawing side: every drawn frame the renderer steps the hair the
// update side captured for that render buffer (each body's record holds the joints of the
// frame drawn, and the reset a re-placed unit asked for), one simulation and tessellation
// step each, and keeps the hair objects for the frame's draws. The hair's tessellated
// shader (pass shader 32) is made here; the G-buffer pass draws the strands with it, and
// the shadow render system's cascade passes draw them through the hair's shadow form, so
// the strands cast the sun's shadow on the body and the ground.
#include "engine/math/MathTypes.h"
#include "game/render/TessellatedHairShader.h"

#include <cstdint>
#include <mutex>

namespace fzgl {
class CDX11SynergisticGraphicsContext;
class CHairObject;
class CShader;
class CShadowMapper;
struct S_CAMERA;
} // namespace fzgl

class CHairRenderer {
public:
    // Hair objects one step draws, over all bodies: those past it are simulated but not
    // drawn (logged once).
    static constexpr std::uint32_t kMaxHairs = 32;

    CHairRenderer();
    ~CHairRenderer();
    CHairRenderer(const CHairRenderer&) = delete;
    CHairRenderer& operator=(const CHairRenderer&) = delete;

    std::uint32_t CountSteps() const;
    CTessellatedHairShader* GetHairShader() const { return m_shader; }
    // Drawing side, once a drawn frame before its shadow pass: the model system's hair
    // records of the draw buffer simulated and tessellated on `context` (a pending reset
    // first), each seen from the eye of its record's view, and their hair objects kept
    // for the frame's draws (a body not shown in the first view keeps none: the camera
    // hides the player's unit at its eyes, strands and all). Without a context or a model
    // system nothing is kept.
    void Step(fzgl::CDX11SynergisticGraphicsContext* context, const Vector4& viewer0, const Vector4& viewer1);
    // The bodies and hair objects of the last step, and the most bodies of one step.
    std::uint32_t CountBodies() const;
    std::uint32_t CountHairs() const;
    std::uint32_t GetMostBodies() const;
    // The hair objects of the last step, in body order (`index` < CountHairs()).
    const fzgl::CHairObject* GetHair(std::uint32_t index) const;
    // Main thread, inside the G-buffer pass: every hair of the last step seen by
    // `camera`, through the hair shader, receiving the sun's shadow from `receiver`'s
    // cascades (null: none). The patches drawn.
    std::uint32_t DrawGBuffer(const fzgl::S_CAMERA& camera, fzgl::CShadowMapper* receiver);
    // Main thread, inside a cascade pass of the sun's shadow (the pass's light transform
    // set): every hair of the last step through the hair's shadow form. The patches drawn.
    std::uint32_t DrawShadow(fzgl::CShader* shadowShader);

    // Totals since the hair was made: frames with hair drawn, strands and patches drawn.
    std::uint64_t GetDrawnFrames() const;
    std::uint64_t GetStrandsDrawn() const;
    std::uint64_t GetPatchesDrawn() const;
    std::uint64_t GetShadowPatchesDrawn() const;

private:
    struct SHairDraw {
        const fzgl::CHairObject* hair;
        S_HAIR_TESSELLATION tessellation;
    };

    CTessellatedHairShader* m_shader = nullptr;
    std::uint32_t m_steps = 0;
    bool m_overLogged = false;
    // What the draws read of the last step; read for the figures on other threads. The
    // bodies' objects outlive a step's draws: the model system releases them frames after
    // they leave the frame list.
    mutable std::mutex m_lock;
    SHairDraw m_draws[kMaxHairs];
    std::uint32_t m_drawCount = 0;
    std::uint32_t m_bodies = 0;
    std::uint32_t m_mostBodies = 0;
    std::uint64_t m_drawnFrames = 0;
    std::uint64_t m_strandsDrawn = 0;
    std::uint64_t m_patchesDrawn = 0;
    std::uint64_t m_shadowPatchesDrawn = 0;
};
