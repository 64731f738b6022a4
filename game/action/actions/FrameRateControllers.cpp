/*
 * Timers that hold a rate while their countdown lasts. The variants differ in when the countdown
 * begins and in whether asking for the rate changes it.
 */
#include "game/action/actions/FrameRateControllers.h"

void CFRateController::CountDown(float step) {
    m_remaining -= step;
    if (m_remaining <= 0.00001f) m_remaining = 0.0f;
}

void CFRateController::Start(float duration, float rate, std::uint64_t parameter) {
    m_remaining = duration;
    m_rate = rate;
    m_parameter = parameter;
    m_justStarted = 1;
}

std::int32_t CFRateController::Reset() {
    m_remaining = 0.0f;
    m_rate = 0.0f;
    m_parameter = 0;
    m_justStarted = 0;
    return 0;
}

float CFRateController::GetRate(bool /*pressed*/) { return m_rate; }

void CFRateController::Tick(float step) {
    if (!IsRunning()) return;
    // The frame of the start keeps the whole duration.
    if (m_justStarted != 0) {
        m_justStarted = 0;
        return;
    }
    CountDown(step);
}

// The parameter carries a plain address, so the record must outlive the timer's use of it.
const std::uint8_t* CPushButtonFRateController::Record() const {
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(m_parameter));
}

// The passed rate is ignored; the record's byte 9 sets it, 150 meaning 1.5, or 1.0 without a
// record.
void CPushButtonFRateController::Start(float duration, float /*rate*/, std::uint64_t parameter) {
    m_remaining = duration;
    m_parameter = parameter;
    m_justStarted = 1;
    const std::uint8_t* record = Record();
    m_rate = record != nullptr ? static_cast<float>(record[9]) / 100.0f : 1.0f;
}

// Each pressed call moves the rate, so it should be asked once per frame. With base 1.0, pivot
// 1.5, limit 2.0 and steps 10 and 5, it climbs by 0.1 until past 1.5, then by 0.05 up to 2.0. A
// limit at or below the base ramps downwards the same way.
float CPushButtonFRateController::GetRate(bool pressed) {
    const std::uint8_t* record = Record();
    if (!pressed || record == nullptr) return m_rate;
    const float limit = static_cast<float>(record[11]) / 10.0f;
    const float base = static_cast<float>(record[9]) / 100.0f;
    const float pivot = static_cast<float>(record[10]) / 10.0f;
    if (limit > base) {
        const float step = static_cast<float>(pivot >= m_rate ? record[7] : record[8]) / 100.0f;
        m_rate += step;
        if (m_rate > limit) m_rate = limit;
    } else {
        const float step = static_cast<float>(m_rate >= pivot ? record[7] : record[8]) / 100.0f;
        m_rate -= step;
        if (m_rate < limit) m_rate = limit;
    }
    return m_rate;
}

void CPushButtonFRateController::Tick(float step) {
    if (IsRunning()) CountDown(step);
}

float CDamageFRateController::GetRate(bool /*pressed*/) {
    if (m_justStarted != 0) {
        m_justStarted = 0;
        return 1.0f;
    }
    return m_rate;
}

// The countdown waits until GetRate has cleared the start mark.
void CDamageFRateController::Tick(float step) {
    if (IsRunning() && m_justStarted == 0) CountDown(step);
}

std::int32_t CValueRateController::Reset() {
    CFRateController::Reset();
    // The base reset leaves 0, so the idle rate must be restored after it.
    m_rate = 1.0f;
    return 0;
}

void CValueRateController::Tick(float step) {
    if (IsRunning()) CountDown(step);
}
