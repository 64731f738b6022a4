#pragma once
// Posed models handed from the thread that steps the world to the main thread that
// draws them: each step copies its models' joint matrices into one of three frames,
// with the camera and the light they are to be seen by, and the draw takes the newest,
// so neither side reads what the other writes. The draw goes through an actor draw
// coordinator of its own (each mesh with the character shader of the scene slot its
// material names) and the program's render manager, as one of its showcase views, into
// whatever target is bound; without a render manager nothing is drawn. Everything is
// made once: nothing grows per frame.
#include "engine/cloth/ClothSheetDraw.h"
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace fzgl {
class CClothObjectSet;
class CModelData;
class CShader;
class CShadowMapper;
}
class CRenderManager;
class CVeskActorDrawCoordinator;
class CVeskCharacterShaderEntry;
class CVeskMainModelObject;

class CPosedModelDraw {
public:
    // The bodies near the view and the coins of a felled monster's gold.
    static constexpr std::uint32_t kModels = 16;
    // The generated character's skeleton fits; a larger one is not drawn.
    static constexpr std::uint32_t kMaxJoints = 160;
    static constexpr std::uint32_t kFrames = 3;

    struct SModel {
        fzgl::CModelData* model = nullptr;
        std::uint32_t jointCount = 0;
        Matrix44 joints[kMaxJoints];
        // The model's simulated sheets as their last finished steps left them.
        fzgl::S_CLOTH_SHEET_FRAME sheets;
    };
    // The camera (field of view in radians) and the sun the frame is seen by.
    struct SView {
        Vector4 eye{0, 0, 0, 1};
        Vector4 lookAt{0, 0, 1, 1};
        float fieldOfView = 0.8f;
        float nearPlane = 10.0f;
        float farPlane = 20000.0f;
        float aspect = 16.0f / 9.0f;
        Vector4 ambient{0.2f, 0.2f, 0.24f, 1.0f};
        Vector4 sunDirection{0.0f, -1.0f, 0.0f, 0.0f};
        Vector4 sunColour{0.55f, 0.55f, 0.5f, 1.0f};
    };
    struct SFrame {
        // The recording that made the frame, counted from 1.
        std::uint64_t serial = 0;
        std::uint32_t count = 0;
        SView view;
        SModel models[kModels];
    };

    CPosedModelDraw();
    ~CPosedModelDraw();
    CPosedModelDraw(const CPosedModelDraw&) = delete;
    CPosedModelDraw& operator=(const CPosedModelDraw&) = delete;

    // Recording thread: a frame neither newest nor drawn, emptied, to fill and publish.
    SFrame& BeginFrame();
    // `model` posed by `count` joints (null joints: every one at `place`); false when the
    // frame is full or the skeleton too large.
    bool AddModel(SFrame& frame, fzgl::CModelData* model, const Matrix44* joints, std::uint32_t count,
                  const Matrix44& place);
    // With the model's cloth set, whose sheets are copied to be drawn from their particles.
    bool AddModel(SFrame& frame, fzgl::CModelData* model, const Matrix44* joints, std::uint32_t count,
                  const Matrix44& place, const fzgl::CClothObjectSet* cloth);
    // The frame becomes the newest.
    void PublishFrame(SFrame& frame);
    // Recording thread, before the models' actors go: no frame keeps a model.
    void Clear();

    // Main thread: `draw` with the newest frame held (the one drawn last when none is
    // newer, unless `newOnly`); nothing without one. A clear waits until it returns.
    template <class F>
    void WithFrame(bool newOnly, F&& draw) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (const SFrame* frame = TakeFrameLocked(newOnly)) draw(*frame);
    }
    // Main thread, inside WithFrame: the frame's models seen by its view into the bound
    // target. The GL objects are made at the first draw; false when they cannot be. With
    // `shadows` the bodies receive the shadows of its maps (one tap a pixel).
    bool DrawModels(const SFrame& frame, fzgl::CShadowMapper* shadows = nullptr);
    // The same into the deferred renderer's G-buffer: each material draws with the
    // renderer's writer of the scene slot it names and the bodies write `stencil` (their
    // shading class).
    bool DrawModelsInto(const SFrame& frame, fzgl::CShadowMapper* shadows, std::uint8_t stencil);
    // Main thread: the frame's camera, sun and lists opened as the render manager's showcase
    // view, which the deferred renderer's passes then read as their frame source until
    // FinishView; null without a render manager or when the GL objects cannot be made.
    // DrawModels and DrawModelsInto draw inside an open view, else in one of their own.
    const CRenderManager* PrepareView(const SFrame& frame, fzgl::CShadowMapper* shadows = nullptr);
    void FinishView();
    // The scene slot of the body shader, which a mesh naming no slot is given.
    static std::uint32_t GetShaderSceneSlot();
    // Main thread: the forward shader meshes naming `slot` were drawn with (null when
    // none was drawn yet, or the slot has no character shader).
    fzgl::CShader* GetSlotShader(std::uint32_t slot) const;
    // Main thread: the GL objects go.
    void Release();

    // The recording whose frame was drawn last (0 for none), and the models it held.
    std::uint64_t GetDrawnSerial() const;
    std::uint32_t GetDrawnModels() const;
    // Frames drawn since the draw was made.
    std::uint64_t GetDrawnFrames() const;
    // Simulated sheets drawn from their particles since the draw was made (main thread).
    std::uint64_t GetSheetsDrawn() const;

private:
    const SFrame* TakeFrameLocked(bool newOnly);
    bool MakeDrawSide();
    // The character shader of every slot the frame's meshes name, made at its first draw.
    void MakeSlotShaders(const SFrame& frame);
    bool MakeSlotShader(std::uint32_t slot);
    void DropFrame(SFrame& frame);

    mutable std::mutex m_lock;
    std::unique_ptr<SFrame[]> m_frames;
    std::int32_t m_newest = -1;
    std::int32_t m_drawing = -1;
    std::uint64_t m_serial = 0;
    std::uint64_t m_drawnSerial = 0;
    std::uint32_t m_drawnModels = 0;
    std::uint64_t m_drawnFrames = 0;

    // Draw side only.
    bool m_drawSideTried = false;
    std::unique_ptr<CVeskActorDrawCoordinator> m_coordinator;
    // By scene slot: the character shader for the forward draw (the first of file 174's
    // rows naming the slot, as the scene's table holds it), the G-buffer writer for the
    // deferred one; whether the slot's shader was tried.
    std::unique_ptr<fzgl::CShader*[]> m_slotShaders;
    std::unique_ptr<fzgl::CShader*[]> m_writerShaders;
    std::unique_ptr<CVeskCharacterShaderEntry[]> m_shaders;
    std::unique_ptr<bool[]> m_slotTried;
    std::unique_ptr<CVeskMainModelObject[]> m_objects;
    std::unique_ptr<fzgl::CClothSheetStreams[]> m_sheetStreams;
};
