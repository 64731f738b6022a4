// The world map's drawing: the map picture in four tiles placed by scroll and zoom, the
// name plates, icons, badges and cursor of the selection, the scroll arrows, the zoom
// hint bar, the guide box and the frame.
#include "game/ui/camp/WorldMapShow.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TalkFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/camp/WorldMapProgress.h"
#include "game/ui/camp/WorldMapSheet.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/camp/WorldMapTables.h"
#include "game/ui/flow/LocationNameTextures.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWorldMapPi = 3.14159265f;
// A location's description is told by this speaker.
constexpr std::int32_t kWorldMapGuideSpeaker = 15;
constexpr std::int32_t kWorldMapNamePlateSprite = 56;
constexpr std::uint32_t kWorldMapNamePlateStyle = 0;
constexpr float kGuideBox[2] = {212.0f, 884.0f};
// The guide's face covers the box's left end up to box x + 146, so the text starts to
// its right and ends 24 px inside the box's right edge.
constexpr float kGuideText[2] = {kGuideBox[0] + 170.0f, kGuideBox[1] + 24.0f};
constexpr float kGuideTextWidth = kGuideBox[0] + 676.0f - 24.0f - kGuideText[0];
// The guide talk's record and text: the camp talks.
constexpr std::uint32_t kWorldMapCampTalks = 3;

void PlaceWorldMapSprite(CPrimSprt& sprite, std::int32_t n, float cx, float cy, float w, float h, std::uint8_t alpha) {
    const SpriteDef* def = GetWorldMapSprite(n);
    if (def == nullptr || WorldMapSheet == nullptr) {
        sprite.SetHidden(true);
        return;
    }
    sprite.SetSpriteRect(def, WorldMapSheet, {cx - w / 2.0f, cy - h / 2.0f}, {w, h});
    sprite.color.a = alpha;
    sprite.SetHidden(false);
}

void PlaceWorldMapQuad(CPrimQuad& quad, std::int32_t n, float cx, float cy, float angle) {
    const SpriteDef* def = GetWorldMapSprite(n);
    if (def == nullptr || WorldMapSheet == nullptr) {
        quad.SetHidden(true);
        return;
    }
    quad.SetSpriteAt(def, WorldMapSheet, {cx - def->w / 2.0f, cy - def->h / 2.0f});
    if (angle != 0.0f) quad.RotateAboutCentre(angle);
    quad.SetHidden(false);
}

// The plate a location shows, or -1.
std::int32_t WorldMapPlateOf(std::int32_t location, const CGameSaveData* data) {
    const std::int32_t plate = worldmap::GetLocationPoint(location).plate;
    if (location == 2 && data != nullptr && worldmap::ScenarioFlag(*data, 12)) return 39;
    if (location == 8 && data != nullptr && worldmap::ProgressCounter(*data) > 7) return -1;
    return plate;
}

} // namespace

void CUIWorldMapShow::LayOutMapPicture(std::uint8_t alpha) {
    const float size[2] = {1920.0f * m_zoom, 1080.0f * m_zoom};
    for (int i = 0; i < 4; ++i) {
        const float cx = static_cast<float>(i % 2) * size[0] + size[0] / 2.0f - m_scroll[0];
        const float cy = static_cast<float>(i / 2) * size[1] + size[1] / 2.0f - m_scroll[1];
        PlaceWorldMapSprite(m_tiles[i], i, cx, cy, size[0], size[1], alpha);
    }
    QueuePictureSprites(m_tiles, 4);
}

// In the view the picture stands in for the field as its backdrop: it writes no depth,
// so what the view draws after it against its depth (the map's own effects above all)
// still shows over it. Over the HUD it writes depth as any sprite does.
void CUIWorldMapShow::QueuePictureSprites(CPrimSprt* first, std::uint32_t n) {
    const bool backdrop = m_pictureLayer != CPrimDrawList::kNoLayer;
    for (std::uint32_t i = 0; i < n; ++i) first[i].SetDepthWrite(!backdrop);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(first, static_cast<std::uint32_t>(n * sizeof(CPrimSprt)), m_pictureLayer);
}

