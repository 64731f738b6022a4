#pragma once
// The battle's 3D until the renderer draws it: the battle's posed models on the stage's ground,
// seen through view 0 as its camera modules place it, and drawn on the main thread
// through the posed-model hand-over (its own coordinator, render manager and character
// shader).
#include "game/app/PosedModelDraw.h"

#include <cstdint>
#include <mutex>

class CRenderManager;
class CStandInHair;

class CStandInBattleDraw {
public:
    CStandInBattleDraw() = default;
    CStandInBattleDraw(const CStandInBattleDraw&) = delete;
    CStandInBattleDraw& operator=(const CStandInBattleDraw&) = delete;

    // Step thread, after the world's step: every unit body the model system posed for
    // view 0, as the newest frame (the ground is the stage's terrain, drawn by the stage).
    void Record();
    // Step thread, in the camp: view 0 placed over the field once while no unit is
    // controlled (its leader has no actor for the field camera to stand behind), and the
    // lighting it is seen by. Record does the same for a battle.
    static void PlaceFieldCamera();
    // Step thread, before the world's actors go: no frame keeps a model.
    void Clear() { m_pass.Clear(); }
    // Main thread, inside the scene: the newest frame through the coordinator's main
    // pass into `view` (view 0 only). The GL objects are made at the first draw.
    void Draw(std::uint32_t view);
    // Main thread, inside the deferred renderer's G-buffer pass of `view` (view 0 only):
    // the newest frame's bodies through the renderer's G-buffer writer, in the bodies'
    // shading class, then the hair set by SetHair seen by the same camera.
    void DrawGBuffer(std::uint32_t view);
    // Step thread: the hair the G-buffer pass draws (null: none). Waits for a draw that
    // reads the one before, so that it may go after.
    void SetHair(CStandInHair* hair);
    // Main thread, before the deferred shading of `view` (view 0 only): `lights` (the
    // renderer's frame source) takes the ambient and sun the step last took from the
    // stage, which the shading lights the G-buffer by.
    static void LightShading(std::uint32_t view, CRenderManager* lights);
    // Whether the bodies go through the G-buffer (Draw then draws nothing): the stage's
    // ground draws deferred and the renderer has the bodies' writer.
    static bool DrawsDeferred();
    // Main thread: the GL objects go.
    void Release() { m_pass.Release(); }

    // The step whose frame was drawn last (0 for none), and the models it held.
    std::uint64_t GetDrawnSerial() const { return m_pass.GetDrawnSerial(); }
    std::uint32_t GetDrawnModels() const { return m_pass.GetDrawnModels(); }
    // Frames drawn since the battle began.
    std::uint64_t GetDrawnFrames() const { return m_pass.GetDrawnFrames(); }
    // Simulated cloth sheets drawn from their particles since the battle began.
    std::uint64_t GetSheetsDrawn() const { return m_pass.GetSheetsDrawn(); }

private:
    CPosedModelDraw m_pass;
    std::mutex m_hairLock;
    CStandInHair* m_hair = nullptr;
};
