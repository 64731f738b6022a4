// The world map's drawing.
#include "game/ui/camp/WorldMapShow.h"

void CUIWorldMapShow::Draw() {
    if (m_state == kStopped) return;
    if (m_listShown) m_battleList.Draw();
}

void CUIWorldMapShow::DrawMapOverlay() {
    m_overlayOn = m_query.openRequested != 0;
}
