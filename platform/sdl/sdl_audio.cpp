// The sound output on SDL_mixer. Every copy and every stream plays on a
// mixer channel this layer owns until the copy or stream is unloaded, so a
// finished channel is never handed to anything else before its owner has
// seen the end. Streams are decoded while they play, each on its own
// channel, so music and ambience play together.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl_platform.h"
#include "sdl_audio_formats.h"
#include "sdl_audio_stream.h"

namespace platform {
namespace {

// What is asked of the device. It may grant another rate or channel count, so sums after opening
// use rate_, channels_ and frameBytes_ instead.
constexpr int kRate = 22050;
constexpr int kChannels = 2;
// Frames per mixer buffer: 1024 at 22050 Hz is about 46 ms, which is also how coarsely a playing
// copy's position moves on.
constexpr int kChunkFrames = 1024;

// Clamps to 0..1 and rounds to the mixer's scale of 0 to 128, so 0.5 gives 64. The clamp matters
// below 0 too: Mix_Volume takes -1 as a question and would leave the volume as it was.
int MixVolume(float volume) {
    const float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    return int(v * MIX_MAX_VOLUME + 0.5f);
}

struct SampleRec {
    Mix_Chunk* chunk = nullptr;
};

// The mixer's thread holds a plain pointer to this record while the copy plays, so it must not
// move or go away before the channel is halted. That is why the map keeps it behind a unique_ptr.
struct CopyRec {
    SampleId sample = 0;
    Mix_Chunk* source = nullptr;  // the sample's chunk
    int channel = -1;
    bool started = false;
    bool loop = false;
    bool endedAtOnce = false;  // played from its end: done without sound
    uint32_t fromBytes = 0;    // where the last play started
    std::atomic<uint64_t> mixedBytes{0};  // counted on the mixer's thread
    Mix_Chunk* playing = nullptr;  // a view of the source from fromBytes
    std::vector<uint8_t> rotated;  // a looping copy's data from fromBytes
    float volume = 1.0f;
    float pan = 0.5f;
};

// Exactly one of decoder and feed is set. The feed belongs to whoever opened the stream and must
// live until CloseStream or CloseOutput has halted the channel.
struct StreamRec {
    int channel = -1;
    std::unique_ptr<StreamDecoder> decoder;
    PcmFeed* feed = nullptr;  // instead of a decoder
    bool started = false;
    float volume = 1.0f;
};

// Leaves the sound as it is and only adds up the bytes that pass, which PositionBytes turns into a
// position. The count is a lone number that guards no other data, so relaxed order is enough.
void CountMixed(int, void*, int length, void* copy) {
    static_cast<CopyRec*>(copy)->mixedBytes.fetch_add(uint64_t(length), std::memory_order_relaxed);
}

// Runs on the mixer's thread and writes the stream's sound over the silence that the channel is
// looping.
void FillStream(int, void* buffer, int length, void* decoder) {
    static_cast<StreamDecoder*>(decoder)->Fill(static_cast<uint8_t*>(buffer), length);
}

// The length comes in bytes, while the feed counts 16-bit samples, hence the half.
void FillFeed(int, void* buffer, int length, void* feed) {
    static_cast<PcmFeed*>(feed)->Fill(static_cast<int16_t*>(buffer), length / 2);
}

class SdlAudio : public Audio {
public:
    ~SdlAudio() override { CloseOutput(); }

    bool OpenOutput() override {
        if (open_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // A compressed WAV fills up its last block; "fact" holds its length.
        SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kChunkFrames) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Uint16 format = 0;
        // The sample format cannot change under Mix_OpenAudio, but rate and channel count can;
        // they are read back before anything is sized from them.
        Mix_QuerySpec(&rate_, &format, &channels_);
        frameBytes_ = 2 * channels_;
        // Nothing else may take a channel: all of them are reserved, and
        // this layer hands them out itself.
        owners_.assign(size_t(Mix_AllocateChannels(16)), 0);
        Mix_ReserveChannels(int(owners_.size()));
        silence_.assign(size_t(kChunkFrames * frameBytes_), 0);
        // The chunk points into silence_ without copying it, so that vector must not be resized
        // while the output is open.
        silenceChunk_ = Mix_QuickLoad_RAW(silence_.data(), Uint32(silence_.size()));
        open_ = silenceChunk_ != nullptr;
        if (!open_) CloseMixer();
        return open_;
    }

    // The order matters: the channels are halted first, so the mixer reads none of the data freed
    // after that; the views go before the samples they point into, and the mixer closes last.
    // nextId_ is not reset, so handles from before find nothing after a reopening.
    void CloseOutput() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (auto& [id, copy] : copies_) ReleasePlayChunk(*copy);
        copies_.clear();
        streams_.clear();
        for (auto& [id, sample] : samples_) Mix_FreeChunk(sample.chunk);
        samples_.clear();
        Mix_FreeChunk(silenceChunk_);
        silenceChunk_ = nullptr;
        CloseMixer();
        open_ = false;
    }

