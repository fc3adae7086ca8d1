#include "sdl_audio_stream.h"

#include <SDL.h>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {
namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxSilentPasses = 4;

// The interleaved SDL format a decoded sample format becomes; 0 when none.
SDL_AudioFormat InterleavedFormat(int format) {
    switch (av_get_packed_sample_fmt(AVSampleFormat(format))) {
        case AV_SAMPLE_FMT_U8: return AUDIO_U8;
        case AV_SAMPLE_FMT_S16: return AUDIO_S16SYS;
        case AV_SAMPLE_FMT_S32: return AUDIO_S32SYS;
        case AV_SAMPLE_FMT_FLT: return AUDIO_F32SYS;
        default: return 0;
    }
}

}  // namespace

std::unique_ptr<StreamDecoder> StreamDecoder::Open(const std::string& path, int outRate, int outChannels) {
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder);
    decoder->outRate_ = outRate;
    decoder->outChannels_ = outChannels;
    if (avformat_open_input(&decoder->format_, path.c_str(), nullptr, nullptr) != 0) return nullptr;
    if (avformat_find_stream_info(decoder->format_, nullptr) < 0) return nullptr;
    const AVCodec* codec = nullptr;
    decoder->streamIndex_ = av_find_best_stream(decoder->format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (decoder->streamIndex_ < 0 || codec == nullptr) return nullptr;
    decoder->codec_ = avcodec_alloc_context3(codec);
    if (decoder->codec_ == nullptr ||
        avcodec_parameters_to_context(decoder->codec_,
                                      decoder->format_->streams[decoder->streamIndex_]->codecpar) < 0 ||
        avcodec_open2(decoder->codec_, codec, nullptr) < 0)
        return nullptr;
    decoder->packet_ = av_packet_alloc();
    decoder->frame_ = av_frame_alloc();
    if (decoder->packet_ == nullptr || decoder->frame_ == nullptr) return nullptr;
    // Decode the first frame now: a file that yields nothing does not open.
    if (!decoder->DecodeMore()) return nullptr;
    return decoder;
}

StreamDecoder::~StreamDecoder() {
    if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    if (format_ != nullptr) avformat_close_input(&format_);
}

bool StreamDecoder::PutFrame() {
    const int channels = frame_->ch_layout.nb_channels;
    const SDL_AudioFormat format = InterleavedFormat(frame_->format);
    // SDL's converter takes at most 8 channels, and its resampler's sizes
    // overflow on rates far past any real recording's.
    if (format == 0 || channels < 1 || channels > kMaxChannels || frame_->sample_rate <= 0 ||
        frame_->sample_rate > kMaxSampleRate)
        return false;
    if (converter_ == nullptr || converterFormat_ != frame_->format ||
        converterRate_ != frame_->sample_rate || converterChannels_ != channels) {
        if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
        converter_ = SDL_NewAudioStream(format, Uint8(channels), frame_->sample_rate, AUDIO_S16SYS,
                                        Uint8(outChannels_), outRate_);
        if (converter_ == nullptr) return false;
        converterFormat_ = frame_->format;
        converterRate_ = frame_->sample_rate;
        converterChannels_ = channels;
    }
    const int bytesPerSample = av_get_bytes_per_sample(AVSampleFormat(frame_->format));
    const int bytes = frame_->nb_samples * channels * bytesPerSample;
    const uint8_t* data = frame_->extended_data[0];
    if (av_sample_fmt_is_planar(AVSampleFormat(frame_->format)) && channels > 1) {
        interleaved_.resize(size_t(bytes));
        for (int i = 0; i < frame_->nb_samples; ++i)
            for (int c = 0; c < channels; ++c)
                std::memcpy(&interleaved_[size_t((i * channels + c) * bytesPerSample)],
                            frame_->extended_data[c] + i * bytesPerSample, size_t(bytesPerSample));
        data = interleaved_.data();
    }
    return SDL_AudioStreamPut(converter_, data, bytes) == 0;
}

bool StreamDecoder::Rewind() {
    if (av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0) < 0)
        return false;
    avcodec_flush_buffers(codec_);
    sentEnd_ = false;
    decodedSinceRewind_ = false;
    heardSinceRewind_ = false;
    return true;
}

bool StreamDecoder::DecodeMore() {
    for (;;) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            const bool put = PutFrame();
            av_frame_unref(frame_);
            if (!put) return false;
            decodedSinceRewind_ = true;
            return true;
        }
        if (received == AVERROR_EOF) {
            // A file that gave nothing since the last start would spin, and so
            // would one whose frames never come out of the converter (its
            // resampler may hold back a short file's first passes).
            if (!decodedSinceRewind_) return false;
            silentPasses_ = heardSinceRewind_ ? 0 : silentPasses_ + 1;
            if (silentPasses_ >= kMaxSilentPasses || !Rewind()) return false;
            continue;
        }
        if (received != AVERROR(EAGAIN)) return false;
        if (sentEnd_) return false;
        if (av_read_frame(format_, packet_) < 0) {
            avcodec_send_packet(codec_, nullptr);  // drain what is left, then EOF
            sentEnd_ = true;
            continue;
        }
        if (packet_->stream_index == streamIndex_) avcodec_send_packet(codec_, packet_);  // bad packets are skipped
        av_packet_unref(packet_);
    }
}

void StreamDecoder::Fill(uint8_t* out, int length) {
    int filled = 0;
    while (filled < length && !dead_) {
        if (converter_ != nullptr) {
            const int got = SDL_AudioStreamGet(converter_, out + filled, length - filled);
            if (got < 0) break;
            if (got > 0) heardSinceRewind_ = true;
            filled += got;
            if (filled == length) return;
        }
        if (!DecodeMore()) {
            dead_ = true;
            if (converter_ != nullptr) {
                SDL_AudioStreamFlush(converter_);
                const int got = SDL_AudioStreamGet(converter_, out + filled, length - filled);
                if (got > 0) filled += got;
            }
        }
    }
    if (filled < length) std::memset(out + filled, 0, size_t(length - filled));
}

}  // namespace platform
