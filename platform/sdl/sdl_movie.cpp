// Videos on FFmpeg. Each video decodes on the game's thread, one frame when
// asked, into a held picture of 0xAARRGGBB pixels that tiles are copied from.
// Sound packets met on the way are decoded too and queued for the mixer,
// which pulls them from its own thread.
#include <bit>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/movie.h"
#include "platform/video_pacing.h"

#include "ffmpeg_library.h"

namespace platform {
namespace {

constexpr int kMaxSide = 4096;
// swscale's vector code may write a few words past the end of the last row it
// makes, so what it writes into holds this many texels more.
constexpr size_t kScaleSlack = 64;
constexpr int kIoBufferSize = 32768;
// Demuxers of the formats the game's videos come in.
constexpr const char* kFormats = "bink,matroska,avi,mov";
constexpr AVPixelFormat kPictureFormat =
    std::endian::native == std::endian::little ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
// A texture whose bytes are R, G, B, A in memory.
constexpr AVPixelFormat kRgbaFormat = std::endian::native == std::endian::little ? AV_PIX_FMT_RGBA : AV_PIX_FMT_ABGR;

uint64_t SteadyMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

struct MemoryBlock {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

int ReadBlock(void* opaque, uint8_t* buffer, int size) {
    auto* block = static_cast<MemoryBlock*>(opaque);
    const size_t left = block->size - block->pos;
    if (left == 0 || size <= 0) return AVERROR_EOF;
    const size_t n = size_t(size) < left ? size_t(size) : left;
    std::memcpy(buffer, block->data + block->pos, n);
    block->pos += n;
    return int(n);
}

int64_t SeekBlock(void* opaque, int64_t offset, int whence) {
    auto* block = static_cast<MemoryBlock*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return int64_t(block->size);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = int64_t(block->pos);
    else if (whence == SEEK_END)
        base = int64_t(block->size);
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    if (offset < -base || offset > int64_t(block->size) - base) return AVERROR(EINVAL);
    block->pos = size_t(base + offset);
    return int64_t(block->pos);
}

// Decoded sound waiting for the mixer: the game's thread pushes, the
// mixer's thread pulls. When the queue is full the oldest sound goes, so
// the sound never runs far behind the picture.
class SoundQueue : public PcmFeed {
public:
    explicit SoundQueue(size_t capacity) : ring_(capacity) {}

    void Fill(int16_t* out, int samples) override {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = size_t(samples);
        size_t given = 0;
        while (given < n && count_ > 0) {
            out[given++] = ring_[head_];
            head_ = (head_ + 1) % ring_.size();
            --count_;
        }
        if (given < n) std::memset(out + given, 0, (n - given) * sizeof(int16_t));
    }

    void Push(const int16_t* samples, size_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < n; ++i) {
            if (count_ == ring_.size()) {
                head_ = (head_ + 1) % ring_.size();
                --count_;
            }
            ring_[(head_ + count_) % ring_.size()] = samples[i];
            ++count_;
        }
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        head_ = count_ = 0;
    }

private:
    std::mutex mutex_;
    std::vector<int16_t> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
};

class FfmpegVideo : public Video {
public:
    FfmpegVideo(MovieClock clock, Audio* audio) : clock_(std::move(clock)), audio_(audio) {}

    ~FfmpegVideo() override {
        // After the close the mixer no longer pulls from the queue.
        if (audio_ != nullptr && soundStream_ != 0) audio_->CloseStream(soundStream_);
        ff().sws_freeContext(sws_);
        ff().swr_free(&swr_);
        ff().av_channel_layout_uninit(&swrLayout_);
        ff().av_frame_free(&frame_);
        ff().av_frame_free(&heldFrame_);
        ff().av_frame_free(&soundFrame_);
        ff().av_packet_free(&packet_);
        ff().avcodec_free_context(&videoCodec_);
        ff().avcodec_free_context(&soundCodec_);
        if (format_ != nullptr) ff().avformat_close_input(&format_);
        if (io_ != nullptr) {
            ff().av_freep(&io_->buffer);
            ff().avio_context_free(&io_);
        }
    }

