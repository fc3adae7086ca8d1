/*
 * Plays a sound file as an endless run of converted 16-bit samples. Fill pulls from an SDL audio
 * stream and, whenever that runs short, has DecodeMore push in one more WAV block or FFmpeg frame;
 * both sources meet in Put, which owns the converter. At the end of the file DecodeMore rewinds
 * and carries on with the same converter. Once decoding fails, the decoder is dead for good and
 * Fill gives silence.
 */
#include "sdl_audio_stream.h"

#include <SDL.h>

#include <cstring>

#include "ffmpeg_library.h"
#include "wav_stream.h"

namespace platform {
namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxSilentPasses = 4;

// The interleaved SDL format a decoded sample format becomes; 0 when none.
SDL_AudioFormat InterleavedFormat(int format) {
    switch (ff().av_get_packed_sample_fmt(AVSampleFormat(format))) {
        case AV_SAMPLE_FMT_U8: return AUDIO_U8;
        case AV_SAMPLE_FMT_S16: return AUDIO_S16SYS;
        case AV_SAMPLE_FMT_S32: return AUDIO_S32SYS;
        case AV_SAMPLE_FMT_FLT: return AUDIO_F32SYS;
        default: return 0;
    }
}

// The SDL format of a WAV's samples as WavStream gives them.
SDL_AudioFormat WavFormat(WavSampleKind kind) {
    switch (kind) {
        case WavSampleKind::Unsigned8: return AUDIO_U8;
        case WavSampleKind::Signed16: return AUDIO_S16LSB;
        // SDL has no 24-bit format, so these samples are declared as native 32-bit ones; the block
        // must hold four bytes for each.
        case WavSampleKind::Signed24: return AUDIO_S32SYS;
        case WavSampleKind::Signed32: return AUDIO_S32LSB;
        case WavSampleKind::Float32: return AUDIO_F32LSB;
    }
    return 0;
}

}  // namespace

// Tries WavStream first and turns to FFmpeg only when that does not open the file. Every early
// return destroys the half-built decoder, so the destructor has to cope with members that are
// still null.
std::unique_ptr<StreamDecoder> StreamDecoder::Open(const std::string& path, int outRate, int outChannels) {
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder);
    decoder->outRate_ = outRate;
    decoder->outChannels_ = outChannels;
    decoder->wav_ = WavStream::Open(path);
    if (decoder->wav_) {
        // ReadWav writes straight into this buffer, so it needs its full size before the first
        // DecodeMore.
        decoder->block_.resize(WavStream::kMaxBlock);
        if (!decoder->DecodeMore()) return nullptr;
        return decoder;
    }
    if (Ffmpeg() == nullptr) return nullptr;
    if (ff().avformat_open_input(&decoder->format_, path.c_str(), nullptr, nullptr) != 0) return nullptr;
    if (ff().avformat_find_stream_info(decoder->format_, nullptr) < 0) return nullptr;
    const AVCodec* codec = nullptr;
    decoder->streamIndex_ = ff().av_find_best_stream(decoder->format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (decoder->streamIndex_ < 0 || codec == nullptr) return nullptr;
    decoder->codec_ = ff().avcodec_alloc_context3(codec);
    if (decoder->codec_ == nullptr ||
        ff().avcodec_parameters_to_context(decoder->codec_,
                                           decoder->format_->streams[decoder->streamIndex_]->codecpar) < 0 ||
        ff().avcodec_open2(decoder->codec_, codec, nullptr) < 0)
        return nullptr;
    decoder->packet_ = ff().av_packet_alloc();
    decoder->frame_ = ff().av_frame_alloc();
    if (decoder->packet_ == nullptr || decoder->frame_ == nullptr) return nullptr;
    // Decode the first frame now: a file that yields nothing does not open.
    if (!decoder->DecodeMore()) return nullptr;
    return decoder;
}

StreamDecoder::~StreamDecoder() {
    if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
    // FFmpeg is loaded once anything of it was made.
    if (format_ == nullptr) return;
    ff().av_frame_free(&frame_);
    ff().av_packet_free(&packet_);
    ff().avcodec_free_context(&codec_);
    ff().avformat_close_input(&format_);
}

// An SDL audio stream is fixed to one input format, rate and channel count, so the three are
// remembered and a change in any of them replaces the converter. The output side stays as Open was
// given it.
bool StreamDecoder::Put(const uint8_t* data, int bytes, uint16_t format, int channels, int rate) {
    // SDL's converter takes at most 8 channels, and its resampler's sizes
    // overflow on rates far past any real recording's.
    if (format == 0 || channels < 1 || channels > kMaxChannels || rate <= 0 || rate > kMaxSampleRate) return false;
    if (converter_ == nullptr || converterFormat_ != format || converterRate_ != rate ||
        converterChannels_ != channels) {
        if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
        converter_ = SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, Uint8(outChannels_), outRate_);
        if (converter_ == nullptr) return false;
        converterFormat_ = format;
        converterRate_ = rate;
        converterChannels_ = channels;
    }
    return SDL_AudioStreamPut(converter_, data, bytes) == 0;
}

