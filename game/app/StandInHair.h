#pragma once
// The battle's hair: every unit body whose model object owns hair (each actor's object
// makes its own from its model's hair records) is simulated and tessellated every battle
// step, posed by its own joints, until the renderer simulates the captured records on the
// drawing side. The hair's tessellated shader (pass shader 32) is made here and kept
// beside the hair objects; the deferred frame's G-buffer pass draws the strands of the
// last step with it, and the shadow render system's cascade passes draw them through the
// hair's shadow form, so the strands cast the sun's shadow on the body and the ground.
#include "engine/math/MathTypes.h"
#include "game/render/TessellatedHairShader.h"

#include <cstdint>
#include <mutex>

namespace fzgl {
class CHairObject;
class CShader;
class CShadowMapper;
struct S_CAMERA;
} // namespace fzgl

class CStandInHair {
public:
    // Hair objects one step draws, over all bodies: those past it are simulated but not
    // drawn (logged once).
    static constexpr std::uint32_t kMaxHairs = 32;

    CStandInHair();
    ~CStandInHair();
    CStandInHair(const CStandInHair&) = delete;
    CStandInHair& operator=(const CStandInHair&) = delete;

    std::uint32_t CountSteps() const { return m_steps; }
    CTessellatedHairShader* GetHairShader() const { return m_shader; }
    // Step thread: each body of view 0 with hair of its own, one simulation and
    // tessellation step seen from `viewer` (its level of detail), kept for the draws.
    // Without a device nothing is done.
    void Step(float timeStep, const Vector4& viewer);
    // Step thread: view 0's eye as the viewer.
    void Step(float timeStep);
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
    // What the draw reads of the last step, written by the step under the lock. The
    // bodies' objects outlive a step's draws: the model system releases them frames
    // after they leave the frame list.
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
