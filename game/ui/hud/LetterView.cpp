/*
 * Shows one mail as a letter, either its own pages or a notice of the reward it carries. Open
 * picks the mail and either rolls its reward or counts its pages, HandleInput turns pages or ends
 * input, and Draw lays out and queues the whole letter again on each call. The mailId, page and
 * noticeShown fields tie these together, and a mailId of -1 means nothing is drawn. Texts take one
 * of two routes: Latin-script languages fill word tags from TagParams, while Korean and
 * Traditional Chinese use format strings with arguments.
 */
#include "game/ui/hud/LetterView.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/NameText.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kPageBack = 1u << 7, kPageForward = 1u << 5;
constexpr std::uint32_t kNoticeText = 3981, kNoticeManyText = 3982, kNoticeCostumeText = 3983;
constexpr std::uint32_t kNoticeHeadingText = 3984, kPromptText = 2869;
constexpr std::uint32_t kRewardCostume = 16;
// A slot ties together the entries of the TagParams arrays that describe one word: the reward's
// id, type and count all go to slot 2.
constexpr std::uint32_t kSenderSlot = 1, kRewardSlot = 2, kWearerSlot = 3;
// First index of TagParams::ids; the slot is the second.
constexpr std::uint32_t kWordNameKind = 4, kWordItemKind = 7, kWordCostumeKind = 8;
constexpr std::int32_t kLetterTextColour = 50;

// Null for an id out of range or while the table is absent. The unsigned compare rejects negative
// ids too: -1 becomes 4294967295, far above the limit of 200.
const CMailFixData* MailRecord(std::int32_t mailId) {
    const CAllMailFixData* table = CAllMailFixData::GetInstance();
    return table != nullptr && static_cast<std::uint32_t>(mailId) < CLetterView::kMails ? table->GetById(mailId)
                                                                                        : nullptr;
}

// Without a record the answer is -1, which goes on unchanged to the name and portrait lookups.
std::int32_t SenderOf(std::int32_t mailId) {
    const CMailFixData* mail = MailRecord(mailId);
    return mail != nullptr ? mail->senderPersonalId : -1;
}

std::int32_t CostumeWearer(std::int32_t costumeId) {
    const CAllCostumeFixData* table = CAllCostumeFixData::GetInstance();
    const CCostumeFixData* costume = table != nullptr ? table->GetById(costumeId) : nullptr;
    return costume != nullptr ? costume->familyId : -1;
}

// The reward as the word tags' parameters: its thing in the reward slot (items, weapons,
// guards and accessories as an item word of their type), the sender as a personal name.
void RewardTagParams(TagParams& params, const CRewardItem& reward, std::int32_t sender) {
    // Cleared first because most paths below fill only some of the entries.
    params.Clear();
    params.ids[kWordNameKind][kSenderSlot] = static_cast<std::int16_t>(sender);
    params.nameSources[kSenderSlot] = 1;
    const auto id = static_cast<std::int16_t>(reward.id);
    std::int32_t type = -1;
    switch (reward.kind) {
    // Leaves only the sender set: no id, type or count for the reward.
    case 0: return;
    // Translates reward kinds into item-word types. A weapon (kind 3) with id 120 and amount 2
    // ends as ids[7][2] = 120, itemTypes[2] = 0 and counts[2] = 2.
    case 3: type = 0; break;
    case 4: type = 1; break;
    case 8: type = 2; break;
    case 1: type = 3; break;
    case 9: type = 4; break;
    // Sets a type without an id. The local type stays -1, so the block after the switch is
    // skipped; the default case works the same way with type 3.
    case 5: params.itemTypes[kRewardSlot] = 5; break;
    case kRewardCostume:
        params.ids[kWordCostumeKind][kRewardSlot] = id;
        // A costume also names its wearer, by family id with name source 0, where the sender has a
        // personal id with source 1.
        params.ids[kWordNameKind][kWearerSlot] = static_cast<std::int16_t>(CostumeWearer(id));
        params.nameSources[kWearerSlot] = 0;
        break;
    default: params.itemTypes[kRewardSlot] = 3; break;
    }
    if (type >= 0) {
        params.ids[kWordItemKind][kRewardSlot] = id;
        params.itemTypes[kRewardSlot] = type;
    }
    params.counts[kRewardSlot] = reward.amount;
}