bool StreamDecoder::PutFrame() {
    const int channels = frame_->ch_layout.nb_channels;
    const SDL_AudioFormat format = InterleavedFormat(frame_->format);
    if (format == 0 || channels < 1 || channels > kMaxChannels) return false;
    const int bytesPerSample = ff().av_get_bytes_per_sample(AVSampleFormat(frame_->format));
    const int bytes = frame_->nb_samples * channels * bytesPerSample;
    const uint8_t* data = frame_->extended_data[0];
    // Planar frames keep each channel in its own plane, while SDL wants the channels alternating.
    // With stereo 16-bit samples, sample 3 of channel 1 lands at byte (3 * 2 + 1) * 2 = 14. A
    // single plane already has the interleaved layout, so mono skips the copy.
    if (ff().av_sample_fmt_is_planar(AVSampleFormat(frame_->format)) && channels > 1) {
        interleaved_.resize(size_t(bytes));
        for (int i = 0; i < frame_->nb_samples; ++i)
            for (int c = 0; c < channels; ++c)
                std::memcpy(&interleaved_[size_t((i * channels + c) * bytesPerSample)],
                            frame_->extended_data[c] + i * bytesPerSample, size_t(bytesPerSample));
        data = interleaved_.data();
    }
    return Put(data, bytes, format, channels, frame_->sample_rate);
}

// Goes back to the start of the source but leaves the converter alone, so the end of one pass runs
// into the start of the next without a gap. silentPasses_ is kept too, since it counts across
// passes.
bool StreamDecoder::Rewind() {
    if (wav_) {
        if (!wav_->Rewind()) return false;
    } else {
        // The second call is a fallback for when the first seek fails: it accepts any position up
        // to time 0.
        if (ff().av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            ff().avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0) < 0)
            return false;
        // Drops the old pass's state and takes the codec out of draining, without which it would
        // accept no more packets.
        ff().avcodec_flush_buffers(codec_);
    }
    sentEnd_ = false;
    decodedSinceRewind_ = false;
    heardSinceRewind_ = false;
    return true;
}

StreamDecoder::Got StreamDecoder::ReadWav() {
    const int bytes = wav_->Read(block_.data());
    if (bytes < 0) return Got::Failed;
    if (bytes == 0) return Got::End;
    const WavLayout& layout = wav_->Layout();
    return Put(block_.data(), bytes, WavFormat(layout.kind), layout.channels, layout.sampleRate) ? Got::Audio
                                                                                                 : Got::Failed;
}

// Asks the codec for a frame first and feeds it a packet only when it wants input, until a frame,
// the end or a failure comes out.
StreamDecoder::Got StreamDecoder::ReceiveFrame() {
    for (;;) {
        const int received = ff().avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            const bool put = PutFrame();
            ff().av_frame_unref(frame_);
            return put ? Got::Audio : Got::Failed;
        }
        if (received == AVERROR_EOF) return Got::End;
        // EAGAIN asks for more input. After the drain packet there is none to give, so it counts
        // as a failure then, which also keeps the loop from spinning.
        if (received != AVERROR(EAGAIN) || sentEnd_) return Got::Failed;
        if (ff().av_read_frame(format_, packet_) < 0) {
            ff().avcodec_send_packet(codec_, nullptr);  // drain what is left, then EOF
            sentEnd_ = true;
            continue;
        }
        if (packet_->stream_index == streamIndex_) ff().avcodec_send_packet(codec_, packet_);  // bad packets are skipped
        ff().av_packet_unref(packet_);
    }
}

// Returns after one block or frame has gone into the converter, which does not mean that output is
// ready yet; Fill finds that out by asking.
bool StreamDecoder::DecodeMore() {
    for (;;) {
        const Got got = wav_ ? ReadWav() : ReceiveFrame();
        if (got == Got::Failed) return false;
        if (got == Got::Audio) {
            decodedSinceRewind_ = true;
            return true;
        }
        // A file that gave nothing since the last start would spin, and so
        // would one whose frames never come out of the converter (its
        // resampler may hold back a short file's first passes).
        if (!decodedSinceRewind_) return false;
        // Fill sets heardSinceRewind_ when the converter gives bytes. If it never does, the count
        // goes 1, 2, 3 with a rewind each time, and the end of the fourth pass stops the decoder.
        silentPasses_ = heardSinceRewind_ ? 0 : silentPasses_ + 1;
        if (silentPasses_ >= kMaxSilentPasses || !Rewind()) return false;
    }
}

void StreamDecoder::Fill(uint8_t* out, int length) {
    int filled = 0;
    while (filled < length && !dead_) {
        if (converter_ != nullptr) {
            const int got = SDL_AudioStreamGet(converter_, out + filled, length - filled);
            // A converter error leaves dead_ unset: the rest of this buffer is silence, but the
            // next call tries again.
            if (got < 0) break;
            if (got > 0) heardSinceRewind_ = true;
            filled += got;
            if (filled == length) return;
        }
        if (!DecodeMore()) {
            dead_ = true;
            if (converter_ != nullptr) {
                // The resampler may hold back the last samples while it waits for more input. None
                // will come now, so they are flushed out before the silence; an ordinary loop does
                // not flush.
                SDL_AudioStreamFlush(converter_);
                const int got = SDL_AudioStreamGet(converter_, out + filled, length - filled);
                if (got > 0) filled += got;
            }
        }
    }
    if (filled < length) std::memset(out + filled, 0, size_t(length - filled));
}

}  // namespace platform
