#pragma once
// A zero-terminated text buffer of N characters (so at most N - 1 of text) inside the
// object. Text that does not fit is cut and the line "Warning: Capacity Over!!!" is
// written to the standard output; nothing else reports the cut.
#include <cstddef>

void FixedStringWarnCapacityOver();

template <typename Char, std::size_t N>
class FixedBaseString {
    static_assert(N >= 1, "a fixed string needs room for its terminator");

public:
    FixedBaseString() { m_buffer[0] = 0; }
    explicit FixedBaseString(const Char* text) { Assign(text); }
    virtual ~FixedBaseString() = default;

    void Assign(const Char* text) {
        if (!text) {
            m_buffer[0] = 0;
            return;
        }
        const std::size_t length = LengthOf(text);
        if (length + 1 > N) FixedStringWarnCapacityOver();
        const std::size_t n = length + 1 < N ? length + 1 : N;
        for (std::size_t i = 0; i + 1 < n; ++i) m_buffer[i] = text[i];
        m_buffer[n - 1] = 0;
    }

    void Append(const Char* text) {
        const std::size_t current = GetLength();
        const std::size_t room = N - current;
        const std::size_t length = text ? LengthOf(text) : 0;
        if (length + 1 > room) FixedStringWarnCapacityOver();
        const std::size_t n = length + 1 < room ? length + 1 : room;
        if (n == 0) return;
        for (std::size_t i = 0; i + 1 < n; ++i) m_buffer[current + i] = text[i];
        m_buffer[current + n - 1] = 0;
    }

    std::size_t GetLength() const {
        std::size_t n = 0;
        while (n < N && m_buffer[n]) ++n;
        return n;
    }
    static constexpr std::size_t GetCapacity() { return N; }
    const Char* GetBuffer() const { return m_buffer; }
    Char* GetBuffer() { return m_buffer; }

private:
    static std::size_t LengthOf(const Char* text) {
        std::size_t n = 0;
        while (text[n]) ++n;
        return n;
    }

    Char m_buffer[N];
};
