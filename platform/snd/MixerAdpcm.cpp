/*
 * Turns 4-bit ADPCM blocks into interleaved 16-bit samples for one or two channels.
 * MixerAdpcmWellFormed has to accept a format first, because the frame count divides by its block
 * size and the decoder keeps state for two channels at most. MixerAdpcmFrames sizes the output,
 * then MixerAdpcmDecodeBlock takes one block at a time. No state passes between blocks: each
 * header reloads the predictor, step and two past samples.
 */
#include "platform/snd/MixerInternal.h"

#include <algorithm>
#include <climits>

namespace plat::snd {

namespace {

constexpr std::int16_t kAdpcmPairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Indexed by the raw nibble, in 256ths: small codes shrink the step (230), large ones up to triple
// it (768 for nibble 8, which means -8).
constexpr int kAdpcmAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// s1 is the newer past sample and s2 the older; delta is the current step.
struct AdpcmChannel {
    int c1, c2;
    int delta;
    int s1, s2;
};

// Predicts from two past samples, adds the signed code times the step, then adapts the step for
// the next call. With delta 16, nibble 4 gives 307 * 16 >> 8 = 19.
std::int16_t AdpcmExpand(AdpcmChannel& c, int nibble) {
    const int signedNibble = (nibble & 0x8) ? nibble - 16 : nibble;
    // The pairs are all multiples of 4, so truncating at 256 equals the reference's
    // quarter-scale pairs truncated at 64.
    std::int64_t predicted = (std::int64_t(c.s1) * c.c1 + std::int64_t(c.s2) * c.c2) / 256;
    predicted += std::int64_t(signedNibble) * c.delta;
    const int sample = static_cast<int>(std::clamp<std::int64_t>(predicted, -32768, 32767));
    c.s2 = c.s1;
    c.s1 = sample;
    c.delta = (kAdpcmAdaptation[nibble] * c.delta) >> 8;
    // The floor keeps quiet passages from collapsing the step: nibble 0 at 16 would give 14. It
    // also replaces a negative step read from a header.
    if (c.delta < 16) c.delta = 16;
    // Hostile data would grow the step without end; the cap keeps it in range.
    if (c.delta > INT_MAX / 768) c.delta = INT_MAX / 768;
    return static_cast<std::int16_t>(sample);
}

// Little-endian; the cast restores the sign.
std::int16_t AdpcmWord(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

} // namespace

bool MixerAdpcmWellFormed(const WaveFormat& f) {
    if (f.channels < 1 || f.channels > 2 || f.bitsPerSample != 4 || f.cbSize < kAdpcmSize) return false;
    if (f.numCoefficients != 7) return false;
    for (int i = 0; i < 7; ++i)
        if (f.coefficients[i][0] != kAdpcmPairs[i][0] || f.coefficients[i][1] != kAdpcmPairs[i][1]) return false;
    const std::uint32_t header = 7u * f.channels;
    if (f.blockAlign <= header) return false;
    // Two samples per channel sit in the header, the rest are nibbles: mono with 70 bytes gives 63
    // * 8 / 4 + 2 = 128.
    return f.samplesPerBlock == (f.blockAlign - header) * 8 / (4u * f.channels) + 2;
}

std::uint32_t MixerAdpcmFrames(const WaveFormat& f, std::uint32_t bytes) {
    const std::uint32_t header = 7u * f.channels;
    const std::uint64_t full = bytes / f.blockAlign;
    const std::uint32_t rest = bytes % f.blockAlign;
    std::uint64_t frames = full * f.samplesPerBlock;
    // A cut-off last block counts if its header is whole: 10 mono bytes left give 2 + 3 * 2 = 8
    // frames.
    if (rest >= header) frames += 2 + (rest - header) * 2 / f.channels;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, 0xFFFFFFFFu));
}

// Returns the frames written; out needs room for that many times the channel count. A block
// shorter than its header writes nothing.
std::uint32_t MixerAdpcmDecodeBlock(const WaveFormat& f, const std::uint8_t* block, std::uint32_t bytes,
                                    std::int16_t* out) {
    const std::uint32_t ch = f.channels;
    const std::uint32_t header = 7u * ch;
    if (bytes < header) return 0;
    const std::uint32_t frames =
        std::min<std::uint32_t>(f.samplesPerBlock, 2 + (bytes - header) * 2 / ch);
    AdpcmChannel c[2]{};
    for (std::uint32_t i = 0; i < ch; ++i) {
        const std::uint8_t predictor = block[i];
        if (predictor > 6) {
            // A block naming no coefficient pair decodes as silence.
            std::fill(out, out + std::size_t(frames) * ch, std::int16_t{0});
            return frames;
        }
        c[i].c1 = kAdpcmPairs[predictor][0];
        c[i].c2 = kAdpcmPairs[predictor][1];
        // Fields are grouped by kind, not by channel: in stereo the steps start at byte 2, newer
        // samples at 6, older ones at 10.
        c[i].delta = AdpcmWord(block + ch + 2 * i);
        c[i].s1 = AdpcmWord(block + 3 * ch + 2 * i);
        c[i].s2 = AdpcmWord(block + 5 * ch + 2 * i);
    }
    // The block opens with the older sample, then the newer one.
    for (std::uint32_t i = 0; i < ch; ++i) {
        out[i] = static_cast<std::int16_t>(c[i].s2);
        if (frames > 1) out[ch + i] = static_cast<std::int16_t>(c[i].s1);
    }
    // Nibbles run high first; in stereo they alternate left, right.
    const std::uint32_t nibbles = (frames > 2 ? frames - 2 : 0) * ch;
    const std::uint8_t* p = block + header;
    std::int16_t* o = out + 2 * ch;
    for (std::uint32_t n = 0; n < nibbles; ++n) {
        const int nibble = (n & 1) ? (p[n / 2] & 0xF) : (p[n / 2] >> 4);
        o[n] = AdpcmExpand(c[n % ch], nibble);
    }
    return frames;
}

} // namespace plat::snd