    SampleId LoadSample(const uint8_t* data, size_t size) override {
        if (!open_) return 0;
        Mix_Chunk* chunk = DecodeChunk(data, size);
        if (chunk == nullptr) return 0;
        const SampleId id = nextId_++;
        samples_[id].chunk = chunk;
        return id;
    }

    void UnloadSample(SampleId id) override {
        auto found = samples_.find(id);
        if (found == samples_.end()) return;
        // Copies must not outlive their source's data.
        for (auto it = copies_.begin(); it != copies_.end();) {
            if (it->second->sample == id) {
                // Halts the copy's channel and frees it for another owner before the record goes,
                // as the mixer may still be reading the sample through it.
                DropCopy(*it->second);
                it = copies_.erase(it);
            } else {
                ++it;
            }
        }
        Mix_FreeChunk(found->second.chunk);
        samples_.erase(found);
    }

    // The copy shares the sample's chunk rather than duplicating it, and keeps its channel from
    // here until it is unloaded, playing or not. Returns 0 for an unknown sample or when no
    // channel can be had.
    CopyId CopySample(SampleId id) override {
        auto found = samples_.find(id);
        if (found == samples_.end()) return 0;
        const int channel = AcquireChannel();
        if (channel < 0) return 0;
        auto copy = std::make_unique<CopyRec>();
        copy->sample = id;
        copy->source = found->second.chunk;
        copy->channel = channel;
        const CopyId copyId = nextId_++;
        owners_[size_t(channel)] = copyId;
        copies_[copyId] = std::move(copy);
        return copyId;
    }

    // Starts from fromBytes, which SetCopyPosition or HaltCopy left there. A running copy is
    // stopped first, which also frees its old view and removes its effects, so the byte count is
    // not registered twice.
    void PlayCopy(CopyId id, bool loop) override {
        CopyRec* copy = FindCopy(id);
        if (copy == nullptr) return;
        if (copy->started) Stop(*copy);
        copy->loop = loop;
        copy->started = true;
        copy->endedAtOnce = false;
        copy->mixedBytes = 0;
        const uint32_t length = copy->source->alen;
        uint32_t from = copy->fromBytes < length ? copy->fromBytes : length;
        // A loop has no end to start from, so it begins again at the front; a single play from the
        // end has nothing to mix and is reported as done at once.
        if (loop && from == length) from = 0;
        copy->fromBytes = from;
        if (!loop && from == length) {
            copy->endedAtOnce = true;
            return;
        }
        Mix_Chunk* chunk = copy->source;
        if (from > 0) {
            // A looping copy goes on with the whole sample after the rest,
            // which is the sample rotated to start here, looped.
            if (loop) {
                // With 1000 bytes and a start at 800, the data becomes bytes 800 to 999 followed
                // by 0 to 799. The view made of it does not copy, so rotated must stay untouched
                // until the channel is halted.
                copy->rotated.assign(copy->source->abuf + from, copy->source->abuf + length);
                copy->rotated.insert(copy->rotated.end(), copy->source->abuf, copy->source->abuf + from);
                copy->playing = Mix_QuickLoad_RAW(copy->rotated.data(), length);
            } else {
                copy->playing = Mix_QuickLoad_RAW(copy->source->abuf + from, length - from);
            }
            if (copy->playing == nullptr) return;
            chunk = copy->playing;
        }
        // Effects go when a channel stops, so each play registers its own.
        Mix_RegisterEffect(copy->channel, CountMixed, nullptr, copy);
        Mix_Volume(copy->channel, MixVolume(copy->volume));
        ApplyPan(*copy);
        // The effects are in place before the play starts, so the count misses no bytes. On
        // failure they are taken off by hand, as no stop will follow to remove them.
        if (Mix_PlayChannel(copy->channel, chunk, loop ? -1 : 0) < 0) {
            Mix_UnregisterAllEffects(copy->channel);
            copy->endedAtOnce = true;
        }
    }

    void HaltCopy(CopyId id) override {
        CopyRec* copy = FindCopy(id);
        if (copy == nullptr || !copy->started) return;
        // Taken while started is still true, since PositionBytes adds the mixed bytes only then.
        // The next PlayCopy goes on from here.
        copy->fromBytes = PositionBytes(*copy);
        Stop(*copy);
        copy->started = false;
    }

