/*
 * Opens a local file or network address through FFmpeg and decodes its best audio stream into
 * interleaved stereo float samples at one output rate. Network opens may pass through playlists,
 * bounded in depth and in entries tried, or through HLS when the address or content type says so.
 * The address that opened is kept for reopen(). After an open, read() is called repeatedly, with
 * rewind() or reopen() to start over and close() to release everything. The owner's abort flag is
 * polled by FFmpeg's interrupt callback so blocking I/O returns early.
 */
#include "playback/engine/MediaSource.h"

#include "playback/engine/AudioFrameRun.h"
#include "playback/engine/ContentType.h"
#include "playback/engine/EngineConstants.h"
#include "playback/engine/PlaylistParser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kes::engine {

namespace {

// openInput fails above depth 4; each playlist opens its entries one level deeper than itself,
// starting from 0.
constexpr int kMaxPlaylistDepth = 4;
constexpr int kMaxPlaylistEntries = 16; // entries tried in one open, all levels together
constexpr int kPlaylistMaxBytes = 256 * 1024;
constexpr int kNetFormatProbeBytes = 32 * 1024; // enough for MP3/ADTS sync, fast on live streams
constexpr int kNetStreamInfoBytes = 64 * 1024;
// Counted within one read() call, which returns as soon as samples come out, so only errors with
// no output between them add up.
constexpr int kMaxConsecutiveDecodeErrors = 64;
constexpr const char *kDefaultAgent = "Kestrune/0.1";

// Bytes go through unsigned char so tolower gets values it accepts.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string schemeOf(const std::string &url)
{
    const auto colon = url.find("://");
    return colon == std::string::npos ? std::string() : lower(url.substr(0, colon));
}

bool isHttp(const std::string &url)
{
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https";
}

// Only the part before the first ? or # counts, case ignored: "x/List.M3U8?t=1" ends with ".m3u8".
bool pathEndsWith(const std::string &url, const std::string &suffix)
{
    const std::string path = lower(url.substr(0, url.find_first_of("?#")));
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isHlsType(const std::string &contentType)
{
    const std::string type = ContentType::mediaType(contentType);
    return type == "application/vnd.apple.mpegurl" || type == "application/x-mpegurl";
}

// Empty when the object is null, lacks the option or has no value; the copy FFmpeg allocates is
// freed here.
std::string optionText(void *object, const char *name)
{
    uint8_t *value = nullptr;
    if (!object || av_opt_get(object, name, AV_OPT_SEARCH_CHILDREN, &value) < 0 || !value)
        return {};
    std::string text(reinterpret_cast<const char *>(value));
    av_free(value);
    return text;
}

std::string environmentProxy(const std::string &url)
{
    // Scheme-specific names come first, lower case before upper, then the plain HTTP names and
    // all_proxy; the first non-empty value wins.
    const bool secure = schemeOf(url) == "https";
    const char *names[] = {secure ? "https_proxy" : "http_proxy",
                           secure ? "HTTPS_PROXY" : "HTTP_PROXY",
                           "http_proxy",
                           "HTTP_PROXY",
                           "all_proxy",
                           "ALL_PROXY"};
    for (const char *name : names) {
        const char *value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

std::uint32_t channelTypeFor(const AVFormatContext *fmt, const AVCodecParameters *par)
{
    const std::string demuxer = fmt->iformat ? fmt->iformat->name : "";
    switch (par->codec_id) {
    case AV_CODEC_ID_MP1: return CtypeMp1;
    case AV_CODEC_ID_MP2: return CtypeMp2;
    case AV_CODEC_ID_MP3: return CtypeMp3;
    case AV_CODEC_ID_VORBIS: return CtypeOgg;
    case AV_CODEC_ID_OPUS: return CtypeOpus;
    case AV_CODEC_ID_FLAC: return CtypeFlac;
    case AV_CODEC_ID_AAC:
    // AAC counts as MP4 when the demuxer's name contains mp4, and as bare AAC otherwise.
    case AV_CODEC_ID_AAC_LATM: return demuxer.find("mp4") != std::string::npos ? CtypeMp4 : CtypeAac;
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2:
    case AV_CODEC_ID_WMAPRO:
    case AV_CODEC_ID_WMALOSSLESS:
    case AV_CODEC_ID_WMAVOICE: return CtypeWma;
    default: break;
    }
    if (demuxer == "aiff")
        return CtypeAiff;
    if (demuxer == "wav" || demuxer == "w64") {
        const AVCodecDescriptor *desc = avcodec_descriptor_get(par->codec_id);
        // A PCM codec with an f after the pcm_ prefix is float: pcm_f32le is float, pcm_s16le is
        // not.
        const bool pcm = desc && std::string(desc->name).rfind("pcm_", 0) == 0;
        if (pcm && std::string(desc->name).find('f', 4) != std::string::npos)
            return CtypeWavFloat;
        if (pcm)
            return CtypeWavPcm;
        // Other WAV codecs add the low 16 bits of the codec tag to CtypeWav: a tag of 2 gives
        // CtypeWav + 2.
        return CtypeWav + (par->codec_tag & 0xFFFF);
    }
    return CtypeStream;
}

} // namespace

MediaSource::MediaSource(const std::atomic<bool> &abort)
    : abort_(abort)
{
    // Allocated once and reused by every read, across close and reopen.
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
}

MediaSource::~MediaSource()
{
    close();
    av_packet_free(&packet_);
    av_frame_free(&frame_);
}

// FFmpeg polls this during blocking calls; a nonzero return makes them fail with AVERROR_EXIT,
// which mapError turns into ErrorEnded.
int MediaSource::interrupt(void *opaque)
{
    return static_cast<MediaSource *>(opaque)->abort_.load(std::memory_order_relaxed) ? 1 : 0;
}

// Groups FFmpeg errors into engine codes: missing or refused resources as open failures, network
// trouble as ErrorNoNet, unreadable content as ErrorFileForm, and anything unlisted as
// ErrorFileOpen.
int MediaSource::mapError(int averror)
{
    switch (averror) {
    case AVERROR_HTTP_NOT_FOUND:
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN:
    case AVERROR_HTTP_OTHER_4XX:
    case AVERROR_HTTP_SERVER_ERROR:
    case AVERROR(ENOENT):
    case AVERROR(EACCES):
    case AVERROR(EPERM):
    case AVERROR(EISDIR):
    case AVERROR(ENOTDIR): return ErrorFileOpen;
    case AVERROR(ETIMEDOUT): return ErrorTimeout;
    case AVERROR(ECONNREFUSED):
    case AVERROR(ENETUNREACH):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETDOWN):
    case AVERROR(ECONNRESET):
    case AVERROR(EPIPE):
    case AVERROR(EIO): // also what a failed host name lookup gives
        return ErrorNoNet;
    case AVERROR_INVALIDDATA:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_PATCHWELCOME:
    case AVERROR_EOF:
    case AVERROR(ENOSYS):
    case AVERROR(EINVAL): return ErrorFileForm;
    case AVERROR_PROTOCOL_NOT_FOUND: return ErrorProtocol;
    case AVERROR_EXIT: return ErrorEnded;
    case AVERROR(ENOMEM): return ErrorMemory;
    default: return ErrorFileOpen;
    }
}

void MediaSource::buildOptions(AVDictionary **dict, const std::string &url) const
{
    // FFmpeg takes microseconds: 6000 ms becomes "6000000".
    const std::string timeoutUs = std::to_string(std::int64_t(std::max(options_.timeoutMs, 1)) * 1000);
    av_dict_set(dict, "rw_timeout", timeoutUs.c_str(), 0);
    av_dict_set(dict, "timeout", timeoutUs.c_str(), 0); // connect and socket I/O
    av_dict_set(dict, "user_agent", options_.agent ? options_.agent->c_str() : kDefaultAgent, 0);
    // Asks servers for ICY metadata, read back later as icy_metadata_headers and
    // icy_metadata_packet.
    av_dict_set(dict, "icy", "1", 0);
    // A nullopt proxy means none, an empty one the environment's setting, and anything else is
    // used as given.
    std::string proxy;
    if (!options_.proxy)
        proxy = ""; // an empty value also keeps FFmpeg from reading http_proxy itself
    else if (options_.proxy->empty())
        proxy = environmentProxy(url);
    else
        proxy = *options_.proxy;
    if (!proxy.empty() && proxy.find("://") == std::string::npos)
        proxy = "http://" + proxy;
    av_dict_set(dict, "http_proxy", proxy.c_str(), 0);
}

void MediaSource::close()
{
    avcodec_free_context(&codec_);
    swr_free(&swr_);
    if (fmt_) {
        // With custom I/O the caller owns pb, so it is saved before fmt_ is freed and closed on
        // its own.
        AVIOContext *customIo = (fmt_->flags & AVFMT_FLAG_CUSTOM_IO) ? fmt_->pb : nullptr;
        avformat_close_input(&fmt_);
        if (customIo)
            avio_closep(&customIo);
    }
    // Resets the resampler keys so the next convert builds a new one; outRate_ is kept, so a
    // reopened input is resampled to the rate of the first.
    streamIndex_ = -1;
    swrInRate_ = 0;
    swrInFormat_ = -1;
    swrInLayout_ = 0;
    draining_ = false;
}

int MediaSource::openUrl(const std::string &url, Kind kind, const NetOptions &options)
{
    network_ = true;
    address_ = url;
    // Options and kind are kept for reopen().
    options_ = options;
    kind_ = kind;
    return openInput(url, kind, 0);
}

int MediaSource::openFile(const std::string &path)
{
    network_ = false;
    address_ = path;
    // NetOptions and playlists don't apply to files; with network_ false, headers and metadata are
    // skipped.
    close();
    fmt_ = avformat_alloc_context();
    fmt_->interrupt_callback = {&MediaSource::interrupt, this};
    // "file:" keeps names with a colon from being read as protocols.
    const std::string url = path.find("://") == std::string::npos ? "file:" + path : path;
    int ret = avformat_open_input(&fmt_, url.c_str(), nullptr, nullptr);
    if (ret < 0) {
        // A failed avformat_open_input frees a context the caller allocated, so only the pointer
        // is cleared.
        fmt_ = nullptr;
        return mapError(ret);
    }
    resolved_ = url;
    return openDecoder();
}

int MediaSource::reopen()
{
    // Prefers the address that last opened, such as a playlist entry, and starts again at depth 0
    // with a fresh entry budget.
    return openInput(resolved_.empty() ? address_ : resolved_, kind_, 0);
}

int MediaSource::openInput(const std::string &url, Kind kind, int depth)
{
    close();
    // Only the outermost call resets the budget and the seen set; nested calls share them.
    if (depth == 0) {
        playlistEntriesLeft_ = kMaxPlaylistEntries;
        playlistsSeen_.clear();
    }
    if (depth > kMaxPlaylistDepth)
        return ErrorFileForm;
    if (schemeOf(url) == "mms") {
        // FFmpeg names the two transports of mms:// separately; try HTTP first.
        const std::string rest = url.substr(3);
        const int viaHttp = openInput("mmsh" + rest, kind, depth);
        return viaHttp == ErrorOk || abort_ ? viaHttp : openInput("mmst" + rest, kind, depth);
    }
    // HLS is forced by the kind or a .m3u8 path; otherwise an HTTP content type can still reveal
    // it below.
    bool hls = kind == Kind::Hls || pathEndsWith(url, ".m3u8");
    fmt_ = avformat_alloc_context();
    fmt_->interrupt_callback = {&MediaSource::interrupt, this};
    AVDictionary *opts = nullptr;
    buildOptions(&opts, url);

    if (!hls && isHttp(url)) {
        // Our own I/O first: the content type tells playlists and HLS apart
        // before any probing.
        AVIOContext *io = nullptr;
        int ret = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &fmt_->interrupt_callback, &opts);
        if (ret < 0) {
            av_dict_free(&opts);
            close();
            return mapError(ret);
        }
        const std::string contentType = optionText(io, "mime_type");
        const bool playlist = PlaylistParser::looksLikePlaylist(url, contentType);
        // Playlists are followed only when enabled, but a body with an HLS content type is always
        // read.
        if ((playlist && options_.followPlaylists) || isHlsType(contentType)) {
            // At most kPlaylistMaxBytes are read; a short or failed read leaves what arrived,
            // possibly nothing.
            std::string body(kPlaylistMaxBytes, '\0');
            const int got = avio_read(io, reinterpret_cast<unsigned char *>(body.data()), kPlaylistMaxBytes);
            body.resize(std::max(got, 0));
            avio_closep(&io);
            av_dict_free(&opts);
            close();
            if (PlaylistParser::isHlsPlaylist(body))
                return openInput(url, Kind::Hls, depth);
            return openPlaylist(url, body, depth);
        }
        // A plain response stays open and goes to FFmpeg as custom I/O, so the connection is not
        // made twice.
        fmt_->pb = io;
        fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    if (network_) {
        fmt_->format_probesize = kNetFormatProbeBytes;
        // Small probes keep network opens quick; HLS allows 1 MiB, and analysis stops after two
        // seconds of media.
        fmt_->probesize = hls ? 1024 * 1024 : kNetStreamInfoBytes;
        fmt_->max_analyze_duration = 2 * AV_TIME_BASE;
    }
    const AVInputFormat *format = hls ? av_find_input_format("hls") : nullptr;
    AVIOContext *customIo = (fmt_->flags & AVFMT_FLAG_CUSTOM_IO) ? fmt_->pb : nullptr;
    // Only custom I/O without a forced format is probed here; otherwise avformat_open_input probes
    // by itself.
    int ret = customIo && !format ? probeFormat(customIo, url, &format) : 0;
    // A failed probe never reaches avformat_open_input, so the context is freed here.
    if (ret < 0)
        avformat_free_context(fmt_);
    else
        ret = avformat_open_input(&fmt_, url.c_str(), format, &opts);
    av_dict_free(&opts);
    if (ret < 0) {
        fmt_ = nullptr; // freed by the failed open, or above
        const bool connected = customIo != nullptr;
        if (customIo)
            avio_closep(&customIo);
        // With the connection already made, what fails now is the content,
        // unless the server went quiet.
        const int error = mapError(ret);
        // So a server that answered with something other than audio gives ErrorFileForm rather
        // than ErrorNoNet.
        if (connected && error != ErrorTimeout && error != ErrorEnded && error != ErrorMemory)
            return ErrorFileForm;
        return error;
    }
    resolved_ = url;
    hls_ = hls;
    return openDecoder();
}

int MediaSource::probeFormat(AVIOContext *io, const std::string &url, const AVInputFormat **format)
{
    *format = nullptr;
    const int score = av_probe_input_buffer2(io, format, url.c_str(), nullptr, 0, fmt_->format_probesize);
    // AVERROR_INVALIDDATA only means nothing matched, so the content type still gets its chance.
    if (score < 0 && score != AVERROR_INVALIDDATA)
        return score;
    // No format or only a weak guess: a content type of bare audio frames
    // decides when the probed bytes hold a run of its frames. After the probe
    // the I/O buffer holds those bytes from its start.
    const std::string named = AudioFrameRun::demuxerForContentType(optionText(io, "mime_type"));
    // A guess is weak at or below half of AVPROBE_SCORE_EXTENSION.
    const bool weak = !*format || score <= AVPROBE_SCORE_EXTENSION / 2;
    if (!named.empty() && weak && (!*format || named != (*format)->name)
        && AudioFrameRun::holdsFrames(named, io->buf_ptr, std::size_t(io->buf_end - io->buf_ptr)))
        *format = av_find_input_format(named.c_str());
    // Either a format was chosen, or the stream counts as unreadable content.
    return *format ? 0 : AVERROR_INVALIDDATA;
}

int MediaSource::openPlaylist(const std::string &url, const std::string &body, int depth)
{
    const auto entries = PlaylistParser::entries(body, url);
    // A playlist reached a second time in one open fails, so playlists that list each other come
    // to an end.
    if (entries.empty() || !playlistsSeen_.insert(url).second)
        return ErrorFileForm;
    int error = ErrorFileForm;
    for (const auto &entry : entries) {
        if (abort_)
            return ErrorEnded;
        // The budget spans all levels: with 16 tries left and a first playlist of 20 entries, the
        // 17th entry is not tried and the 16th entry's error is returned.
        if (playlistEntriesLeft_-- <= 0)
            return error;
        // Entries open one level deeper, with their kind worked out again.
        error = openInput(entry, Kind::Auto, depth + 1);
        if (error == ErrorOk)
            return ErrorOk;
    }
    return error;
}

int MediaSource::openDecoder()
{
    int ret = avformat_find_stream_info(fmt_, nullptr);
    // Stream info may fail partway; decoding goes on as long as some stream was found.
    if (ret < 0 && fmt_->nb_streams == 0) {
        close();
        const int error = mapError(ret);
        return error == ErrorTimeout || error == ErrorEnded ? error : ErrorFileForm;
    }
    const AVCodec *decoder = nullptr;
    streamIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex_ < 0 || !decoder) {
        close();
        return ErrorFileForm;
    }
    for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
        // Other streams are discarded so the demuxer skips their packets.
        if (int(i) != streamIndex_)
            fmt_->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVCodecParameters *par = fmt_->streams[streamIndex_]->codecpar;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, par) < 0) {
        close();
        return ErrorMemory;
    }
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
        close();
        return ErrorFileForm;
    }
    // The container's rate is preferred; the decoder's fills in when the container gives none.
    const int rate = par->sample_rate > 0 ? par->sample_rate : codec_->sample_rate;
    if (rate <= 0) {
        close();
        return ErrorFileForm;
    }
    // The output rate is set by the first successful open and kept after that.
    if (outRate_ == 0)
        outRate_ = std::uint32_t(rate);
    channelType_ = channelTypeFor(fmt_, par);
    // Zero when the container gives no bit depth.
    origres_ = std::uint32_t(par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : 0);
    readHeaders();
    pollMeta();
    return ErrorOk;
}

