// The front end: the splash screen's logos and its hand-over to the main
// menu, and the main menu's check of the five save files and its welcome line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/player_message.h"
#include "fake/fake_fonts.h"
#include "fake/fake_host.h"
#include "platform/testing/read_faults.h"
#include "interface/interface_fixture.h"
#include "engine/player_message.h"
#include "puzzles/main_menu.h"
#include "puzzles/splash.h"
#include "support/temp_dir.h"

namespace iface_test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Every command of the main loop: the running one and the queue behind it.
Strings Queue(const CEventLoop& loop) {
    Strings all;
    for (const EventRecord* r = loop.QueueFront(); r != nullptr; r = r->next) all.push_back(Describe(*r));
    return all;
}

const Strings kToTheMenu = {"fade out", "scene menu_main", "fade in", "action profiles"};

class SplashTest : public InterfaceTest {
protected:
    SplashTest() {
        scene->name = "splash_screen";
        scene->showInterface = 0;
        scene->puzzleLine = "splash";
        Picture("scenes\\splash\\logo1.png", 800, 600);
        logo = new CSprite();
        logo->Create("scenes\\splash\\logo1.png");
        logo->MoveBy(30, 40);
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        scene->factory->objects.push_back(logo);
        // The screen fade and the action are carried out; the rest is recorded.
        loop->realWords = {"fade", "action"};
    }
    void MakeSplash() {
        splash = new CSplash();
        scene->puzzle.reset(splash);
        splash->Init("splash", scene);
    }
    // One frame in the shell's order.
    void Frame(float dt = kDt) {
        splash->Update(dt);
        loop->Update(dt);
        ui->Update(dt);
    }
    // The hand-over left its fade out running.
    void StartOver() {
        loop->Clear();
        ui->fadeMode = 0;
        ui->fadeAlpha = 0.0f;
    }
    // Frames until the main loop is idle and no screen fade runs; how many.
    int Settle() {
        int frames = 0;
        while ((loop->IsBusy() || ui->fadeMode != 0) && frames < 1000) {
            Frame();
            ++frames;
        }
        return frames;
    }

    static constexpr float kDt = 1.0f / 32.0f;  // exact in binary: 160 frames are 5 s
    CSprite* logo = nullptr;                    // owned by the scene
    CSplash* splash = nullptr;                  // owned by the scene
};

TEST_F(SplashTest, TheSecondLogoComesBetweenTwoFadesAndThenTheMenu) {
    Picture("logo2.jpg", 640, 480);
    MakeSplash();
    EXPECT_EQ(splash->DefaultResult(), -1);
    EXPECT_EQ(logo->position.x, 0.0f);  // put at the top left of the screen
    EXPECT_EQ(logo->position.y, 0.0f);

    // The scene's own logo for five seconds.
    for (int i = 0; i < 159; ++i) Frame();
    EXPECT_EQ(splash->logoNumber, 1);
    EXPECT_TRUE(Queue(*loop).empty());
    Frame();
    EXPECT_EQ(splash->logoNumber, 2);
    EXPECT_EQ(splash->logoTimer, 0.0f);
    EXPECT_EQ(Queue(*loop), (Strings{"fade out", "action splash", "fade in"}));

    // Into the fade: a click or a key changes nothing.
    Frame();
    Frame();
    ASSERT_EQ(ui->fadeMode, 1);
    splash->OnLButtonDown(400, 300);
    splash->OnKeyDown(' ');
    EXPECT_LT(splash->logoTimer, 1.0f);
    EXPECT_STREQ(logo->name, "scenes\\splash\\logo1.png");

    const int fadeFrames = 2 + Settle();
    EXPECT_STREQ(logo->name, "logo2.jpg");
    EXPECT_EQ(logo->imageWidth, 640);
    EXPECT_EQ(logo->position.x, 0.0f);
    EXPECT_EQ(splash->logoNumber, 2);

    // Five seconds from the switch, fades included, then the hand-over.
    for (int i = fadeFrames; i < 159; ++i) Frame();
    EXPECT_TRUE(Queue(*loop).empty());
    Frame();
    EXPECT_EQ(splash->logoNumber, 3);
    EXPECT_EQ(Queue(*loop), kToTheMenu);
    EXPECT_STREQ(logo->name, "logo2.jpg");
}

