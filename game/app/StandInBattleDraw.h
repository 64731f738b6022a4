#pragma once
// The stand-in battle's 3D: the battle's posed models on the stand-in stage's ground,
// drawn on the main thread by an actor draw coordinator of its own through a render
// manager of its own (the device, one fixed camera over the field, one character
// shader). The step thread hands each step's models over as a copy of their joint
// matrices in one of three frames; the draw takes the newest, so neither side reads
// what the other writes. Everything is made once: nothing grows per frame.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace fzgl {
class CModelData;
}
class CRenderManager;
class CVeskActorDrawCoordinator;
class CVeskCharacterShaderEntry;
class CVeskMainModelObject;

class CStandInBattleDraw {
public:
    static constexpr std::uint32_t kModels = 8;
    // The generated character's skeleton fits; a larger one is not drawn.
    static constexpr std::uint32_t kMaxJoints = 160;
    static constexpr std::uint32_t kFrames = 3;
    // The field camera, 640 x 360 of the screen.
    static constexpr float kAspect = 16.0f / 9.0f;

    struct SModel {
        fzgl::CModelData* model = nullptr;
        std::uint32_t jointCount = 0;
        Matrix44 joints[kMaxJoints];
    };
    struct SFrame {
        // The step that recorded the frame, counted from 1.
        std::uint64_t serial = 0;
        std::uint32_t count = 0;
        SModel models[kModels];
    };

    CStandInBattleDraw();
    ~CStandInBattleDraw();
    CStandInBattleDraw(const CStandInBattleDraw&) = delete;
    CStandInBattleDraw& operator=(const CStandInBattleDraw&) = delete;

    // Step thread, after the world's step: the stage's ground and every unit body the
    // model system posed for view 0, as the newest frame.
    void Record();
    // Step thread, before the world's actors go: no frame keeps a model.
    void Clear();
    // Main thread, inside the scene: the newest frame through the coordinator's main
    // pass into `view` (view 0 only). The GL objects are made at the first draw.
    void Draw(std::uint32_t view);
    // Main thread: the GL objects go.
    void Release();

    // The step whose frame was drawn last (0 for none), and the models it held.
    std::uint64_t GetDrawnSerial() const;
    std::uint32_t GetDrawnModels() const;
    // Frames drawn since the battle began.
    std::uint64_t GetDrawnFrames() const;

private:
    bool MakeDrawSide();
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
    std::unique_ptr<CRenderManager> m_manager;
    std::unique_ptr<CVeskActorDrawCoordinator> m_coordinator;
    std::unique_ptr<CVeskCharacterShaderEntry> m_shader;
    std::unique_ptr<CVeskMainModelObject[]> m_objects;
};
