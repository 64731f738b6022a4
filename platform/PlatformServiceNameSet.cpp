/*
 * Keeps a bounded, duplicate-free list of exact, case-sensitive names and fills it from raw file
 * bytes, with every parsed name going through Add so that both paths share its limits.
 */
#include "platform/PlatformServiceNameSet.h"

#include <cstring>

namespace plat {

bool ServiceNameSet::Add(const char* name) {
    if (!name) return false;
    const std::size_t len = std::strlen(name);
    if (len == 0 || len > kMaxName) return false;
    // Tested before the capacity, so a held name still answers true when the set is full.
    if (Contains(name)) return true;
    if (m_count == kCapacity) return false;
    std::memcpy(m_names[m_count], name, len + 1);
    ++m_count;
    return true;
}

bool ServiceNameSet::Contains(const char* name) const {
    if (!name) return false;
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_names[i], name) == 0) return true;
    return false;
}

void ParseServiceNameFile(const char* bytes, std::size_t size, ServiceNameSet& out) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && bytes[end] != '\n') ++end;
        std::size_t len = end - start;
        if (len > 0 && bytes[start + len - 1] == '\r') --len;
        // A length of 1 to 63 leaves room for the NUL in name below.
        bool plain = len > 0 && len <= ServiceNameSet::kMaxName;
        for (std::size_t i = 0; plain && i < len; ++i) {
            const auto c = static_cast<unsigned char>(bytes[start + i]);
            plain = c > 0x20 && c < 0x7F;
        }
        if (plain) {
            char name[ServiceNameSet::kMaxName + 1];
            std::memcpy(name, bytes + start, len);
            name[len] = 0;
            out.Add(name);
        }
        // Steps past the newline; after a last line without one, start becomes size + 1 and the
        // loop ends.
        start = end + 1;
    }
}

} // namespace plat
