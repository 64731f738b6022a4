/*
 * Converts a picture with libswscale into private scratch rows, then copies the rows out in
 * reverse order, cut to the picture's width. Convert picks the conversion width; Prepare keeps the
 * context and scratch buffer between calls and rebuilds both when the size, format or conversion
 * width changes. Both are shared state, so one converter must not run on two threads at once.
 */
#include "platform/movie/MovieRowConverter.h"

#include "platform/movie/MovieTypes.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace plat {

namespace {

// Measured overrun of the fast path is 42 bytes; a whole aligned block more is spare.
constexpr int kConverterRowSlack = 128;

int ConverterRoundUp(int value, int step) { return (value + step - 1) / step * step; }

// The widened conversion reads this far into every source row; only take it when
// the rows are that long.
bool ConverterCanWiden(const MoviePicture& p, int wide) {
    // Chroma rows hold one byte per two pixels: a width of 640 needs strides of 640, 320 and 320.
    // A negative stride fails too and keeps the exact width.
    if (p.pixelFormat != AV_PIX_FMT_YUV420P && p.pixelFormat != AV_PIX_FMT_YUVJ420P) return false;
    return p.strides[0] >= wide && p.strides[1] >= wide / 2 && p.strides[2] >= wide / 2;
}

} // namespace

MovieRowConverter::~MovieRowConverter() {
    sws_freeContext(m_context);
    av_free(m_scratch);
}

bool MovieRowConverter::Prepare(const MoviePicture& p, int convertWidth) {
    if (m_context && m_width == p.width && m_height == p.height && m_format == p.pixelFormat &&
        m_convertWidth == convertWidth)
        return true;
    sws_freeContext(m_context);
    av_free(m_scratch);
    m_scratch = nullptr;
    m_context = sws_getContext(convertWidth, p.height, static_cast<AVPixelFormat>(p.pixelFormat), convertWidth,
                               p.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_context) return false;
    // For 720 pixels, 2160 + 128 = 2288 bytes, rounded up to 2304.
    m_scratchStride = ConverterRoundUp(convertWidth * 3 + kConverterRowSlack, 64);
    m_scratch = static_cast<std::uint8_t*>(av_malloc(static_cast<std::size_t>(m_scratchStride) * (p.height + 1)));
    if (!m_scratch) {
        // With the context null the reuse test fails next time, so no later call converts into a
        // null scratch buffer.
        sws_freeContext(m_context);
        m_context = nullptr;
        return false;
    }
    m_width = p.width;
    m_height = p.height;
    m_format = p.pixelFormat;
    m_convertWidth = convertWidth;
    return true;
}

bool MovieRowConverter::Convert(const MoviePicture& p, std::uint8_t* out) {
    if (p.width <= 0 || p.height <= 0 || !out) return false;
    const int wide = ConverterRoundUp(p.width, 16);
    if (!Prepare(p, ConverterCanWiden(p, wide) ? wide : p.width)) return false;
    std::uint8_t* dst[4] = {m_scratch, nullptr, nullptr, nullptr};
    const int dstStride[4] = {m_scratchStride, 0, 0, 0};
    if (sws_scale(m_context, p.planes, p.strides, 0, p.height, dst, dstStride) != p.height) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(p.width) * 3;
    const std::size_t pitch = static_cast<std::size_t>(MovieRgb24Pitch(p.width));
    for (int y = 0; y < p.height; ++y) {
        // Scratch row 0, the picture's top, lands in the last output row.
        std::uint8_t* row = out + static_cast<std::size_t>(p.height - 1 - y) * pitch;
        std::memcpy(row, m_scratch + static_cast<std::size_t>(y) * m_scratchStride, rowBytes);
        // Width 5 fills 15 bytes of a 16-byte pitch, so one is cleared; width 4 clears none.
        std::memset(row + rowBytes, 0, pitch - rowBytes);
    }
    return true;
}

} // namespace plat
