/*
 * Announces newly installed content in a box on the camp field. Init gathers the unseen entries
 * into a list, Update chooses a page and steps a state machine on the front entry, and Draw turns
 * the fade into an alpha for the frame and its text. The two depend on each other: state 4 waits
 * for the byte that Draw sets, so the clock moves on only if both are called. An entry leaves the
 * list in state 6, which goes back to state 1 for the next one. The text formatter keeps no state
 * of its own and needs only an entry and a buffer.
 */
#include "game/ui/camp/CampNotices.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/data/BattleFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::int32_t kNoticeFrameSprite = 44;
constexpr std::uint32_t kNoticeFrameStyle = 10;
constexpr std::uint32_t kNoticeTextRow = 4054;
constexpr std::uint32_t kCostumeNoticeTextRow = 4064;
// Slots are the second index into TagParams::ids and the only index into nameSources and
// itemTypes; the kinds below are the first index into ids.
constexpr std::uint32_t kNoticeThingSlot = 1, kNoticeWearerSlot = 2;
constexpr std::uint32_t kNoticeNameKind = 4, kNoticeItemKind = 7, kNoticeCostumeKind = 8;
constexpr std::uint32_t kNoticeNameBytes = 32;

// Gives -1 when the costume table is absent or lacks the id; both callers pass that value on
// unchecked as the wearer.
std::int32_t NoticeCostumeWearer(std::int32_t costumeId) {
    const CAllCostumeFixData* table = CAllCostumeFixData::GetInstance();
    const CCostumeFixData* costume = table != nullptr ? table->GetById(costumeId) : nullptr;
    return costume != nullptr ? costume->familyId : -1;
}

} // namespace

// The notice's text in the text language: the word tags filled with the item in the
// Latin-script languages, the row used as a format in the others.
void FormatCampNoticeText(char* out, const DlcData& notice) {
    const bool costume = notice.kind == DlcData::kCostume;
    const char* row = GameTextSet().GetGameText(costume ? kCostumeNoticeTextRow : kNoticeTextRow);
    const auto id = static_cast<std::int32_t>(notice.dataId);
    // Terminated before the row is checked, so a missing row leaves an empty string instead of
    // stale buffer contents.
    out[0] = '\0';
    if (row == nullptr) return;
    if (IsLatinScriptLanguage()) {
        // The row goes in as an argument, so a percent sign in it stays plain text here. The
        // branch for the other languages uses the row itself as the format.
        FormatGameText(out, kNoticeTextBytes, "%s", {FormatArg::Text(row)});
        CTextDrawer* drawer = CTextDrawer::Get();
        if (drawer == nullptr) return;
        TagParams params;
        params.Clear();
        if (costume) {
            params.ids[kNoticeCostumeKind][kNoticeThingSlot] = static_cast<std::int16_t>(id);
            params.ids[kNoticeNameKind][kNoticeWearerSlot] = static_cast<std::int16_t>(NoticeCostumeWearer(id));
            params.nameSources[kNoticeWearerSlot] = 0;
        } else {
            params.ids[kNoticeItemKind][kNoticeThingSlot] = static_cast<std::int16_t>(id);
            // A weapon gets item type 0 and everything else that is not a costume gets 3, both
            // under the same item kind.
            params.itemTypes[kNoticeThingSlot] = notice.kind == DlcData::kWeapon ? 0 : 3;
        }
        // These passes work in place on the same buffer, and params must be filled before the
        // first of them.
        drawer->StripTags(out, kNoticeTextBytes, &params);
        drawer->ResetTagState();
        drawer->CollectTagParams(out, kNoticeTextBytes);
        drawer->ExpandTags(out, kNoticeTextBytes, &params);
        return;
    }
    char name[kNoticeNameBytes];
    if (costume) {
        char wearer[kNoticeNameBytes];
        FormatGameText(wearer, sizeof wearer, "%s", {FormatArg::Text(GetFamilyName(NoticeCostumeWearer(id)))});
        FormatCostumeName(name, sizeof name, id);
        // The row's placeholders are filled in this order: the wearer first, then the costume.
        FormatGameText(out, kNoticeTextBytes, row, {FormatArg::Text(wearer), FormatArg::Text(name)});
    } else {
        if (notice.kind == DlcData::kWeapon) FormatWeaponName(name, sizeof name, id, GetWeaponMarkKind(id));
        else FormatItemName(name, sizeof name, id);
        FormatGameText(out, kNoticeTextBytes, row, {FormatArg::Text(name)});
    }
}

// Also false when there is no setting record. Update and Draw both stop on it, so a notice keeps
// its state and clock while the scenario is not a camp one.
bool CUIAdInfo::IsCampScenario() {
    const S_BATTLE_SCENARIO_SETUP* setup = GetBattleSettingRecord();
    return setup != nullptr && IsCampScenarioId(setup->scenarioId);
}

// The fade timer is not touched here, because state 4 zeroes it before StepFade reads it.
void CUIAdInfo::Init() {
    m_pageState = 0;
    m_drawn = 0;
    m_chimePlayed = 0;
    m_informationEntries = 0;
    // The network-off option is always set on this platform: the online pages stay shut.
    m_informationReady = 1;
    m_networkOff = 1;
    m_notices.Clear();
    DlcMgr::Instance().CollectUnseenDlcData(m_notices);
    m_dim = 1.0f;
    m_dimTimer = 0;
}

