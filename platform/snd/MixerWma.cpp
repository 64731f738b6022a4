#include "platform/snd/MixerInternal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::snd {

struct MixerWmaDecoder {
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::uint32_t channels = 0;
    std::uint32_t frameBytes = 0;
    // The packet whose output is held: its buffer's serial and index, and its
    // first frame in the buffer.
    bool holding = false;
    std::uint64_t serial = 0;
    std::uint32_t packetIndex = 0;
    std::uint32_t firstFrame = 0;
    std::vector<float> pcm;  // the held packet's frames, interleaved
    // The previous buffer ended on its last packet: the next buffer follows on.
    bool chained = false;
    std::uint64_t chainedSerial = 0;
    std::vector<float> scratch;  // one packet's raw decoder output
};

MixerVoiceState::~MixerVoiceState() { MixerWmaDestroy(wma); }

namespace {

// The private flags a packet stream was encoded with travel in the format's
// extension. Records without any get the ones common to stored streams.
void WmaPrivateFlags(const WaveFormat& f, std::vector<std::uint8_t>* out) {
    const std::uint16_t stored = std::min<std::uint16_t>(f.cbSize, kMaxFormatExtension);
    if (stored > 0) {
        out->assign(f.extension, f.extension + stored);
        return;
    }
    if (f.formatTag == kFormatWma2) {
        out->assign(6, 0);
        (*out)[4] = 31;
        return;
    }
    out->assign(18, 0);
    (*out)[0] = static_cast<std::uint8_t>(f.bitsPerSample);
    (*out)[14] = 0xE0;  // frame length and subframe defaults
}

// Everything decoded from one packet, appended to scratch as interleaved frames;
// false when the decoder refused the packet.
bool WmaDecodePacket(MixerWmaDecoder* d, const std::uint8_t* bytes, std::uint32_t size) {
    if (av_new_packet(d->packet, static_cast<int>(size)) < 0) return false;
    std::memcpy(d->packet->data, bytes, size);
    const int sent = avcodec_send_packet(d->codec, d->packet);
    av_packet_unref(d->packet);
    if (sent < 0) return false;
    for (;;) {
        const int got = avcodec_receive_frame(d->codec, d->frame);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        const AVFrame* fr = d->frame;
        const std::uint32_t frames = fr->nb_samples > 0 ? static_cast<std::uint32_t>(fr->nb_samples) : 0;
        const bool shapeOk = static_cast<std::uint32_t>(fr->ch_layout.nb_channels) == d->channels &&
                             (fr->format == AV_SAMPLE_FMT_FLTP || fr->format == AV_SAMPLE_FMT_FLT);
        if (!shapeOk) {
            av_frame_unref(d->frame);
            return false;
        }
        const std::size_t at = d->scratch.size();
        d->scratch.resize(at + static_cast<std::size_t>(frames) * d->channels);
        float* o = d->scratch.data() + at;
        for (std::uint32_t i = 0; i < frames; ++i)
            for (std::uint32_t c = 0; c < d->channels; ++c) {
                const float sample =
                    fr->format == AV_SAMPLE_FMT_FLTP ? reinterpret_cast<const float*>(fr->extended_data[c])[i]
                                                     : reinterpret_cast<const float*>(fr->data[0])[std::size_t(i) * d->channels + c];
                // Damaged packets can decode to NaN or infinity, which would poison every
                // voice mixed after them: such a sample plays as silence.
                o[std::size_t(i) * d->channels + c] = std::isfinite(sample) ? sample : 0.0f;
            }
        av_frame_unref(d->frame);
    }
}

std::uint32_t WmaPacketStart(const MixerQueuedBuffer& q, std::uint32_t k, std::uint32_t frameBytes) {
    return k == 0 ? 0 : q.packetEnds[k - 1] / frameBytes;
}

// Decodes packets from..to of the buffer in order and keeps packet to's output,
// fitted to its length in the table.
void WmaDecodeThrough(MixerWmaDecoder* d, const MixerQueuedBuffer& q, std::uint32_t packetBytes, std::uint32_t from,
                      std::uint32_t to) {
    bool good = true;
    for (std::uint32_t k = from; k <= to; ++k) {
        d->scratch.clear();
        good = WmaDecodePacket(d, q.buffer.audioData + static_cast<std::size_t>(k) * packetBytes, packetBytes);
        // A damaged packet leaves the decoder's carried state unreliable.
        if (!good) avcodec_flush_buffers(d->codec);
    }
    const std::uint32_t first = WmaPacketStart(q, to, d->frameBytes);
    const std::uint32_t frames = q.packetEnds[to] / d->frameBytes - first;
    d->pcm.assign(static_cast<std::size_t>(frames) * d->channels, 0.0f);
    if (good) {
        const std::size_t have = std::min(d->pcm.size(), d->scratch.size());
        std::copy(d->scratch.begin(), d->scratch.begin() + static_cast<std::ptrdiff_t>(have), d->pcm.begin());
    }
    d->holding = true;
    d->serial = q.serial;
    d->packetIndex = to;
    d->firstFrame = first;
}

} // namespace

