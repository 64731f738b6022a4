#pragma once
// The battle's units through the scene's render manager: on the update side the actors'
// draw coordinator sorts the posed models of a view into its lists, which the manager
// publishes into its write buffer with the stage's light for the view and the simulated
// sheets of the bodies' cloth; on the drawing side the deferred renderer's G-buffer pass
// (or, without its writer, the stage's opaque pass) draws the draw buffer's copies.
#include "engine/cloth/ClothSheetDraw.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CRenderManager;
class CHairRenderer;
namespace fzgl {
class CShader;
struct S_MODEL_MESH_GROUP;
} // namespace fzgl
class CVeskMainModelObject;
struct SRenderFrameData;

// The group's meshes that name no scene slot name `slot`; the others keep the slot their
// material names.
void NameUnnamedMeshShaders(const fzgl::S_MODEL_MESH_GROUP* group, std::uint32_t slot);

class CBattleActorDraw {
public:
    // Bodies of one frame whose cloth sheets are drawn from their particles.
    static constexpr std::uint32_t kSheetModels = 16;
    static constexpr std::uint32_t kBuffers = 3;
    static constexpr std::uint32_t kSlotShaderEntries = 257;

    CBattleActorDraw();
    ~CBattleActorDraw();
    CBattleActorDraw(const CBattleActorDraw&) = delete;
    CBattleActorDraw& operator=(const CBattleActorDraw&) = delete;

    // Step thread, inside the update frame of `manager`, after the world's step: the
    // view's posed models into the actors' lists, handed to the manager. View 0 counts a recorded world step when
    // `worldStepped` (a record of the units standing after the fight counts none).
    void Record(CRenderManager& manager, std::uint32_t view, bool worldStepped = true);
    // Step thread, inside an update frame without a Record: view 0's buffer keeps the
    // last recorded world step (a frame with the world held, as under the camp's world
    // map, is still a frame of that step).
    void RecordWorldStep(CRenderManager* manager, std::uint32_t view);
    // Step thread, as each record step begins: the actors' lists are handed to the
    // manager again only by that step's Record, so a step that records no actors
    // publishes none (nor lists of actors that may have gone since).
    static void BeginRecord(CRenderManager* manager);
    // The view's listed bodies name the body shader's slot on every mesh that names none
    // (see the record); the shadow passes call it before they list the view's casters, so
    // the fly-through before the fight, which records no actors, drops no body. Returns
    // the bodies with joints.
    static std::uint32_t NameBodyShaders(std::uint32_t view);
    // Step thread, before the world's actors go: no buffer keeps a body's sheets, and the
    // manager no list of them.
    void Clear(CRenderManager* manager);
    // Main thread, the stage's opaque pass of `view`: the draw buffer's actor lists lit
    // forward, unless they go through the G-buffer.
    void Draw(CRenderManager* manager, std::uint32_t view);
    // Main thread, inside the deferred renderer's G-buffer pass of `view`: the draw
    // buffer's actor lists, each mesh through the renderer's G-buffer writer of the
    // scene slot its material names, then the hair set by
    // SetHair seen by the same camera.
    void DrawGBuffer(CRenderManager* manager, std::uint32_t view);
    // The bodies' two late passes (after the translucent ones) and their overlay pass.
    void DrawLatePass(CRenderManager* manager, std::uint32_t view, std::int32_t index);
    void DrawOverlay(CRenderManager* manager, std::uint32_t view);
    // Step thread: the hair the drawing side steps and the G-buffer pass draws (null:
    // none). Waits for a draw side that holds the one before, so that it may go after.
    void SetHair(CHairRenderer* hair);
    // Main thread, before the shadow pass of `view` (view 0 only): the hair's step of
    // the draw buffer's captured records, seen from the draw buffer's cameras.
    void StepHair(CRenderManager* manager, std::uint32_t view);
    // Whether the bodies go through the G-buffer (Draw then draws nothing).
    static bool DrawsDeferred();
    // Main thread: the sheets' streams go.
    void Release();

    // The world step whose buffer was drawn last (0 for none), and the models it listed.
    std::uint64_t GetDrawnSerial() const { return m_drawnStep.load(); }
    std::uint32_t GetDrawnModels() const { return m_drawnModels.load(); }
    // Buffers drawn since the battle began.
    std::uint64_t GetDrawnFrames() const { return m_drawnFrames.load(); }
    // Simulated cloth sheets drawn from their particles since the battle began.
    std::uint64_t GetSheetsDrawn() const;

private:
    struct SSheets {
        const CVeskMainModelObject* object = nullptr;
        fzgl::S_CLOTH_SHEET_FRAME frame;
    };
    struct SBufferSheets {
        std::uint32_t count = 0;
        SSheets models[kSheetModels];
    };
    void CaptureSheets(std::uint32_t buffer);
    // Draw side: the draw buffer's sheets on their bodies around `draw`.
    template <class F>
    void WithSheets(CRenderManager& manager, F&& draw);
    void NoteDrawn(const SRenderFrameData& frame);

    std::uint64_t m_recordedSteps = 0;
    std::unique_ptr<SBufferSheets[]> m_sheets;
    std::unique_ptr<fzgl::CClothSheetStreams[]> m_streams;
    // Held while the drawing side steps or draws the hair, so that the hair may go after
    // SetHair.
    std::mutex m_hairLock;
    CHairRenderer* m_hair = nullptr;
    std::atomic<std::uint64_t> m_drawnStep{0};
    std::atomic<std::uint32_t> m_drawnModels{0};
    std::atomic<std::uint64_t> m_drawnFrames{0};
    // Drawing side: the G-buffer writers by scene slot during the G-buffer pass.
    fzgl::CShader* m_gbufferWriters[kSlotShaderEntries] = {};
};
