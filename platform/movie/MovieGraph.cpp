/*
 * Plays a movie file: one decode thread reads packets, decodes them into a single pending item,
 * waits until the stream clock reaches that item's time, and hands it to the renderer or the audio
 * sink. The caller loads a file, connects its streams, and then runs, pauses or seeks. Those calls
 * only write wishes (target, seekPending) under the lock and wake the thread, which takes them up
 * between items. Decoding, seeking and delivering run without the lock, on fields that belong to
 * the thread once it has started. Time is counted in units of 100 ns.
 */
#include "platform/movie/MovieGraph.h"

#include "platform/Clock.h"
#include "platform/ConditionVariable.h"
#include "platform/DebugOutput.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/movie/MovieFileSource.h"
#include "platform/movie/MovieRowConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace plat {

namespace {

constexpr std::int64_t kHundredNsPerSecond = 10000000;
// Longest sleep of the decode thread before it reads the clock again: a fake clock
// moved by a test is noticed within this.
constexpr std::uint32_t kDecodeWaitMs = 2;
// A picture the clock has passed by more than this (8 sixtieths of a second) is not
// converted or shown: the decode thread catches up with the clock instead of showing
// the movie ever further behind its sound.
constexpr std::int64_t kLatePictureLimit = 8 * 10000000 / 60;
// Of a run of late pictures every eighth is still shown, so a machine that cannot
// keep up shows motion rather than a frozen picture.
constexpr std::uint32_t kMaxDroppedInRow = 7;
// Damaged time stamps: an item due more than this after the previous one, or lasting
// longer, is taken to follow it directly, so that no movie waits for ever for a time
// that never comes.
constexpr std::int64_t kMaxTimeJump = 10 * 10000000;
// How long a frame clock's step waits for the decode thread before it gives up: a
// decoder stuck in a damaged file must not stop the frames.
constexpr std::uint32_t kFrameClockWaitMs = 5000;

struct MovieEvent {
    std::int32_t code;
    std::intptr_t param1;
    std::intptr_t param2;
};

// A picture's pixels are not here but in MovieGraphImpl::sampleBytes. The item is reused, so
// `sound` may still hold an earlier block while `video` is set; look at the flag first.
struct MovieDecodedItem {
    bool video = false;
    std::int64_t time = 0; // 100 ns
    std::int64_t end = 0;
    std::vector<float> sound;
    std::int32_t soundFrames = 0;
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
};

std::int64_t MovieNowHundredNs() {
    const std::int64_t frequency = QueryCounterFrequency();
    const std::int64_t counter = QueryCounter();
    if (frequency <= 0) return 0;
    // Going through long double avoids an overflow: with a counter at 1 GHz, counter times
    // 10000000 would pass 64 bits after about 922 seconds.
    return static_cast<std::int64_t>(static_cast<long double>(counter) * kHundredNsPerSecond / frequency);
}

std::int64_t MovieToHundredNs(std::int64_t ts, AVRational base) {
    // An item without a time stamp counts as due at 0, so it is delivered at once.
    if (ts == AV_NOPTS_VALUE) return 0;
    // For example, 3003 ticks of 1/90000 s become 333667.
    return av_rescale_q(ts, base, AVRational{1, static_cast<int>(kHundredNsPerSecond)});
}

void MovieQuietLibav() {
    // A static local is initialised once even when several threads arrive together, so the log
    // level is set a single time.
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

} // namespace

struct MovieGraphImpl {
    // Set up before the thread runs, then the decode thread's alone.
    MovieFileSource source;
    AVFormatContext* format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    bool videoConnected = false;
    bool audioConnected = false;
    MovieVideoRendererBase* renderer = nullptr;
    MovieRowConverter converter;
    std::vector<std::uint8_t> sampleBytes;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t frameDuration = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    MovieDecodedItem pending;
    bool havePending = false;
    bool endOfData = false;
    // -1 when no seek is being caught up with. Otherwise items that end at or before this time are
    // decoded but not kept.
    std::int64_t seekDropBefore = -1;
    std::int64_t lastDecodedEnd = 0; // end of the latest item decoded (or the seek target)

