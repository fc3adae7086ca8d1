// Video objects on the fake movie service and the recording device: clips
// of solid frames on a scripted clock, in 64-pixel tiles.
#pragma once

#include <gtest/gtest.h>

#include "engine/bink_object.h"
#include "engine/file_cache.h"
#include "fake/fake_movies.h"
#include "support/archive_builder.h"
#include "objects/object_fixture.h"

class VideoObjectTest : public objtest::ObjectTest {
protected:
    VideoObjectTest() {
        movies.clock = [this] { return now; };
        platform::Services withMovies = platform::GetServices();
        withMovies.movies = &movies;
        platform::detail::InstallServices(withMovies);
        previousCache_ = gFileCache;
        gFileCache = &cache_;
        SetMaxTexture(64);
        clip.width = 80;  // two 64-pixel tiles side by side
        clip.height = 40;
        clip.frames = 5;
        clip.fps = 10;
    }
    ~VideoObjectTest() override { gFileCache = previousCache_; }

    // A loose clip in the content folder, known to the fake service.
    void LooseClip(const std::string& path, const fake::FakeClip& shape) {
        dir.Write(path, "clip");
        movies.files[path] = shape;
    }

    // Every texel of every tile holds the frame's colour (where the picture is).
    bool TilesShow(const CBinkObject& video, int frame) {
        const uint32_t colour = fake::ClipColour(clip, frame) | (clip.alpha ? 0u : 0xFF000000u);
        const TileSet* set = video.tileSet;
        if (set == nullptr || set->tiles.size() != 2) return false;
        for (size_t i = 0; i < 2; ++i) {
            const fake::FakeTexture* t = device.textures.Find(set->tiles[i]);
            if (t == nullptr || t->lost) return false;
            const int w = i == 0 ? 64 : 16;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < w; ++x)
                    if (t->pixels[size_t(y * t->width + x)] != colour) return false;
        }
        return true;
    }

    // One frame of the game: the clock moves on, the object updates and draws.
    void Frame(CBinkObject& video, uint64_t ms = 100) {
        now += ms;
        video.Update(float(ms) / 1000.0f);
        video.Draw();
    }

    void OpenLoose(CBinkObject& video) {
        LooseClip("scenes/clip.bik", clip);
        ASSERT_TRUE(video.Create("scenes\\clip.bik"));
        video.Show();
    }

    fake::FakeMovies movies;
    fake::FakeClip clip;
    uint64_t now = 1000;

private:
    CFileCache cache_;
    CFileCache* previousCache_ = nullptr;
};
