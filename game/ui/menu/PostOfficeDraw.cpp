// The mail list's picture: the frame and its heading bar, the title with the order in
// force, the other order's hint, and the visible rows (cursor frame, sender and label,
// subject cut to the row, the letter's icon and its new mark), then the scroll arrows.
#include "game/data/GameTextSet.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuCards.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/MailQueries.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

// Ten rows of 48 take 480 of the frame's 616 in height, and a row's 952 leaves 36 on the left and
// 64 on the right of the 1052 width.
constexpr float kMailFrameWidth = 1052.0f, kMailFrameHeight = 616.0f, kMailRowWidth = 952.0f, kMailRowHeight = 48.0f;
constexpr float kMailSubjectX = 440.0f;

// Row 0 stands for no text and gives an empty string, so the result can go straight into a format
// call.
const char* MailListText(std::uint32_t row) {
    return row != 0 ? GetGameText(row) : "";
}

STextStyle MailStyle(float size, std::int32_t colour, std::uint32_t align = 0) {
    return PlateStyle(size, size, colour, align);
}

void QueuePooledMailText(const char* text, float x, float y, const STextStyle& style) {
    std::uint32_t n = 0;
    CPrimSprt* glyphs = LayoutPooledText(&n, text, x, y, style, false, 0.0f);
    QueueSprites(glyphs, n);
}

// Index 0 and any index above 2 share row 2854.
std::uint32_t SortNameRow(std::uint32_t sortIndex) { return sortIndex == 1 ? 2843 : sortIndex == 2 ? 2844 : 2854; }

// What the sort button brings next.
std::uint32_t SortHintRow(std::uint32_t sortIndex, std::int32_t filter) {
    if (sortIndex == 0) return 4325;
    // Follows ToggleSort: with filter 1 the order after 1 is 0 again, so the hint is the one index
    // 2 shows, while the other filters still have order 2 to come.
    if (sortIndex == 1) return filter == CMenuShopMail::kOpened ? 4336 : 4327;
    return 4336;
}

// The subject cut to the width the row leaves, with the ellipsis row after it.
void FitSubject(char* out, std::uint32_t size, const char* subject, float width, float glyph) {
    // The subject goes in as an argument, not as the format, so a percent sign in it is printed as
    // it is.
    FormatGameText(out, size, "%s", {FormatArg::Text(subject)});
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr) return;
    const float glyphSize[2] = {glyph, glyph};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(out, glyphSize, 0.0f, extent, 1920.0f);
    if (extent[0] <= width) return;
    const char* ellipsis = MailListText(2894);
    float tail[2] = {0.0f, 0.0f};
    drawer->Measure(ellipsis, glyphSize, 0.0f, tail, 1920.0f);
    // Room for the ellipsis is taken off first: with a width of 496 and an ellipsis of 30 the
    // subject may fill 466. An ellipsis wider than the whole width leaves 0, not a negative width.
    const std::uint32_t keep = drawer->FitLength(std::max(width - tail[0], 0.0f), out, glyphSize);
    if (keep < size) out[keep] = '\0';
    // A second buffer is needed because out is a source of the joined text and cannot be its
    // target at the same time.
    char cut[256];
    FormatGameText(cut, sizeof cut, "%s%s", {FormatArg::Text(out), FormatArg::Text(ellipsis)});
    FormatGameText(out, size, "%s", {FormatArg::Text(cut)});
}

} // namespace

