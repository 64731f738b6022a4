#pragma once
// The stand-in battle's player: unit 0 runs the player character's composition and is
// player 0's, so its pad module reads pad 0 every action frame, hands the presses to
// the command assist and turns with it; its effect module plays through the
// action-effect manager. In a headless run without an input script a scripted pad
// presses the two attack buttons and steers (an input script plays the player itself),
// and the vibration the unit asks for goes to the pad's log. The log says once when the
// unit has walked under its stick and once when its attack buttons put an attack into
// the field.
#include <cstdint>
#include <memory>
#include <string>

class CPlayerManager;
class CVeskDataBase;
class CVeskMotionCartridgeData;

struct SStandInPlayerReport {
    std::uint32_t framesWithActions = 0;
    std::uint64_t lastActionWord = 0;
    std::uint32_t assistTarget = 536;
    std::uint32_t assistTurns = 0;
    std::uint32_t vibrationLines = 0;
    std::uint32_t effectRequests = 0;
    // Commands the assist issued from the unit's running node, and the last of them.
    std::uint32_t assistedCommands = 0;
    std::int32_t lastAssistedCommand = -1;
    std::int32_t motionSet = -1;
    bool padScripted = false;
    // How far the unit went while its stick was held, and the attack objects that came
    // into the field while or just after its attack buttons were pressed.
    float distanceMoved = 0.0f;
    std::uint32_t attacksMade = 0;
    // The steps the stick was held in, and how far the unit went in the steps it was not.
    std::uint32_t stickSteps = 0;
    float distanceWithoutStick = 0.0f;
    // The ground direction (radians, 0 along +z, pi/2 along +x) of the first and the
    // last step the unit went under the stick.
    float firstHeading = 0.0f;
    float lastHeading = 0.0f;
};

class CStandInPlayerPad {
public:
    CStandInPlayerPad();
    ~CStandInPlayerPad();
    CStandInPlayerPad(const CStandInPlayerPad&) = delete;
    CStandInPlayerPad& operator=(const CStandInPlayerPad&) = delete;

    // Player 0 controls the unit of the slot; the pad and effect services are set up.
    void Begin(std::uint32_t unitSlot);
    void Bind(CVeskDataBase* unit);
    // After each action frame: what the unit's input module made of the pad, given the
    // attack objects made in the field so far.
    void Step(std::int32_t attackObjectsMade);
    // Logs and keeps the report; puts back what Begin changed.
    void End();

private:
    bool m_ownsPlayers = false;
    CVeskDataBase* m_unit = nullptr;
    SStandInPlayerReport m_report;
    std::size_t m_vibrationStart = 0;
    std::uint32_t m_savedSetupWord = 0;
    bool m_ownsEffects = false;
    bool m_ownsEnvWord = false;
    bool m_vibrated = false;
    bool m_running = false;
    // The unit's node set when nothing loaded it: read from the archive and listed
    // under its motion set while the stand-in runs.
    void BindNodeSet();
    void NoteMovement(bool stickHeld);
    void NoteAttacks(bool pressed, std::int32_t attackObjectsMade);
    std::unique_ptr<CVeskMotionCartridgeData> m_nodeSet;
    std::unique_ptr<std::uint8_t[]> m_nodeSetBytes;
    std::int32_t m_listedSet = -1;
    std::int32_t m_lastIssuedNode = -1;
    // Where the unit stood at the last step, whether it had moved or attacked enough to
    // say so in the log, and the steps left in which a new attack object is the pad's.
    float m_lastX = 0.0f;
    float m_lastZ = 0.0f;
    bool m_placed = false;
    bool m_movedLogged = false;
    bool m_attackLogged = false;
    std::int32_t m_attackWindow = 0;
    std::int32_t m_attackObjectsSeen = 0;
};

const SStandInPlayerReport& GetLastStandInPlayerReport();