bool MixerWmaFormatSupported(const WaveFormat& f) {
    if (f.formatTag != kFormatWma2 && f.formatTag != kFormatWmaPro) return false;
    if (f.channels < 1 || f.channels > 6 || f.blockAlign == 0) return false;
    return f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32;
}

std::uint32_t MixerWmaFrameBytes(const WaveFormat& f) { return f.bitsPerSample * f.channels / 8u; }

MixerWmaDecoder* MixerWmaCreate(const WaveFormat& f) {
    const AVCodec* codec = avcodec_find_decoder(f.formatTag == kFormatWma2 ? AV_CODEC_ID_WMAV2 : AV_CODEC_ID_WMAPRO);
    if (!codec) return nullptr;
    auto* d = new (std::nothrow) MixerWmaDecoder;
    if (!d) return nullptr;
    d->channels = f.channels;
    d->frameBytes = MixerWmaFrameBytes(f);
    d->codec = avcodec_alloc_context3(codec);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    std::vector<std::uint8_t> flags;
    WmaPrivateFlags(f, &flags);
    bool ok = d->codec && d->packet && d->frame;
    if (ok) {
        AVCodecContext* c = d->codec;
        c->sample_rate = static_cast<int>(f.samplesPerSec);
        av_channel_layout_default(&c->ch_layout, f.channels);
        c->bit_rate = static_cast<std::int64_t>(f.avgBytesPerSec) * 8;
        c->block_align = f.blockAlign;
        c->bits_per_coded_sample = f.bitsPerSample;
        c->extradata = static_cast<std::uint8_t*>(av_mallocz(flags.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        ok = c->extradata != nullptr;
        if (ok) {
            std::memcpy(c->extradata, flags.data(), flags.size());
            c->extradata_size = static_cast<int>(flags.size());
            ok = avcodec_open2(c, codec, nullptr) >= 0;
        }
    }
    if (!ok) {
        MixerWmaDestroy(d);
        return nullptr;
    }
    return d;
}

void MixerWmaDestroy(MixerWmaDecoder* d) {
    if (!d) return;
    avcodec_free_context(&d->codec);
    av_packet_free(&d->packet);
    av_frame_free(&d->frame);
    delete d;
}

void MixerWmaReadFrame(MixerVoiceState* v, const MixerQueuedBuffer& q, float* out) {
    MixerWmaDecoder* d = v->wma;
    const std::uint32_t ch = v->format.channels;
    const std::uint64_t at = static_cast<std::uint64_t>(q.cursor) * d->frameBytes;
    // The packet holding the cursor: the first whose cumulative count passes it.
    const auto it = std::upper_bound(q.packetEnds.begin(), q.packetEnds.end(), at,
                                     [](std::uint64_t value, std::uint32_t entry) { return value < entry; });
    const auto k = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(it - q.packetEnds.begin(),
                                                                        static_cast<std::ptrdiff_t>(q.packetEnds.size()) - 1));
    if (!d->holding || d->serial != q.serial || d->packetIndex != k) {
        std::uint32_t from;
        if (d->holding && d->serial == q.serial && k > d->packetIndex) {
            from = d->packetIndex + 1;
        } else if (d->chained && d->chainedSerial == q.serial) {
            from = 0;
        } else {
            // A jump: start afresh one packet early, so frames carried over from
            // the packet before come out whole; packets that yield nothing on their
            // own are fed too, as they only fill the decoder.
            avcodec_flush_buffers(d->codec);
            from = k > 0 ? k - 1 : 0;
            while (from > 0 && q.packetEnds[from] / d->frameBytes == WmaPacketStart(q, from, d->frameBytes)) --from;
        }
        d->chained = false;
        WmaDecodeThrough(d, q, v->format.blockAlign, from, k);
    }
    const std::size_t frame = q.cursor - d->firstFrame;
    if ((frame + 1) * ch > d->pcm.size()) {
        std::fill(out, out + ch, 0.0f);
        return;
    }
    std::memcpy(out, d->pcm.data() + frame * ch, ch * sizeof(float));
}

void MixerWmaBufferEnded(MixerVoiceState* v, const MixerQueuedBuffer& q) {
    MixerWmaDecoder* d = v->wma;
    if (!d) return;
    const auto last = static_cast<std::uint32_t>(q.packetEnds.size()) - 1;
    if (q.frames == 0) {
        // Packets with no output of their own still carry state into the next.
        if (!(d->chained && d->chainedSerial == q.serial)) avcodec_flush_buffers(d->codec);
        WmaDecodeThrough(d, q, v->format.blockAlign, 0, last);
    }
    const bool throughLast = d->holding && d->serial == q.serial && d->packetIndex == last;
    d->holding = false;
    d->chained = throughLast;
    d->chainedSerial = q.serial + 1;
}

void MixerWmaBreak(MixerVoiceState* v) {
    MixerWmaDecoder* d = v->wma;
    if (!d) return;
    d->holding = false;
    d->chained = false;
}

} // namespace plat::snd
