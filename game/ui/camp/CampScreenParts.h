#pragma once
// The camp main screen's neighbours in the running program: the world map singleton,
// the three conversations over the camp's own message and yes/no windows, and the
// field's marker layer, party panel and notice box. Start-up installs one for the run
// with the camp main screen.
#include "game/ui/camp/CampMainParts.h"
#include "game/ui/camp/CampMarkers.h"
#include "game/ui/camp/CampNotices.h"
#include "game/ui/camp/CampTalk.h"

class CCampScreenParts final : public ICampMainParts {
public:
    void StartWorldMap() override;
    void StopWorldMap() override;
    void UpdateWorldMap() override;
    void DrawWorldMap() override;
    std::int32_t GetWorldMapState() const override;
    std::int32_t GetWorldMapNextState() const override;
    std::int32_t GetChosenBattle() const override;
    void ClearChosenBattle() override;

    void OpenDeparturePrompt(std::uint32_t speakerUnit) override;
    void UpdateDeparturePrompt() override { m_departure.Update(); }
    bool IsDeparturePromptDone() const override { return m_departure.IsDone(); }
    bool DepartureAnsweredYes() const override { return m_departure.GetAnswer(); }
    // State 5 closes the message and waits for the leader at the exit.
    bool IsDeparturePromptWalkingOut() const override { return m_departure.GetState() == 5; }
    void CloseDeparturePrompt() override { m_departure.Close(); }
    void ResetDeparturePrompt() override { m_departure.Reset(); }

    void OpenCharacterTalk(std::int32_t familyId, std::uint32_t unit) override;
    void UpdateCharacterTalk() override { m_talk.Update(); }
    std::int32_t GetCharacterTalkState() const override { return m_talk.GetState(); }
    void CloseCharacterTalk() override { m_talk.Close(); }
    void ResetCharacterTalk() override { m_talk.Reset(); }

    void OpenMusicBoxTalk() override;
    void UpdateMusicBoxTalk() override { m_musicBox.Update(); }
    bool IsMusicBoxTalkDone() const override { return m_musicBox.IsDone(); }
    void CloseMusicBoxTalk() override { m_musicBox.Close(); }
    void ResetMusicBoxTalk() override { m_musicBox.Reset(); }

    void SetTargetMarker(std::uint32_t unit, const float* point) override { m_markers.SetTarget(unit, point); }
    void ClearTargetMarker() override { m_markers.ClearTarget(); }
    void UpdateField() override;
    void RefreshNoticeBalloons() override;
    void DrawField() override;
    void ResetField() override;

    std::uint32_t GetCampMusicWord() const override;

    const CCampDeparturePrompt& GetDeparturePrompt() const { return m_departure; }
    const CCampCharacterTalk& GetCharacterTalk() const { return m_talk; }
    const CCampMusicBoxTalk& GetMusicBoxTalk() const { return m_musicBox; }
    CCampMarkerLayer& GetMarkers() { return m_markers; }
    const CCampPartyPanel& GetPartyPanel() const { return m_party; }
    const CUIAdInfo& GetNotices() const { return m_notices; }

private:
    CCampDeparturePrompt m_departure;
    CCampCharacterTalk m_talk;
    CCampMusicBoxTalk m_musicBox;
    CCampMarkerLayer m_markers;
    CCampPartyPanel m_party;
    CUIAdInfo m_notices;
};

// The parts InstallCampMainScreen puts in place.
CCampScreenParts& GetCampScreenParts();
