#include "game/ui/TalkWindow.h"

#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/TextDrawer.h"

void CTalkWindow::Reset() {
    m_text[0] = '\0';
    m_length = m_shownBytes = m_shownCharacters = 0;
    m_open = false;
}

void CTalkWindow::ShowMessage(const char* text) {
    Reset();
    std::uint32_t n = 0;
    // Cut at a character boundary so a long text never ends in half a character.
    for (const char* p = text; p && *p;) {
        DecodedChar c{};
        const char* next = CTextDrawer::Get() ? CTextDrawer::Get()->DecodeChar(p, c) : CTextDrawer::DecodeUtf8Char(p, c);
        const auto bytes = static_cast<std::uint32_t>(next > p ? next - p : 1);
        if (n + bytes >= kCapacity) break;
        for (std::uint32_t i = 0; i < bytes; ++i) m_text[n + i] = p[i];
        n += bytes;
        p += bytes;
    }
    m_text[n] = '\0';
    m_length = n;
    m_open = true;
}

void CTalkWindow::Update() {
    if (!m_open) return;
    for (std::uint32_t i = 0; i < kCharactersPerStep && m_shownBytes < m_length; ++i) {
        DecodedChar c{};
        const char* p = m_text + m_shownBytes;
        const char* next = CTextDrawer::Get() ? CTextDrawer::Get()->DecodeChar(p, c) : CTextDrawer::DecodeUtf8Char(p, c);
        m_shownBytes += static_cast<std::uint32_t>(next > p ? next - p : 1);
        ++m_shownCharacters;
    }
}

void CTalkWindow::Draw() {
    if (!m_open) return;
    // The frame and one sprite per character shown.
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->AddPlaceholder(1 + m_shownCharacters, CPrimDrawList::kNoLayer);
}
