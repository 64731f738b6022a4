#include "tools/wavebank/WaveBankWriter.h"

#include <cmath>

namespace fixtures {

namespace {

std::uint32_t WaveWriterReadU32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}

// The wave data of a layer as stored: PCM16 little-endian or MS ADPCM blocks.
Bytes WaveWriterLayerData(const WaveLayerPlan& l) {
    if (l.codec == 1) return EncodeMsAdpcm(l.samples, l.channels ? l.channels : 1, l.rate, l.blockAlign);
    ByteWriter w;
    for (std::int16_t s : l.samples) w.I16(s);
    return w.Take();
}

void WaveWriterLayer(ByteWriter& w, const WaveLayerPlan& l, std::uint32_t dataOffset, std::uint32_t dataSize,
                     std::uint16_t stride) {
    const std::uint32_t channels = l.channels ? l.channels : 1;
    const std::uint32_t frames = static_cast<std::uint32_t>(l.samples.size() / channels);
    const std::size_t start = w.Size();
    w.U32(l.rateField ? *l.rateField : (l.rate & 0xFFFFF) | ((l.codec & 0xF) << 20) | (l.channels << 24));
    w.U16(l.codec == 1 ? l.blockAlign : 0);
    w.U16(l.samplesPerBlock ? *l.samplesPerBlock
                            : (l.codec == 1 ? MsAdpcmSamplesPerBlock(l.blockAlign, channels) : std::uint16_t(0)));
    w.U32(l.channelMask);
    w.U32(l.length ? *l.length : frames);
    w.U32(l.dataOffset ? *l.dataOffset : dataOffset);
    w.U32(l.dataSize ? *l.dataSize : dataSize);
    w.U32(l.loopStart);
    w.U8(l.flags).U8(l.variation).U8(l.lfe).U8(l.sendScale);
    w.F32(l.volume).F32(l.volumeRange).F32(l.pitch).F32(l.pitchRange).F32(l.panX).F32(l.panY);
    w.U32(l.cutoff).U32(l.cutoffRange).U32(l.delayMs).U32(l.delayRange);
    if (stride > w.Size() - start) w.Fill(stride - (w.Size() - start));
}

} // namespace

WaveBankImages BuildWaveBank(const WaveBankPlan& plan) {
    WaveBankImages out;
    ByteWriter data;
    ByteWriter h;
    const std::uint32_t count = static_cast<std::uint32_t>(plan.sounds.size());
    h.Text("FWB2", false).U8(0).U8(plan.priorityOffset).U16(static_cast<std::uint16_t>(count));
    h.U32(0).F32(plan.volume).U32(plan.kind).U32(0);
    for (std::uint32_t i = 0; i < count; ++i) h.U32(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const WaveSoundPlan& s = plan.sounds[i];
        if (!s.present) continue;
        h.Align(4);
        h.PatchU32(24 + 4 * i, static_cast<std::uint32_t>(h.Size()));
        h.U16(s.flags).U8(s.priority).U8(static_cast<std::uint8_t>(s.layers.size()));
        h.U8(s.maxInstances).U8(s.groupId).U8(s.groupMax).U8(s.variationCount);
        h.F32(s.minDistance).F32(s.maxDistance).F32(s.lowPassFactor);
        h.U32(s.limitMs).U32(s.limitRange).U32(s.fadeInMs).U32(s.fadeInRange).U32(s.stopFadeMs).U32(s.stopFadeRange);
        std::uint16_t stride = 72;
        if (s.flags & 0x4000) {
            stride = s.layerStride;
            h.U16(static_cast<std::uint16_t>(48 + s.layerGap)).U16(stride);
            h.Fill(s.layerGap);
        }
        for (const WaveLayerPlan& l : s.layers) {
            data.Align(4);
            const std::uint32_t at = static_cast<std::uint32_t>(data.Size());
            const Bytes wave = WaveWriterLayerData(l);
            data.Raw(wave);
            WaveWriterLayer(h, l, at, static_cast<std::uint32_t>(wave.size()), stride);
        }
    }
    bool anyName = false;
    for (const WaveSoundPlan& s : plan.sounds) anyName |= !s.name.empty();
    if (plan.names && anyName) {
        h.Align(4);
        const std::uint32_t table = static_cast<std::uint32_t>(h.Size());
        h.PatchU32(20, table);
        h.Text("HDDB", false).U32(0).U32(16).U32(4);
        const std::size_t entries = h.Size();
        for (std::uint32_t i = 0; i < count; ++i) h.U32(0);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (plan.sounds[i].name.empty()) continue;
            const std::size_t entry = entries + 4 * i;
            h.PatchU32(entry, static_cast<std::uint32_t>(h.Size() - entry));
            h.Text(plan.sounds[i].name);
        }
    }
    out.header = h.Take();
    out.data = data.Take();
    // A data image is never empty, so its pointer is always a real one.
    if (out.data.empty()) out.data.assign(4, 0);
    return out;
}

std::uint32_t WaveBankSoundOffset(const Bytes& header, std::uint32_t index) {
    return WaveWriterReadU32(header, 24 + 4 * index);
}

std::uint32_t WaveBankNameTableOffset(const Bytes& header) { return WaveWriterReadU32(header, 20); }

std::uint16_t MsAdpcmSamplesPerBlock(std::uint16_t blockAlign, std::uint32_t channels) {
    return static_cast<std::uint16_t>((blockAlign - 7 * channels) * 8 / (4 * channels) + 2);
}

std::vector<std::int16_t> WaveTestSignal(std::uint32_t frames, std::uint32_t channels, std::uint32_t seed) {
    std::vector<std::int16_t> out(std::size_t(frames) * channels);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            state = state * 1664525u + 1013904223u;
            const double t = double(f) / 48000.0;
            const double tone = std::sin(2.0 * 3.14159265358979 * (220.0 + 40.0 * c + 400.0 * t) * t);
            const double noise = double(static_cast<std::int32_t>(state >> 16) - 32768) / 32768.0;
            out[std::size_t(f) * channels + c] = static_cast<std::int16_t>(std::lround(tone * 12000.0 + noise * 800.0));
        }
    }
    return out;
}

Bytes WaveBankFile(const char* magic, const Bytes& body) {
    ByteWriter w;
    w.Text(magic, false).Text("0000", false).U32(static_cast<std::uint32_t>(body.size() + 12)).Raw(body);
    return w.Take();
}

} // namespace fixtures