    // Shared with the callers, under lock.
    CriticalSection lock;
    ConditionVariable wake;
    Thread* thread = nullptr;
    bool quit = false;
    MovieRunState target = MovieRunState::Stopped;
    MovieRunState current = MovieRunState::Stopped;
    std::int64_t baseTime = 0;   // stream time at runCounter (or frozen while not running)
    std::int64_t runStart = 0;   // platform time when running began
    std::int64_t duration = 0;
    std::int64_t lastEnd = 0;    // end of the latest item delivered
    bool seekPending = false;
    std::int64_t seekTarget = 0;
    bool completePosted = false;
    std::deque<MovieEvent> events;
    MovieAudioSink audio;
    std::uint64_t rendered = 0;
    std::uint64_t refused = 0;
    std::uint64_t late = 0;
    std::uint64_t dropped = 0;
    std::uint32_t droppedInRow = 0; // the decode thread's alone
    bool dropLate = true;
    // The frame clock: its time, the steps asked for and the last step the decode
    // thread has caught up with.
    bool frameClock = false;
    // Starts at 0 and moves through AdvanceFrameClock alone, so with the frame clock on, stream
    // time stands still between steps.
    std::int64_t frameNow = 0;
    std::uint64_t clockSteps = 0;
    std::uint64_t clockStepsSeen = 0;

    MovieGraphImpl() {
        lock.Initialize();
        wake.Initialize();
    }
    ~MovieGraphImpl() {
        // The thread has to be gone first, as it uses everything freed below. The format is closed
        // here in the body because `source`, whose byte source it reads, is a member and is
        // destroyed after the body ends.
        StopThread();
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&videoCodec);
        avcodec_free_context(&audioCodec);
        if (format) avformat_close_input(&format);
        wake.Delete();
    }

    // Under lock.
    std::int64_t NowLocked() const { return frameClock ? frameNow : MovieNowHundredNs(); }
    std::int64_t StreamTimeLocked() const {
        // Until the thread has taken up Running, the time stays at baseTime. While running it is
        // baseTime plus what the clock has moved since runStart: base 50000000 and a start two
        // seconds ago give 70000000.
        if (current != MovieRunState::Running) return baseTime;
        return baseTime + (NowLocked() - runStart);
    }
    // Under lock, on the decode thread about to wait for the clock: every step asked
    // for so far has been worked through.
    void CaughtUpWithClockLocked() {
        // ThreadMain reads the time and calls this without letting go of the lock in between, so a
        // step counted here was part of the time it compared with. Several steps may be ticked off
        // at once.
        if (clockStepsSeen == clockSteps) return;
        clockStepsSeen = clockSteps;
        wake.WakeAll();
    }

    void StopThread() {
        if (!thread) return;
        // `quit` is set under the lock, and the lock is left before the join: the thread needs it
        // to see the flag and finish, so joining while holding it would wait for ever.
        lock.Enter();
        quit = true;
        wake.WakeAll();
        lock.Leave();
        JoinThread(thread);
        CloseThread(thread);
        thread = nullptr;
    }

