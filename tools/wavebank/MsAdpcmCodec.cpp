// MS ADPCM by libavcodec: the builder's encoder and the tests' reference decoder.
#include "tools/wavebank/WaveBankWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace fixtures {

namespace {

struct AdpcmCodecContext {
    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~AdpcmCodecContext() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

bool AdpcmCodecOpen(AdpcmCodecContext& c, const AVCodec* codec, std::uint32_t channels, std::uint32_t rate,
                    std::uint16_t blockAlign) {
    if (!codec) return false;
    c.ctx = avcodec_alloc_context3(codec);
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.ctx || !c.frame || !c.packet) return false;
    av_channel_layout_default(&c.ctx->ch_layout, static_cast<int>(channels));
    c.ctx->sample_rate = static_cast<int>(rate);
    c.ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    c.ctx->block_align = blockAlign;
    if (av_codec_is_encoder(codec)) av_opt_set_int(c.ctx->priv_data, "block_size", blockAlign, 0);
    return avcodec_open2(c.ctx, codec, nullptr) == 0;
}

} // namespace

Bytes EncodeMsAdpcm(const std::vector<std::int16_t>& samples, std::uint32_t channels, std::uint32_t rate,
                    std::uint16_t blockAlign) {
    AdpcmCodecContext c;
    if (channels == 0 || !AdpcmCodecOpen(c, avcodec_find_encoder(AV_CODEC_ID_ADPCM_MS), channels, rate, blockAlign))
        return {};
    const std::uint32_t perBlock = static_cast<std::uint32_t>(c.ctx->frame_size);
    const std::uint32_t frames = static_cast<std::uint32_t>(samples.size() / channels);
    Bytes out;
    for (std::uint32_t at = 0; at < frames; at += perBlock) {
        const std::uint32_t n = std::min(perBlock, frames - at);
        c.frame->nb_samples = static_cast<int>(perBlock);
        c.frame->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_copy(&c.frame->ch_layout, &c.ctx->ch_layout);
        if (av_frame_get_buffer(c.frame, 0) < 0) return {};
        auto* dst = reinterpret_cast<std::int16_t*>(c.frame->data[0]);
        // A short last block is encoded padded with silence, then cut to the bytes
        // its frames need: decoding a block's prefix gives the same samples.
        std::fill(dst, dst + std::size_t(perBlock) * channels, std::int16_t{0});
        std::memcpy(dst, samples.data() + std::size_t(at) * channels, std::size_t(n) * channels * 2);
        if (avcodec_send_frame(c.ctx, c.frame) < 0) return {};
        av_frame_unref(c.frame);
        while (avcodec_receive_packet(c.ctx, c.packet) == 0) {
            std::size_t keep = static_cast<std::size_t>(c.packet->size);
            if (n < perBlock) keep = 7 * channels + ((n > 2 ? n - 2 : 0) * channels + 1) / 2;
            out.insert(out.end(), c.packet->data, c.packet->data + std::min<std::size_t>(keep, c.packet->size));
            av_packet_unref(c.packet);
        }
    }
    return out;
}

std::vector<std::int16_t> DecodeMsAdpcmReference(const Bytes& data, std::uint32_t channels, std::uint32_t rate,
                                                 std::uint16_t blockAlign) {
    AdpcmCodecContext c;
    if (channels == 0 || !AdpcmCodecOpen(c, avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS), channels, rate, blockAlign))
        return {};
    std::vector<std::int16_t> out;
    for (std::size_t at = 0; at < data.size(); at += blockAlign) {
        const std::size_t n = std::min<std::size_t>(blockAlign, data.size() - at);
        if (av_new_packet(c.packet, static_cast<int>(n)) < 0) return {};
        std::memcpy(c.packet->data, data.data() + at, n);
        if (avcodec_send_packet(c.ctx, c.packet) < 0) return {};
        av_packet_unref(c.packet);
        while (avcodec_receive_frame(c.ctx, c.frame) == 0) {
            // The decoder gives planar or interleaved 16-bit samples.
            const int frames = c.frame->nb_samples;
            if (c.frame->format == AV_SAMPLE_FMT_S16P) {
                for (int f = 0; f < frames; ++f)
                    for (std::uint32_t ch = 0; ch < channels; ++ch)
                        out.push_back(reinterpret_cast<const std::int16_t*>(c.frame->data[ch])[f]);
            } else {
                const auto* s = reinterpret_cast<const std::int16_t*>(c.frame->data[0]);
                out.insert(out.end(), s, s + std::size_t(frames) * channels);
            }
            av_frame_unref(c.frame);
        }
    }
    return out;
}

} // namespace fixtures
