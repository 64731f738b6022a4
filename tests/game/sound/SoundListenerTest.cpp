/*
 * Checks how view angles turn the listener's axes and where the listener is taken from on each
 * update. SoundListenerWorld stands in for the game: the tests flip its flags, call
 * UpdateSoundListener and read the result from the sound manager's listener record. The event
 * camera comes before the camera view, which is used when it is not normal, and otherwise the
 * listener follows the player.
 */
#include "tests/sound/SoundTestRig.h"

#include "game/sound/SoundListener.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundWorld.h"
#include "sound/SoundResourceLock.h"

namespace {

constexpr float kHalfPi = 1.57079632679f;

// Leaves w unchecked; the tolerance covers rounding, as kHalfPi is not exactly a quarter turn.
void ExpectVector(const Vector4& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST(SoundListenerAngles, YawPitchAndRollTurnFrontAndTop) {
    struct Case {
        SoundViewAngles view;
        float front[3], top[3];
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        // The negated yaw about y: a quarter turn faces -x.
        {{kHalfPi, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
        // Pitch about x: front drops to -y, top leans to +z.
        {{0, kHalfPi, 0}, {0, -1, 0}, {0, 0, 1}},
        // Roll about z leaves front, turns top to -x.
        {{0, 0, kHalfPi}, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        // RotateByViewAngles turns both vectors in place, so each case starts again from fresh
        // axes.
        Vector4 front{0, 0, 1, 0}, top{0, 1, 0, 0};
        RotateByViewAngles(c.view, &front, &top);
        ExpectVector(front, c.front[0], c.front[1], c.front[2], "front");
        ExpectVector(top, c.top[0], c.top[1], c.top[2], "top");
    }
}

// Player 0's actor at (100, 0, 50) moving from (90, 0, 50), view 0 turned a quarter;
// camera view 0 at (0, 10, -20) looking at the origin.
class SoundListenerWorld : public ISoundWorld {
public:
    std::int32_t GetPlayerActor(std::uint32_t player) override { return player == 0 ? 7 : 9; }
    // The listener's velocity is position minus reference, here (10, 0, 0).
    bool GetPlayerPosition(std::uint32_t player, Vector4* position, Vector4* reference) override {
        if (player != 0) return false;
        *position = {100, 0, 50, 1};
        *reference = {90, 0, 50, 1};
        return true;
    }
    bool IsTwoPlayer() override { return twoPlayer; }
    bool GetViewAngles(std::uint32_t, SoundViewAngles* out) override {
        *out = {kHalfPi, 0, 0};
        return true;
    }
    bool GetCameraView(std::uint32_t, Vector4* position, Vector4* target) override {
        *position = {0, 10, -20, 1};
        *target = {0, 0, 0, 1};
        return true;
    }
    bool IsCameraViewNormal(std::uint32_t) override { return cameraNormal; }
    // The position is written even when the result is false, so the caller has to go by the
    // result.
    bool GetEventCamera(Vector4* position) override {
        *position = {5, 6, 7, 1};
        return eventCamera;
    }
    bool twoPlayer = false, cameraNormal = true, eventCamera = false;
};

class SoundListenerDevice : public soundtest::SoundDeviceRig {
protected:
    void SetUp() override {
        SoundDeviceRig::SetUp();
        m_device = MakeDevice(0);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(InitSoundManagers());
        SetSoundWorld(&m_world);
    }
    void TearDown() override {
        // The world is a member of this fixture, so its pointer is withdrawn before the fixture
        // goes away.
        SetSoundWorld(nullptr);
        TermSoundManagers();
        fzgl::SoundReleaseRef(m_device);
        SoundDeviceRig::TearDown();
    }
    const fzsl::SFzslListenerRecord& Listener() { return GetSoundManager()->GetListener(); }

    fzgl::CSoundDevice* m_device = nullptr;
    SoundListenerWorld m_world;
};

TEST_F(SoundListenerDevice, TheListenerFollowsThePlayerTheCameraOrTheEventCamera) {
    UpdateSoundListener();
    ExpectVector(Listener().position, 100, 0, 50, "player position");
    ExpectVector(Listener().velocity, 10, 0, 0, "player velocity");
    ExpectVector(Listener().front, -1, 0, 0, "player front");
    // Position and velocity now come from the camera, the velocity being position minus target:
    // (0, 10, -20) - (0, 0, 0). Front still comes from the view angles and not from the camera's
    // line of sight.
    m_world.cameraNormal = false;
    UpdateSoundListener();
    ExpectVector(Listener().position, 0, 10, -20, "camera position");
    ExpectVector(Listener().velocity, 0, 10, -20, "camera velocity");
    ExpectVector(Listener().front, -1, 0, 0, "camera front");
    ExpectVector(Listener().top, 0, 1, 0, "camera top");
    // cameraNormal is still false, so this also shows that the event camera wins over the camera
    // view. It has no reference point, and the velocity becomes zero.
    m_world.eventCamera = true;
    UpdateSoundListener();
    ExpectVector(Listener().position, 5, 6, 7, "event position");
    ExpectVector(Listener().velocity, 0, 0, 0, "event velocity");
    // Without a world nothing moves.
    SetSoundWorld(nullptr);
    // The failed update leaves the listener record as the event camera set it.
    EXPECT_FALSE(UpdateListenerFromPlayer(0));
    ExpectVector(Listener().position, 5, 6, 7, "unchanged");
}

TEST_F(SoundListenerDevice, PlayersOwnActorsAreTheOnlyPlayerActors) {
    EXPECT_TRUE(IsNonPlayerActor(-1));
    EXPECT_FALSE(IsNonPlayerActor(7));
    EXPECT_TRUE(IsNonPlayerActor(9));
    EXPECT_TRUE(IsNonPlayerActor(3));
    // Actor 9 belongs to player 1, who counts only in a two-player game; until then 9 is treated
    // like the unowned actor 3.
    m_world.twoPlayer = true;
    EXPECT_FALSE(IsNonPlayerActor(9));
}

} // namespace
