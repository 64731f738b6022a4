#pragma once
// What the camp main screen drives but does not own here: the town manager, which
// lives in the application above this folder, and the screens beside it (the world
// map, the three conversations, the field markers and party panel, the content
// notices). Each is reached through one installed
// object; the neutral answers below let every wait end, so a camp without them
// walks back to the field.
#include <cstdint>

class CCampMarkerLayer;

// The town manager's share of the camp: its per-frame step, the visits, the talk
// events and the yaws the keepers turn back to.
class ICampTownHooks {
public:
    // A unit the town turns back home like a keeper.
    struct TurnUnit {
        std::uint32_t unit;
        float yaw;
        std::int32_t cooldown;
    };

    virtual void Step() {}
    virtual void EndShopVisit(std::int32_t /*keeper*/) {}
    // The post office's 200 flags and the quest board's 150 entries, before a visit.
    virtual void TakePostFlags() {}
    virtual void TakeQuestEntries() {}
    virtual void SetTalkKind(std::int32_t /*kind*/) {}
    // True when a talk event of the unit started.
    virtual bool StartTalkEvent(std::uint32_t /*unit*/) { return false; }
    // False: the keeper has no home yaw and is not turned.
    virtual bool GetKeeperHomeYaw(std::uint32_t /*keeper*/, float* /*yaw*/) { return false; }
    // Null without one.
    virtual TurnUnit* GetTurnUnit() { return nullptr; }
    // The field's marker layer while the camp stands, null once it goes: the town's
    // story markers show there as story notices.
    virtual void BindMarkers(CCampMarkerLayer* /*layer*/) {}

protected:
    ~ICampTownHooks() = default;
};

// The screens the camp switches to and the field layers it updates.
class ICampMainParts {
public:
    // The world map (its states end at 44; -1 stopped).
    virtual void StartWorldMap() {}
    virtual void StopWorldMap() {}
    virtual void UpdateWorldMap() {}
    virtual void DrawWorldMap() {}
    virtual std::int32_t GetWorldMapState() const { return -1; }
    virtual std::int32_t GetWorldMapNextState() const { return -1; }
    virtual std::int32_t GetChosenBattle() const { return -1; }
    virtual void ClearChosenBattle() {}

    // The departure prompt: done with its answer, or walking the leader back out.
    virtual void OpenDeparturePrompt(std::uint32_t /*speakerUnit*/) {}
    virtual void UpdateDeparturePrompt() {}
    virtual bool IsDeparturePromptDone() const { return true; }
    virtual bool DepartureAnsweredYes() const { return false; }
    virtual bool IsDeparturePromptWalkingOut() const { return false; }
    virtual void CloseDeparturePrompt() {}
    virtual void ResetDeparturePrompt() {}

    // The character talk; a state above 2 has ended it.
    virtual void OpenCharacterTalk(std::int32_t /*familyId*/, std::uint32_t /*unit*/) {}
    virtual void UpdateCharacterTalk() {}
    virtual std::int32_t GetCharacterTalkState() const { return 4; }
    virtual void CloseCharacterTalk() {}
    virtual void ResetCharacterTalk() {}

    virtual void OpenMusicBoxTalk() {}
    virtual void UpdateMusicBoxTalk() {}
    virtual bool IsMusicBoxTalkDone() const { return true; }
    virtual void CloseMusicBoxTalk() {}
    virtual void ResetMusicBoxTalk() {}

    // The marker layer, the party panel and the content notices of the field.
    virtual void SetTargetMarker(std::uint32_t /*unit*/, const float* /*point*/) {}
    virtual void ClearTargetMarker() {}
    virtual void UpdateField() {}
    virtual void RefreshNoticeBalloons() {}
    virtual void DrawField() {}
    virtual void ResetField() {}

    // The save data's camp music word, 240 or more for none.
    virtual std::uint32_t GetCampMusicWord() const { return 0xFFFFFFFFu; }

protected:
    ~ICampMainParts() = default;
};

// Null puts the neutral objects back; an installed object must outlive its use.
void SetCampTownHooks(ICampTownHooks* hooks);
ICampTownHooks& GetCampTownHooks();
void SetCampMainParts(ICampMainParts* parts);
ICampMainParts& GetCampMainParts();