    CopyStatus GetCopyStatus(CopyId id) override {
        CopyRec* copy = FindCopy(id);
        if (copy == nullptr || !copy->started) return CopyStatus::Stopped;
        if (copy->endedAtOnce) return CopyStatus::Done;
        return Mix_Playing(copy->channel) ? CopyStatus::Playing : CopyStatus::Done;
    }

    int32_t GetCopyPosition(CopyId id) override {
        CopyRec* copy = FindCopy(id);
        if (copy == nullptr) return 0;
        // Bytes to whole frames to milliseconds: at 22050 Hz stereo, 88200 bytes are 22050 frames,
        // or 1000 ms. The product is made in 64 bits so that long samples do not overflow.
        return int32_t(uint64_t(PositionBytes(*copy) / uint32_t(frameBytes_)) * 1000 / uint64_t(rate_));
    }

    void SetCopyPosition(CopyId id, int32_t ms) override {
        CopyRec* copy = FindCopy(id);
        if (copy == nullptr) return;
        // Counting whole frames first keeps the start on a frame's edge: 500 ms at 22050 Hz stereo
        // is 11025 frames, or 44100 bytes. Negative times count as 0 and times past the end as the
        // end.
        const uint64_t frames = uint64_t(ms < 0 ? 0 : ms) * uint64_t(rate_) / 1000;
        const uint64_t bytes = frames * uint64_t(frameBytes_);
        copy->fromBytes = uint32_t(bytes < copy->source->alen ? bytes : copy->source->alen);
        // The mixer cannot seek within a chunk, so a playing copy is started again from the new
        // place. Otherwise the place is kept for the next PlayCopy.
        if (copy->started && GetCopyStatus(id) == CopyStatus::Playing) PlayCopy(id, copy->loop);
    }

    void SetCopyVolume(CopyId id, float volume, float pan) override {
        CopyRec* copy = FindCopy(id);
        if (copy == nullptr) return;
        copy->volume = volume;
        copy->pan = pan;
        Mix_Volume(copy->channel, MixVolume(volume));
        if (copy->started) ApplyPan(*copy);
    }

    void UnloadCopy(CopyId id) override {
        auto found = copies_.find(id);
        if (found == copies_.end()) return;
        DropCopy(*found->second);
        copies_.erase(found);
    }

    StreamId OpenStream(const std::string& path) override {
        if (!open_) return 0;
        // Opened before a channel is looked for, so a file that cannot be decoded takes none. The
        // decoder is given the rate and channel count really in use, as its output goes straight
        // into the mixer's buffer.
        std::unique_ptr<StreamDecoder> decoder = StreamDecoder::Open(path, rate_, channels_);
        if (decoder == nullptr) return 0;
        const int channel = AcquireChannel();
        if (channel < 0) return 0;
        const StreamId id = nextId_++;
        owners_[size_t(channel)] = id;
        StreamRec& stream = streams_[id];
        stream.channel = channel;
        stream.decoder = std::move(decoder);
        return id;
    }

    StreamId OpenFeed(PcmFeed* feed) override {
        if (!open_ || feed == nullptr) return 0;
        const int channel = AcquireChannel();
        if (channel < 0) return 0;
        const StreamId id = nextId_++;
        owners_[size_t(channel)] = id;
        StreamRec& stream = streams_[id];
        stream.channel = channel;
        stream.feed = feed;
        return id;
    }

    void StartStream(StreamId id) override {
        auto found = streams_.find(id);
        // A second start is ignored; it would register the filling effect again.
        if (found == streams_.end() || found->second.started) return;
        StreamRec& stream = found->second;
        Mix_Volume(stream.channel, MixVolume(stream.volume));
        if (stream.feed != nullptr)
            Mix_RegisterEffect(stream.channel, FillFeed, nullptr, stream.feed);
        else
            Mix_RegisterEffect(stream.channel, FillStream, nullptr, stream.decoder.get());
        // Looping silence for ever keeps the channel alive; the sound itself comes from the
        // effect, so the end of the stream does not stop the channel.
        if (Mix_PlayChannel(stream.channel, silenceChunk_, -1) < 0) {
            Mix_UnregisterAllEffects(stream.channel);
            return;
        }
        stream.started = true;
    }

    void PauseStream(StreamId id, bool paused) override {
        auto found = streams_.find(id);
        if (found == streams_.end() || !found->second.started) return;
        if (paused)
            Mix_Pause(found->second.channel);
        else
            Mix_Resume(found->second.channel);
    }

    void SetStreamVolume(StreamId id, float volume) override {
        auto found = streams_.find(id);
        if (found == streams_.end()) return;
        found->second.volume = volume;
        Mix_Volume(found->second.channel, MixVolume(volume));
    }