    // `out` is written on success only, so after a failure the codec pointer stays null and
    // ReceiveFrom passes over that stream.
    MovieResult OpenDecoder(int index, AVCodecContext** out) {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return kMovieCannotRender;
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!c) return kMovieOutOfMemory;
        // Keeps libav from decoding on worker threads of its own.
        c->thread_count = 1;
        if (avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
            avcodec_free_context(&c);
            return kMovieCannotRender;
        }
        *out = c;
        return kMovieOk;
    }

    // Call before the thread starts: it writes fields that the thread later uses without the lock.
    // The renderer is asked about the type before a decoder is opened, and videoConnected is set
    // last, so a failure on the way leaves the stream unconnected.
    MovieResult ConnectVideo() {
        if (videoConnected) return kMovieOk;
        if (videoIndex < 0 || !renderer) return kMovieCannotRender;
        const AVCodecParameters* par = format->streams[videoIndex]->codecpar;
        if (par->width <= 0 || par->height <= 0) return kMovieCannotRender;
        AVStream* stream = format->streams[videoIndex];
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        // A rate of 30000/1001 gives 333667. With no known rate it is 0, which also turns off the
        // count of late pictures in ThreadMain.
        frameDuration = rate.num > 0 ? av_rescale(kHundredNsPerSecond, rate.den, rate.num) : 0;
        MovieMediaType type{MovieMajorType::Video, MovieSubtype::Rgb24, MovieFormatType::VideoInfo,
                            {par->width, par->height, 24, frameDuration}};
        if (!MovieSucceeded(renderer->CheckMediaType(&type))) return kMovieCannotRender;
        if (!MovieSucceeded(renderer->SetMediaType(&type))) return kMovieCannotRender;
        const MovieResult opened = OpenDecoder(videoIndex, &videoCodec);
        if (!MovieSucceeded(opened)) return opened;
        width = par->width;
        height = par->height;
        // Sized once for the whole movie; this is why ReceiveFrom refuses frames whose size
        // differs from the one stored here.
        sampleBytes.assign(static_cast<std::size_t>(MovieRgb24Pitch(width) * height), 0);
        videoConnected = true;
        return kMovieOk;
    }

    MovieResult ConnectAudio() {
        if (audioConnected) return kMovieOk;
        if (audioIndex < 0) return kMovieCannotRender;
        const MovieResult opened = OpenDecoder(audioIndex, &audioCodec);
        if (!MovieSucceeded(opened)) return opened;
        audioConnected = true;
        return kMovieOk;
    }

    int StreamCount() const { return (videoIndex >= 0 ? 1 : 0) + (audioIndex >= 0 ? 1 : 0); }

    void PostLocked(std::int32_t code) { events.push_back(MovieEvent{code, 0, 0}); }

    // Decoding, on the thread without the lock. Fills `pending` or sets endOfData.
    void DecodeNext() {
        // A dropped or skipped frame makes ReceiveFrom return true with havePending still false,
        // so the loop goes on until there is an item to deliver or the data has ended.
        while (!havePending && !endOfData) {
            // The decoders are emptied before another packet is read. A decoder whose output is
            // still full refuses new packets, and a refused packet ends the movie below.
            if (ReceiveFrom(videoCodec, true) || ReceiveFrom(audioCodec, false)) continue;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                if (read != AVERROR_EOF) DebugOutput("movie: the file could not be read to its end\n");
                // Drain what the decoders still hold, then the data has ended.
                bool drained = false;
                // A null packet puts a decoder into draining. The frames after the first come out
                // through the receive calls at the top of the loop; once a decoder is empty,
                // sending null again fails, and when neither gives a frame the data has ended.
                if (videoCodec) drained |= avcodec_send_packet(videoCodec, nullptr) >= 0 && ReceiveFrom(videoCodec, true);
                // Skipped when the video decoder has just filled `pending`, which a sound block
                // would overwrite.
                if (audioCodec && !havePending) drained |= avcodec_send_packet(audioCodec, nullptr) >= 0 && ReceiveFrom(audioCodec, false);
                if (!drained) endOfData = true;
                continue;
            }
            AVCodecContext* codec = nullptr;
            // Packets of other streams, or of a stream that was not connected, find no codec and
            // are dropped.
            if (packet->stream_index == videoIndex && videoConnected) codec = videoCodec;
            if (packet->stream_index == audioIndex && audioConnected) codec = audioCodec;
            if (codec && avcodec_send_packet(codec, packet) < 0) {
                DebugOutput("movie: a packet could not be decoded; the movie ends here\n");
                endOfData = true;
            }
            // The packet is reused for the next read, so its data is released whether or not it
            // was decoded.
            av_packet_unref(packet);
        }
    }

    // One frame out of the decoder into `pending`; false when it has none now.
    bool ReceiveFrom(AVCodecContext* codec, bool video) {
        if (!codec) return false;
        const int got = avcodec_receive_frame(codec, frame);
        if (got < 0) {
            // EAGAIN (more packets needed) and EOF (drained) are normal and just mean no frame
            // now; other errors end the movie.
            if (got != AVERROR(EAGAIN) && got != AVERROR_EOF) {
                DebugOutput("movie: a frame could not be decoded; the movie ends here\n");
                endOfData = true;
            }
            return false;
        }
        const AVRational base = format->streams[video ? videoIndex : audioIndex]->time_base;
        const std::int64_t ts = frame->best_effort_timestamp;
        MovieDecodedItem& item = pending;
        item.video = video;
        item.time = MovieToHundredNs(ts, base);
        // With the last end at 50000000 (5 s), a stamp of 200000000 (20 s) is pulled back to
        // 50000000, while one of 120000000 (12 s) is kept.
        if (item.time > lastDecodedEnd + kMaxTimeJump) item.time = lastDecodedEnd;
        if (video) {
            item.end = item.time + (frame->pkt_duration > 0 ? MovieToHundredNs(frame->pkt_duration, base) : frameDuration);
            const MoviePicture picture{{frame->data[0], frame->data[1], frame->data[2], frame->data[3]},
                                       {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]},
                                       frame->format,
                                       width,
                                       height};
            // Asked after decoding, since later pictures may be built from this one, but before
            // the conversion, which is the work that is saved.
            if (DropLatePicture(item.time)) {
                av_frame_unref(frame);
                return true;
            }
            // A seek lands at or before its target, so pictures that are over by then are decoded
            // for the sake of later ones and not shown. The first one that reaches past the target
            // is kept.
            const bool dropped = seekDropBefore >= 0 && item.end <= seekDropBefore;
            if (dropped || frame->width != width || frame->height != height || !converter.Convert(picture, sampleBytes.data())) {
                if (!dropped) DebugOutput("movie: a frame could not be converted\n");
                av_frame_unref(frame);
                return true; // skipped: try the next
            }
            // The first picture kept after a seek ends the skipping. Sound blocks leave the mark
            // alone.
            seekDropBefore = -1;
        } else {
            const std::int32_t rate = frame->sample_rate > 0 ? frame->sample_rate : 1;
            // 1024 samples at 48000 Hz last 213333.
            item.end = item.time + std::int64_t{frame->nb_samples} * kHundredNsPerSecond / rate;
            item.soundFrames = frame->nb_samples;
            item.sampleRate = rate;
            // Stays empty for sample formats other than float or for more than 8 channels; Deliver
            // then passes null and the sink records just the frames.
            item.sound.clear();
            const int channels = frame->ch_layout.nb_channels;
            item.channels = channels;
            // Interleaved for the sink; planar blocks have a plane per channel.
            if (channels > 0 && channels <= 8 &&
                (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT)) {
                const bool planar = frame->format == AV_SAMPLE_FMT_FLTP;
                item.sound.resize(static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(channels));
                for (int c = 0; c < channels; ++c) {
                    // Planar stereo with planes L0 L1 and R0 R1 becomes L0 R0 L1 R1: sample i of
                    // channel c goes to index i * channels + c.
                    const auto* plane = reinterpret_cast<const float*>(frame->data[planar ? c : 0]);
                    for (int i = 0; i < frame->nb_samples; ++i)
                        item.sound[static_cast<std::size_t>(i) * channels + c] = planar ? plane[i] : plane[i * channels + c];
                }
            }
            if (seekDropBefore >= 0 && item.end <= seekDropBefore) {
                av_frame_unref(frame);
                return true;
            }
        }
        // An item with a negative or overlong duration is given none, so it cannot push
        // lastDecodedEnd, and later the completion event, far ahead.
        if (item.end < item.time || item.end - item.time > kMaxTimeJump) item.end = item.time;
        if (item.end > lastDecodedEnd) lastDecodedEnd = item.end;
        av_frame_unref(frame);
        havePending = true;
        return true;
    }

    // Decode thread, without the lock: whether the picture due at `time` is dropped.
    bool DropLatePicture(std::int64_t time) {
        Lock guard(lock);
        // The limit is 1333333. A picture due at 10000000 is late when the stream stands at
        // 11400000, but not at 11300000.
        const bool isLate =
            dropLate && current == MovieRunState::Running && StreamTimeLocked() - time > kLatePictureLimit;
        // After seven drops in a row the eighth late picture comes through here, and the count
        // begins again.
        if (!isLate || droppedInRow >= kMaxDroppedInRow) {
            droppedInRow = 0;
            return false;
        }
        ++droppedInRow;
        ++dropped;
        return true;
    }

    void Deliver() {
        if (pending.video) {
            const MovieSample sample{sampleBytes.data(), static_cast<std::int64_t>(sampleBytes.size()), pending.time};
            // The renderer is called without the lock, so callers asking for the position or state
            // need not wait for it; the lock is taken just for the counters.
            const MovieResult r = renderer->DoRenderSample(&sample);
            Lock guard(lock);
            ++(MovieSucceeded(r) ? rendered : refused);
        } else {
            audio.Play(pending.sound.empty() ? nullptr : pending.sound.data(), pending.soundFrames, pending.channels,
                       pending.sampleRate);
        }
    }

    void DoSeek(std::int64_t position) {
        // libav counts microseconds when no stream is named, so 25000000 becomes 2500000.
        const std::int64_t ts = av_rescale(position, AV_TIME_BASE, kHundredNsPerSecond);
        // Seeking backward lands on a point at or before the target, from which decoding can
        // start. If that fails, any point up to the target will do.
        if (av_seek_frame(format, -1, ts, AVSEEK_FLAG_BACKWARD) < 0)
            avformat_seek_file(format, -1, INT64_MIN, ts, ts, 0);
        // Flushing throws away frames from the old position and takes a decoder out of draining;
        // without it, one that had reached the end would give no more frames.
        if (videoCodec) avcodec_flush_buffers(videoCodec);
        if (audioCodec) avcodec_flush_buffers(audioCodec);
        havePending = false;
        endOfData = false;
        seekDropBefore = position;
        lastDecodedEnd = position;
        audio.Flush();
    }

    std::uint32_t ThreadMain() {
        NameCurrentThread("MovieDecode");
        lock.Enter();
        // The lock is held except around DoSeek, DecodeNext and Deliver. After each of these the
        // loop starts over, so a quit, seek or state change made meanwhile is seen before the next
        // item is touched.
        while (!quit) {
            // Seeks come before the state check, so they are carried out in a paused or stopped
            // graph too. Of several seeks asked for in the meantime, the last target wins.
            if (seekPending) {
                seekPending = false;
                const std::int64_t position = seekTarget;
                lock.Leave();
                DoSeek(position);
                lock.Enter();
                continue;
            }
            // Here the wished state becomes the real one. Nothing is signalled, so GetState polls
            // for it.
            current = target;
            if (current != MovieRunState::Running) {
                // ChangeState, SetPosition and StopThread wake this at once; the 50 ms merely
                // bound the sleep.
                wake.Sleep(lock, 50);
                continue;
            }
            if (!havePending && !endOfData) {
                lock.Leave();
                DecodeNext();
                lock.Enter();
                continue;
            }
            const std::int64_t now = StreamTimeLocked();
            if (!havePending) {
                // The data can end well before the movie does: a last picture due at 10.00 s that
                // lasts 0.04 s lets the event go out at 10.04 s. completePosted keeps it to one
                // event until SetPosition clears it.
                if (!completePosted && now >= lastEnd) {
                    completePosted = true;
                    PostLocked(kMovieEventComplete);
                }
                CaughtUpWithClockLocked();
                wake.Sleep(lock, completePosted ? 50 : kDecodeWaitMs);
                continue;
            }
            if (pending.time > now) {
                CaughtUpWithClockLocked();
                wake.Sleep(lock, kDecodeWaitMs);
                continue;
            }
            // Counts pictures that are delivered more than one frame duration behind; they are
            // shown all the same.
            if (pending.video && frameDuration > 0 && now - pending.time > frameDuration) ++late;
            lock.Leave();
            Deliver();
            lock.Enter();
            if (pending.end > lastEnd) lastEnd = pending.end;
            // Frees the single slot, so the next round decodes again. Until then DecodeNext must
            // not run, as it would write over the item and sampleBytes.
            havePending = false;
        }
        lock.Leave();
        return 0;
    }

    static std::uint32_t ThreadEntry(void* self) { return static_cast<MovieGraphImpl*>(self)->ThreadMain(); }

    // Paused and Stopped are handled alike: neither rewinds the stream nor ends the thread, which
    // lives until the graph is destroyed. Going back to the start takes a SetPosition.
    MovieResult ChangeState(MovieRunState state) {
        if (!format || (!videoConnected && !audioConnected)) {
            if (state == MovieRunState::Stopped) return kMovieOk;
            return kMovieUnexpected;
        }
        // The thread starts with the first Run or Pause. Packet and frame are allocated before it,
        // because DecodeNext uses them unchecked.
        if (!thread && state != MovieRunState::Stopped) {
            if (!packet) packet = av_packet_alloc();
            if (!frame) frame = av_frame_alloc();
            if (!packet || !frame) return kMovieOutOfMemory;
            thread = CreateThreadSuspended(&MovieGraphImpl::ThreadEntry, this, 0);
            if (!thread) return kMovieOutOfMemory;
            ResumeThread(thread);
        }
        Lock guard(lock);
        const std::int64_t now = StreamTimeLocked();
        if (state == MovieRunState::Running) {
            // Running a graph that already runs must not restart its count, so base and start are
            // left alone then.
            if (target != MovieRunState::Running) {
                baseTime = now;
                runStart = NowLocked();
            }
        } else {
            baseTime = now;
        }
        target = state;
        // With no thread to take up the target, the state is set here; this can only be Stopped,
        // since other states have created a thread above.
        if (!thread) current = state;
        // The clock must not run before the thread takes the state up.
        if (state == MovieRunState::Running && current != MovieRunState::Running) runStart = NowLocked();
        wake.WakeAll();
        return kMovieOk;
    }
};

