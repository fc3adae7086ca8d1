// Decoding of a loose sound file (MP3, WAV) while it plays, looping forever,
// into the mixer's output format. PCM WAV is read by WavStream, every other
// format through FFmpeg, loaded then. Used from the mixer's thread once
// playing.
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

class WavStream;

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
    enum class Got { Audio, End, Failed };
    // Puts more converted audio into the converter; false when none comes.
    bool DecodeMore();
    Got ReadWav();
    Got ReceiveFrame();
    bool Rewind();
    bool PutFrame();
    // Interleaved samples of an SDL format into the converter, made anew
    // when the format changes.
    bool Put(const uint8_t* data, int bytes, uint16_t format, int channels, int rate);

    std::unique_ptr<WavStream> wav_;
    std::vector<uint8_t> block_;  // a block read from wav_

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int streamIndex_ = -1;
    int outRate_ = 0;
    int outChannels_ = 0;
    _SDL_AudioStream* converter_ = nullptr;
    int converterFormat_ = -1;  // the SDL sample format it converts from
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