    void CloseStream(StreamId id) override {
        auto found = streams_.find(id);
        if (found == streams_.end()) return;
        // After the halt the mixer's thread no longer touches the decoder.
        Mix_HaltChannel(found->second.channel);
        owners_[size_t(found->second.channel)] = 0;
        streams_.erase(found);
    }

    bool DecodeSample(const uint8_t* data, size_t size, std::vector<int16_t>* pcm) override {
        if (!open_) return false;
        Mix_Chunk* chunk = DecodeChunk(data, size);
        if (chunk == nullptr) return false;
        // The chunk is already in the output's format, so these are 16-bit samples, interleaved,
        // at OutputRate() and OutputChannels().
        pcm->resize(chunk->alen / 2);
        std::memcpy(pcm->data(), chunk->abuf, pcm->size() * 2);
        Mix_FreeChunk(chunk);
        return true;
    }

    int OutputRate() override { return rate_; }
    int OutputChannels() override { return channels_; }

private:
    static Mix_Chunk* DecodeChunk(const uint8_t* data, size_t size) {
        // Only what the game's files hold reaches the decoders.
        const size_t length = AcceptedSoundLength(data, size);
        if (length == 0) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
        if (rw == nullptr) return nullptr;
        // The 1 makes SDL_mixer close the reader whether or not decoding succeeds. The chunk it
        // returns is the caller's to free.
        return Mix_LoadWAV_RW(rw, 1);
    }

    void CloseMixer() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Only finds a free channel; the caller claims it by writing its id into owners_. When all are
    // taken the count is doubled, so 16 become 32 and channel 16 is returned, and the new ones are
    // reserved too. Returns -1 when the mixer gives no more.
    int AcquireChannel() {
        for (size_t i = 0; i < owners_.size(); ++i)
            if (owners_[i] == 0) return int(i);
        const size_t count = owners_.size();
        const int grown = Mix_AllocateChannels(int(count * 2));
        if (grown <= int(count)) return -1;
        owners_.resize(size_t(grown), 0);
        Mix_ReserveChannels(grown);
        return int(count);
    }

    CopyRec* FindCopy(CopyId id) {
        auto found = copies_.find(id);
        return found == copies_.end() ? nullptr : found->second.get();
    }

    uint32_t PositionBytes(const CopyRec& copy) const {
        const uint64_t length = copy.source->alen;
        if (length == 0) return 0;
        uint64_t at = copy.fromBytes;
        if (copy.started) at += copy.mixedBytes.load(std::memory_order_relaxed);
        // With 1000 bytes, a start at 800 and 500 mixed, a loop is at 300, while a single play is
        // held at 1000. The next line rounds down to a whole frame.
        at = copy.loop ? at % length : (at < length ? at : length);
        return uint32_t(at - at % uint64_t(frameBytes_));
    }

    void ApplyPan(const CopyRec& copy) {
        if (copy.pan == 0.5f) return;
        // The side turned towards stays full and the other falls off in a straight line: a pan of
        // 0.25 gives 255 on the left and 127 on the right.
        const float left = copy.pan <= 0.5f ? 1.0f : 2.0f * (1.0f - copy.pan);
        const float right = copy.pan >= 0.5f ? 1.0f : 2.0f * copy.pan;
        Mix_SetPanning(copy.channel, Uint8(left * 255.0f), Uint8(right * 255.0f));
    }

    void ReleasePlayChunk(CopyRec& copy) {
        if (copy.playing != nullptr) Mix_FreeChunk(copy.playing);  // frees the view, not the data
        copy.playing = nullptr;
        copy.rotated.clear();
    }

    // Halts the channel; after it the mixer no longer reads the play chunk.
    void Stop(CopyRec& copy) {
        Mix_HaltChannel(copy.channel);
        ReleasePlayChunk(copy);
    }

    void DropCopy(CopyRec& copy) {
        Stop(copy);
        owners_[size_t(copy.channel)] = 0;
    }

    bool open_ = false;
    int rate_ = kRate;
    int channels_ = kChannels;
    int frameBytes_ = 2 * kChannels;
    // Shared by samples, copies and streams, so a copy and a stream cannot have the same number in
    // owners_. It starts at 1 because 0 means failure to callers and a free channel in owners_.
    uint32_t nextId_ = 1;
    std::vector<uint32_t> owners_;  // per channel: the copy or stream on it, 0 free
    std::vector<uint8_t> silence_;
    Mix_Chunk* silenceChunk_ = nullptr;
    std::map<SampleId, SampleRec> samples_;
    std::map<CopyId, std::unique_ptr<CopyRec>> copies_;
    std::map<StreamId, StreamRec> streams_;
};

}  // namespace

// Touches no device yet; that waits for OpenOutput.
std::unique_ptr<Audio> CreateSystemAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