void CUIWorldMapShow::LayOutNamePlates(std::uint8_t alpha) {
    const CGameSaveData* data = GetCurrentGameData();
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        CPrimSprt& plate = m_plates[l];
        plate.SetHidden(true);
        const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(l);
        const bool shown = l == 11 || IsLocationOpened(l);
        // A location waiting for its reveal shows no name until then.
        if (!shown || m_revealedThisVisit[l] != 0 || p.labelX < 0.0f) continue;
        const std::int32_t n = WorldMapPlateOf(l, data);
        const SpriteDef* def = GetWorldMapSprite(n);
        if (def == nullptr) continue;
        // Label points sit on whole pixels before and after scaling.
        const float x = static_cast<float>(static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(p.labelX + 0.5f)) * m_zoom - m_scroll[0] + 0.5f));
        const float y = static_cast<float>(static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(p.labelY + 0.5f)) * m_zoom - m_scroll[1] + 0.5f));
        // The plate is centred on its label point; its cell letters the name in its
        // lower part, below the icon and the badge row under it.
        PlaceWorldMapSprite(plate, n, x, y, def->w * m_zoom, def->h * m_zoom, alpha);
    }
    QueueSprites(m_plates, kQueue);
}

void CUIWorldMapShow::LayOutIcons() {
    std::uint32_t count = 0;
    m_highlight.SetHidden(true);
    const bool latin = IsLatinScriptLanguage();
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        for (CPrimSprt& b : m_badges[l]) b.SetHidden(true);
        float at[2];
        if (!IsSelectable(l) || !GetLocationScreenPosition(l, at)) continue;
        const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(l);
        const SpriteDef* def = GetWorldMapSprite(p.icon);
        if (count < 32 && def != nullptr) {
            const bool selected = l == m_selected;
            PlaceWorldMapSprite(m_icons[count++], selected ? p.icon + 1 : p.icon, at[0], at[1], def->w * m_zoom, def->h * m_zoom, 255);
            if (selected) {
                PlaceWorldMapSprite(m_highlight, p.icon + 1, at[0], at[1], def->w * m_zoom, def->h * m_zoom, 160);
                m_highlight.SetBlendMode(1);
            }
        }
        const std::uint8_t* flags = m_markerFlags[l];
        if (flags[0] != 0) {
            const float bx = at[0] + (latin ? 125.0f : 95.0f) * m_zoom;
            PlaceWorldMapSprite(m_badges[l][0], kWorldMapMarkedBadge, bx, at[1] - 52.0f * m_zoom, 72.0f * m_zoom, 72.0f * m_zoom, 255);
        }
        const std::int32_t n = flags[1] + flags[2] + flags[3];
        float x = at[0] - static_cast<float>(n) * 52.0f * m_zoom + (latin ? 30.0f * m_zoom : 0.0f) + 52.0f * m_zoom;
        const float y = at[1] + 12.0f * m_zoom + 20.0f * m_zoom;
        if (flags[1] != 0) {
            PlaceWorldMapSprite(m_badges[l][1], kWorldMapKind1Badge, x, y, 104.0f * m_zoom, 40.0f * m_zoom, 255);
            x += 104.0f * m_zoom;
        }
        if (flags[2] != 0) PlaceWorldMapSprite(m_badges[l][2], kWorldMapKind2Badge, x, y, 104.0f * m_zoom, 40.0f * m_zoom, 255);
    }
    for (std::uint32_t i = count; i < 32; ++i) m_icons[i].SetHidden(true);
    QueueSprites(m_icons, 32);
    QueueSprites(&m_highlight, 1);
    QueueSprites(&m_badges[0][0], kQueue * 3);
    // The cursor stands on its point, turned by -30 degrees.
    const SpriteDef* cursor = GetWorldMapSprite(kWorldMapCursorSprite);
    if (cursor != nullptr) PlaceWorldMapQuad(m_cursorSprite, kWorldMapCursorSprite, m_cursor[0], m_cursor[1] - cursor->h / 2.0f, -30.0f * kWorldMapPi / 180.0f);
    QueueBlock(m_cursorSprite);
}