void MediaSource::readHeaders()
{
    // Builds "Name:value" entries each ending in NUL, with one more NUL after the last:
    // "Content-Type:audio/mpeg\0", then the ICY lines, then "\0". Stays empty when there are no
    // headers.
    httpTags_.clear();
    if (!network_ || !fmt_ || !fmt_->pb)
        return;
    const std::string contentType = optionText(fmt_->pb, "mime_type");
    if (!contentType.empty())
        httpTags_ += "Content-Type:" + contentType + '\0';
    const std::string icy = optionText(fmt_->pb, "icy_metadata_headers");
    std::size_t start = 0;
    while (start < icy.size()) {
        std::size_t end = icy.find('\n', start);
        if (end == std::string::npos)
            end = icy.size();
        std::string line = icy.substr(start, end - start);
        // FFmpeg hands them back as "name: value"; the server sent "name:value".
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            line.erase(colon + 1, 1);
        if (!line.empty())
            httpTags_ += line + '\0';
        start = end + 1;
    }
    if (!httpTags_.empty())
        httpTags_ += '\0';
}

void MediaSource::pollMeta()
{
    // Skipped for HLS; only a new, non-empty packet counts as a change.
    if (!network_ || hls_ || !fmt_ || !fmt_->pb)
        return;
    std::string packet = optionText(fmt_->pb, "icy_metadata_packet");
    if (!packet.empty() && packet != meta_) {
        meta_ = std::move(packet);
        metaChanged_ = true;
    }
}

