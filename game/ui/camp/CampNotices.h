#pragma once
// The notice box at the upper right of the camp field. On entering the camp it lists
// the downloadable items installed since they were last announced and shows them one
// after another, nine seconds each with one chime; an item is marked announced as its
// turn starts, so one cut short by leaving the camp is not shown again. The box can
// also page through the online information list, which on this platform never has
// entries.
#include "game/data/DlcMgr.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The text of a content notice in the text language, into kNoticeTextBytes: rows 4054
// (a weapon or an item) and 4064 (a costume and its wearer), which the quest counter's
// reward message reads too.
constexpr std::uint32_t kNoticeTextBytes = 256;
void FormatCampNoticeText(char* out, const DlcData& notice);

class CUIAdInfo {
public:
    static constexpr std::int32_t kPageInformation = 0;
    static constexpr std::int32_t kPageNotices = 1;
    static constexpr std::int32_t kPageOnline = 2;
    static constexpr std::int32_t kFinished = 7;
    static constexpr std::uint32_t kShownFrames = 540;
    static constexpr std::uint32_t kFadeFrames = 30;
    static constexpr std::uint32_t kChime = 43;

    void Init();
    void Update();
    void Draw();

    std::int32_t GetPage() const { return m_page; }
    std::int32_t GetPageState() const { return m_pageState; }
    float GetFade() const { return m_fade; }
    bool IsChimePlayed() const { return m_chimePlayed != 0; }
    const DlcDataList& GetNotices() const { return m_notices; }
    // The box's alpha byte as the last draw set it.
    std::uint8_t GetFrameAlpha() const { return m_frame.color.a; }

private:
    static bool IsCampScenario();
    void RunNoticePage();
    void RunInformationPage();
    void StepFade();
    void DrawNoticeText(std::uint8_t alpha) const;

    float m_anchor[2] = {0.0f, 0.0f};
    CPrimStretch9 m_frame;
    std::int32_t m_pageState = 0;
    std::int32_t m_page = kPageInformation;
    std::uint8_t m_drawn = 0;
    std::uint8_t m_chimePlayed = 0;
    std::uint32_t m_fadeTimer = 0;
    float m_fade = 0.0f;
    DlcDataList m_notices;
    // The information list; nothing fills it while the online service never delivers.
    std::uint32_t m_informationEntries = 0;
    std::uint32_t m_informationReady = 0;
    std::uint32_t m_networkOff = 0;
    float m_dim = 1.0f;
    std::uint32_t m_dimTimer = 0;
};