TEST_F(SplashTest, WithoutASecondLogoTheMenuFollowsTheFirst) {
    MakeSplash();
    for (int i = 0; i < 160; ++i) Frame();
    EXPECT_EQ(Queue(*loop), kToTheMenu);
}

// Right after a logo has come up, a press or any key ends it at the next
// frame; through the interface, as the window procedure hands them on.
TEST_F(SplashTest, APressOrAKeyMovesOnAtTheNextFrame) {
    struct Case {
        const char* what;
        int key;  // 0: a left press
    };
    const Case cases[] = {{"press", 0}, {"escape", 27}, {"enter", 13}, {"space", 32}, {"letter", 'Q'},
                          {"digit", '7'}, {"arrow", 'a'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartOver();
        MakeSplash();
        Frame();
        ASSERT_TRUE(ui->CanInteract());
        if (c.key == 0)
            ui->OnLButtonDown(400, 300);
        else
            ui->OnKeyDown(c.key);
        EXPECT_EQ(splash->logoNumber, 1);
        Frame();
        EXPECT_EQ(splash->logoNumber, 2);
        EXPECT_EQ(Queue(*loop), kToTheMenu);
    }
}

TEST_F(SplashTest, WithoutWorkingSoundTheMenuShowsTheNotice) {
    Strings withNotice = kToTheMenu;
    withNotice.push_back("buttonbox 4 nosound");
    for (bool manager : {true, false}) {
        SCOPED_TRACE(manager ? "sound did not start" : "no sound manager");
        StartOver();
        if (manager) {
            sound->soundOk = false;
        } else {
            sound.reset();
            ASSERT_EQ(gSoundManager, nullptr);
        }
        MakeSplash();
        splash->OnKeyDown(13);
        Frame();
        EXPECT_EQ(Queue(*loop), withNotice);
    }
}

TEST_F(SplashTest, ALogoFarOutsideTheScreenIsPutAtTheTopLeft) {
    logo->position.x = 1.0e9f;
    logo->position.y = -1.0e9f;
    MakeSplash();
    EXPECT_EQ(logo->position.x, 0.0f);
    EXPECT_EQ(logo->position.y, 0.0f);
}

TEST_F(SplashTest, TheActionTakesNoOtherWord) {
    Picture("logo2.jpg", 640, 480);
    MakeSplash();
    splash->logoNumber = 2;
    splash->OnAction("splashes", "");
    EXPECT_STREQ(logo->name, "scenes\\splash\\logo1.png");
    splash->OnAction("SPLASH", "");
    EXPECT_STREQ(logo->name, "logo2.jpg");
}

// The main menu's profile check over real save files.
class MainMenuTest : public InterfaceTest {
protected:
    // A folder in a file's place, and a good file whose reads fail with a
    // disk error, are both there but cannot be read.
    enum Slot { kGood, kMissing, kDamaged, kFolder, kReadError };

    MainMenuTest() {
        fs::create_directories(gameState->SaveFolder());
        menu = new CMainMenu();
        scene->puzzle.reset(menu);
        menu->Init("mainmenu", scene);
    }

    // Save files as the table has them; good ones are named by their slot.
    void Lay(const std::vector<Slot>& slots, int current) {
        for (int i = 0; i < kProfileCount; ++i) {
            const std::string path = gameState->ProfilePath(i);
            if (slots[size_t(i)] == kFolder) {
                fs::create_directories(fs::path(path) / "inside");
            } else if (slots[size_t(i)] == kGood || slots[size_t(i)] == kReadError) {
                ProfileRecord record{};
                CopyCut(record.name, sizeof record.name, ("Player" + std::to_string(i)).c_str());
                record.node = 1;
                record.hintCharge = uint8_t(10 + i);
                WriteAt(path, std::string(reinterpret_cast<const char*>(&record), sizeof record));
                if (slots[size_t(i)] == kReadError) platform::FailReadsOf(path, platform::ReadStep::Read, EIO);
            } else if (slots[size_t(i)] == kDamaged) {
                WriteAt(path, std::string(40, 'x'));  // short
            }
        }
        gameState->options.currentProfile = uint8_t(current);
    }
    static void WriteAt(const std::string& path, const std::string& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~MainMenuTest() override { platform::ClearReadFaults(); }
    // The name in each save file, "-" where there is none.
    Strings Files() const {
        Strings names;
        for (int i = 0; i < kProfileCount; ++i) {
            if (fs::is_directory(gameState->ProfilePath(i))) {
                names.push_back("<folder>");
                continue;
            }
            const std::string bytes = ReadWholeFile(gameState->ProfilePath(i));
            names.push_back(bytes.size() == sizeof(ProfileRecord) ? std::string(bytes.c_str()) : "-");
        }
        return names;
    }
    Strings Names() const {
        Strings names;
        for (int i = 0; i < kProfileCount; ++i) names.push_back(gameState->ProfileName(i));
        return names;
    }
    bool OptionsWritten() const { return fs::exists(gameState->OptionsPath()); }

    CMainMenu* menu = nullptr;  // owned by the scene
};

TEST_F(MainMenuTest, ADamagedFileGoesAndTheGoodOnesCloseUp) {
    Lay({kGood, kMissing, kDamaged, kGood, kMissing}, 3);
    menu->OnAction("Profiles", "");
    EXPECT_EQ(Files(), (Strings{"Player0", "Player3", "-", "-", "-"}));
    EXPECT_FALSE(fs::exists(gameState->ProfilePath(2)));
    EXPECT_EQ(Names(), (Strings{"Player0", "Player3", "", "", ""}));
    EXPECT_EQ(gameState->options.currentProfile, 1);
    ASSERT_TRUE(OptionsWritten());
    EXPECT_EQ(ReadWholeFile(gameState->OptionsPath())[0], 1);
    EXPECT_EQ(ui->hintCharge, 13.0f);  // the current profile's charges
    EXPECT_EQ(loop->Commands(), Strings{"buttonbox 4 corrupt2"});
}

TEST_F(MainMenuTest, WithNoProfileTheFirstNameIsAskedFor) {
    Lay({kMissing, kMissing, kMissing, kMissing, kMissing}, 2);
    menu->OnAction("profiles", "");
    EXPECT_EQ(gameState->options.currentProfile, 0);
    ASSERT_TRUE(OptionsWritten());
    EXPECT_EQ(ReadWholeFile(gameState->OptionsPath())[0], 0);
    EXPECT_EQ(loop->Commands(), Strings{"buttonbox 7"});

    // Only damaged ones: the notice first, then the name box.
    loop->Clear();
    Lay({kDamaged, kMissing, kDamaged, kMissing, kMissing}, 0);
    fs::remove(gameState->OptionsPath());
    menu->OnAction("profiles", "");
    EXPECT_EQ(Files(), (Strings{"-", "-", "-", "-", "-"}));
    EXPECT_FALSE(OptionsWritten());  // the index was 0 already
    EXPECT_EQ(loop->Commands(), (Strings{"buttonbox 4 corrupt2", "buttonbox 7"}));
}

TEST_F(MainMenuTest, AllGoodMovesAndSavesNothing) {
    Lay({kGood, kGood, kGood, kGood, kGood}, 4);
    const auto before = fs::last_write_time(gameState->ProfilePath(0));
    menu->OnAction("profiles", "");
    EXPECT_EQ(Files(), (Strings{"Player0", "Player1", "Player2", "Player3", "Player4"}));
    EXPECT_EQ(fs::last_write_time(gameState->ProfilePath(0)), before);
    EXPECT_EQ(gameState->options.currentProfile, 4);
    EXPECT_FALSE(OptionsWritten());
    EXPECT_EQ(ui->hintCharge, 14.0f);
    EXPECT_TRUE(loop->Commands().empty());
}

TEST_F(MainMenuTest, TheIndexFollowsItsProfileOrFallsOnTheFirstGoodOne) {
    struct Case {
        const char* what;
        std::vector<Slot> slots;
        int current;
        Strings files;
        int index;
        bool saved;
    };
    const Case cases[] = {
        {"moved with its profile", {kMissing, kMissing, kGood, kMissing, kGood}, 4,
         {"Player2", "Player4", "-", "-", "-"}, 1, true},
        {"on an empty slot", {kMissing, kGood, kMissing, kMissing, kMissing}, 3,
         {"Player1", "-", "-", "-", "-"}, 0, true},
        {"stays where it was", {kGood, kGood, kMissing, kGood, kMissing}, 1,
         {"Player0", "Player1", "Player3", "-", "-"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < kProfileCount; ++i) fs::remove(gameState->ProfilePath(i));
        fs::remove(gameState->OptionsPath());
        for (ProfileRecord& p : gameState->profiles) p = ProfileRecord{};
        loop->Clear();
        Lay(c.slots, c.current);
        menu->OnAction("profiles", "");
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(gameState->options.currentProfile, c.index);
        EXPECT_EQ(OptionsWritten(), c.saved);
        EXPECT_TRUE(loop->Commands().empty());
    }
}

// A save file that is there but cannot be read is neither empty nor
// damaged: it stays where it is as it is, no player is moved onto it or
// made in it, and the player hears of it once.
class UnreadableSlotTest : public MainMenuTest {
protected:
    fake::FakeHost host;
    platform::ScopedServices withHost{platform::InstalledServicesWith(&host)};
    std::string Told(int slot) const {
        return MessageLines("A player file could not be read: " + MessagePath(gameState->ProfilePath(slot)) + " (" +
                            (fs::is_directory(gameState->ProfilePath(slot)) ? "it is a folder" : "Input/output error") +
                            "); it is left as it is.");
    }
};

TEST_F(UnreadableSlotTest, NoPlayerMovesOntoIt) {
    Lay({kFolder, kMissing, kGood, kMissing, kMissing}, 0);
    menu->OnAction("profiles", "");
    EXPECT_EQ(Files(), (Strings{"<folder>", "Player2", "-", "-", "-"}));
    EXPECT_EQ(Names(), (Strings{"", "Player2", "", "", ""}));
    EXPECT_EQ(gameState->options.currentProfile, 1);
    EXPECT_TRUE(OptionsWritten());
    EXPECT_TRUE(loop->Commands().empty()) << "no notice of a damaged file, no name box";
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, Told(0));
    // A second check says nothing more.
    menu->OnAction("profiles", "");
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(Files(), (Strings{"<folder>", "Player2", "-", "-", "-"}));
}

TEST_F(UnreadableSlotTest, ADiskErrorIsNotADamagedFile) {
    Lay({kMissing, kReadError, kMissing, kGood, kMissing}, 1);
    const std::string before = ReadWholeFile(gameState->ProfilePath(1));
    menu->OnAction("profiles", "");
    EXPECT_EQ(ReadWholeFile(gameState->ProfilePath(1)), before) << "never deleted";
    EXPECT_EQ(Files(), (Strings{"Player3", "Player1", "-", "-", "-"}));
    EXPECT_EQ(gameState->options.currentProfile, 0);
    EXPECT_TRUE(loop->Commands().empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, Told(1));
    // Once the disk reads again, the player is there.
    platform::ClearReadFaults();
    menu->OnAction("profiles", "");
    EXPECT_EQ(Names(), (Strings{"Player3", "Player1", "", "", ""}));
}

TEST_F(UnreadableSlotTest, TheFirstPlayerGoesToTheFirstEmptySlot) {
    Lay({kFolder, kReadError, kMissing, kMissing, kMissing}, 0);
    const std::string before = ReadWholeFile(gameState->ProfilePath(1));
    menu->OnAction("profiles", "");
    EXPECT_EQ(gameState->options.currentProfile, 2);
    EXPECT_TRUE(OptionsWritten());
    EXPECT_EQ(loop->Commands(), Strings{"buttonbox 7"});
    EXPECT_EQ(host.boxes.size(), 2u);
    // The name box's player is saved in that slot.
    gameState->ResetProfile();
    CopyCut(gameState->CurrentProfile().name, sizeof gameState->CurrentProfile().name, "Ada");
    gameState->SaveProfile();
    EXPECT_EQ(Files(), (Strings{"<folder>", "Player1", "Ada", "-", "-"}));
    EXPECT_EQ(ReadWholeFile(gameState->ProfilePath(1)), before);
}

TEST_F(MainMenuTest, OtherWordsDoNothing) {
    Lay({kMissing, kGood, kMissing, kMissing, kMissing}, 0);
    menu->OnAction("profile", "");
    menu->OnAction("splash", "");
    EXPECT_EQ(Files(), (Strings{"-", "Player1", "-", "-", "-"}));
    EXPECT_TRUE(loop->Commands().empty());
}

// The welcome line, drawn through the fake font service.
class WelcomeTest : public MainMenuTest {
protected:
    WelcomeTest() {
        ui->fonts[9] = new CGameFont("Test Face", 12, 0);
        ui->colours[0] = 0xFFFFFFFFu;
    }
    ~WelcomeTest() override {
        // Before the font service goes.
        delete ui->fonts[9];
        ui->fonts[9] = nullptr;
    }
    void SetWelcome(const std::string& text) {
        InterfaceTextRow row;
        CopyCut(row.key, sizeof row.key, "welcome");
        row.text = text;
        ui->textTable.push_back(row);
    }
    Strings Drawn() {
        Strings texts;
        for (const fake::TextDraw& draw : fonts.draws) texts.push_back(draw.text);
        fonts.draws.clear();
        return texts;
    }

    fake::FakeFonts fonts;
    platform::ScopedServices withFonts{[this] {
        platform::Services s = platform::GetServices();
        s.fonts = &fonts;
        return s;
    }()};
};

TEST_F(WelcomeTest, TheCurrentNameIsWelcomedAtTheBottom) {
    SetWelcome("Welcome back, %s!");
    CopyCut(gameState->CurrentProfile().name, sizeof gameState->CurrentProfile().name, "Ada");
    menu->Render();
    const std::vector<fake::TextDraw> draws = fonts.draws;
    EXPECT_EQ(Drawn(), Strings{"Welcome back, Ada!"});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_GE(draws[0].y, 507);
    EXPECT_GT(draws[0].x, 300);  // centred across
    EXPECT_LT(draws[0].x, 400);

    gameState->CurrentProfile() = ProfileRecord{};
    menu->Render();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(WelcomeTest, TheTextIsNeverTakenAsAFormatOfItsOwn) {
    struct Case {
        const char* format;
        const char* line;
    };
    const Case cases[] = {
        {"Hello %s", "Hello Ada"},
        {"%s, %s and %d %n", "Ada, %s and %d %n"},
        {"100%% %s", "100% Ada"},
        {"no name", "no name"},
        {"trailing %", "trailing %"},
    };
    for (const Case& c : cases) {
        char line[260];
        FormatWelcome(line, sizeof line, c.format, "Ada");
        EXPECT_STREQ(line, c.line) << c.format;
    }
    // A long text with a full name is cut to the line, never beyond it.
    char line[260];
    std::memset(line, '#', sizeof line);
    const std::string format = std::string(250, 'w') + "%s";
    const std::string name(31, 'N');
    FormatWelcome(line, sizeof line, format.c_str(), name.c_str());
    EXPECT_EQ(std::strlen(line), 259u);
    EXPECT_EQ(std::string(line).substr(250), std::string(9, 'N'));
}

}  // namespace
}  // namespace iface_test
