#pragma once
// A small fixed set of achievement names, as the service backends keep them.
#include <cstddef>

namespace plat {

class ServiceNameSet {
public:
    static constexpr int kCapacity = 64;
    static constexpr std::size_t kMaxName = 63;

    // False for an empty or overlong name or a full set; adding a held name is true.
    bool Add(const char* name);
    bool Contains(const char* name) const;
    void Clear() { m_count = 0; }
    int Count() const { return m_count; }
    const char* At(int index) const { return m_names[index]; }

private:
    char m_names[kCapacity][kMaxName + 1];
    int m_count = 0;
};

} // namespace plat
