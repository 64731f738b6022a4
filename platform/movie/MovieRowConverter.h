#pragma once
// Decoded pictures into bottom-up BGR24 rows of the bitmap pitch.
//
// The fast YUV 4:2:0 path of libswscale writes tens of bytes past the end of a row
// at many widths and misconverts the last pixels at some others, so it never writes
// into the caller's rows: it converts at the width rounded up to 16 (when the source
// rows are long enough to be read that far) into 64-byte-aligned scratch rows with
// room to spare, and the rows are then copied out exactly.
#include <cstdint>

struct SwsContext;

namespace plat {

struct MoviePicture {
    const std::uint8_t* planes[4];
    int strides[4];
    int pixelFormat; // libav's pixel format number
    int width;
    int height;
};

class MovieRowConverter {
public:
    MovieRowConverter() = default;
    ~MovieRowConverter();
    MovieRowConverter(const MovieRowConverter&) = delete;
    MovieRowConverter& operator=(const MovieRowConverter&) = delete;

    // Writes height rows of MovieRgb24Pitch(width) bytes at out, the picture's bottom
    // row first (row padding zeroed). False when libswscale cannot convert the format.
    bool Convert(const MoviePicture& picture, std::uint8_t* out);

private:
    bool Prepare(const MoviePicture& picture, int convertWidth);

    SwsContext* m_context = nullptr;
    std::uint8_t* m_scratch = nullptr;
    int m_scratchStride = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    int m_convertWidth = 0;
};

} // namespace plat
