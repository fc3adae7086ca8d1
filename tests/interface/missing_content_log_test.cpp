// Pictures, sounds and fonts that are missing or damaged are drawn as nothing
// and played as silence, and each leaves one line in the developer's log
// naming the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim.h"
#include "engine/emitter_kinds.h"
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
    size_t lines = 0;
    for (size_t at = err.find(c.file); at != std::string::npos; at = err.find(c.file, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << err;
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