    bool OpenPath(const std::string& path, VideoOpenFlags flags) {
        format_ = ff().avformat_alloc_context();
        if (format_ == nullptr) return false;
        AVDictionary* options = nullptr;
        ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
        return OpenInput(path.c_str(), &options, flags);
    }

    bool OpenMemory(const uint8_t* data, size_t size, VideoOpenFlags flags) {
        if (data == nullptr || size == 0) return false;
        block_ = {data, size, 0};
        auto* buffer = static_cast<uint8_t*>(ff().av_malloc(kIoBufferSize));
        if (buffer == nullptr) return false;
        io_ = ff().avio_alloc_context(buffer, kIoBufferSize, 0, &block_, ReadBlock, nullptr, SeekBlock);
        if (io_ == nullptr) {
            ff().av_free(buffer);
            return false;
        }
        format_ = ff().avformat_alloc_context();
        if (format_ == nullptr) return false;
        format_->pb = io_;
        AVDictionary* options = nullptr;
        return OpenInput(nullptr, &options, flags);
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int FrameCount() const override { return frames_; }
    bool HasAlpha() const override { return alpha_; }
    int CurrentFrame() const override { return current_; }

    bool Wait() override { return pacing_.Wait(); }

    void DecodeFrame() override {
        if (held_ == current_) return;
        while (decoded_ < current_) {
            if (!ReceiveFrame()) break;
            ++decoded_;
            if (decoded_ == current_) HoldPicture();
        }
        // A frame the stream does not yield keeps the last picture.
        held_ = current_;
    }

    void NextFrame() override {
        pacing_.Step();
        if (current_ >= frames_) {
            Restart();
            current_ = 1;
        } else {
            ++current_;
        }
    }

    void GoToFirstFrame() override {
        Restart();
        current_ = 1;
        pacing_.DueNow();
    }

    uint64_t PictureSerial() const override { return serial_; }

    bool CopyRect(Device& device, TextureId texture, int x, int y, int width, int height) override {
        if (heldFrame_ == nullptr || heldFrame_->width <= 0 || x < 0 || y < 0 || width <= 0 || height <= 0)
            return false;
        if (x >= width_ || y >= height_) return true;  // wholly outside: nothing to copy
        if (x == 0 && y == 0 && width >= width_ && height >= height_) {
            // The whole picture in one tile: written into it in place.
            TextureLock lock;
            if (device.LockTexture(texture, width_, height_, lock)) {
                const bool converted =
                    ConvertInto(lock.pixels, lock.pitch, lock.order == TexelOrder::Rgba ? kRgbaFormat : kPictureFormat);
                device.UnlockTexture(texture);
                return converted;
            }
        }
        if (pictureSerial_ != serial_) {
            picture_.resize(size_t(width_) * size_t(height_) + kScaleSlack);
            if (!Convert(picture_.data(), width_, kPictureFormat)) return false;
            pictureSerial_ = serial_;
        }
        const int w = x + width > width_ ? width_ - x : width;
        const int h = y + height > height_ ? height_ - y : height;
        return device.UpdateTexture(texture, 0, 0, w, h, &picture_[size_t(y) * size_t(width_) + size_t(x)],
                                    width_);
    }

    void Pause(bool paused) override {
        if (paused == pacing_.Paused()) return;
        pacing_.Pause(paused);
        if (soundStream_ != 0) audio_->PauseStream(soundStream_, paused);
    }

    bool Paused() const override { return pacing_.Paused(); }

    void SetVolume(float volume) override {
        volume_ = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
        if (soundStream_ != 0) audio_->SetStreamVolume(soundStream_, volume_);
    }

private:
    bool OpenInput(const char* url, AVDictionary** options, VideoOpenFlags flags) {
        ff().av_dict_set(options, "format_whitelist", kFormats, 0);
        const int opened = ff().avformat_open_input(&format_, url, nullptr, options);
        ff().av_dict_free(options);
        if (opened != 0) return false;  // the context is freed by the failure
        if (ff().avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        videoIndex_ = ff().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoIndex_ < 0 || codec == nullptr) return false;
        AVStream* stream = format_->streams[videoIndex_];
        videoCodec_ = ff().avcodec_alloc_context3(codec);
        if (videoCodec_ == nullptr || ff().avcodec_parameters_to_context(videoCodec_, stream->codecpar) < 0) return false;
        videoCodec_->thread_count = 1;
        if (ff().avcodec_open2(videoCodec_, codec, nullptr) < 0) return false;
        width_ = stream->codecpar->width;
        height_ = stream->codecpar->height;
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) return false;
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
        double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 15.0;
        if (!(fps >= 0.1 && fps <= 1000.0)) fps = 15.0;
        pacing_ = VideoPacing(clock_, 1000.0 / fps);
        packet_ = ff().av_packet_alloc();
        frame_ = ff().av_frame_alloc();
        heldFrame_ = ff().av_frame_alloc();
        soundFrame_ = ff().av_frame_alloc();
        if (packet_ == nullptr || frame_ == nullptr || heldFrame_ == nullptr || soundFrame_ == nullptr) return false;
        if (!CountFrames()) return false;
        OpenSound();
        // The first picture proves the stream decodes and tells its alpha.
        if (!ReceiveFrame()) return false;
        const AVPixFmtDescriptor* desc = ff().av_pix_fmt_desc_get(AVPixelFormat(frame_->format));
        alpha_ = flags.alpha && desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
        // A picture whose size or format cannot be converted does not open.
        if (frame_->width <= 0 || frame_->height <= 0) return false;
        sws_ = ff().sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format), width_,
                                    height_, kPictureFormat, SWS_POINT, nullptr, nullptr, nullptr);
        if (sws_ == nullptr) return false;
        decoded_ = 1;
        HoldPicture();
        held_ = 1;
        pacing_.DueNow();
        return true;
    }

