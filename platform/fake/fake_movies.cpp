/*
 * Plays clips of one colour per frame, paced by a clock the test can supply. Opening by path and
 * opening from memory both end in Make, which refuses unusable numbers before a video is built. A
 * video keeps its position apart from the frame it last decoded: NextFrame moves the position,
 * DecodeFrame takes it over, and CopyRect paints what was decoded. Open videos count themselves
 * through a pointer into the service, so the service must outlive them.
 */
#include "fake/fake_movies.h"

#include <cstring>

#include "platform/host.h"
#include "platform/video_pacing.h"

namespace fake {
namespace {

constexpr char kMagic[4] = {'F', 'V', 'I', 'D'};

void PutInt(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

int32_t GetInt(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Looks the host up on every call, so a host installed later is used; without one, time stands at
// 0.
uint64_t HostClock() {
    platform::Host* host = platform::GetHost();
    return host ? host->Milliseconds() : 0;
}

class FakeVideo : public platform::Video {
public:
    // Alpha needs both the caller's request and a clip that has it. The frame time is in
    // milliseconds, 100 for 10 fps, so fps must not be 0; Make sees to that.
    FakeVideo(const FakeClip& clip, bool alpha, platform::MovieClock clock, int* live)
        : clip_(clip), alpha_(alpha && clip.alpha), pacing_(std::move(clock), 1000.0 / clip.fps), live_(live) {
        ++*live_;
    }
    ~FakeVideo() override { --*live_; }

    int Width() const override { return clip_.width; }
    int Height() const override { return clip_.height; }
    int FrameCount() const override { return clip_.frames; }
    bool HasAlpha() const override { return alpha_; }
    int CurrentFrame() const override { return current_; }
    bool Wait() override { return pacing_.Wait(); }
    void DecodeFrame() override {
        // Decoding the same frame twice keeps the serial. A one-frame clip wraps from 1 to 1, so
        // its serial stays at 1 however long it plays.
        if (held_ == current_) return;
        held_ = current_;
        ++serial_;
    }
    void NextFrame() override {
        pacing_.Step();
        current_ = current_ >= clip_.frames ? 1 : current_ + 1;
    }
    void GoToFirstFrame() override {
        // The decoded frame is not reset: CopyRect paints the old one until the next DecodeFrame.
        current_ = 1;
        pacing_.DueNow();
    }
    uint64_t PictureSerial() const override { return serial_; }
    bool CopyRect(platform::Device& device, platform::TextureId texture, int x, int y, int width,
                  int height) override {
        // Frames count from 1, so 0 means nothing has been decoded yet.
        if (held_ == 0 || x < 0 || y < 0 || width <= 0 || height <= 0) return false;
        if (x >= clip_.width || y >= clip_.height) return true;
        // Cuts the area at the picture's edge: x 60 and width 10 in a 64-wide clip leave 4
        // columns. x and y choose the part of the picture; it lands at the texture's top left
        // corner.
        const int w = x + width > clip_.width ? clip_.width - x : width;
        const int h = y + height > clip_.height ? clip_.height - y : height;
        uint32_t colour = ClipColour(clip_, held_);
        if (!alpha_) colour |= 0xFF000000u;
        rect_.assign(size_t(w) * size_t(h), colour);
        return device.UpdateTexture(texture, 0, 0, w, h, rect_.data(), w);
    }
    void Pause(bool paused) override { pacing_.Pause(paused); }
    bool Paused() const override { return pacing_.Paused(); }
    void SetVolume(float volume) override { volume_ = volume; }

private:
    FakeClip clip_;
    bool alpha_;
    platform::VideoPacing pacing_;
    int* live_;
    int current_ = 1;
    int held_ = 0;
    uint64_t serial_ = 0;
    float volume_ = 1.0f;
    std::vector<uint32_t> rect_;
};

}  // namespace

uint32_t ClipColour(const FakeClip& clip, int frame) {
    const uint32_t alpha = clip.alpha ? 0x80u : 0xFFu;
    // The frame number is the red byte, so tests can tell frames apart: frame 3 of an opaque clip
    // is 0xFF032040. Frames 256 apart look alike.
    return alpha << 24 | uint32_t(frame & 0xFF) << 16 | 0x2040u;
}

std::vector<uint8_t> EncodeClip(const FakeClip& clip) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutInt(out, clip.width);
    PutInt(out, clip.height);
    PutInt(out, clip.frames);
    PutInt(out, clip.fps);
    out.push_back(clip.alpha ? 1 : 0);
    return out;
}

std::unique_ptr<platform::Video> FakeMovies::Open(const std::string& path, platform::VideoOpenFlags flags) {
    // Noted before the lookup, so failed opens are listed too.
    opens.push_back("path " + path);
    auto found = files.find(path);
    if (found == files.end()) return nullptr;
    return Make(found->second, flags);
}

std::unique_ptr<platform::Video> FakeMovies::OpenMemory(const uint8_t* data, size_t size,
                                                        platform::VideoOpenFlags flags) {
    opens.push_back("memory " + std::to_string(size));
    // 21 bytes are the 4-byte mark, four 4-byte numbers and the alpha byte.
    if (data == nullptr || size < 21 || std::memcmp(data, kMagic, 4) != 0) return nullptr;
    FakeClip clip;
    clip.width = GetInt(data + 4);
    clip.height = GetInt(data + 8);
    clip.frames = GetInt(data + 12);
    clip.fps = GetInt(data + 16);
    clip.alpha = data[20] != 0;
    return Make(clip, flags);
}

std::unique_ptr<platform::Video> FakeMovies::Make(const FakeClip& clip, platform::VideoOpenFlags flags) {
    if (clip.width <= 0 || clip.height <= 0 || clip.frames <= 0 || clip.fps <= 0) return nullptr;
    // The video gets its own copy of the clock, so setting another one affects only later opens.
    return std::make_unique<FakeVideo>(clip, flags.alpha, clock ? clock : platform::MovieClock(HostClock), &liveVideos);
}

}  // namespace fake
