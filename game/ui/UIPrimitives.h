#pragma once
// The operation window with stand-in parts: a composite takes its part arrays down
// element by element, in the reverse order of its parts, so the members below are
// declared in building order for that reason.
#include "game/ui/UIWindow.h"
#include "game/ui/list/ListCtrl.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

// A part of a composite that draws nothing yet; it reports its teardown to the
// primitives' hook so the order composites take their parts down can be watched.
class CTornDownPart : public CPrim {
public:
    CTornDownPart() : flags(kPrimDefaultFlags | kPrimHiddenBit | kPrimSprt) {}
    ~CTornDownPart() { ReportTeardown(this); }
    CTornDownPart(const CTornDownPart&) = default;
    CTornDownPart& operator=(const CTornDownPart&) = default;

    std::uint32_t flags;
};

class CPrimSprite : public CTornDownPart {};

// A small operation window: its five entries, its list, its six line plates, then the
// window base.
class CUIOperateWnd : public CUIWindow {
public:
    static constexpr std::uint32_t kEntries = 5;
    static constexpr std::uint32_t kLinePlates = 6;

    void Update() override {}
    void Draw() override {}
    bool IsBusy() override { return false; }
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual const char* GetTitleText() const { return ""; }

    CPrimSprite linePlates[kLinePlates];
    CListCtrl list;
    CListLineCtrlWithFont entries[kEntries];
};
