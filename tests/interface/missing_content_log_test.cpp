// Pictures, sounds and fonts that are missing or damaged are drawn as nothing
// and played as silence, and each leaves one line in the developer's log
// naming the file.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "engine/anim.h"
#include "engine/emitter_kinds.h"
#include "engine/player_message.h"
#include "interface_fixture.h"
#include "support/archive_builder.h"
#include "support/scoped_env.h"

namespace iface_test {
namespace {

// Reads only files that start with the word "FONT".
class PickyFonts : public fake::FakeFonts {
public:
    int AddFontMemory(const uint8_t* data, size_t size) override {
        if (size < 4 || std::string(reinterpret_cast<const char*>(data), 4) != "FONT") return 0;
        return FakeFonts::AddFontMemory(data, size);
    }
};

struct MissingCase {
    const char* name;
    std::function<bool(InterfaceWorld&)> load;  // true when it loaded after all
    const char* file;                           // named in the one log line
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingContentLog : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingContentLog, LeavesOneLineNamingTheFile) {
    const MissingCase& c = GetParam();
    InterfaceWorld world;
    world.dir.Write("pics/broken.png", "not a picture");
    world.dir.Write("sounds/broken.wav", "not a sound");
    ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    ::testing::internal::CaptureStderr();
    const bool loaded = c.load(world);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    // The log's lines; a damaged picture is also told to the player (the
    // "velmora: " line), which the test below holds.
    size_t lines = 0;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("velmora: ", 0) != 0 && line.find(c.file) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

// A picture found but not decodable is told to the player once a run, naming
// the first; a missing one, or one of an animation's frames past its last,
// is not.
TEST(DamagedPictureNotice, NamesTheFirstDamagedPictureOnce) {
    InterfaceWorld world;
    world.dir.Write("pics/broken.png", "not a picture");
    world.dir.Write("pics/broken2.png", "not a picture either");
    // Particle pictures come from the archives only.
    WriteArchive("scenes", {{"scenes\\particles\\broken.png", "not a picture"}});
    world.cache = std::make_unique<CFileCache>();  // the world's own read the archive before
    ClearContentError();
    ::testing::internal::CaptureStderr();
    {
        CSprite missing, broken, again, other;
        CAnim door;
        EXPECT_FALSE(missing.Create("pics\\nothere.png"));
        EXPECT_FALSE(door.Create("pics\\door00.png"));
        EXPECT_FALSE(broken.Create("pics\\broken.png"));
        EXPECT_FALSE(again.Create("pics\\broken.png"));
        EXPECT_FALSE(other.Create("pics\\broken2.png"));
        CCircleEmitter emitter(0.0f, 0.0f, 10.0f);
        EXPECT_FALSE(emitter.Create("scenes\\particles\\broken.png", 10, 0.1f, 1.0f, 0.0f));
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "velmora: A picture cannot be shown: pics\\broken.png is damaged (it does not decode as a "
                   "picture). The game goes on without it.\n");
    // A new run tells again; so does a damaged particle picture.
    ClearContentError();
    ::testing::internal::CaptureStderr();
    {
        CCircleEmitter emitter(0.0f, 0.0f, 10.0f);
        EXPECT_FALSE(emitter.Create("scenes\\particles\\broken.png", 10, 0.1f, 1.0f, 0.0f));
    }
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("scenes\\particles\\broken.png is damaged"),
              std::string::npos);
    ClearContentError();
}

INSTANTIATE_TEST_SUITE_P(
    Interface, MissingContentLog,
    ::testing::Values(
        MissingCase{"MissingPicture",
                    [](InterfaceWorld&) {
                        CSprite sprite;
                        return sprite.Create("pics\\nothere.png");
                    },
                    "pics\\nothere.png"},
        MissingCase{"DamagedPicture",
                    [](InterfaceWorld&) {
                        CSprite sprite;
                        return sprite.Create("pics\\broken.png");
                    },
                    "pics\\broken.png"},
        MissingCase{"MissingAnimation",
                    [](InterfaceWorld&) {
                        CAnim anim;
                        return anim.Create("pics\\door00.png");
                    },
                    "pics\\door00.png"},
        MissingCase{"MissingParticle",
                    [](InterfaceWorld&) {
                        CCircleEmitter emitter(0.0f, 0.0f, 10.0f);
                        return emitter.Create("scenes\\particles\\nothere.png", 10, 0.1f, 1.0f, 0.0f);
                    },
                    "scenes\\particles\\nothere.png"},
        MissingCase{"MissingSound",
                    [](InterfaceWorld& w) { return w.sound->Play("sounds\\nothere.wav", 0, -1, SinkRef()); },
                    "sounds\\nothere.wav"},
        MissingCase{"DamagedSound",
                    [](InterfaceWorld& w) { return w.sound->Play("sounds\\broken.wav", 0, -1, SinkRef()); },
                    "sounds\\broken.wav"},
        MissingCase{"MissingMusic",
                    [](InterfaceWorld& w) {
                        return w.sound->Play("sounds\\music\\nothere.mp3", 1, -1, SinkRef());
                    },
                    "sounds\\music\\nothere.mp3"},
        MissingCase{"DamagedFont",
                    [](InterfaceWorld& w) {
                        PickyFonts fonts;
                        platform::ScopedServices withFonts{platform::InstalledServicesWith(&fonts)};
                        WriteArchive("interface", {{"interface\\fonts\\broken.ttf", "not a font"},
                                                   {"interface\\fonts\\good.ttf", "FONT face"}});
                        w.ui->LoadFonts();
                        return fonts.registered.size() != 1;
                    },
                    "interface\\fonts\\broken.ttf"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace iface_test