    // The container's figure when it has one, else the video packets.
    bool CountFrames() {
        const int64_t stated = format_->streams[videoIndex_]->nb_frames;
        if (stated > 0 && stated < INT32_MAX) {
            frames_ = int(stated);
            return true;
        }
        int64_t count = 0;
        while (ff().av_read_frame(format_, packet_) >= 0) {
            if (packet_->stream_index == videoIndex_) ++count;
            ff().av_packet_unref(packet_);
        }
        if (count <= 0 || count >= INT32_MAX) return false;
        frames_ = int(count);
        return SeekStart();
    }

    void OpenSound() {
        if (audio_ == nullptr || audio_->OutputRate() <= 0 || audio_->OutputChannels() <= 0) return;
        const AVCodec* codec = nullptr;
        soundIndex_ = ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, &codec, 0);
        if (soundIndex_ < 0 || codec == nullptr) {
            soundIndex_ = -1;
            return;
        }
        soundCodec_ = ff().avcodec_alloc_context3(codec);
        if (soundCodec_ == nullptr ||
            ff().avcodec_parameters_to_context(soundCodec_, format_->streams[soundIndex_]->codecpar) < 0 ||
            ff().avcodec_open2(soundCodec_, codec, nullptr) < 0) {
            ff().avcodec_free_context(&soundCodec_);
            soundIndex_ = -1;
            return;
        }
        outRate_ = audio_->OutputRate();
        outChannels_ = audio_->OutputChannels();
        queue_ = std::make_unique<SoundQueue>(size_t(outRate_) * size_t(outChannels_) * 2);
        soundStream_ = audio_->OpenFeed(queue_.get());
        if (soundStream_ == 0) {
            ff().avcodec_free_context(&soundCodec_);
            soundIndex_ = -1;
            return;
        }
        audio_->SetStreamVolume(soundStream_, volume_);
        audio_->StartStream(soundStream_);
        if (pacing_.Paused()) audio_->PauseStream(soundStream_, true);
    }

    bool SeekStart() {
        if (ff().av_seek_frame(format_, videoIndex_, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            ff().avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0) < 0)
            return false;
        return true;
    }

    // The decoder back before frame 1; the held picture stays until the
    // next decode.
    void Restart() {
        if (!SeekStart()) failed_ = true;
        ff().avcodec_flush_buffers(videoCodec_);
        if (soundCodec_ != nullptr) ff().avcodec_flush_buffers(soundCodec_);
        if (queue_ != nullptr) queue_->Clear();
        ended_ = false;
        decoded_ = 0;
        held_ = 0;
    }

    // The next picture of the stream into frame_; false at its end.
    bool ReceiveFrame() {
        if (failed_) return false;
        for (;;) {
            const int received = ff().avcodec_receive_frame(videoCodec_, frame_);
            if (received == 0) return true;
            if (received != AVERROR(EAGAIN) || ended_) return false;
            if (ff().av_read_frame(format_, packet_) < 0) {
                ended_ = true;
                ff().avcodec_send_packet(videoCodec_, nullptr);  // what the decoder still holds, then its end
                continue;
            }
            if (packet_->stream_index == videoIndex_)
                ff().avcodec_send_packet(videoCodec_, packet_);  // a damaged packet is skipped
            else if (packet_->stream_index == soundIndex_)
                DecodeSound();
            ff().av_packet_unref(packet_);
        }
    }

    void DecodeSound() {
        if (ff().avcodec_send_packet(soundCodec_, packet_) < 0) return;
        while (ff().avcodec_receive_frame(soundCodec_, soundFrame_) == 0) {
            QueueSound();
            ff().av_frame_unref(soundFrame_);
        }
    }

    void QueueSound() {
        if (soundFrame_->sample_rate <= 0 || soundFrame_->nb_samples <= 0 || soundFrame_->ch_layout.nb_channels <= 0)
            return;
        if (swr_ == nullptr || swrFormat_ != soundFrame_->format || swrRate_ != soundFrame_->sample_rate ||
            ff().av_channel_layout_compare(&swrLayout_, &soundFrame_->ch_layout) != 0) {
            ff().swr_free(&swr_);
            AVChannelLayout out;
            ff().av_channel_layout_default(&out, outChannels_);
            if (ff().swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, outRate_, &soundFrame_->ch_layout,
                                    AVSampleFormat(soundFrame_->format), soundFrame_->sample_rate, 0,
                                    nullptr) < 0 ||
                ff().swr_init(swr_) < 0) {
                ff().swr_free(&swr_);
                return;
            }
            swrFormat_ = soundFrame_->format;
            swrRate_ = soundFrame_->sample_rate;
            ff().av_channel_layout_uninit(&swrLayout_);
            ff().av_channel_layout_copy(&swrLayout_, &soundFrame_->ch_layout);
        }
        const int room = ff().swr_get_out_samples(swr_, soundFrame_->nb_samples);
        if (room <= 0) return;
        pcm_.resize(size_t(room) * size_t(outChannels_));
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm_.data());
        const int got = ff().swr_convert(swr_, &out, room, const_cast<const uint8_t**>(soundFrame_->extended_data),
                                    soundFrame_->nb_samples);
        if (got > 0) queue_->Push(pcm_.data(), size_t(got) * size_t(outChannels_));
    }

    // The decoded picture is kept as it is; it is converted only where it
    // is copied, once into each tile texture or once into picture_.
    void HoldPicture() {
        if (frame_->width <= 0 || frame_->height <= 0) return;
        ff().av_frame_unref(heldFrame_);
        ff().av_frame_move_ref(heldFrame_, frame_);
        ++serial_;
    }

    // Convert into memory the device owns, which has no room past its last
    // row: through `scaled_`, which has, a row at a time into `out`.
    bool ConvertInto(uint32_t* out, int pitch, AVPixelFormat format) {
        scaled_.resize(size_t(width_) * size_t(height_) + kScaleSlack);
        if (!Convert(scaled_.data(), width_, format)) return false;
        for (int row = 0; row < height_; ++row)
            std::memcpy(out + size_t(row) * size_t(pitch), scaled_.data() + size_t(row) * size_t(width_),
                        size_t(width_) * sizeof(uint32_t));
        return true;
    }

    // The held picture as 32-bit texels, rows of pitch texels, in the given
    // byte order: alpha 255 without an alpha plane, colour 0 where alpha is 0.
    // `out` holds kScaleSlack texels past its last row.
    bool Convert(uint32_t* out, int pitch, AVPixelFormat format) {
        const AVFrame* f = heldFrame_;
        const AVPixelFormat source = AVPixelFormat(f->format);
        sws_ = ff().sws_getCachedContext(sws_, f->width, f->height, source, width_, height_, format, SWS_POINT, nullptr,
                                    nullptr, nullptr);
        if (sws_ == nullptr) return false;
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
        int pitches[4] = {pitch * 4, 0, 0, 0};
        ff().sws_scale(sws_, f->data, f->linesize, 0, f->height, planes, pitches);
        // swscale makes a picture without alpha opaque itself; an alpha
        // plane left unused, or one that is used, needs a pass.
        const AVPixFmtDescriptor* desc = ff().av_pix_fmt_desc_get(source);
        const bool sourceAlpha = desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
        if (!sourceAlpha) return true;
        for (int row = 0; row < height_; ++row) {
            uint32_t* p = out + size_t(row) * size_t(pitch);
            if (!alpha_)
                for (int i = 0; i < width_; ++i) p[i] |= 0xFF000000u;
            else
                for (int i = 0; i < width_; ++i) p[i] &= 0u - uint32_t((p[i] >> 24) != 0);
        }
        return true;
    }

    MovieClock clock_;
    Audio* audio_;
    MemoryBlock block_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* videoCodec_ = nullptr;
    AVCodecContext* soundCodec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;      // being decoded
    AVFrame* heldFrame_ = nullptr;  // the held picture, as decoded
    AVFrame* soundFrame_ = nullptr;
    SwsContext* sws_ = nullptr;
    SwrContext* swr_ = nullptr;
    int swrFormat_ = -1;
    int swrRate_ = 0;
    AVChannelLayout swrLayout_{};
    int videoIndex_ = -1;
    int soundIndex_ = -1;
    int outRate_ = 0;
    int outChannels_ = 0;
    std::unique_ptr<SoundQueue> queue_;
    StreamId soundStream_ = 0;
    std::vector<int16_t> pcm_;
    std::vector<uint32_t> picture_;  // for tiles smaller than the picture
    std::vector<uint32_t> scaled_;   // the picture on its way into a locked texture
    uint64_t pictureSerial_ = 0;     // the picture picture_ holds
    uint64_t serial_ = 0;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    bool alpha_ = false;
    int current_ = 1;
    int decoded_ = 0;  // pictures the decoder gave since the start
    int held_ = 0;     // the frame number of the held picture, 0 none
    bool ended_ = false;
    bool failed_ = false;
    VideoPacing pacing_;
    float volume_ = 1.0f;
};