MovieGraph* MovieGraph::Create() {
    MovieQuietLibav();
    auto* graph = new (std::nothrow) MovieGraph;
    if (!graph) return nullptr;
    graph->m = new (std::nothrow) MovieGraphImpl;
    if (!graph->m) {
        // The graph's destructor then deletes a null `m`, which does nothing.
        delete graph;
        return nullptr;
    }
    return graph;
}

MovieGraph::~MovieGraph() { delete m; }

// The renderer is borrowed: nothing here frees it, so it has to live as long as the decode thread
// may deliver to it. One graph takes one renderer.
MovieResult MovieGraph::AddRenderer(MovieVideoRendererBase* renderer, const char* /*name*/) {
    if (!renderer) return kMovieNullPointer;
    if (m->renderer) return kMovieUnexpected;
    m->renderer = renderer;
    return kMovieOk;
}

MovieResult MovieGraph::LoadFile(const char16_t* path) {
    if (!path) return kMovieNullPointer;
    if (m->format) return kMovieUnexpected;
    if (m->source.Open(path) != 0) return kMovieFileNotFound;
    AVFormatContext* format = avformat_alloc_context();
    if (!format) return kMovieOutOfMemory;
    format->pb = m->source.Io();
    // Tells libav that `pb` belongs to the caller, so closing the format leaves the byte source
    // for MovieFileSource to free.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context itself, so it is stored in `m` only after
    // it has succeeded.
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return kMovieUnknownFormat;
    m->format = format;
    if (avformat_find_stream_info(format, nullptr) < 0) return kMovieUnknownFormat;
    m->videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m->audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // The search returns various negative error codes; they are folded into the one value that
    // stands for no stream.
    if (m->videoIndex < 0) m->videoIndex = -1;
    if (m->audioIndex < 0) m->audioIndex = -1;
    if (m->StreamCount() == 0) return kMovieUnknownFormat;
    // From microseconds to 100 ns: 2500000 becomes 25000000. An unknown duration is negative in
    // libav and leaves 0 here.
    if (format->duration > 0) m->duration = av_rescale(format->duration, kHundredNsPerSecond, AV_TIME_BASE);
    return kMovieOk;
}

