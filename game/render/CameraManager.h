#pragma once
// The camera system as the battle frame drives it: per view the current and the
// requested camera type and the keep-view byte. A fly-through ends once its path's
// time has run; view 0's move to a placed point ends when its frames have run.
#include "engine/math/MathTypes.h"
#include "game/main/Singleton.h"
#include "game/render/CameraPath.h"
#include "game/render/CameraShake.h"

#include <cstdint>

class CCameraManager : public SystemHeapObject {
public:
    static constexpr std::uint32_t kViews = 2;
    enum Type : std::int32_t {
        kNone = -1,
        kNormal = 0,
        kFlyThrough = 2,
        kMotion = 3,
        kRuler = 6,
        kRulerMiss = 7,
        kTalk = 8,
        kWorldMap = 9,
        kSpecial10 = 10
    };
    // How long a placed view takes to reach its point.
    static constexpr std::int32_t kPlaceFrames = 30;

    static void Create();
    static void Destroy();
    static CCameraManager* Get();

    void SetDrawDistance(float distance) { m_drawDistance = distance; }
    float GetDrawDistance() const { return m_drawDistance; }
    // The requested type becomes current.
    void PreStep();
    // Timed modules advance by the frame step.
    void Update(std::int32_t frameStep);

    void ResetToNormalView(std::uint32_t view);
    void RequestNormalView(std::uint32_t view, bool keepView);
    void RequestType(std::uint32_t view, std::int32_t type);
    // A fly-through lasting its path records' time.
    void StartFlyThrough(std::uint32_t view, std::int32_t frames);
    // The camera-control record's chain placed around the two bases (eye points from
    // the eye base, targets from the target base) becomes the view's path, and a
    // fly-through is requested for it; false for a missing table or record (nothing
    // changed) or an eye that meets its target (the points stored so far stay).
    bool SetupFlyThroughFromData(std::uint32_t view, std::int32_t cameraCtlId, const Vector4& eyeBase,
                                 const Vector4& targetBase, std::int32_t fadeInFrames, std::int32_t fadeOutFrames,
                                 std::uint32_t fadeColor, std::uint8_t keepView);
    const CameraPath* GetPath(std::uint32_t view) const { return view < kViews ? &m_views[view].path : nullptr; }
    // Shakes the view with the scene director's preset of the type; attenuated, the
    // strength falls from 1 at 300 units from the view's eye to 0.1 at 3000 and nothing
    // beyond (nothing either without the view's eye).
    void Shake(std::uint32_t view, std::int32_t shakeType, const Vector4& position, float duration, std::uint8_t attenuate);
    bool IsShaking(std::uint32_t view) const { return view < kViews && m_views[view].shake.IsShaking(); }
    const CCameraShake* GetShake(std::uint32_t view) const { return view < kViews ? &m_views[view].shake : nullptr; }
    void PlaceViewAtStart(std::uint32_t view);
    void EndViewKind10(std::uint32_t view);

    // The world-map module (type 9): requested like any type, then turned to a map
    // location or back to the whole map; each turn moves the camera for kFocusFrames.
    static constexpr std::int32_t kFocusFrames = 30;
    void RequestWorldMapView(std::uint32_t view, bool init);
    bool IsWorldMapViewActive(std::uint32_t view) const { return GetCurrentType(view) == kWorldMap; }
    void FocusWorldMapLocation(std::uint32_t view, std::int32_t location);
    void ReleaseWorldMapFocus(std::uint32_t view);
    std::int32_t GetWorldMapFocus(std::uint32_t view) const { return view < kViews ? m_views[view].focus : -1; }
    // The current module is still moving (a placement or a world-map turn).
    bool IsViewModuleFlagged(std::uint32_t view) const { return view < kViews && m_views[view].moveFrames > 0; }

    std::int32_t GetCurrentType(std::uint32_t view) const { return view < kViews ? m_views[view].current : kNone; }
    std::int32_t GetRequestedType(std::uint32_t view) const { return view < kViews ? m_views[view].requested : kNone; }
    bool GetKeepView(std::uint32_t view) const { return view < kViews && m_views[view].keepView != 0; }
    bool IsNormalView(std::uint32_t view) const { return GetCurrentType(view) == kNormal; }
    bool IsMotionView(std::uint32_t view) const { return GetCurrentType(view) == kMotion; }
    bool IsViewKind(std::uint32_t view, std::int32_t type) const { return GetCurrentType(view) == type; }
    bool IsFlyThroughDone(std::uint32_t view) const;
    bool IsMoveFinished(std::uint32_t view) const { return view < kViews && m_views[view].moveFrames <= 0; }

private:
    struct SView {
        std::int32_t current = kNormal;
        std::int32_t requested = kNone;
        std::uint8_t keepView = 0;
        std::int32_t pathFrames = 0;
        std::int32_t moveFrames = 0;
        std::int32_t focus = -1; // the world-map location turned to, -1 the whole map
        CameraPath path;
        CCameraShake shake;
    };
    SView m_views[kViews];
    float m_drawDistance = 1.0f;
};

// The camera manager's step after the collision work (nothing without one).
void UpdateCameraManager(std::int32_t frameStep);