class FfmpegMovies : public MovieService {
public:
    explicit FfmpegMovies(MovieClock clock) : clock_(clock ? std::move(clock) : MovieClock(SteadyMs)) {}

    // Without FFmpeg's libraries no video opens, as a file it cannot decode.
    std::unique_ptr<Video> Open(const std::string& path, VideoOpenFlags flags) override {
        if (Ffmpeg() == nullptr) return nullptr;
        auto video = std::make_unique<FfmpegVideo>(clock_, audio_);
        if (!video->OpenPath(path, flags)) return nullptr;
        return video;
    }

    std::unique_ptr<Video> OpenMemory(const uint8_t* data, size_t size, VideoOpenFlags flags) override {
        if (Ffmpeg() == nullptr) return nullptr;
        auto video = std::make_unique<FfmpegVideo>(clock_, audio_);
        if (!video->OpenMemory(data, size, flags)) return nullptr;
        return video;
    }

    void SetSoundOutput(Audio* audio) override { audio_ = audio; }

private:
    MovieClock clock_;
    Audio* audio_ = nullptr;
};

}  // namespace

std::unique_ptr<MovieService> CreateSystemMovies(MovieClock clock) {
    return std::make_unique<FfmpegMovies>(std::move(clock));
}

}  // namespace platform
