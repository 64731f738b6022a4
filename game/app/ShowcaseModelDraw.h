#pragma once
// The draw side of one showcase view: the posed models of the view's record, as the
// render manager's frame buffer handed it over, drawn through an actor draw coordinator
// of its own (each mesh with the character shader of the scene slot its material names)
// and the program's render manager, as one of its showcase views, into whatever target is
// bound; without a render manager nothing is drawn. Everything is made once: nothing
// grows per frame.
#include "engine/cloth/ClothSheetDraw.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace fzgl {
class CShader;
class CShadowMapper;
}
class CRenderManager;
class CVeskActorDrawCoordinator;
class CVeskCharacterShaderEntry;
class CVeskMainModelObject;
struct SShowcaseFrame;

class CShowcaseModelDraw {
public:
    CShowcaseModelDraw();
    ~CShowcaseModelDraw();
    CShowcaseModelDraw(const CShowcaseModelDraw&) = delete;
    CShowcaseModelDraw& operator=(const CShowcaseModelDraw&) = delete;

    // Main thread, with the record held (CRenderManager::WithShowcaseFrame): the record's
    // models seen by its view into the bound target. The GL objects are made at the first
    // draw; false when they cannot be. With `shadows` the bodies receive the shadows of
    // its maps (one tap a pixel).
    bool DrawModels(const SShowcaseFrame& frame, fzgl::CShadowMapper* shadows = nullptr);
    // The same into the deferred renderer's G-buffer: each material draws with the
    // renderer's writer of the scene slot it names and the bodies write `stencil` (their
    // shading class).
    bool DrawModelsInto(const SShowcaseFrame& frame, fzgl::CShadowMapper* shadows, std::uint8_t stencil);
    // Main thread: the record's camera, sun and lists opened as the render manager's
    // showcase view, which the deferred renderer's passes then read as their frame source
    // until FinishView; null without a render manager or when the GL objects cannot be
    // made. DrawModels and DrawModelsInto draw inside an open view, else in one of their own.
    const CRenderManager* PrepareView(const SShowcaseFrame& frame, fzgl::CShadowMapper* shadows = nullptr);
    void FinishView();
    // The scene slot of the body shader, which a mesh naming no slot is given.
    static std::uint32_t GetShaderSceneSlot();
    // Main thread: the forward shader meshes naming `slot` were drawn with (null when
    // none was drawn yet, or the slot has no character shader).
    fzgl::CShader* GetSlotShader(std::uint32_t slot) const;
    // Main thread: the GL objects go.
    void Release();

    // The record drawn last (its serial, 0 for none), and the models it held.
    std::uint64_t GetDrawnSerial() const { return m_drawnSerial.load(); }
    std::uint32_t GetDrawnModels() const { return m_drawnModels.load(); }
    // Records drawn since the draw was made.
    std::uint64_t GetDrawnFrames() const { return m_drawnFrames.load(); }
    // Simulated sheets drawn from their particles since the draw was made (main thread).
    std::uint64_t GetSheetsDrawn() const;

private:
    bool MakeDrawSide();
    // The character shader of every slot the record's meshes name, made at its first draw.
    void MakeSlotShaders(const SShowcaseFrame& frame);
    bool MakeSlotShader(std::uint32_t slot);

    std::atomic<std::uint64_t> m_drawnSerial{0};
    std::atomic<std::uint32_t> m_drawnModels{0};
    std::atomic<std::uint64_t> m_drawnFrames{0};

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
