#pragma once
// The battle's hair: until the game-side model object owns the hair of each actor's
// body, the battle frame makes the generated character's hair from its model
// package (body-model resource 0) on the graphics device, holds it to the first posed
// body of that model and simulates and tessellates it every battle step. The hair's
// tessellated shader (pass shader 32) is made with it and kept beside the hair objects,
// and the deferred frame's G-buffer pass draws the strands with it; the shadow render
// system's cascade passes draw them through the hair's shadow form, so the strands cast
// the sun's shadow on the body and the ground.
#include "engine/math/MathTypes.h"
#include "game/render/TessellatedHairShader.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CVeskMainModelObject;
namespace fzgl {
class CHairManager;
class CModelData;
class CModelObject;
class CShader;
class CShadowMapper;
struct S_CAMERA;
} // namespace fzgl

class CStandInHair {
public:
    static constexpr std::uint32_t kMaxHairs = 8;

    CStandInHair();
    ~CStandInHair();
    CStandInHair(const CStandInHair&) = delete;
    CStandInHair& operator=(const CStandInHair&) = delete;

    // The hair objects made (0 without a device, a package, or hair records).
    std::uint32_t CountHairObjects() const;
    std::uint32_t CountSteps() const { return m_steps; }
    CTessellatedHairShader* GetHairShader() const { return m_shader; }
    // Step thread: the hair follows the first posed body of its model (none: it stays
    // where it was and is not drawn), then one simulation and tessellation step.
    void Step(float timeStep);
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
    bool FollowBody();

    fzgl::CModelData* m_model = nullptr;
    std::unique_ptr<fzgl::CModelObject> m_object;
    std::unique_ptr<Matrix44[]> m_joints;
    std::uint32_t m_jointCount = 0;
    fzgl::CHairManager* m_hair = nullptr;
    CTessellatedHairShader* m_shader = nullptr;
    std::uint32_t m_steps = 0;
    // What the draw reads of the last step, written by the step under the lock.
    mutable std::mutex m_lock;
    S_HAIR_TESSELLATION m_draws[kMaxHairs];
    std::uint32_t m_drawCount = 0;
    std::uint64_t m_drawnFrames = 0;
    std::uint64_t m_strandsDrawn = 0;
    std::uint64_t m_patchesDrawn = 0;
    std::uint64_t m_shadowPatchesDrawn = 0;
};