void CMenuShopMail::Draw() {
    SMailListPrims& p = prims;
    frameCounter += GetFrameStep();
    const float x = origin[0], y = origin[1];
    const bool latin = IsLatinScriptLanguage();
    // Queued first: the list replays it at the frame's end, under the rows' texts.
    QueueBlock(p);
    const float frameSize[2] = {kMailFrameWidth, kMailFrameHeight};
    p.frame.SetFrame(origin, frameSize, 41, 1, 1.0f);

    // The heading on its bar above the frame: as wide as the heading and 240 more in
    // the Latin-script languages, a fixed bar otherwise.
    const char* heading = MailListText(filter == kOpened ? 2962 : 3960);
    float extent[2] = {0.0f, 0.0f};
    MeasureText(heading, 32.0f, extent);
    // A Latin-script heading 500 wide gets a bar of 740, and the cap of 1020 keeps a long one
    // inside the 1052 frame. The fixed bar is centred too: 310 plus half of 432 is 526, half the
    // frame.
    const float barWidth = latin ? std::min(extent[0] + 240.0f, 1020.0f) : 432.0f;
    const float barAt[2] = {latin ? x + (kMailFrameWidth - barWidth) / 2.0f : x + 310.0f, y - 20.0f};
    p.titleBar.SetFrame(barAt, barWidth, 62, 1, 1.0f);
    LayoutPaddedText(p.heading, 72, heading, barAt[0] + barWidth / 2.0f, barAt[1] + 8.0f, MailStyle(32.0f, 25, 1));

    char title[256];
    FormatGameText(title, sizeof title, latin ? "%s %s" : "%s%s",
                   {FormatArg::Text(MailListText(3778)), FormatArg::Text(MailListText(SortNameRow(sortIndex)))});
    LayoutPaddedText(p.title, 144, title, x + 44.0f, y + 40.0f, MailStyle(28.0f, 14));
    LayoutPaddedText(p.sortHint, 72, MailListText(SortHintRow(sortIndex, filter)), x + kMailFrameWidth - 44.0f, y + 40.0f,
                MailStyle(24.0f, 14, 2));

    const CMailBox* box = GetMailBox();
    for (std::uint32_t r = 0; r < SMailListPrims::kRows; ++r) {
        // The window on the list starts at topRow: with topRow 5 the third drawn row, r 2, shows
        // item 7. Rows past itemCount get index -1 and are drawn empty.
        const std::int32_t row = topRow + static_cast<std::int32_t>(r);
        const std::int32_t index = row < itemCount ? items[row] : -1;
        // The items are mailbox indices taken when the list was built, so each is checked against
        // the present count before it is used.
        const MailEntry* entry =
            box != nullptr && index >= 0 && index < box->GetCount() ? &box->entries[index] : nullptr;
        const float rowAt[2] = {x + 36.0f, y + 78.0f + kMailRowHeight * static_cast<float>(r)};
        const float rowSize[2] = {kMailRowWidth, kMailRowHeight};
        // The whole block was queued above, so an empty row must still be set up and its icon and
        // marks hidden, or they would keep what an earlier frame put there.
        if (entry == nullptr || entry->mailId < 0 || entry->mailId >= 200) {
            SetupRowFrames(p.rowFrames[r], 0, rowAt, rowSize, false, false, 0, true);
            p.rowFrames[r].mark.SetHidden(true);
            p.icons[r].SetHidden(true);
            HideSprites(p.marks[r], 2);
            continue;
        }
        SetupRowFrames(p.rowFrames[r], 0, rowAt, rowSize, focused && row == cursor, false,
                       static_cast<std::int32_t>(frameCounter), false);
        p.rowFrames[r].mark.SetHidden(true);
        const bool attachment = MailHasAttachment(entry->mailId);
        // 0 means no attachment, 1 an attachment on an entry in state 2, and 2 an attachment in
        // any other state.
        const std::uint32_t attachmentState = !attachment ? 0u : entry->state == 2 ? 1u : 2u;
        LayoutMailRowIcon(p.icons[r], p.marks[r], entry->state == 1 || entry->state == 2, attachmentState,
                          GetMailArrivalMark(index), {rowAt[0], rowAt[1]}, frameCounter);
        // The sender in the large font, its label after it in the small one.
        const char* sender = GetPersonalName(GetMailSender(entry->mailId));
        // The measured width places the label: a sender 180 wide puts it 244 from the row's left
        // edge. The label starts 8 lower because it is 8 smaller, which lines up the bottoms of
        // both at 40.
        float senderExtent[2] = {0.0f, 0.0f};
        MeasureText(sender, 32.0f, senderExtent);
        QueuePooledMailText(sender, rowAt[0] + 64.0f, rowAt[1] + 8.0f, MailStyle(32.0f, 14));
        QueuePooledMailText(MailListText(2869), rowAt[0] + 64.0f + senderExtent[0], rowAt[1] + 16.0f,
                            MailStyle(24.0f, 14));
        char subject[256];
        // A letter with an attachment shows the common row 3984 here and its own text is not read.
        if (attachment) {
            FormatGameText(subject, sizeof subject, "%s", {FormatArg::Text(MailListText(3984))});
        } else {
            FormatGameText(subject, sizeof subject, "%s", {FormatArg::Text(GameTextSet().GetMailText(entry->mailId))});
        }
        char fitted[256];
        // The subject column is 952 - 440 - 16 = 496 wide, the 16 being the gap kept at the row's
        // right end.
        FitSubject(fitted, sizeof fitted, subject, kMailRowWidth - kMailSubjectX - 16.0f, 28.0f);
        QueuePooledMailText(fitted, rowAt[0] + kMailSubjectX, rowAt[1] + 10.0f, MailStyle(28.0f, 14));
    }
    const float up[2] = {x + kMailFrameWidth / 2.0f, y + 64.0f};
    // The rows end at 78 + 480 = 558 below the origin, and the arrow sits 8 under them.
    const float down[2] = {x + kMailFrameWidth / 2.0f, y + 78.0f + kMailRowHeight * 10.0f + 8.0f};
    SetupScrollArrows(p.arrows[0], p.arrows[1], up, down, frameCounter, topRow, kVisibleRows, itemCount);
}
