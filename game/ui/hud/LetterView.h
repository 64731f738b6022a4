#pragma once
// One mail shown as a letter on paper: the subject over the body page by page (or,
// for a mail with a reward, the notice of what it brings), the closing line, the page
// indicator and its arrows, the sender's portrait and a prompt. The mail menus open it
// on a mail, forward input while it is active and draw it every frame; texts take
// exactly their measured glyphs from the frame's sprite pool and are skipped for a
// frame it cannot serve.
#include "game/data/RewardItem.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/NumberDisplays.h"

#include <cstdint>

class CLetterView {
public:
    static constexpr std::int32_t kMails = 200;

    CLetterView();
    void Reset();
    void SetNoticeShown(std::uint32_t value);
    const CRewardItem& GetReward(std::uint32_t index) const;
    void Open(std::int32_t mail, bool low);
    // Pad 0's newly pressed buttons, while input is active.
    void HandleInput();
    // The same over given buttons: the newly pressed ones, the cancel mask and whether
    // decide was triggered.
    void HandleInput(std::uint32_t pressed, std::uint32_t cancelMask, bool decide);
    void Draw();

    struct Prims {
        CPrimStretch9 frame;
        CPrimSprt paper;
        CPrimStretch3 ruledLines[8];
        CPrimStretch3 headerBand;
        CPrimSprt mailIcon;
        CPrimSprt* heading;
        CPrimSprt* body;
        CPrimSprt* closing;
        CPrimSprt portrait;
        CPrimSprt* senderName;
        CPrimSprt* prompt;
        SFractionGlyphs pageIndicator;
        CPrimSprt backArrow;
        CPrimSprt forwardArrow;
    };
    Prims prims;

    std::uint32_t noticeShown = 0;
    std::uint8_t inputReserved = 0;
    std::uint8_t inputActive = 0;
    std::int32_t mailId = -1;
    std::uint8_t lowLayout = 0;
    CRewardItem rewards[kMaxRewardResults];
    std::uint32_t rewardCount = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t page = 0;
    std::uint32_t timer = 0;

    // The notice of the first reward and the notice's heading, as the letter draws
    // them (the Latin-script texts with their tags expanded).
    void BuildNotice(char* out, std::uint32_t size) const;
    void BuildHeading(char* out, std::uint32_t size) const;

private:
    void LayoutLetter(float x, float y);
};

