/*
 * Encodes interleaved 16-bit samples as MP3 through FFmpeg's send and receive calls and writes the
 * packets straight to a file. The samples are split into planar frames of the codec's own size,
 * and after each frame sent the finished packets are drained. A single `ok` flag carries a failure
 * past the remaining steps to one shared cleanup at the end.
 */
#include "tools/lib/mp3_writer.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// EAGAIN means the encoder wants more input and EOF that it is fully flushed; both end the loop as
// success, so the same function serves mid-stream and at the end.
bool Drain(AVCodecContext* codec, AVPacket* packet, std::FILE* file) {
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        const bool written = std::fwrite(packet->data, 1, size_t(packet->size), file) == size_t(packet->size);
        av_packet_unref(packet);
        if (!written) return false;
    }
}

}  // namespace

bool WriteMp3File(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (encoder == nullptr || channels < 1 || channels > 2) return false;
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = codec != nullptr && packet != nullptr && frame != nullptr && file != nullptr;
    if (ok) {
        codec->sample_fmt = AV_SAMPLE_FMT_S16P;
        codec->sample_rate = rate;
        codec->bit_rate = 64000;
        av_channel_layout_default(&codec->ch_layout, channels);
        ok = avcodec_open2(codec, encoder, nullptr) == 0;
    }
    if (ok) {
        frame->format = codec->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        frame->nb_samples = codec->frame_size;
        ok = av_frame_get_buffer(frame, 0) == 0;
    }
    const size_t frames = pcm.size() / size_t(channels);
    for (size_t first = 0; ok && first < frames; first += size_t(codec->frame_size)) {
        // The encoder may still hold a reference to the last frame's buffer, so it must be made
        // writable before it is refilled.
        ok = av_frame_make_writable(frame) == 0;
        for (int i = 0; ok && i < codec->frame_size; ++i)
            for (int c = 0; c < channels; ++c) {
                // The last frame is filled up with silence: at a frame size of 1152, 2000 sample
                // frames leave 848 for the second frame and 304 zeros.
                const size_t at = first + size_t(i);
                reinterpret_cast<int16_t*>(frame->data[c])[i] =
                    at < frames ? pcm[at * size_t(channels) + size_t(c)] : int16_t(0);
            }
        ok = ok && avcodec_send_frame(codec, frame) == 0 && Drain(codec, packet, file);
    }
    // A null frame starts the flush, which releases the packets the encoder was holding back.
    if (ok) ok = avcodec_send_frame(codec, nullptr) == 0 && Drain(codec, packet, file);
    // Closing writes out buffered bytes, so an error here also means an incomplete file.
    if (file != nullptr && std::fclose(file) != 0) ok = false;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    return ok;
}
