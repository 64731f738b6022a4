#include "sound/RequestRecord.h"

#include <cstring>

void CRequestRecord::Add(const char* line) {
    const std::size_t length = std::strlen(line) + 1;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_text.capacity() < kCapacity) m_text.reserve(kCapacity);
    if (length >= kCapacity) {
        // A line as long as the whole record keeps only its newest part.
        m_text.clear();
        line += length - kCapacity;
    }
    while (!m_text.empty() && m_text.size() + length > kCapacity) {
        // Whole lines go: the cut falls after a line's end in the older half.
        const std::size_t end = m_text.find('\n', m_text.size() / 2);
        m_text.erase(0, end == std::string::npos ? m_text.size() : end + 1);
    }
    m_text += line;
    m_text += '\n';
}

std::string CRequestRecord::Read() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_text;
}

void CRequestRecord::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_text.clear();
}
