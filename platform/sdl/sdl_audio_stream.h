// Decoding of a loose sound file (MP3, WAV) while it plays, looping forever,
// into the mixer's output format. Used from the mixer's thread once playing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct _SDL_AudioStream;

namespace platform {

class StreamDecoder {
public:
    // Null when the file is missing or holds no audio it can decode. The
    // output is interleaved native-endian 16-bit at the given rate.
    static std::unique_ptr<StreamDecoder> Open(const std::string& path, int outRate, int outChannels);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Exactly `length` bytes; after the end the file starts again. Silence
    // once the file stops yielding audio.
    void Fill(uint8_t* out, int length);

private:
    StreamDecoder() = default;
    // Puts more converted audio into the converter; false when none comes.
    bool DecodeMore();
    bool Rewind();
    bool PutFrame();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int streamIndex_ = -1;
    int outRate_ = 0;
    int outChannels_ = 0;
    _SDL_AudioStream* converter_ = nullptr;
    int converterFormat_ = -1;  // the decoded sample format it converts from
    int converterRate_ = 0;
    int converterChannels_ = 0;
    std::vector<uint8_t> interleaved_;
    bool decodedSinceRewind_ = false;
    // Whether the converter gave any audio since the last start, and how many
    // whole passes in a row gave none: such a file would loop for ever.
    bool heardSinceRewind_ = false;
    int silentPasses_ = 0;
    bool sentEnd_ = false;
    bool dead_ = false;
};

}  // namespace platform
