#pragma once
// What the world map asks of the scene around it: the pad, the background reads of its
// pictures, the camera, fades, the world-map events and talks, the message and
// question windows, the map effects, the 3D marker and the sounds. The map holds no
// pointer into those systems: the program installs one scene for the run, tests a
// recording one, and without one every request is refused or answers at once.
#include <cstdint>

namespace fzgl {
class CDX11TexContext;
}

constexpr std::uint32_t kWorldMapLocationDecided = 3;
constexpr std::uint32_t kWorldMapBattleChosen = 4;

struct SWorldMapPad {
    std::uint32_t held = 0;    // game button word of pad 0
    std::uint32_t pressed = 0; // bits newly pressed this frame
    std::uint8_t stickX = 127; // left stick, 127 centred, 0 up or left
    std::uint8_t stickY = 127;
    bool decide = false;
    bool cancel = false;
};

// A message of the map's message window or of the conversation box: a game-text row
// and what it names (kind 0 nothing, 1 a party member's family id, 2 a location, 3 a
// battle, 4 the general notice text of a location, 5 an item by its id, the item a
// location's notice names); two names for text 3106.
struct SWorldMapMessage {
    std::int32_t textRow = -1;
    std::int32_t nameKind = 0;
    std::int32_t names[2] = {-1, -1};
};

struct SWorldMapMarkerPose {
    float position[3] = {};
    float facing[3] = {};
    float scale = 1.0f;
    float alpha = 1.0f;
    float heading = 0.0f;
    bool headingSet = false;
    bool hidden = false;
    bool leaving = false;
};

class IWorldMapScene {
public:
    virtual ~IWorldMapScene() = default;

    virtual SWorldMapPad ReadPad() { return {}; }
    virtual void SetRightStickAsDpad(bool on) { (void)on; }

    // The map picture (archive file 5617 + language) and then the name plates.
    virtual void RequestMapTextures(std::uint32_t fileId) { (void)fileId; }
    virtual bool AreMapTexturesLoaded() { return true; }
    virtual void ReleaseMapTextures() {}
    virtual void CancelReads() {}
    virtual bool AreMoviesOn() { return false; }
    virtual void RequestPreview(std::uint32_t fileId) { (void)fileId; }
    virtual bool IsPreviewLoaded() { return true; }
    // The loaded still (or the movie's picture), null while none is loaded.
    virtual fzgl::CDX11TexContext* GetPreviewPicture() { return nullptr; }
    virtual void StartPreviewMovie(std::uint32_t fileId) { (void)fileId; }
    virtual void StopPreviewMovie() {}

    virtual bool IsScreenFadeShown() { return false; }
    virtual void Fade(bool fadeIn, float seconds, std::int32_t preset) {
        (void)fadeIn;
        (void)seconds;
        (void)preset;
    }

    virtual void RequestWorldMapCamera() {}
    virtual bool IsWorldMapCameraActive() { return true; }
    virtual bool IsCameraMoving() { return false; }
    virtual void FocusLocation(std::int32_t location) { (void)location; }
    virtual void ReleaseLocationFocus() {}
    virtual void RestoreNormalCamera() {}
    // Screen point (virtual 1920 x 1080 pixels) onto the horizontal plane at a height.
    virtual bool ProjectScreenToPlane(float x, float y, float height, float out[3]) {
        (void)x;
        (void)y;
        (void)height;
        (void)out;
        return false;
    }

    // Event triggers: kinds 0..2 with a value (kind 2 also clears the guide talk),
    // kWorldMapLocationDecided with the location, kWorldMapBattleChosen with the battle.
    // True when an event started.
    virtual bool CheckEvents(std::uint32_t kind, std::int32_t value) {
        (void)kind;
        (void)value;
        return false;
    }
    virtual bool IsEventRunning() { return false; }
    virtual bool IsLongEventPace() { return false; }
    virtual void PumpEventTalks() {}
    virtual bool TakeStayRequest() { return false; }
    virtual std::int32_t GetGuideTalk() { return -1; }
    virtual void QueueTalk(std::uint32_t table, std::uint32_t talk) {
        (void)table;
        (void)talk;
    }
    virtual bool AreTalksFinished() { return true; }

    virtual void ShowMessage(const SWorldMapMessage& message) { (void)message; }
    virtual void CloseMessage() {}
    virtual bool IsMessageShown() { return true; }
    virtual bool IsMessageClosed() { return true; }
    virtual void ShowConversation(const SWorldMapMessage& message) { (void)message; }
    virtual bool IsConversationHidden() { return true; }
    // The start question: game texts 2800 and 2801, the second preselected; the answer
    // comes back through CUIWorldMapShow::OnStartAnswered.
    virtual void OpenStartQuestion() {}
    virtual void CloseStartQuestion() {}

    // Effects by handle (0 none) at a world position, turned and scaled.
    virtual std::uint32_t PlayEffect(std::uint32_t effectId, const float position[3], float angle, float scale) {
        (void)effectId;
        (void)position;
        (void)angle;
        (void)scale;
        return 0;
    }
    virtual void MoveEffect(std::uint32_t handle, const float position[3], float angle, float scale) {
        (void)handle;
        (void)position;
        (void)angle;
        (void)scale;
    }
    virtual void StopEffect(std::uint32_t handle) { (void)handle; }
    virtual void SpawnMarker(const float position[3]) { (void)position; }
    virtual void RemoveMarker() {}
    virtual void PoseMarker(const SWorldMapMarkerPose& pose) { (void)pose; }

    // The game's integer parameters the marker reads (216 the plane's height offset,
    // 217 and 218 the base and extra scale in percent, 219 the list heading in degrees).
    virtual std::int32_t GetCommonParameter(std::uint32_t index) { return index == 217 ? 100 : 0; }
    // System sounds (1 decide, 4 cancel) and sound effects (13, 830).
    virtual void PlaySystemSound(std::uint32_t id) { (void)id; }
    virtual void PlaySoundEffect(std::uint32_t id) { (void)id; }
    // Battle flag bits asked of the battle environment (set or cleared).
    virtual void RequestBattleFlag(std::uint32_t bit, bool on) {
        (void)bit;
        (void)on;
    }
    // The stage environment of view 0 into its world-map mode and back.
    virtual void SetWorldMapEnvironment(bool on) { (void)on; }
};
