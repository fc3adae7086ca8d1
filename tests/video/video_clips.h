// Small video clips made at test time by the system's ffmpeg, written under
// the game's ".bik" names (the decoder knows a file by its content).
// Lossless RGB FFV1 in Matroska, so every pixel can be checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ClipShape {
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 12;
    bool alpha = false;
    bool sound = false;
    std::string pixelFormat;  // the encoded pixels' format; empty: bgr0, or bgra with alpha
};

// Writes the clip to path; false when ffmpeg failed.
inline bool MakeClip(const std::string& path, const ClipShape& shape) {
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc=s=" + size +
                      ":r=" + std::to_string(shape.fps) + "'";
    if (shape.sound) cmd += " -f lavfi -i 'sine=frequency=440:sample_rate=44100'";
    std::string filter = shape.alpha ? "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*4'" : "null";
    cmd += " -vf \"" + filter + "\" -frames:v " + std::to_string(shape.frames);
    cmd += " -pix_fmt " + (!shape.pixelFormat.empty() ? shape.pixelFormat : shape.alpha ? "bgra" : "bgr0");
    cmd += " -c:v ffv1";
    if (shape.sound) cmd += " -c:a pcm_s16le -shortest";
    cmd += " -f matroska '" + path + "'";
    return std::system(cmd.c_str()) == 0;
}

// Frame `frame` (1-based) of a clip as ffmpeg decodes it: 0xAARRGGBB pixels.
inline std::vector<uint32_t> ClipFrame(const std::string& path, const ClipShape& shape, int frame) {
    const std::string raw = path + ".frame.raw";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -i '" + path + "' -vf \"select=eq(n\\," +
                            std::to_string(frame - 1) + ")\" -frames:v 1 -f rawvideo -pix_fmt bgra '" + raw + "'";
    std::vector<uint32_t> pixels;
    if (std::system(cmd.c_str()) != 0) return pixels;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    if (bytes.size() != size_t(shape.width) * size_t(shape.height) * 4) return pixels;
    pixels.resize(bytes.size() / 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(&bytes[i * 4]);
        pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return pixels;
}

// Every frame of a clip as ffmpeg decodes it, in order; empty when ffmpeg failed.
inline std::vector<std::vector<uint32_t>> AllClipFrames(const std::string& path, const ClipShape& shape) {
    const std::string raw = path + ".frames.raw";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" + raw + "'";
    std::vector<std::vector<uint32_t>> frames;
    if (std::system(cmd.c_str()) != 0) return frames;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    const size_t frameBytes = size_t(shape.width) * size_t(shape.height) * 4;
    if (bytes.size() != frameBytes * size_t(shape.frames)) return frames;
    for (size_t start = 0; start < bytes.size(); start += frameBytes) {
        std::vector<uint32_t>& pixels = frames.emplace_back(frameBytes / 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(&bytes[start + i * 4]);
            pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return frames;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