// The Korean and Traditional Chinese name of a reward by its kind.
void FormatRewardName(char* out, std::uint32_t size, const CRewardItem& reward) {
    const std::int32_t id = reward.id;
    switch (reward.kind) {
    case 0: FormatIconText2884(out, size); break;
    case 1: FormatItemName(out, size, id); break;
    case 3: FormatWeaponName(out, size, id, GetWeaponMarkKind(id)); break;
    case 4: FormatGuardName(out, size, id, GetGuardMarkKind(id) < 0); break;
    case 5: FormatIconText2828(out, size); break;
    case 8: FormatAccessoryName(out, size, id); break;
    case 9: FormatRecipeName(out, size, id); break;
    case kRewardCostume: FormatCostumeName(out, size, id); break;
    // Any other kind prints the name looked up for -1. It goes in as an argument, so its
    // characters are not read as a format.
    default: FormatGameText(out, size, "%s", {FormatArg::Text(GetItemName(-1))}); break;
    }
}

// A Latin-script text through the grammar passes in place.
void ExpandLatin(char* text, std::uint32_t size, const TagParams& params) {
    // Works in the caller's buffer, so size must be that buffer's full capacity: an expanded word
    // can be longer than its tag. Without a drawer the text keeps its tags.
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr) return;
    drawer->StripTags(text, size, &params);
    // The order matters: the state is reset before this text's tags are collected, and expansion
    // comes last because it replaces the tags.
    drawer->ResetTagState();
    drawer->CollectTagParams(text, size);
    drawer->ExpandTags(text, size, &params);
}

STextStyle LetterStyle(std::uint32_t align, float wrap) {
    STextStyle s;
    s.colour = kLetterTextColour;
    s.outlineMode = 0;
    s.align = align;
    s.wrapWidth = wrap;
    return s;
}

// A pooled text, its glyphs queued; nothing for a frame the pool cannot serve.
CPrimSprt* QueuePooled(const char* text, float x, float y, const STextStyle& style, bool pad, bool raw) {
    std::uint32_t n = 0;
    // The glyphs belong to the frame's pool, so the returned pointer must not be used in a later
    // frame. LayoutLetter sets those kept in prims again on each draw.
    CPrimSprt* glyphs = LayoutPooledText(&n, text, x, y, style, pad, 0.0f, raw);
    QueueSprites(glyphs, n);
    return glyphs;
}

} // namespace

CLetterView::CLetterView() {
    for (CRewardItem& r : rewards) r.Init();
    // Prims gives these pointers no initial value, so they would be indeterminate until the first
    // draw.
    prims.heading = prims.body = prims.closing = prims.senderName = prims.prompt = nullptr;
    Reset();
}

// Closes the letter, since Draw returns on a mailId of -1. Page, timer and layout keep their
// values until the next Open.
void CLetterView::Reset() {
    noticeShown = 0;
    inputReserved = inputActive = 0;
    mailId = -1;
    rewardCount = 0;
}

// Turning the notice off drops the rewards by their count only; the array entries stay as they
// were.
void CLetterView::SetNoticeShown(std::uint32_t value) {
    noticeShown = value;
    if (value == 0) rewardCount = 0;
}

const CRewardItem& CLetterView::GetReward(std::uint32_t index) const {
    // An index past the array answers its last entry. rewardCount is not consulted, so an index at
    // or above it answers whatever that entry holds.
    return rewards[std::min<std::uint32_t>(index, kMaxRewardResults - 1)];
}

