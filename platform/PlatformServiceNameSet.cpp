#include "platform/PlatformServiceNameSet.h"

#include <cstring>

namespace plat {

bool ServiceNameSet::Add(const char* name) {
    if (!name) return false;
    const std::size_t len = std::strlen(name);
    if (len == 0 || len > kMaxName) return false;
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

} // namespace plat
