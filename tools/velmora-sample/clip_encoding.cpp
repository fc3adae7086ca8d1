/*
 * Draws every frame of a description into memory, then streams the raw pixels into an ffmpeg
 * process that encodes the clip. A sound track cannot share that pipe, so it is first written to a
 * temporary WAV file beside the output, which is removed once ffmpeg has ended.
 */
#include "clip_encoding.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sample {

namespace {

// Single quotes for the shell; a quote inside is closed, escaped and reopened.
std::string Quoted(const std::string& text) {
    // For example, it's becomes 'it'\''s', which the shell reads back as one word.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace

// The cast keeps the division from being cut to whole seconds: 30 frames at 12 give 2.5.
double ClipSeconds(const nlohmann::json& d) { return double(PictureDrawer::FrameCount(d)) / d.value("fps", 12); }

std::string EncodeClip(PictureDrawer& drawer, const nlohmann::json& d, const std::filesystem::path& out,
                       const PcmSound* track) {
    const int frames = PictureDrawer::FrameCount(d);
    const int fps = d.value("fps", 12);
    std::vector<Canvas> drawn;
    // Drawing finishes before the track file or the process exists, so a malformed description
    // throws with nothing to clean up.
    for (int f = 0; f < frames; ++f) drawn.push_back(drawer.Draw(d, f));
    // FrameCount is at least 1, so there is a first frame, and Draw takes each frame's size from
    // the same description.
    const int w = drawn.front().width, h = drawn.front().height;
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    // The frames come down the pipe, so the sound goes in through a file.
    const std::filesystem::path trackFile = out.string() + ".track.wav";
    std::string trackInput;
    if (track != nullptr) {
        const std::vector<uint8_t> wav = EncodePcmWav(*track);
        std::ofstream file(trackFile, std::ios::binary);
        file.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        if (!file) return "cannot write " + trackFile.string();
        trackInput = " -i " + Quoted(trackFile.string()) + " -c:a pcm_s16le";
    }
    // Raw BGRA frames in; FFV1 keeps them exact.
    const std::string command = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(w) + "x" +
                                std::to_string(h) + " -r " + std::to_string(fps) + " -i -" + trackInput +
                                " -c:v ffv1 -pix_fmt bgr0 -f matroska " + Quoted(out.string());
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return "cannot start ffmpeg";
    for (const Canvas& c : drawn) {
        if (std::fwrite(c.pixels.data(), 4, c.pixels.size(), pipe) != c.pixels.size()) break;
    }
    // Closing the pipe ends the input and waits for ffmpeg, so the track file must stay until this
    // returns.
    const int status = pclose(pipe);
    if (track != nullptr) std::filesystem::remove(trackFile, ec);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "ffmpeg failed (is the ffmpeg program installed?) for " + out.string();
    return {};
}

}  // namespace sample