// Starts the letter at its first page with the arrow timer at 0. noticeShown and inputActive are
// left alone and have to be set separately.
void CLetterView::Open(std::int32_t mail, bool low) {
    mailId = mail;
    lowLayout = low ? 1 : 0;
    rewardCount = pageCount = page = timer = 0;
    const CMailFixData* record = MailRecord(mail);
    if (record != nullptr && record->attachmentRewardId != -1) {
        // The table is rolled at each opening, so opening the same mail twice rolls twice.
        // pageCount stays 0 here, which leaves no pages to turn and hides the page indicator.
        rewardCount = RollRewardTable(record->attachmentRewardId, rewards, nullptr);
        return;
    }
    pageCount = GameTextSet().GetMailPageCount(static_cast<std::uint32_t>(mail));
}

void CLetterView::HandleInput() {
    if (inputActive == 0) return;
    const CPadManager* pads = CPadManager::Instance();
    // Without a pad manager both masks are 0, so only the decide trigger can still end input.
    HandleInput(pads != nullptr ? pads->GetPressed(0) : 0, pads != nullptr ? pads->GetCancelMask() : 0,
                IsDecideTriggered());
}

void CLetterView::HandleInput(std::uint32_t pressed, std::uint32_t cancel, bool decide) {
    if (inputActive == 0) return;
    // Back is tested before forward, and both before closing. Each returns even when the page
    // cannot move, so a page button pressed together with cancel does not close the letter.
    if ((pressed & kPageBack) != 0) {
        if (page > 0) {
            --page;
            PlaySystemSE46();
        }
        return;
    }
    if ((pressed & kPageForward) != 0) {
        // Adding to page rather than subtracting from pageCount keeps a count of 0 from wrapping.
        // With 3 pages, pages 0 and 1 can advance and page 2 stays.
        if (page + 1 < pageCount) {
            ++page;
            PlaySystemSE46();
        }
        return;
    }
    if ((pressed & cancel) != 0 || decide) {
        // Ends input only. mailId is kept, so Draw goes on showing the letter until Reset or
        // another Open.
        inputActive = 0;
        inputReserved = 0;
    }
}

void CLetterView::Draw() {
    // Compared unsigned: a closed letter (-1) draws nothing.
    if (static_cast<std::uint32_t>(mailId) >= static_cast<std::uint32_t>(kMails)) return;
    // Counts frame steps rather than draws, and sets the phase of the bobbing arrows.
    timer += GetFrameStep();
    LayoutLetter(434.0f, lowLayout != 0 ? 179.0f : 94.0f);
}

void CLetterView::BuildNotice(char* out, std::uint32_t size) const {
    const CRewardItem& reward = rewards[0];
    const std::int32_t sender = SenderOf(mailId);
    // The costume test comes first, so a costume uses its own row whatever its amount. Only the
    // first reward is described.
    const std::uint32_t row = reward.kind == kRewardCostume ? kNoticeCostumeText
                              : reward.amount > 1           ? kNoticeManyText
                                                            : kNoticeText;
    if (IsLatinScriptLanguage()) {
        TagParams params;
        RewardTagParams(params, reward, sender);
        // The append adds to what the buffer already holds, so it has to start as an empty string.
        out[0] = '\0';
        AppendBoundedText(out, size, GetGameText(row));
        ExpandLatin(out, size, params);
        return;
    }
    // Korean and Traditional Chinese rows are format strings from the archive: the
    // checked formatter prints a row whose conversions do not match as it stands.
    char name[64];
    FormatRewardName(name, sizeof name, reward);
    const char* senderName = GetPersonalName(sender);
    // The arguments must match each row's conversions in order and type: sender, wearer and name
    // for a costume; sender, name and amount for several; sender and name for one.
    if (row == kNoticeCostumeText) {
        FormatGameText(out, size, GetGameText(row),
                       {FormatArg::Text(senderName), FormatArg::Text(GetFamilyName(CostumeWearer(reward.id))),
                        FormatArg::Text(name)});
    } else if (row == kNoticeManyText) {
        FormatGameText(out, size, GetGameText(row),
                       {FormatArg::Text(senderName), FormatArg::Text(name), FormatArg::Int(reward.amount)});
    } else {
        FormatGameText(out, size, GetGameText(row), {FormatArg::Text(senderName), FormatArg::Text(name)});
    }
}

