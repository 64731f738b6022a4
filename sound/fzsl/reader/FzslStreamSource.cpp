/*
 * Picks a stream reader from the first bytes of the data, builds it by placement new in the
 * object's own storage and forwards calls to it under m_lock. Open publishes the reader in
 * m_reader after the reader's own Open has succeeded, so forwarded calls meet either no reader or
 * an opened one. Open and Close first take the old pointer out under the lock and then tear that
 * reader down. Decode memory must be set before Open unless the file is in memory, and it can't
 * change while a reader exists.
 */
#include "sound/fzsl/reader/FzslStreamSource.h"

#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslRiff.h"

#include <cmath>
#include <new>

namespace fzsl {

namespace {

using plat::snd::kFail;
using plat::snd::kInvalidArg;

} // namespace

CFzslStreamSource::CFzslStreamSource() { m_lock.Initialize(); }

CFzslStreamSource::~CFzslStreamSource() {
    // Close takes m_lock, so the lock can be deleted only afterwards.
    Close();
    m_lock.Delete();
}

std::int32_t CFzslStreamSource::SetDecodeMemory(std::uint8_t* memory, std::uint32_t size) {
    // A live reader was given the old memory at construction, so a change has to wait until Close.
    if (HasReader()) return kFail;
    if (!memory) {
        m_decodeMemory = nullptr;
        m_decodeMemorySize = 0;
        return 0;
    }
    if (size == 0) return kInvalidArg;
    m_decodeMemory = memory;
    m_decodeMemorySize = size;
    return 0;
}

bool CFzslStreamSource::HasReader() {
    plat::Lock guard(m_lock);
    return m_reader != nullptr;
}

CFzslStreamSource::Kind CFzslStreamSource::ProbeKind(CFzslStrFile* file, std::uint64_t offset) {
    std::uint8_t probe[kProbeBytes];
    const std::uint8_t* head = nullptr;
    if (file->IsMemory()) {
        // Short memory data is refused as a short disk read would be.
        const std::uint64_t size = file->GetSize();
        // The subtraction runs only once offset <= size is known, so it can't wrap. With size 1000
        // and offset 800, 200 bytes remain, fewer than 256, and the answer is kNone.
        if (offset > size || size - offset < kProbeBytes) return Kind::kNone;
        head = file->GetMemoryPointer(offset);
    } else if (file->Read(probe, kProbeBytes, offset, nullptr) == 0) {
        head = probe;
    }
    if (!head) return Kind::kNone;
    if (RiffTag(head, "FQVS") || RiffTag(head, "OggS")) return Kind::kVorbis;
    if (IsRiffForm(head, "WAVE")) return Kind::kWav;
    if (IsRiffForm(head, "XWMA")) return Kind::kWma;
    return Kind::kNone;
}

// The new reader occupies m_storage, which has room for one, so a previous reader must be
// destroyed before this is called. The result is constructed but not yet opened.
CFzslStrReaderBase* CFzslStreamSource::CreateReader(CFzslStrFile* file, std::uint64_t offset) {
    switch (ProbeKind(file, offset)) {
    case Kind::kVorbis: return new (m_storage) CFzslVorbisStrReader(m_decodeMemory, m_decodeMemorySize);
    case Kind::kWav: return new (m_storage) CFzslWavStrReader(m_decodeMemory, m_decodeMemorySize);
    case Kind::kWma: return new (m_storage) CFzslWmaStrReader(m_decodeMemory, m_decodeMemorySize);
    case Kind::kNone: break;
    }
    return nullptr;
}

void CFzslStreamSource::DestroyReader(CFzslStrReaderBase* reader) {
    if (!reader) return;
    // Close runs while the object still has its full type, so the concrete reader's override is
    // reached. The explicit destructor call then ends the object without freeing m_storage.
    reader->Close();
    reader->~CFzslStrReaderBase();
}

CFzslStrReaderBase* CFzslStreamSource::TakeReader() {
    plat::Lock guard(m_lock);
    CFzslStrReaderBase* reader = m_reader;
    m_reader = nullptr;
    return reader;
}

std::int32_t CFzslStreamSource::Open(CFzslStrFile* file, std::uint64_t offset) {
    DestroyReader(TakeReader());
    if (!file || !file->IsOpen()) return kFail;
    if (!file->IsMemory() && (!m_decodeMemory || m_decodeMemorySize == 0)) return kFail;
    CFzslStrReaderBase* reader = CreateReader(file, offset);
    if (!reader) return kFail;
    const std::int32_t r = reader->Open(file, offset);
    if (r != 0) {
        // This reader was never published, so it is destroyed directly and m_reader stays null.
        DestroyReader(reader);
        return r;
    }
    plat::Lock guard(m_lock);
    m_reader = reader;
    return r;
}

std::int32_t CFzslStreamSource::Close() {
    CFzslStrReaderBase* reader = TakeReader();
    if (!reader) return 1;
    DestroyReader(reader);
    return 0;
}

bool CFzslStreamSource::QueryInfo(SStreamInfo* out, CFzslStrFile* file, std::uint64_t offset) {
    *out = SStreamInfo{};
    if (!file || !file->IsOpen()) return false;
    plat::Lock guard(m_lock);
    // The temporary reader below is built in m_storage too, so a query is refused while a
    // published reader occupies it.
    if (m_reader) return false;
    CFzslStrReaderBase* reader = CreateReader(file, offset);
    if (!reader) return false;
    const bool opened = reader->Open(file, offset) == 0;
    if (opened) reader->GetInfo(out);
    DestroyReader(reader);
    return opened;
}

bool CFzslStreamSource::GetInfo(SStreamInfo* out) {
    *out = SStreamInfo{};
    plat::Lock guard(m_lock);
    if (!m_reader) return false;
    m_reader->GetInfo(out);
    return true;
}

std::int32_t CFzslStreamSource::Seek(const SStreamPosition& position) {
    plat::Lock guard(m_lock);
    if (!m_reader) return kFail;
    const std::uint32_t total = m_reader->GetTotalSamples();
    std::uint64_t frames = 0;
    switch (position.unit) {
    case 0:
        frames = position.frames;
        break;
    case 1: {
        const plat::snd::WaveFormat* format = m_reader->GetWaveFormat();
        // Widened before the multiplication: 48000 Hz times 100000 ms is 4,800,000,000, which
        // exceeds 32 bits, and yields frame 4,800,000.
        frames = static_cast<std::uint64_t>(format->samplesPerSec) * position.milliseconds / 1000;
        break;
    }
    case 2:
        // Outside [0, 1) (or not a number) it names no frame of the stream.
        if (!std::isfinite(position.fraction) || position.fraction < 0.0f || position.fraction >= 1.0f)
            return kInvalidArg;
        frames = static_cast<std::uint64_t>(static_cast<double>(total) * static_cast<double>(position.fraction));
        break;
    default:
        return kInvalidArg;
    }
    // An empty stream refuses even frame 0, since 0 is not below a total of 0.
    if (frames >= total) return kInvalidArg;
    // 0xFFFFFFFF is below no 32-bit total, so the Vorbis reader keeps the loop start it has.
    return m_reader->Seek(static_cast<std::uint32_t>(frames), 0xFFFFFFFFu);
}

std::int32_t CFzslStreamSource::StopDecoding() {
    plat::Lock guard(m_lock);
    return m_reader ? m_reader->StopDecoding() : kFail;
}

const plat::snd::WaveFormat* CFzslStreamSource::GetWaveFormat() {
    plat::Lock guard(m_lock);
    return m_reader ? m_reader->GetWaveFormat() : nullptr;
}

// The same name serves the source's method and the reader's, so the two must match in name and
// result type.
#define FZSL_SOURCE_FORWARD(type, name, absent)          \
    type CFzslStreamSource::name() {                     \
        plat::Lock guard(m_lock);                        \
        return m_reader ? m_reader->name() : (absent);   \
    }
FZSL_SOURCE_FORWARD(std::uint32_t, GetLoopLength, 0u)
FZSL_SOURCE_FORWARD(std::uint32_t, GetLoopStart, 0u)
FZSL_SOURCE_FORWARD(std::uint32_t, GetChannelCount, 0u)
FZSL_SOURCE_FORWARD(std::uint32_t, GetTotalSamples, 0u)
FZSL_SOURCE_FORWARD(std::uint32_t, GetTrackCount, 0u)
FZSL_SOURCE_FORWARD(std::uint32_t, GetSeekPosition, 0u)
FZSL_SOURCE_FORWARD(bool, IsFileInMemory, false)
FZSL_SOURCE_FORWARD(bool, UsesVorbisChannelOrder, false)
FZSL_SOURCE_FORWARD(bool, IsBufferedEnough, true)
FZSL_SOURCE_FORWARD(float, GetBufferFillRatio, 0.0f)
FZSL_SOURCE_FORWARD(std::uint32_t, GetDecodeStartFrame, 0u)
#undef FZSL_SOURCE_FORWARD

std::int32_t CFzslStreamSource::SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer,
                                           std::uint32_t bufferBytes, SStreamBufferContext* context,
                                           std::int32_t* loopCount) {
    // The lock is held for the whole submit, so TakeReader on another thread waits until the
    // reader has finished.
    plat::Lock guard(m_lock);
    return m_reader ? m_reader->SubmitNext(core, buffer, bufferBytes, context, loopCount) : kFail;
}

std::int32_t CFzslStreamSource::SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context) {
    plat::Lock guard(m_lock);
    return m_reader ? m_reader->SubmitInMemory(core, context) : kFail;
}

void CFzslStreamSource::WakeDecoder() {
    plat::Lock guard(m_lock);
    if (m_reader) m_reader->Wake();
}

} // namespace fzsl
