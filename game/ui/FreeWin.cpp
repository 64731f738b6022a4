#include "game/ui/FreeWin.h"

void CFreeWin::Reset() {
    m_state = kClosed;
    m_step = 0;
    m_answer = 0;
    m_confirm = 0;
    m_question = false;
    m_questionArgument = 0;
}

void CFreeWin::Open(bool atOnce) {
    m_answer = 0;
    m_confirm = 0;
    m_step = 0;
    m_state = atOnce ? kOpen : kOpening;
}

void CFreeWin::StartClose() {
    if (m_state != kOpening && m_state != kOpen) return;
    m_state = kClosing;
    m_step = 0;
}

void CFreeWin::CloseAtOnce() {
    m_state = kClosed;
    m_step = 0;
}

void CFreeWin::Update() {
    if (!IsAnimating()) return;
    if (++m_step < kAnimationSteps) return;
    m_step = 0;
    if (m_state == kOpening) {
        m_state = kOpen;
        return;
    }
    m_state = kClosed;
    if (m_callback) m_callback(m_userData);
}

void CFreeWin::SetFrameRect(float x, float y, float width, float height) {
    m_rect[0] = x;
    m_rect[1] = y;
    m_rect[2] = width;
    m_rect[3] = height;
}

void CFreeWin::GetFrameRect(float* x, float* y, float* width, float* height) const {
    *x = m_rect[0];
    *y = m_rect[1];
    *width = m_rect[2];
    *height = m_rect[3];
}

void CFreeWin::SetQuestion(std::int32_t argument) {
    m_question = true;
    m_questionArgument = argument;
}

CFreeWin& SystemFreeWin(std::uint32_t index) {
    static CFreeWin panels[2];
    return panels[index & 1];
}
