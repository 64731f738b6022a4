#pragma once
// A text record of the requests a sound front end was asked for, one line each, which the
// tests read back to see what the game asked. The game asks for sounds every frame (the
// library's update among them) for as long as it runs, so the record keeps only its newest
// lines: once a line would take it past its capacity the oldest half is dropped, and the
// record never grows beyond that.
#include <cstddef>
#include <mutex>
#include <string>

class CRequestRecord {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void Add(const char* line);
    std::string Read() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::string m_text;
};