bool MovieGraph::HasPin(const char* name) const {
    // The file shows a pin just when it has a single stream. With picture and sound both present
    // there is none, and RenderFile has to connect them.
    return m->format && name && std::strcmp(name, "Output") == 0 && m->StreamCount() == 1;
}

MovieResult MovieGraph::RenderFile() {
    if (!m->format) return kMovieUnexpected;
    int wanted = 0;
    int done = 0;
    if (m->videoIndex >= 0) {
        ++wanted;
        done += MovieSucceeded(m->ConnectVideo()) ? 1 : 0;
    }
    if (m->audioIndex >= 0) {
        ++wanted;
        done += MovieSucceeded(m->ConnectAudio()) ? 1 : 0;
    }
    if (done == 0) return kMovieCannotRender;
    // When one of two streams connects, the result is a partial render, and the movie can still
    // run with that one.
    return done < wanted ? kMoviePartialRender : kMovieOk;
}

MovieResult MovieGraph::RenderPin(const char* name) {
    if (!HasPin(name)) return kMovieNoSuchPin;
    return m->videoIndex >= 0 ? m->ConnectVideo() : m->ConnectAudio();
}

MovieResult MovieGraph::ConnectPin(const char* pin, const char* rendererPin) {
    if (!HasPin(pin) || !rendererPin || std::strcmp(rendererPin, "In") != 0 || !m->renderer) return kMovieNoSuchPin;
    // A renderer pin takes pictures, so a file with sound alone cannot be connected to it.
    return m->videoIndex >= 0 ? m->ConnectVideo() : kMovieCannotRender;
}