void CUIWorldMapShow::LayOutArrows() {
    const CGameSaveData* data = GetCurrentGameData();
    const bool wide = data != nullptr && data->mapWide >= 1, tall = data != nullptr && data->mapTall >= 1;
    const float maxX = GetMaxScrollX(), maxY = GetMaxScrollY();
    const bool show[4] = {tall && m_scroll[1] > 0.5f, tall && m_scroll[1] < maxY - 0.5f, wide && m_scroll[0] > 0.5f,
                          wide && m_scroll[0] < maxX - 0.5f};
    const float at[4][2] = {{920, 24}, {920, 996}, {60, 516}, {1800, 516}};
    const float turn[4] = {-kWorldMapPi / 2.0f, kWorldMapPi / 2.0f, 0.0f, kWorldMapPi};
    const SpriteDef* def = GetWorldMapSprite(kWorldMapArrowSprite);
    for (int i = 0; i < 4; ++i) {
        if (!show[i] || m_zoom != 1.0f || def == nullptr) {
            m_arrows[i].SetHidden(true);
            continue;
        }
        PlaceWorldMapQuad(m_arrows[i], kWorldMapArrowSprite, at[i][0] + def->w / 2.0f, at[i][1] + def->h / 2.0f, turn[i]);
    }
    QueueBlock(m_arrows);
}

void CUIWorldMapShow::LayOutFrame(std::uint8_t alpha) {
    // Four corners and four edges around the screen, in the order of their sprites; the
    // zoomed-out map takes the corners at their cells' size, the zoomed-in map a
    // thinner frame that leaves more of the picture showing.
    const float t = m_zoom < 1.0f ? 48.0f : 32.0f;
    const float rects[8][4] = {{0, 0, t, t},           {1920 - t, 0, t, t},         {0, 1080 - t, t, t},
                               {1920 - t, 1080 - t, t, t}, {t, 0, 1920 - 2 * t, t / 2}, {t, 1080 - t / 2, 1920 - 2 * t, t / 2},
                               {0, t, t / 2, 1080 - 2 * t}, {1920 - t / 2, t, t / 2, 1080 - 2 * t}};
    for (int i = 0; i < 8; ++i) {
        const float* r = rects[i];
        CPrimSprt& piece = m_frame[i];
        PlaceWorldMapSprite(piece, kWorldMapFrameSprites[i], r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f, r[2], r[3], alpha);
        const SpriteDef* def = GetWorldMapSprite(kWorldMapFrameSprites[i]);
        if (i < 4 || def == nullptr || piece.IsHidden()) continue;
        // An edge's cell is the same all along its length; stretched over the screen's
        // side, a texel covers some thirty pixels, so its ends are taken a texel inside
        // the cell, or the filter would fade them out into the clear texels round it.
        const int along = i < 6 ? 0 : 1;
        const float texel = 1.0f / static_cast<float>(along == 0 ? def->sheetWidth : def->sheetHeight);
        piece.uv[along] += texel;
        piece.uv[along + 2] -= texel;
    }
    QueueSprites(m_frame, 8);
}