std::optional<std::string> MediaSource::takeMetaChange()
{
    // Reports each change once: a second call with no new packet gives nullopt.
    if (!metaChanged_)
        return std::nullopt;
    metaChanged_ = false;
    return meta_;
}

bool MediaSource::isLive() const
{
    if (!network_)
        return false;
    // A network source without an open format counts as live.
    if (!fmt_)
        return true;
    if (hls_)
        return fmt_->duration == AV_NOPTS_VALUE || fmt_->duration <= 0;
    // Outside HLS, live means the byte size is unknown or zero, as with an endless radio stream.
    return !fmt_->pb || avio_size(fmt_->pb) <= 0;
}

MediaSource::ReadResult MediaSource::read(std::vector<float> &out)
{
    if (!fmt_)
        return ReadResult::Failed;
    // Runs until samples were appended, the input ended or it failed; an abort ends reading rather
    // than failing it. New samples go after what out already holds.
    int decodeErrors = 0;
    for (;;) {
        if (abort_)
            return ReadResult::End;
        if (!draining_) {
            const int ret = av_read_frame(fmt_, packet_);
            pollMeta();
            // No packet yet; read again.
            if (ret == AVERROR(EAGAIN))
                continue;
            // A read error with pb at end of file and no I/O error also counts as the end; a null
            // packet then starts draining the decoder.
            if (ret == AVERROR_EOF || (ret < 0 && fmt_->pb && avio_feof(fmt_->pb) && !fmt_->pb->error)) {
                avcodec_send_packet(codec_, nullptr);
                draining_ = true;
            } else if (ret < 0) {
                lastReadError_ = mapError(ret);
                return ReadResult::Failed;
            } else if (packet_->stream_index != streamIndex_) {
                av_packet_unref(packet_);
                continue;
            } else {
                const int sent = avcodec_send_packet(codec_, packet_);
                av_packet_unref(packet_);
                // Packets the decoder refuses are skipped until more than 64 errors pile up in one
                // call.
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    if (++decodeErrors > kMaxConsecutiveDecodeErrors) {
                        lastReadError_ = ErrorFileForm;
                        return ReadResult::Failed;
                    }
                    continue;
                }
            }
        }
        const std::size_t before = out.size();
        int ret;
        // Every frame the decoder has ready is converted before returning.
        while ((ret = avcodec_receive_frame(codec_, frame_)) == 0) {
            convert(frame_, out);
            av_frame_unref(frame_);
        }
        if (out.size() > before)
            return ReadResult::Frames;
        if (draining_ && ret == AVERROR_EOF)
            return ReadResult::End;
        // EAGAIN wants more packets and EOF is handled above; other receive errors count toward
        // the same limit.
        if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF && ++decodeErrors > kMaxConsecutiveDecodeErrors) {
            lastReadError_ = ErrorFileForm;
            return ReadResult::Failed;
        }
    }
}

