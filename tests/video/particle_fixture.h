// Emitters on the fakes: the recording device as the drawing device, the
// fake picture decoder, a particle picture in an archive of a temporary
// content folder, and the one random generator scripted.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "platform/testing/random_source.h"
#include "support/archive_builder.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "support/temp_dir.h"

constexpr const char* kSpark = "interface\\spark.png";

class ParticleTest : public ::testing::Test {
protected:
    ParticleTest() {
        const auto picture = fake::EncodeFakeImage(8, 8, true, 0xFFFFFFFFu);
        dir.Write("data/interface.dat", PackedArchive({{kSpark, std::string(picture.begin(), picture.end())}}));
        previousDevice_ = gDevice;
        gDevice = &device;
        previousCache_ = gFileCache;
        cache_ = std::make_unique<CFileCache>();
        gFileCache = cache_.get();
        // Unscripted values are 0: no spread, no sign.
        platform::SetRandomSource([this] {
            if (randoms.empty()) return 0;
            const int v = randoms.front();
            randoms.pop_front();
            return v;
        });
    }
    ~ParticleTest() override {
        platform::SetRandomSource({});
        gFileCache = previousCache_;
        gDevice = previousDevice_;
    }

    // RandomSigned gives +value or -value of 1 for these two draws.
    void ScriptSigned(float value) {
        const int v = int(value < 0 ? -value * 32767.0f + 0.5f : value * 32767.0f + 0.5f);
        randoms.push_back(v);
        randoms.push_back(value < 0 ? 2 : 1);
    }

    TempDir dir;
    fake::FakeImageDecoder decoder;
    fake::FakeDevice device{nullptr, {}, {1024, 1024, 1.0f, false}};
    std::deque<int> randoms;

private:
    platform::ScopedServices withImages_{platform::InstalledServicesWith(&decoder)};
    platform::Device* previousDevice_ = nullptr;
    CFileCache* previousCache_ = nullptr;
    std::unique_ptr<CFileCache> cache_;
};
