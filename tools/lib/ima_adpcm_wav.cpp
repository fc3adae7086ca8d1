#include "tools/lib/ima_adpcm_wav.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

// 512 bytes per channel: the usual block for 22 kHz speech.
constexpr int kBlockBytesPerChannel = 512;

// The muxer writes into memory; it seeks back to fill in the sizes and the
// "fact" count, so the sink must be seekable.
struct MemorySink {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int WriteToSink(void* opaque, const uint8_t* data, int size) {
#else
int WriteToSink(void* opaque, uint8_t* data, int size) {
#endif
    auto* sink = static_cast<MemorySink*>(opaque);
    if (size <= 0) return 0;
    if (sink->pos + size_t(size) > sink->bytes.size()) sink->bytes.resize(sink->pos + size_t(size));
    std::memcpy(sink->bytes.data() + sink->pos, data, size_t(size));
    sink->pos += size_t(size);
    return size;
}

int64_t SeekInSink(void* opaque, int64_t offset, int whence) {
    auto* sink = static_cast<MemorySink*>(opaque);
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return int64_t(sink->bytes.size());
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = int64_t(sink->pos) + offset; break;
        case SEEK_END: target = int64_t(sink->bytes.size()) + offset; break;
        default: return AVERROR(EINVAL);
    }
    if (target < 0) return AVERROR(EINVAL);
    sink->pos = size_t(target);
    return target;
}

std::string FfmpegError(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

// The "fact" chunk's count, or -1 when the file has none before its data.
int64_t FactFrames(const std::vector<uint8_t>& file) {
    for (const WavChunk& chunk : ListWavChunks(file.data(), file.size())) {
        if (chunk.tag == "data") break;
        if (chunk.tag == "fact" && chunk.length >= 4) {
            const uint8_t* p = file.data() + chunk.offset;
            return int64_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        }
    }
    return -1;
}

// Everything FFmpeg needs for one file, released in one place.
struct Encoder {
    MemorySink sink;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;

    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (format->pb != nullptr) {
                av_freep(&format->pb->buffer);
                avio_context_free(&format->pb);
            }
            avformat_free_context(format);
        }
    }

    // Hands every packet the encoder has ready to the muxer. `remaining` is
    // the number of true frames not yet accounted for: a packet lasts its
    // block, the last one only as long as the true sound, so the muxer's
    // "fact" count is the true length, not the filled-up one.
    int Drain(int64_t* remaining) {
        for (;;) {
            int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
            if (got < 0) return got;
            const int64_t lasts = std::min<int64_t>(codec->frame_size, *remaining);
            *remaining -= lasts;
            packet->duration = lasts;
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            got = av_write_frame(format, packet);
            av_packet_unref(packet);
            if (got < 0) return got;
        }
    }
};

}  // namespace

bool EncodeImaAdpcmWav(const PcmSound& pcm, std::vector<uint8_t>* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    const int channels = pcm.channels;
    if (channels < 1 || channels > 2 || pcm.sampleRate <= 0) return fail("not mono or stereo");
    if (pcm.Frames() == 0) return fail("no sound data");
    const AVCodec* adpcm = avcodec_find_encoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    const AVOutputFormat* wav = av_guess_format("wav", nullptr, nullptr);
    if (adpcm == nullptr || wav == nullptr) return fail("FFmpeg has no IMA-ADPCM WAV encoder");

    Encoder e;
    e.codec = avcodec_alloc_context3(adpcm);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (e.codec == nullptr || e.frame == nullptr || e.packet == nullptr) return fail("out of memory");
    e.codec->sample_fmt = AV_SAMPLE_FMT_S16P;
    e.codec->sample_rate = pcm.sampleRate;
    e.codec->time_base = AVRational{1, pcm.sampleRate};
    e.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    av_channel_layout_default(&e.codec->ch_layout, channels);
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "block_size", kBlockBytesPerChannel * channels, 0);
    int status = avcodec_open2(e.codec, adpcm, &options);
    av_dict_free(&options);
    if (status < 0) return fail(FfmpegError("cannot open the encoder", status));

    status = avformat_alloc_output_context2(&e.format, wav, nullptr, nullptr);
    if (status < 0) return fail(FfmpegError("cannot make the WAV muxer", status));
    e.format->flags |= AVFMT_FLAG_BITEXACT;  // no "encoded by" tag in the file
    constexpr int kIoBuffer = 65536;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (buffer == nullptr) return fail("out of memory");
    e.format->pb = avio_alloc_context(buffer, kIoBuffer, 1, &e.sink, nullptr, WriteToSink, SeekInSink);
    if (e.format->pb == nullptr) {
        av_free(buffer);
        return fail("out of memory");
    }
    e.format->pb->seekable = AVIO_SEEKABLE_NORMAL;
    e.stream = avformat_new_stream(e.format, nullptr);
    if (e.stream == nullptr) return fail("out of memory");
    e.stream->time_base = e.codec->time_base;
    status = avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    if (status >= 0) status = avformat_write_header(e.format, nullptr);
    if (status < 0) return fail(FfmpegError("cannot write the WAV header", status));

    e.frame->format = e.codec->sample_fmt;
    e.frame->sample_rate = e.codec->sample_rate;
    e.frame->nb_samples = e.codec->frame_size;
    status = av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
    if (status >= 0) status = av_frame_get_buffer(e.frame, 0);
    if (status < 0) return fail(FfmpegError("cannot make a frame", status));

    const size_t frames = pcm.Frames();
    const size_t perBlock = size_t(e.codec->frame_size);
    int64_t remaining = int64_t(frames);
    for (size_t first = 0; first < frames; first += perBlock) {
        status = av_frame_make_writable(e.frame);
        if (status < 0) return fail(FfmpegError("cannot fill a frame", status));
        // Every block whole: the end of the last one holds silence.
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(e.frame->data[c]);
            for (size_t i = 0; i < perBlock; ++i) {
                const size_t at = first + i;
                plane[i] = at < frames ? pcm.samples[at * size_t(channels) + size_t(c)] : int16_t(0);
            }
        }
        e.frame->pts = int64_t(first);
        status = avcodec_send_frame(e.codec, e.frame);
        if (status >= 0) status = e.Drain(&remaining);
        if (status < 0) return fail(FfmpegError("cannot encode", status));
    }
    status = avcodec_send_frame(e.codec, nullptr);
    if (status >= 0) status = e.Drain(&remaining);
    if (status >= 0) status = av_write_trailer(e.format);
    if (status < 0) return fail(FfmpegError("cannot finish the WAV file", status));
    avio_flush(e.format->pb);

    // The length decoders trust; a file claiming another one is not written.
    if (FactFrames(e.sink.bytes) != int64_t(frames)) return fail("the WAV muxer wrote no true length");
    *out = std::move(e.sink.bytes);
    return true;
}
