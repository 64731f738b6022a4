/*
 * Keeps one screen rectangle with a colour, and records it as a textured 2D rectangle when drawn.
 * The colour goes through the gamma curve once, in SetupFullScreen, so Draw has only to join it
 * with the alpha.
 */
#include "game/ui/MovieSprite.h"

#include "game/ui/prim/Prim.h"
#include "source/system/VirtualScreen2D.h"

std::uint8_t CMovieSprite::GammaByte(std::uint8_t value) { return GammaExpand(value); }

void CMovieSprite::SetupFullScreen(std::uint32_t rgb, std::uint8_t alpha, bool hidden) {
    SetRect(0.0f, 0.0f, kScreenWidth, kScreenHeight);
    const auto r = GammaByte(static_cast<std::uint8_t>(rgb >> 16));
    const auto g = GammaByte(static_cast<std::uint8_t>(rgb >> 8));
    const auto b = GammaByte(static_cast<std::uint8_t>(rgb));
    // The top byte stays zero, so Draw can put the alpha there with a plain OR.
    m_rgb = (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    m_alpha = alpha;
    m_hidden = hidden;
}

void CMovieSprite::SetRect(float x, float y, float w, float h) {
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
}

void CMovieSprite::Draw() const {
    if (m_hidden) return;
    const float rect[4] = {m_x, m_y, m_x + m_w, m_y + m_h};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    DrawRect2D(rect, uv, static_cast<std::uint32_t>(m_alpha) << 24 | m_rgb, 0.0f);
}