int MediaSource::convert(AVFrame *frame, std::vector<float> &out)
{
    AVChannelLayout inLayout;
    // A frame with no usable layout gets the default layout for the larger of its own and the
    // decoder's channel counts.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(frame->ch_layout.nb_channels, codec_->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    // The cache key puts the channel count in the top 8 bits and mixes in the mask of native
    // layouts, so a change in either rebuilds the resampler.
    const std::uint64_t layoutKey = (std::uint64_t(inLayout.nb_channels) << 56)
                                    ^ (inLayout.order == AV_CHANNEL_ORDER_NATIVE ? inLayout.u.mask : 0);
    // A mid-stream change of rate, format or layout, such as 44100 to 48000 Hz, rebuilds the
    // resampler; output is always stereo float at outRate_.
    if (!swr_ || swrInRate_ != frame->sample_rate || swrInFormat_ != frame->format || swrInLayout_ != layoutKey) {
        swr_free(&swr_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, int(outRate_), &inLayout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                < 0
            || swr_init(swr_) < 0) {
            swr_free(&swr_);
            av_channel_layout_uninit(&inLayout);
            // A frame the resampler can't take is dropped: 0 frames, out unchanged.
            return 0;
        }
        swrInRate_ = frame->sample_rate;
        swrInFormat_ = frame->format;
        swrInLayout_ = layoutKey;
    }
    av_channel_layout_uninit(&inLayout);
    // An upper bound on output frames, including any the resampler still holds.
    const int capacity = swr_get_out_samples(swr_, frame->nb_samples);
    if (capacity <= 0)
        return 0;
    const std::size_t before = out.size();
    // Room for two floats per frame, left and right interleaved, then trimmed to what swr_convert
    // wrote: capacity 1200 with 1152 written leaves 2304 new floats.
    out.resize(before + std::size_t(capacity) * 2);
    auto *dst = reinterpret_cast<uint8_t *>(out.data() + before);
    const int got
        = swr_convert(swr_, &dst, capacity, const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    out.resize(before + std::size_t(std::max(got, 0)) * 2);
    return std::max(got, 0);
}

bool MediaSource::rewind()
{
    if (!fmt_)
        return false;
    // Seeks to the container's start time, or 0 when unknown, and falls back to a byte seek to 0
    // on the audio stream.
    const std::int64_t start = fmt_->start_time == AV_NOPTS_VALUE ? 0 : fmt_->start_time;
    if (avformat_seek_file(fmt_, -1, INT64_MIN, start, start, 0) < 0
        && av_seek_frame(fmt_, streamIndex_, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
    // Flushing drops decoder state from the old position, and clearing draining_ lets reading
    // resume with packets.
    avcodec_flush_buffers(codec_);
    draining_ = false;
    return true;
}

} // namespace kes::engine