void CUIWorldMapShow::LayOutPreview() {
    m_burstCopies = 0;
    TextureList* picture = m_scene->GetPreviewPicture();
    if (!m_previewActive || picture == nullptr) return;
    // Whole sixteenths of the preview's alpha give the copies: at most the sixteen the
    // burst holds, even when the alpha has reached 1.
    const std::uint32_t n = static_cast<std::uint32_t>(m_previewAlpha * 16.0f);
    float pivot[2] = {960.0f, 540.0f};
    GetLocationScreenPosition(m_selected, pivot);
    if (n > 0) {
        m_burstCopies = std::min(n + 1, kBurstCopies);
        const float size[2] = {1920.0f * m_zoom, 1080.0f * m_zoom};
        float scale = 1.0f;
        for (std::uint32_t c = 0; c < m_burstCopies; ++c) {
            scale *= 1.2f;
            for (int i = 0; i < 4; ++i) {
                const float cx = static_cast<float>(i % 2) * size[0] + size[0] / 2.0f - m_scroll[0];
                const float cy = static_cast<float>(i / 2) * size[1] + size[1] / 2.0f - m_scroll[1];
                PlaceWorldMapSprite(m_burst[c][i], i, pivot[0] + (cx - pivot[0]) * scale, pivot[1] + (cy - pivot[1]) * scale,
                                    size[0] * scale, size[1] * scale, 192);
            }
        }
        QueuePictureSprites(&m_burst[0][0], m_burstCopies * 4);
    }
    // A still fills the top-left 480 x 270 of its 512 x 512 texture.
    const SpriteDef whole = {0, 0, 0, 0, 480, 270, 512, 512};
    m_preview.SetSpriteRect(&whole, picture, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    m_preview.color.a = static_cast<std::uint8_t>(std::clamp(m_previewAlpha * 255.0f, 0.0f, 255.0f));
    m_preview.SetHidden(false);
    QueueSprites(&m_preview, 1);
    // The banner behind the location's name grows in from the state timer's frame 8.
    const float t = static_cast<float>(std::min(m_stateTimer, 300));
    if (t >= 8.0f) {
        float width = 1.0f;
        if (t <= 24.0f) {
            const float s = (t - 8.0f) / 16.0f;
            width = (1.0f - s) * 0.1f + s * 1.05f;
        } else if (t < 29.0f) {
            width = 1.05f - (t - 24.0f) / 5.0f * 0.05f;
        }
        const std::uint8_t alpha = static_cast<std::uint8_t>(std::clamp((t - 8.0f) / 15.0f * 255.0f, 0.0f, 255.0f));
        if (WorldMapBannerSheet != nullptr) {
            const SpriteDef& def = GetWorldMapBannerSprite();
            const float w = 960.0f * width;
            m_banner.SetSpriteRect(&def, WorldMapBannerSheet, {960.0f - w / 2.0f, 40.0f}, {w, 120.0f});
            m_banner.color.a = alpha;
            m_banner.SetHidden(false);
            QueueSprites(&m_banner, 1);
        }
    }
    // The location's name picture fades in over the banner from frame 16.
    const SScenarioPicture* name = GetScenarioPicture(GetLocationNameTextureSlot(m_selected));
    if (t >= 16.0f && name != nullptr && name->width > 0 && name->height > 0) {
        const float screen[4] = {780.0f, 52.0f, 1140.0f, 124.0f};
        const float uv[4] = {0.0f, 0.0f, name->width / std::max<float>(name->sheetWidth, 1.0f),
                             name->height / std::max<float>(name->sheetHeight, 1.0f)};
        const auto alpha = static_cast<std::uint8_t>(std::clamp((t - 16.0f) / 20.0f * 255.0f, 0.0f, 255.0f));
        m_previewName.SetPicture(name->texture, screen, uv, alpha);
        QueueSprites(&m_previewName, 1);
    }
}

void CUIWorldMapShow::LayOutKind1Arrow() {
    m_kind1Arrow.SetHidden(true);
    m_kind1Icon.SetHidden(true);
    if (m_zoom != 1.0f || m_previewActive || m_kind1Position[0] < 0.0f) return;
    const float x = m_kind1Position[0] - m_scroll[0], y = m_kind1Position[1] - m_scroll[1];
    if (x >= 0.0f && x < 1920.0f && y >= 0.0f && y < 1080.0f) return;
    const bool right = x >= 960.0f, below = y >= 540.0f;
    const float corner[2] = {right ? 1808.0f : 114.0f, below ? 908.0f : 114.0f};
    // The sprite points at 45 degrees; it turns to point from its corner at the battle.
    const float angle = std::atan2(y - corner[1], x - corner[0]) - kWorldMapPi / 4.0f;
    PlaceWorldMapQuad(m_kind1Arrow, kWorldMapKind1Arrow, corner[0], corner[1], -angle);
    PlaceWorldMapSprite(m_kind1Icon, kWorldMapKind1Icon, right ? 1812.0f : 116.0f, below ? 910.0f : 114.0f, 72.0f, 72.0f, 255);
    QueueBlock(m_kind1Arrow);
    QueueSprites(&m_kind1Icon, 1);
}

void CUIWorldMapShow::Draw(std::uint32_t pictureLayer) {
    const std::uint32_t s = m_state;
    if (s == kStopped || s == 0 || s == 43 || s == 40 || s == 44) return;
    m_pictureLayer = pictureLayer;
    struct SPictureLayerScope {
        std::uint32_t& layer;
        ~SPictureLayerScope() { layer = CPrimDrawList::kNoLayer; }
    } scope{m_pictureLayer};
    std::uint8_t alpha = 255;
    if (s == 41) alpha = static_cast<std::uint8_t>(std::clamp(255.0f * (1.0f - static_cast<float>(m_framesInState) / 15.0f), 0.0f, 255.0f));
    if (s == 1 || s == 41) {
        LayOutMapPicture(alpha);
        LayOutNamePlates(alpha);
        LayOutFrame(alpha);
        return;
    }
    m_burstCopies = 0;
    if (m_previewAlpha < 1.0f) LayOutMapPicture(255);
    LayOutPreview();
    if (!m_previewActive) LayOutNamePlates(255);
    if (s == 9 && !m_previewActive && !IsZooming()) LayOutIcons();
    if (s == 9 && IsZoomAllowed()) {
        LayOutHintBar();
        std::uint32_t n = 0;
        const CPrimSprt* hint = LayoutPooledText(&n, GetGameText(m_targetZoom == 1.0f ? 4338 : 4339), 1488.0f, 982.0f,
                                                 PlateStyle(28, 28, 14), false, FitLatin(480.0f));
        QueueSprites(hint, n);
    }
    if (m_noticeTarget != kNone && m_noticeTimer >= 0) {
        float at[2];
        const SpriteDef* def = GetWorldMapSprite(kWorldMapNoticeSprite);
        if (def != nullptr && GetLocationScreenPosition(m_noticeTarget, at)) {
            const float k = static_cast<float>(m_noticeTimer) / 26.0f;
            PlaceWorldMapSprite(m_noticeHighlight, kWorldMapNoticeSprite, at[0], at[1], def->w * k, def->h * k, 255);
            QueueSprites(&m_noticeHighlight, 1);
        }
    }
    if (!m_previewActive) {
        if (s == 9) LayOutArrows();
        LayOutFrame(255);
    }
    LayOutKind1Arrow();
    if (s == 9 && m_guideState >= 1 && !m_battleList.IsRegistered()) {
        const float size[2] = {676.0f, 152.0f};
        m_guideFrame.SetPlain(kGuideBox, size, 0, false);
        m_guideFrame.Draw();
        LayOutGuideSpeaker(m_guideSpeaker);
        m_guideText.Draw();
    }
}

// The location's description (the third column of its game-text row) told by the
// guide, or the events' guide talk by the speaker of its camp talk record, laid out in
// the box's text body to type out at the talk's pace. The body reads no pad: the map
// reads decide and cancel itself, and both leave the selection.
void CUIWorldMapShow::SetGuideText() {
    const char* text = nullptr;
    m_guideSpeaker = kWorldMapGuideSpeaker;
    if (static_cast<std::uint32_t>(m_guideLocation) < 50u) {
        text = GameTextSet().GetGameTextCell(2230u + static_cast<std::uint32_t>(m_guideLocation), 2);
    } else if (m_guideTalk >= 0) {
        const CTalkFixDataCommon* record = GetTalkRecord(kWorldMapCampTalks, m_guideTalk);
        m_guideSpeaker = record != nullptr ? record->GetActiveSpeakerId() : kNone;
        text = GameTextSet().GetExtraText(kWorldMapCampTalks, m_guideTalk);
    }
    const float size[2] = {676.0f, 152.0f}, glyph[2] = {28.0f, 28.0f};
    const float margin[2] = {kGuideText[0] - kGuideBox[0], kGuideText[1] - kGuideBox[1]};
    TalkTextParams p{};
    p.text = text != nullptr ? text : "";
    p.blipKind = kNone;
    p.lineGap = 8.0f;
    p.wrapWidth = kGuideTextWidth;
    p.maxLines = 3;
    p.speakerUnit = CTalkTextBox::kNoUnit;
    p.talkMotion = kNone;
    // A description is two lines of 28 px glyphs, as the other talk boxes beside a face
    // set theirs; in the Latin scripts the glyphs narrow should its words wrap onto more.
    p.shrinkLines = 2;
    m_guideText.SetText(kGuideBox, size, glyph, margin, p);
}

// The bar runs from (1420, 968) past the screen's right edge, so it reads as a tab
// coming in from that side; only its left end shows.
void CUIWorldMapShow::LayOutHintBar() {
    const SpriteDef* def = GetWorldMapSprite(kWorldMapHintBarSprite);
    if (def == nullptr || WorldMapSheet == nullptr) {
        m_hintBar.SetHidden(true);
        return;
    }
    m_hintBar.SetSpriteRect(def, WorldMapSheet, {1420.0f, 968.0f}, {560.0f, static_cast<float>(def->h)});
    m_hintBar.capA = m_hintBar.capB = kWorldMapHintBarCap;
    m_hintBar.middle = def->w - 2.0f * kWorldMapHintBarCap;
    m_hintBar.capScale = 1.0f;
    m_hintBar.horizontal = 1;
    m_hintBar.sheetWidth = def->sheetWidth;
    m_hintBar.sheetHeight = def->sheetHeight;
    m_hintBar.SetHidden(false);
    QueueBlock(m_hintBar);
}

// The face (288 x 288 of the portrait sheet) and the personal name on a 312 px plate;
// each is left out without its sheet or, for the face, without one for the speaker;
// both without a speaker.
void CUIWorldMapShow::LayOutGuideSpeaker(std::int32_t speaker) {
    if (speaker < 0) return;
    const SpriteDef* face = GetActorFaceSprite(speaker);
    if (face != nullptr && PortraitSheet != nullptr) {
        m_guidePortrait.SetSpriteRect(face, PortraitSheet, {kGuideBox[0] - 142.0f, kGuideBox[1] - 164.0f}, {288.0f, 288.0f});
        m_guidePortrait.SetHidden(false);
        QueueSprites(&m_guidePortrait, 1);
    }
    if (CommonSheet == nullptr) return;
    const float at[2] = {kGuideBox[0] - 152.0f, kGuideBox[1] + 100.0f};
    const SpriteDef& def = GetCommonSpriteDef(kWorldMapNamePlateSprite);
    m_guidePlate.SetSpriteRect(&def, CommonSheet, {at[0], at[1]}, {312.0f, 72.0f});
    ApplyThreeSliceStyle(m_guidePlate, kWorldMapNamePlateStyle, def);
    m_guidePlate.SetHidden(false);
    QueueBlock(m_guidePlate);
    LayoutPaddedText(m_guideName, kGuideNameGlyphs, GetPersonalName(speaker), at[0] + 40.0f, at[1] + 18.0f,
                     PlateStyle(32.0f, 32.0f, 14), FitLatin(232.0f));
    QueueSprites(m_guideName, kGuideNameGlyphs);
}

void CUIWorldMapShow::DrawMapOverlay() {
    m_overlayOn = m_query.openRequested != 0;
    if (!m_overlayOn) return;
    LayOutMapPicture(255);
    LayOutNamePlates(255);
    for (std::int32_t l = 0, n = 0; l < worldmap::kLocations && n < 32; ++l) {
        float at[2];
        if (!IsLocationOpened(l) || !GetLocationScreenPosition(l, at)) continue;
        const std::int32_t icon = worldmap::GetLocationPoint(l).icon;
        const SpriteDef* def = GetWorldMapSprite(icon);
        if (def == nullptr) continue;
        PlaceWorldMapSprite(m_icons[n], l == 3 ? icon + 1 : icon, at[0], at[1], def->w * m_zoom, def->h * m_zoom, 255);
        ++n;
    }
    QueueSprites(m_icons, 32);
    LayOutFrame(255);
}
