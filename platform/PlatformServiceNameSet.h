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

// Reads a file of names, one a line (LF or CR LF). Lines that are not plain names
// (control bytes, spaces, too long) are skipped; the rest of the file still counts.
void ParseServiceNameFile(const char* bytes, std::size_t size, ServiceNameSet& out);

} // namespace plat
