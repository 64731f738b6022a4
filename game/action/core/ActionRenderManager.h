#pragma once
// What the actors' drawing asks of the render manager, which sits above the actor layer:
// the three update and draw buffers' indices, the views' draw lists it is handed, the
// pass operations that draw them, and the scene's shader slot table. The render side
// installs itself; without it the indices answer 0 and nothing is drawn.
#include <cstdint>

namespace fzgl {
class CShader;
class CDX11SynergisticGraphicsContext;
} // namespace fzgl
class CSceneCoordinatorCloth;
struct SPrimSetScene;
struct SShadowCasterArray;
struct SShadowCasterRecord;

class IActionRenderManager {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kViewLists = 5;
    // The pass operations of the actors' draw passes.
    enum EListOperation : std::uint32_t { kMainFirst = 0, kMainSecond, kPass2, kPass2Stencil, kPass3, kFrameCopy };

    virtual ~IActionRenderManager() = default;
    // The buffer (0..2) the update side fills, and the one the drawing thread reads.
    virtual std::uint32_t GetUpdateIndex() const = 0;
    virtual std::uint32_t GetDrawIndex() const = 0;
    // Each published buffer carries a serial counted up from 1. The first: the serial of
    // the buffer the update side records now, or records next when none is open, so
    // every buffer that can name an object released now carries it or an older one. The
    // second: the newest serial such that no buffer recorded at or below it is being
    // drawn, may still be taken for drawing, or was drawn last (its recorded commands
    // may still be replayed). An object released while the first was n is no longer
    // read by the draw once the second reaches n. A render side without buffers holds
    // nothing back.
    virtual std::uint64_t GetRecordingSerial() const { return 0; }
    virtual std::uint64_t GetRetiredSerial() const { return ~0ull; }
    // List `list` (0..4) of the view; null takes it back.
    virtual void SetViewList(std::uint32_t view, std::uint32_t list, CSceneCoordinatorCloth* coordinator) = 0;
    virtual void SetListTechniques(std::uint32_t view, std::uint32_t list, const char* const* names,
                                   std::uint32_t count) = 0;
    // Draws the two lists of the view through the pass operation; false when the view has
    // no scene to draw into (nothing recorded).
    virtual bool DrawViewLists(std::uint32_t view, EListOperation operation, std::uint32_t first,
                               std::uint32_t second) = 0;
    // The scene shader slot table: the first free of 256 entries, 256 when full.
    virtual std::uint32_t RegisterShader(std::uint32_t id, fzgl::CShader* shader) = 0;
    virtual void UnregisterShader(std::uint32_t slot) = 0;
    // The graphics context the passes record into; null without a device.
    virtual fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const = 0;
    // The deferred renderer's rim-colour constants (index 1..63; four floats); a render
    // side without them keeps nothing.
    virtual void SetRimColor(std::uint32_t /*index*/, const float* /*colour*/) {}
    // The material scaler of a mesh's shader (four floats: diffuse scales, specular);
    // a render side without one writes nothing.
    virtual void ApplyMaterialScaler(fzgl::CShader* /*shader*/, const float* /*scale*/) {}
    // The eye point (x, y, z, w) of the view's camera; false while the view has none.
    virtual bool GetViewCameraPosition(std::uint32_t /*view*/, float* /*position*/) const { return false; }
    // The shadow record casters are added to: kind 0 the main record, kind 1 the
    // cascade's; null when the render side has none. The caster array is the kind's.
    virtual SShadowCasterRecord* GetShadowRecord(std::int32_t /*kind*/, std::int32_t /*cascade*/) { return nullptr; }
    virtual SShadowCasterArray* GetShadowCasters(std::int32_t /*kind*/) { return nullptr; }
};

void SetActionRenderManager(IActionRenderManager* manager);
IActionRenderManager* GetActionRenderManager();