void CLetterView::BuildHeading(char* out, std::uint32_t size) const {
    const std::int32_t sender = SenderOf(mailId);
    if (IsLatinScriptLanguage()) {
        TagParams params;
        params.Clear();
        // Uses the same slot and name source that RewardTagParams gives the sender, so the heading
        // and the notice name the sender alike.
        params.ids[kWordNameKind][kSenderSlot] = static_cast<std::int16_t>(sender);
        params.nameSources[kSenderSlot] = 1;
        out[0] = '\0';
        AppendBoundedText(out, size, GetGameText(kNoticeHeadingText));
        ExpandLatin(out, size, params);
        return;
    }
    FormatGameText(out, size, GetGameText(kNoticeHeadingText), {FormatArg::Text(GetPersonalName(sender))});
}

void CLetterView::LayoutLetter(float x, float y) {
    const bool latin = IsLatinScriptLanguage();
    const std::uint32_t mail = static_cast<std::uint32_t>(mailId);
    const float windowAt[2] = {x, y}, windowSize[2] = {1052.0f, 722.0f};
    prims.frame.SetFrame(windowAt, windowSize, 41, 1, 1.0f);
    QueueBlock(prims.frame);

    prims.paper.SetSpriteAt(&GetLetterSprite(0), LetterSheet, {x + 46.0f, y + 102.0f});
    prims.paper.SetHidden(LetterSheet == nullptr);
    QueueBlock(prims.paper);

    for (std::uint32_t i = 0; i < 8; ++i) {
        // Eight rules 44 apart, from y + 194 down to y + 502.
        const float at[2] = {x + 116.0f, y + 194.0f + 44.0f * static_cast<float>(i)};
        prims.ruledLines[i].SetFrame(at, 816.0f, 28, 9, 1.0f);
    }
    QueueBlock(prims.ruledLines);

    char body[CTextDrawer::kWorkBytes];
    bool raw = false;
    if (noticeShown == 0) {
        GameTextSet().CopyMailPage(body, sizeof body, mail, page);
    } else {
        BuildNotice(body, 128);
        raw = latin; // its tags are already expanded
    }
    STextStyle bodyStyle = LetterStyle(0, 736.0f);
    bodyStyle.lineGap = 12.0f;
    prims.body = QueuePooled(body, x + 156.0f, y + 162.0f, bodyStyle, true, raw);

    prims.closing = QueuePooled(GameTextSet().GetMailTextColumn2(mail), x + 880.0f, y + 582.0f, LetterStyle(2, 592.0f),
                                true, false);

    const float bandAt[2] = {x + 36.0f, y + 38.0f};
    prims.headerBand.SetFrame(bandAt, 1000.0f, 6, 3, 1.0f);
    QueueBlock(prims.headerBand);

    // A notice and an ordinary letter differ in both icon and tint: sprite 2 with UI colour 59, or
    // sprite 4 with text colour 25.
    prims.mailIcon.SetSpriteRect(&GetMenuPartsSprite(noticeShown != 0 ? 2 : 4), MenuPartsSheet, {x + 68.0f, y + 42.0f},
                                 {48.0f, 48.0f});
    prims.mailIcon.color = noticeShown != 0 ? GetUIColor(59) : GetTextColor(25);
    prims.mailIcon.SetHidden(MenuPartsSheet == nullptr);
    QueueBlock(prims.mailIcon);

    char heading[CTextDrawer::kWorkBytes];
    if (noticeShown == 0) {
        heading[0] = '\0';
        AppendBoundedText(heading, sizeof heading, GameTextSet().GetMailText(mail));
    } else {
        BuildHeading(heading, sizeof heading);
    }
    STextStyle headingStyle;
    headingStyle.colour = 25;
    // Only a notice heading in a Latin-script language has been through tag expansion in
    // BuildHeading, so only that one is passed as raw.
    prims.heading = QueuePooled(heading, x + 116.0f, y + 50.0f, headingStyle, true, noticeShown != 0 && latin);

    SFractionGlyphs& pages = prims.pageIndicator;
    // A single page needs no indicator. Its sprites are hidden rather than skipped because the
    // whole run is queued below in either case.
    if (pageCount < 2) {
        HideSprites(pages.a, SFractionGlyphs::kSlots);
        HideSprites(&pages.separator, 1);
        HideSprites(pages.b, SFractionGlyphs::kSlots);
        prims.backArrow.SetHidden(true);
        prims.forwardArrow.SetHidden(true);
    } else {
        const float at[2] = {x + 928.0f, y + 50.0f};
        const SFractionStyle style{{20.0f, 32.0f}, 1, false, false};
        // page counts from 0, so 1 is added for display. Both numbers are capped at 9 to stay one
        // digit wide: the eleventh page of 12 shows as 9 and 9.
        DrawFraction(pages, at, static_cast<std::int32_t>(std::min(page + 1, 9u)),
                     static_cast<std::int32_t>(std::min(pageCount, 9u)), style);
        const float backAt[2] = {x + 32.0f, y + 362.0f}, backBob[2] = {-12.0f, 0.0f};
        const float forwardAt[2] = {x + 998.0f, y + 362.0f}, forwardBob[2] = {12.0f, 0.0f};
        SetupBobbingSprite(prims.backArrow, backAt, timer, 153, backBob);
        // Set after the sprite's setup, so the page test has the last word: no back arrow on the
        // first page and no forward arrow on the last.
        prims.backArrow.SetHidden(page == 0);
        SetupBobbingSprite(prims.forwardArrow, forwardAt, timer, 154, forwardBob);
        prims.forwardArrow.SetHidden(page + 1 == pageCount);
    }
    // Queues the indicator and both arrows as one run of bytes. The three members must stay
    // adjacent in Prims, in this order and without padding, or the summed size would no longer
    // cover them exactly.
    QueueBytes(&prims.pageIndicator,
               static_cast<std::uint32_t>(sizeof prims.pageIndicator + sizeof prims.backArrow + sizeof prims.forwardArrow));

    const SpriteDef* portrait = GetActorFaceSprite(SenderOf(mailId));
    // Both the definition and the loaded sheet are needed; if either is missing the portrait is
    // queued hidden.
    if (portrait != nullptr && PortraitSheet != nullptr) {
        prims.portrait.SetSpriteRect(portrait, PortraitSheet, {x + 128.0f, y + 509.0f}, {160.0f, 160.0f});
        prims.portrait.SetPixelShader(kPixelShaderTextured);
        prims.portrait.color = Rgba8{255, 255, 255, 255};
        prims.portrait.SetHidden(false);
    } else {
        prims.portrait.SetHidden(true);
    }
    QueueBlock(prims.portrait);

    // Cleared first because the Latin-script layout draws no sender name, and the pointer would
    // otherwise still refer to an earlier frame's pool.
    prims.senderName = nullptr;
    if (!latin)
        prims.senderName = QueuePooled(GetPersonalName(SenderOf(mailId)), x + 880.0f, y + 618.0f, LetterStyle(2, 0.0f),
                                       false, false);

    STextStyle promptStyle = LetterStyle(0, 0.0f);
    promptStyle.size[0] = promptStyle.size[1] = 24.0f;
    prims.prompt = QueuePooled(GetGameText(kPromptText), x + 880.0f, y + 626.0f, promptStyle, true, false);
}
