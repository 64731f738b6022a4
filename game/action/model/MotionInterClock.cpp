// The clock of the blending motion module, which the motion-node controller reads back
// at every frame end.
#include "game/action/model/ModelModules.h"

#include <cmath>

namespace {

// The header's length override (i16 at offset 16); 0 when it has none.
float HeaderLengthOverride(const std::uint8_t* header) {
    if (header == nullptr) return 0.0f;
    const auto value = static_cast<std::int16_t>(header[16] | (header[17] << 8));
    return value > 0 ? static_cast<float>(value) : 0.0f;
}

} // namespace

float CVeskModuleMotionInter::GetRate(std::uint32_t /*layer*/) const { return m_frame; }

void CVeskModuleMotionInter::ResetPlaySettings(std::uint32_t mode) {
    m_playMode = mode;
    m_playFlags = 0;
}

void CVeskModuleMotionInter::Place(const std::uint8_t* header, float clock, float end) {
    m_frame = clock;
    // Until the motion packs load, a node's length comes from its header alone; a
    // length of 0 plays on without end.
    m_length = end >= 0.0f ? end : HeaderLengthOverride(header);
    m_endedInStep = false;
}

void CVeskModuleMotionInter::SetMotionByNumber(const fzgl::CMotionData2* /*motion*/, const std::uint8_t* header,
                                               float clock, float end, bool loop) {
    Place(header, clock, end);
    m_loop = loop;
    m_blendLeft = 0.0f;
}

void CVeskModuleMotionInter::StartInterpolatedMotion(const fzgl::CMotionData2* /*motion*/,
                                                     const std::uint8_t* header, float blend, float /*step*/,
                                                     float clock, float end) {
    Place(header, clock, end);
    m_blendLeft = blend > 0.0f ? blend : 0.0f;
}

void CVeskModuleMotionInter::StartInterpolatedMotionB(const fzgl::CMotionData2* /*motion*/,
                                                      const std::uint8_t* header, float blendStart, float clock) {
    Place(header, clock, -1.0f);
    m_blendLeft = clock > blendStart ? clock - blendStart : 0.0f;
}

void CVeskModuleMotionInter::SetPlayFlag(std::uint32_t bit, bool on) {
    if (bit >= 32) return;
    m_playFlags = on ? (m_playFlags | (1u << bit)) : (m_playFlags & ~(1u << bit));
}

void CVeskModuleMotionInter::SetLoopRange(float start, std::uint32_t /*kind*/) { m_loopStart = start; }

void CVeskModuleMotionInter::Advance(float step) {
    const float before = m_frame;
    m_endedInStep = false;
    m_frame += step;
    m_blendLeft = m_blendLeft > step ? m_blendLeft - step : 0.0f;
    if (m_length <= 0.0f || m_frame < m_length) return;
    if (m_loop) {
        // A loop range that starts at or past the end has nothing to wrap over.
        const float start = m_loopStart >= 0.0f && m_loopStart < m_length ? m_loopStart : 0.0f;
        const float span = m_length - start;
        m_frame = start + std::fmod(m_frame - m_length, span);
        return;
    }
    m_endedInStep = before < m_length;
    m_frame = m_length;
}

bool CVeskModuleMotionInter::IsAtFrame(float /*step*/) const { return m_endedInStep; }
