/*
 * Resolves the art name of a sheet cell and paints it. A name is either a site icon, whose kind is
 * parsed from the string, or an exact entry of a fixed table that selects a mark or a panel. Icons
 * and marks are drawn in a WmArtCell and then copied to the sheet, while panels are given the
 * sheet itself. The test and the painter look names up through the same two helpers, so they
 * accept the same set.
 */
#include "tools/datagen/WorldMapArt.h"

#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/WorldMapArtCell.h"
#include "tools/datagen/WorldMapIcons.h"
#include "tools/datagen/WorldMapMarks.h"
#include "tools/datagen/WorldMapPanels.h"

#include <iterator>

namespace datagen {

namespace {

// `panel` tells which of the last two fields counts: `plate` when true, `mark` when false. The
// other one is only zero-initialised and means nothing.
struct WmArtName {
    const char* name;
    bool panel;
    WmMarkKind mark;
    WmPanelKind plate;
};
constexpr WmArtName kWmArtNames[] = {
    {"pin", false, WmMarkKind::kPin, {}},
    {"edgearrow", false, WmMarkKind::kEdgeArrow, {}},
    {"newmark", false, WmMarkKind::kNewMark, {}},
    {"starbadge", false, WmMarkKind::kStarBadge, {}},
    {"staricon", false, WmMarkKind::kStarIcon, {}},
    {"scrollbadge", false, WmMarkKind::kScrollBadge, {}},
    {"battlearrow", false, WmMarkKind::kBattleArrow, {}},
    {"noticering", false, WmMarkKind::kNoticeRing, {}},
    {"nameplate", true, {}, WmPanelKind::kNamePlate},
    {"hintbar", true, {}, WmPanelKind::kHintBar},
    {"frame:topleft", true, {}, WmPanelKind::kFrameTopLeft},
    {"frame:topright", true, {}, WmPanelKind::kFrameTopRight},
    {"frame:bottomleft", true, {}, WmPanelKind::kFrameBottomLeft},
    {"frame:bottomright", true, {}, WmPanelKind::kFrameBottomRight},
    {"frame:top", true, {}, WmPanelKind::kFrameTop},
    {"frame:bottom", true, {}, WmPanelKind::kFrameBottom},
    {"frame:left", true, {}, WmPanelKind::kFrameLeft},
    {"frame:right", true, {}, WmPanelKind::kFrameRight},
};

const WmArtName* WmArtNameOf(const std::string& art) {
    for (const WmArtName& n : kWmArtNames) {
        if (art == n.name) return &n;
    }
    return nullptr;
}

// "site:<kind>" or "site:<kind>:lit".
bool WmSiteArtOf(const std::string& art, WmSiteKind* kind, bool* lit) {
    // A name shorter than the prefix simply compares unequal, so short names need no check of
    // their own.
    if (art.compare(0, 5, "site:") != 0) return false;
    std::string name = art.substr(5);
    *lit = name.size() > 4 && name.compare(name.size() - 4, 4, ":lit") == 0;
    // "site:abc:lit" becomes "abc:lit", then lit with the kind name "abc". A bare "site::lit" is
    // not taken as lit, because nothing would be left for the kind.
    if (*lit) name.resize(name.size() - 4);
    return WmSiteKindOf(name, kind);
}

} // namespace

bool IsWorldMapArt(const std::string& art) {
    WmSiteKind kind;
    bool lit = false;
    return WmArtNameOf(art) != nullptr || WmSiteArtOf(art, &kind, &lit);
}

void PaintWorldMapArt(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, std::uint32_t language) {
    WmSiteKind kind;
    bool lit = false;
    if (WmSiteArtOf(cell.art, &kind, &lit)) {
        WmArtCell art(cell.w, cell.h, 64.0f, 64.0f);
        PaintWmSite(art, kind, lit);
        art.CopyInto(rgba, width, cell.x, cell.y);
        return;
    }
    const WmArtName* name = WmArtNameOf(cell.art);
    if (name == nullptr) return;
    if (name->panel) {
        PaintWmPanel(rgba, width, cell, name->plate, language);
        return;
    }
    // Each mark has its own design box, which must be known before the cell is made because the
    // constructor fixes the scale.
    float box[2];
    WmMarkDesignBox(name->mark, box);
    WmArtCell art(cell.w, cell.h, box[0], box[1]);
    PaintWmMark(art, name->mark);
    art.CopyInto(rgba, width, cell.x, cell.y);
}

} // namespace datagen