MovieResult MovieGraph::Run() { return m->ChangeState(MovieRunState::Running); }
MovieResult MovieGraph::Pause() { return m->ChangeState(MovieRunState::Paused); }
MovieResult MovieGraph::Stop() { return m->ChangeState(MovieRunState::Stopped); }

MovieResult MovieGraph::GetState(std::uint32_t timeoutMs, MovieRunState* state) {
    if (!state) return kMovieNullPointer;
    Lock guard(m->lock);
    // The unsigned difference stays right when the millisecond counter wraps. A timeout of 0
    // answers at once.
    const std::uint32_t start = MillisecondsSinceStart();
    while (m->thread && m->current != m->target && MillisecondsSinceStart() - start < timeoutMs)
        m->wake.Sleep(m->lock, 1);
    *state = m->target;
    // The wished state is reported even while the thread has yet to reach it; the result code
    // tells the two cases apart.
    return m->thread && m->current != m->target ? kMovieStateChanging : kMovieOk;
}

MovieResult MovieGraph::GetPosition(std::int64_t* position) {
    if (!position) return kMovieNullPointer;
    Lock guard(m->lock);
    std::int64_t t = m->StreamTimeLocked();
    if (t < 0) t = 0;
    // The clock runs on after the last item, so the position is held at the duration when that is
    // known.
    if (m->duration > 0 && t > m->duration) t = m->duration;
    *position = t;
    return kMovieOk;
}

