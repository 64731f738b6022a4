#pragma once
// A conversion between two named character sets that is kept open for many short
// inputs (building lookup tables), where opening one per call would dominate.
// Not shared between threads: the conversion keeps shift state.
#include <cstddef>

namespace plat {

class TextConverter {
public:
    // Charset names as the C library knows them ("UTF-16LE", "CP932", ...).
    TextConverter(const char* to, const char* from);
    ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    // False when the system has no such conversion.
    bool IsOpen() const { return m_handle != nullptr; }

    // Converts the whole input from the initial shift state, closing any shift
    // sequence at its end. Answers the bytes written, or -1 when the input holds an
    // invalid or incomplete sequence, the output does not fit, or the converter is
    // not open.
    long Convert(const void* in, std::size_t inBytes, void* out, std::size_t outBytes);

private:
    void* m_handle = nullptr;
};

} // namespace plat