void CUIAdInfo::Update() {
    if (!IsCampScenario()) return;
    // The online message panel that dims the box never shows while the network is off,
    // so only a dim left from earlier recovers here.
    if (m_dimTimer != 0) {
        m_dim = std::min(1.0f, m_dim + static_cast<float>(GetFrameStep()) / 24.0f);
        m_dimTimer += GetFrameStep();
        if (m_dim >= 1.0f) m_dimTimer = 0;
    }
    // With the network off the choice is between notices and information. Once the last notice is
    // erased, the next update finds the list empty and switches to the information page.
    std::int32_t page = kPageInformation;
    if (m_networkOff == 0 && m_informationReady != 0) page = kPageOnline;
    else if (m_notices.Begin() != m_notices.End()) page = kPageNotices;
    // The states are numbered per page, so a new page has to begin again from 0.
    if (page != m_page) {
        m_page = page;
        m_pageState = 0;
    }
    if (m_page == kPageNotices) RunNoticePage();
    else RunInformationPage();
}

void CUIAdInfo::RunNoticePage() {
    switch (m_pageState) {
    case 0: m_pageState = 1; break;
    case 1: {
        if (m_notices.Begin() == m_notices.End()) {
            m_pageState = kFinished;
            break;
        }
        // The reference stays good for this step because the erase happens later, in state 6. The
        // seen mark is keyed by number, while the text looks names up by dataId.
        const DlcData& front = *m_notices.Begin();
        DlcMgr& content = DlcMgr::Instance();
        if (front.kind == DlcData::kWeapon) content.SetWeaponUnseen(front.number, false);
        else if (front.kind == DlcData::kCostume) content.SetModelUnseen(front.number, false);
        else content.SetBattleUnseen(front.number, false);
        // Each notice waits for its own first showing, not the previous one's.
        m_drawn = 0;
        m_pageState = 4;
        break;
    }
    case 4:
        // The clock starts once the box was on screen: an event hiding the camp holds it.
        if (m_drawn == 0) break;
        // Rearmed for each entry, so every notice gets its own chime and a full fade from 0.
        m_chimePlayed = 0;
        m_fadeTimer = 0;
        m_pageState = 5;
        break;
    case 5: StepFade(); break;
    case 6:
        if (m_notices.Begin() != m_notices.End()) {
            m_notices.Erase(m_notices.Begin());
            m_pageState = 1;
        } else {
            m_pageState = kFinished;
        }
        break;
    default: break;
    }
}

// With the timer t, 0 to 30 fades in, 31 to 509 holds, 510 to 540 fades out, and anything above
// 540 ends the notice. The hold leaves m_fade as the last ramp step set it.
void CUIAdInfo::StepFade() {
    const std::uint32_t t = m_fadeTimer;
    if (t > kShownFrames) {
        m_pageState = 6;
    } else if (t > kFadeFrames && t < kShownFrames - kFadeFrames) {
        // The hold branch runs on many updates; the byte keeps the chime to the first of them.
        if (m_chimePlayed == 0) {
            PlaySE(kChime, 0, nullptr, 1.0f, 0.0f, 0, 1.0f);
            m_chimePlayed = 1;
        }
    } else {
        // At t = 15 this gives 127.5, and at t = 525 the falling side gives 127.5 again. The
        // unsigned subtraction cannot wrap, since values above 540 were taken by the first branch.
        const float f = t <= kFadeFrames ? 255.0f * static_cast<float>(t) / kFadeFrames
                                         : 255.0f * static_cast<float>(kShownFrames - t) / kFadeFrames;
        m_fade = std::clamp(f, 0.0f, 255.0f);
    }
    m_fadeTimer += GetFrameStep();
}

void CUIAdInfo::RunInformationPage() {
    // The service never delivers a list here, so the page has nothing to show.
    m_informationEntries = 0;
    m_pageState = kFinished;
}

void CUIAdInfo::Draw() {
    if (!IsCampScenario()) return;
    // Set ahead of the early return below, so that state 4 is released by the draw call itself and
    // does not depend on what the box shows.
    if (m_pageState == 4) m_drawn = 1;
    const bool notices = m_page == kPageNotices && m_notices.Begin() != m_notices.End();
    if (!notices && !(m_page == kPageInformation && m_informationEntries != 0)) return;
    // Clamped before the narrowing to a byte: a dim of 0.5 with a full fade gives 127.5, stored as
    // 127.
    const auto alpha = static_cast<std::uint8_t>(std::clamp(m_dim * m_fade, 0.0f, 255.0f));
    const float pos[2] = {m_anchor[0] + 1032.0f, m_anchor[1] + 44.0f}, size[2] = {848.0f, 168.0f};
    m_frame.SetFrame(pos, size, kNoticeFrameSprite, kNoticeFrameStyle, 1.0f);
    m_frame.color.a = alpha;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(m_frame);
    if (notices) DrawNoticeText(alpha);
}

// Needs a list that is not empty, which Draw has checked. The text is formatted and laid out anew
// on each draw.
void CUIAdInfo::DrawNoticeText(std::uint8_t alpha) const {
    char text[kNoticeTextBytes];
    FormatCampNoticeText(text, *m_notices.Begin());
    STextStyle style;
    style.colour = 50;
    style.outline = 15;
    style.lineGap = 8.0f;
    style.wrapWidth = 736.0f;
    std::uint32_t count = 0;
    // The text starts 56 right of and 28 below the box's corner; the wrap width of 736 is the
    // box's 848 less 56 on both sides.
    CPrimSprt* glyphs = LayoutPooledText(&count, text, m_anchor[0] + 1088.0f, m_anchor[1] + 72.0f, style, false, 0.0f);
    // Overwrites the alpha from the layout so the letters fade together with the frame.
    for (std::uint32_t i = 0; i < count; ++i) glyphs[i].color.a = alpha;
    QueueSprites(glyphs, count);
}