MovieResult MovieGraph::GetDuration(std::int64_t* duration) {
    if (!duration) return kMovieNullPointer;
    *duration = m->duration;
    return m->format ? kMovieOk : kMovieUnexpected;
}

MovieResult MovieGraph::SetPosition(std::int64_t position) {
    if (!m->format) return kMovieUnexpected;
    if (position < 0) return kMovieInvalidArgument;
    // The position answers with the new time at once, although the thread moves the file later.
    // Clearing completePosted lets the movie complete again. Before the first Run or Pause the
    // request simply waits for the thread.
    Lock guard(m->lock);
    m->seekPending = true;
    m->seekTarget = position;
    m->baseTime = position;
    m->runStart = m->NowLocked();
    m->lastEnd = position;
    m->completePosted = false;
    m->wake.WakeAll();
    return kMovieOk;
}

MovieResult MovieGraph::GetEvent(std::int32_t* code, std::intptr_t* param1, std::intptr_t* param2) {
    if (!code || !param1 || !param2) return kMovieNullPointer;
    Lock guard(m->lock);
    // An empty queue is the normal answer when polling; the outputs are left untouched then.
    if (m->events.empty()) return kMovieAbort;
    const MovieEvent e = m->events.front();
    m->events.pop_front();
    *code = e.code;
    *param1 = e.param1;
    *param2 = e.param2;
    return kMovieOk;
}

