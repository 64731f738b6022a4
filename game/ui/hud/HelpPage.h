#pragma once
// One illustrated help page of the notice panel: a framed page with the help's heading
// bar and title, and (layout 0) its picture from the help slots of the scenario
// pictures; layout 1 is the wide text page without a picture. Also where a page's text
// box lies, which the panel's message window takes.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct SHelpPageRecord {
    std::int32_t helpId = -1;
    std::int32_t picture = -1; // negative: none
    std::int32_t layout = -1;  // 1: wide text without a picture
};

// The page frame's origin and size, and the text box's, for a layout.
struct SHelpPageLayout {
    float framePos[2], frameSize[2];
    float textPos[2], textSize[2];
};
SHelpPageLayout HelpPageLayout(std::int32_t layout, bool latin);

class CHelpPage {
public:
    static constexpr std::uint32_t kGlyphs = 144;

    CHelpPage() { Reset(); }
    void Reset();
    void SetPage(const SHelpPageRecord& record) { page = record; }
    // Lays the page out and queues it as one entry; nothing without a page.
    void Draw();

    struct SPrims {
        CPrimStretch9 frame;
        CPrimStretch3 titleBar;
        CPrimSprt heading[kGlyphs];
        CPrimSprt title[kGlyphs];
        CPrimSprt picture;
    } prims;
    SHelpPageRecord page;
};