MovieResult MovieGraph::SetVolume(std::int32_t level) {
    if (!m->audioConnected) return kMovieNotImplemented;
    if (level > 0 || level < -10000) return kMovieInvalidArgument;
    m->audio.SetLevel(level);
    return kMovieOk;
}

MovieResult MovieGraph::GetVolume(std::int32_t* level) {
    if (!level) return kMovieNullPointer;
    if (!m->audioConnected) return kMovieNotImplemented;
    *level = m->audio.Level();
    return kMovieOk;
}

MovieAudioSink& MovieGraph::AudioSink() { return m->audio; }

std::uint64_t MovieGraph::FramesRendered() const {
    Lock guard(m->lock);
    return m->rendered;
}

std::uint64_t MovieGraph::FramesLate() const {
    Lock guard(m->lock);
    return m->late;
}

std::uint64_t MovieGraph::FramesDropped() const {
    Lock guard(m->lock);
    return m->dropped;
}

void MovieGraph::SetDropLatePictures(bool on) {
    Lock guard(m->lock);
    m->dropLate = on;
}

void MovieGraph::UseFrameClock(bool on) {
    Lock guard(m->lock);
    if (m->frameClock == on) return;
    // The stream time carries over: only what moves it changes.
    const std::int64_t now = m->StreamTimeLocked();
    m->frameClock = on;
    // The two clocks have unrelated starting points, so runStart is read again from the new one;
    // keeping the old value would make the stream time jump.
    m->baseTime = now;
    m->runStart = m->NowLocked();
}

// A no-op unless the frame clock is on. It returns once the decode thread has nothing left that is
// due at the new time, so after a step of 166667 the pictures of that sixtieth of a second have
// been dealt with.
void MovieGraph::AdvanceFrameClock(std::int64_t hundredNs) {
    Lock guard(m->lock);
    if (!m->frameClock || hundredNs <= 0) return;
    m->frameNow += hundredNs;
    // The wait is for this step's number, so a thread that has seen just the earlier steps does
    // not end it. A pause, a stop, a quit or the time limit ends it too.
    const std::uint64_t step = ++m->clockSteps;
    m->wake.WakeAll();
    const std::uint32_t start = MillisecondsSinceStart();
    // A graph paused or stopped has nothing due; one asked to run is waited for until
    // its thread has taken the run up and caught up with the step.
    while (m->thread && !m->quit && m->target == MovieRunState::Running && m->clockStepsSeen < step &&
           MillisecondsSinceStart() - start < kFrameClockWaitMs)
        m->wake.Sleep(m->lock, 1);
}

std::uint64_t MovieGraph::FramesRefused() const {
    Lock guard(m->lock);
    return m->refused;
}

} // namespace plat
