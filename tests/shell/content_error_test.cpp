// Content the game cannot go on without: an archive the start needs, the
// pictures of its boxes and bar, its title, the node file of the node being
// started, a scene a script switches to. Each ends the run with a box that
// names the file and why, the same line on standard error, a failure status,
// and the save folder as it was. What only decorates or sounds, the game
// goes on without.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "engine/player_message.h"
#include "fake/fake_audio.h"
#include "platform/testing/read_faults.h"
#include "shell_fixture.h"
#include "tools/record_writer/scene_file_writer.h"

namespace {

using records::SceneFileWriter;

const char* kTitleRows = "title\tVelmora Test\n";
// Node 1 starts with a sound and a short wait; the queue then runs empty
// and the profile is saved.
const char* kNodeOne = "events\nstart\tsound chime, wait 0.05\ntags\nseen\n";

std::string SceneFile(const std::string& path, const std::string& entryScript = "", const std::string& puzzle = "") {
    SceneFileWriter w;
    w.Name(path).Preload(1);
    if (!puzzle.empty()) w.PuzzleLine(puzzle);
    if (!entryScript.empty()) w.Events({{"", entryScript}});
    return w.Done().Text();
}

// The start-up scene checks the saved players, as the main menu does, and
// starts node 1.
void WriteScenes() {
    WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm",
                             SceneFile("scenes\\splash\\splash_screen.vlm", "action profiles, node 1", "mainmenu")}});
}

ArchiveFiles TextFiles(const std::string& interfaceRows = kTitleRows, const char* nodeOne = kNodeOne) {
    ArchiveFiles files = {{"text\\interface.txt", "key\ttext\n" + interfaceRows}};
    if (nodeOne != nullptr) files.emplace_back("text\\node1.txt", nodeOne);
    return files;
}

// The whole font table: two fonts and the colours the texts are drawn in.
const char* kFontTable =
    "face\tsize\tstyle\teffect\n"
    "DejaVu Serif\t11\tnormal\tshadow\n"
    "DejaVu Serif\t14\tbold\tstroke\n"
    "255\t255\t255\t255\n"
    "255\t0\t0\t0\n";

// The text archive of the fixture with this "text\font.txt".
void WriteFontTable(const std::string& bytes) {
    ArchiveFiles files = TextFiles();
    files.emplace_back("text\\font.txt", bytes);
    WriteArchive("text", files);
}

std::string Garbage(size_t size) {
    std::mt19937 random(27);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// An archive of `files` whose directory places the last one past its end.
std::string LastFilePastTheEnd(const ArchiveFiles& files) {
    std::vector<RawEntry> entries = PackedEntries(files);
    entries.back().offset = 1u << 20;
    std::string data;
    for (size_t i = 0; i + 1 < files.size(); ++i) data += Pad32(files[i].second);
    return RawArchive(static_cast<uint32_t>(files.size()), entries, data);
}

// Activates the game, then runs frames 16 ms apart, counting them, and
// closes the window after `frames` of them.
std::function<void(int)> ClosedAfter(fake::FakeHost& host, int frames, int* counted) {
    return [&host, frames, counted](int) {
        if (!gActive) {
            host.Post(platform::Msg::ActivateApp, 1);
            return;
        }
        host.now += 16;
        if (++*counted == frames) host.Post(platform::Msg::Close);
    };
}

// Every file and folder below the user-data folder, with its bytes and its
// inode: a save is written to a new file renamed into place, so even a save
// of the same bytes shows.
struct UserFile {
    std::string bytes;
    ino_t inode = 0;
    bool operator==(const UserFile&) const = default;
};

std::map<std::string, UserFile> UserFiles(const TempDir& dir) {
    std::map<std::string, UserFile> files;
    const std::filesystem::path root = dir.path() / "userdata";
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat st {};
        ::stat(entry.path().c_str(), &st);
        files[std::filesystem::relative(entry.path(), root).string()] = {
            entry.is_regular_file() ? ReadWholeFile(entry.path()) : std::string(), st.st_ino};
    }
    return files;
}

class ContentTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        useRecorders = false;
        WriteArchive("text", TextFiles());
        WriteScenes();
        WriteOptions(kTitle, Options(0));
        ProfileRecord ann{};
        std::strcpy(ann.name, "Ann");
        content.Write(SlotFile(0), std::string(reinterpret_cast<const char*>(&ann), sizeof ann));
    }
    void TearDown() override {
        platform::ClearReadFaults();
        ShellTest::TearDown();
    }
    static std::string SlotFile(int slot) {
        return "userdata/Corvalde Entertainment/Velmora Test/slot" + std::to_string(slot) + ".vlm";
    }

    // Runs the game for at most `frames` frames.
    int Run(int frames) {
        frameScript = ClosedAfter(host, frames, &framesRun);
        ::testing::internal::CaptureStderr();
        const int status = WinMain();
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }

    int framesRun = 0;
    std::string err;
    // Sounds are played, so a missing sound is met.
    platform::FakeAudio audio;
    platform::ScopedServices withAudio{platform::InstalledServicesWith(&audio)};
};

struct DamagedContentCase {
    const char* name;
    // Damages the content (the working directory) the fixture made whole.
    std::function<void(const TempDir&)> arrange;
    // What the player is told, on the box and on standard error.
    std::vector<std::string> named;
};

void PrintTo(const DamagedContentCase& c, std::ostream* os) { *os << c.name; }

class DamagedContent : public ContentTest, public ::testing::WithParamInterface<DamagedContentCase> {};

TEST_P(DamagedContent, EndsWithABoxNamingTheFileAFailureStatusAndTheSavesAsTheyWere) {
    const DamagedContentCase& c = GetParam();
    c.arrange(content);
    const auto savesBefore = UserFiles(content);

    // A game that goes on is closed after a while, so a miss shows as a zero
    // status rather than a hang.
    const int status = Run(300);

    EXPECT_EQ(status, 1);
    EXPECT_LT(framesRun, 300) << "the game stopped at once";
    ASSERT_EQ(host.boxes.size(), 1u);
    // The box breaks its lines at blanks only.
    std::string box = host.boxes[0].text;
    std::replace(box.begin(), box.end(), '\n', ' ');
    EXPECT_EQ(box.rfind("The game cannot go on: ", 0), 0u) << box;
    EXPECT_NE(err.find("velmora: " + box + "\n"), std::string::npos) << "the same line on standard error:\n" << err;
    for (const std::string& what : c.named) EXPECT_NE(box.find(what), std::string::npos) << box;
    EXPECT_EQ(UserFiles(content), savesBefore) << "no save file is written, moved or made";
    EXPECT_EQ(gLoader, nullptr) << "the game shut down";
    EXPECT_FALSE(host.HasWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, DamagedContent,
    ::testing::Values(
        // The archives the start needs.
        DamagedContentCase{"NoTextArchive", [](const TempDir& dir) { std::filesystem::remove(dir.path() / "data/text.dat"); },
                           {"its title", "data/text.dat is missing"}},
        DamagedContentCase{"GarbageTextArchive", [](const TempDir& dir) { dir.Write("data/text.dat", Garbage(4096)); },
                           {"its title", "data/text.dat is damaged (its directory claims"}},
        DamagedContentCase{"UnreadableTextArchive",
                           [](const TempDir&) { platform::FailContentOpens("data/text.dat", EACCES); },
                           {"its title", "data/text.dat cannot be opened (Permission denied)"}},
        DamagedContentCase{"NoInterfaceArchive",
                           [](const TempDir& dir) { std::filesystem::remove(dir.path() / "data/interface.dat"); },
                           {"boxes and bar", "data/interface.dat is missing."}},
        DamagedContentCase{"GarbageInterfaceArchive",
                           [](const TempDir& dir) { dir.Write("data/interface.dat", Garbage(4096)); },
                           {"boxes and bar", "data/interface.dat is damaged (its directory claims"}},
        DamagedContentCase{"UnreadableInterfaceArchive",
                           [](const TempDir&) { platform::FailContentOpens("data/interface.dat", EACCES); },
                           {"boxes and bar", "data/interface.dat cannot be opened (Permission denied)"}},
        DamagedContentCase{"ZeroedInterfaceArchive",
                           [](const TempDir& dir) { dir.Write("data/interface.dat", std::string(4096, '\0')); },
                           {"boxes and bar", "data/interface.dat holds no files"}},
        DamagedContentCase{"EmptyInterfaceArchive", [](const TempDir& dir) { dir.Write("data/interface.dat", ""); },
                           {"boxes and bar", "data/interface.dat is empty"}},
        DamagedContentCase{"InterfaceArchiveIsAFolder",
                           [](const TempDir& dir) {
                               std::filesystem::remove(dir.path() / "data/interface.dat");
                               dir.MakeFolder("data/interface.dat");
                           },
                           {"data/interface.dat is a folder, not a file"}},
        DamagedContentCase{"InterfaceArchiveCutInItsDirectory",
                           [](const TempDir& dir) {
                               dir.Write("data/interface.dat", dir.Read("data/interface.dat").substr(0, 1000));
                           },
                           {"data/interface.dat is damaged (its directory of 31 files runs past the end of the file)"}},
        DamagedContentCase{"InterfaceArchiveCutAfterItsDirectory",
                           [](const TempDir& dir) {
                               // Two pictures of 96 stored bytes each are left.
                               dir.Write("data/interface.dat",
                                         dir.Read("data/interface.dat").substr(0, kArchiveHeaderSize + 31 * 288 + 192));
                           },
                           {"is not in data/interface.dat, which is damaged (its directory places 29 of its 31 files "
                            "past the end of the file); 28 more of their pictures cannot be read either"}},
        DamagedContentCase{"NoScenesArchive",
                           [](const TempDir& dir) { std::filesystem::remove(dir.path() / "data/scenes.dat"); },
                           {"the scene \"splash_screen\"", "data/scenes.dat is missing"}},
        DamagedContentCase{"GarbageScenesArchive",
                           [](const TempDir& dir) { dir.Write("data/scenes.dat", Garbage(4096)); },
                           {"the scene \"splash_screen\"", "data/scenes.dat is damaged (its directory claims"}},
        DamagedContentCase{"UnreadableScenesArchive",
                           [](const TempDir&) { platform::FailContentOpens("data/scenes.dat", EACCES); },
                           {"the scene \"splash_screen\"", "data/scenes.dat cannot be opened (Permission denied)"}},
        DamagedContentCase{"ScenesArchiveWithALyingCount",
                           [](const TempDir& dir) {
                               // A directory that runs past the end of the file.
                               dir.Write("data/scenes.dat", std::string("\x10\x00\x00\x00", 4) + std::string(60, 'x'));
                           },
                           {"the scene \"splash_screen\"",
                            "data/scenes.dat is damaged (its directory of 16 files runs past the end of the file)"}},
        // The pictures the boxes and the bar need.
        DamagedContentCase{"ANeededPictureMissing",
                           [](const TempDir&) { WriteInterfacePictures({"interface\\name_box.png"}); },
                           {"as interface\\name_box.png is not in data/interface.dat."}},
        DamagedContentCase{"ANeededPictureDamaged",
                           [](const TempDir&) {
                               ArchiveFiles files;
                               for (const char* path : NeededInterfacePictures()) files.emplace_back(path, FakePicture());
                               files[0].second = Garbage(100);
                               WriteArchive("interface", files);
                           },
                           {"as interface\\ui_top.png is not a picture the game can read."}},
        // The first of several, in the list's order, whichever is decoded first.
        DamagedContentCase{"NeededPicturesDamagedAndMissing",
                           [](const TempDir&) {
                               ArchiveFiles files;
                               for (const char* path : NeededInterfacePictures()) files.emplace_back(path, FakePicture());
                               files[20].second = Garbage(100);
                               files[5].second = Garbage(100);
                               files.erase(files.begin() + 12);
                               files.back().second = Garbage(100);
                               WriteArchive("interface", files);
                           },
                           {"as interface\\uibutton_hint.png is not a picture the game can read; 3 more of their "
                            "pictures cannot be read either."}},
        // The fonts and colours every text is drawn with.
        DamagedContentCase{"GarbageFontTable", [](const TempDir&) { WriteFontTable(Garbage(4096)); },
                           {"its texts cannot be shown", "text\\font.txt is damaged (byte "}},
        DamagedContentCase{"AFontTableWithAZeroByte",
                           [](const TempDir&) {
                               // In place of the first font's face; zero bytes after the text are an
                               // archive's padding.
                               std::string table = kFontTable;
                               table[23] = '\0';
                               WriteFontTable(table + std::string(8, '\0'));
                           },
                           {"text\\font.txt is damaged (byte 23 is 0x00, which no text holds)"}},
        DamagedContentCase{"TheTextTableInPlaceOfTheFontTable",
                           [](const TempDir&) { WriteFontTable(std::string("key\ttext\n") + kTitleRows); },
                           {"its texts cannot be shown", "text\\font.txt is damaged (it has no colour row)"}},
        DamagedContentCase{"AFontTableOfColoursOnly",
                           [](const TempDir&) { WriteFontTable("face\tsize\tstyle\teffect\n255\t0\t0\t0\n"); },
                           {"text\\font.txt is damaged (it has no font row)"}},
        // Worded by the game's own row, as every box of the game.
        DamagedContentCase{"AFontTableDamagedInTheGamesOwnWords",
                           [](const TempDir&) {
                               ArchiveFiles files = TextFiles(std::string(kTitleRows) +
                                                              "textscannotshow\tThe game cannot go on: no letters, %s (%s).\n");
                               files.emplace_back("text\\font.txt", "face\tsize\tstyle\teffect\n");
                               WriteArchive("text", files);
                           },
                           {"The game cannot go on: no letters, text\\font.txt (it has no font row)."}},
        DamagedContentCase{"AFontTableCutAtItsHeader",
                           [](const TempDir&) { WriteFontTable("face\tsize\tstyle\teffect\n"); },
                           {"text\\font.txt is damaged (it has no font row)"}},
        // The title, which names the save folder.
        DamagedContentCase{"NoTitleRow",
                           [](const TempDir&) { WriteArchive("text", TextFiles("welcome\tHello\n")); },
                           {"its title, which names its save folder", "text\\interface.txt has no \"title\" row"}},
        DamagedContentCase{"EmptyTitle", [](const TempDir&) { WriteArchive("text", TextFiles("title\n")); },
                           {"the \"title\" row of text\\interface.txt has no text"}},
        DamagedContentCase{"NoInterfaceText",
                           [](const TempDir&) {
                               WriteArchive("text", {{"text\\node1.txt", kNodeOne}});
                           },
                           {"its title", "text\\interface.txt is not in data/text.dat"}},
        // The node file of the node being started.
        DamagedContentCase{"NoNodeFile", [](const TempDir&) { WriteArchive("text", TextFiles(kTitleRows, nullptr)); },
                           {"node 1 cannot start", "text\\node1.txt is not in data/text.dat"}},
        DamagedContentCase{"GarbageNodeFile",
                           [](const TempDir&) {
                               WriteArchive("text", TextFiles(kTitleRows, "\x7f\x45\x4c\x46\x02\x01\x01"));
                           },
                           {"node 1 cannot start",
                            "text\\node1.txt is damaged (it names no section)"}},
        DamagedContentCase{"ABlankRowWhereTheEventsStart",
                           [](const TempDir&) {
                               WriteArchive("text", TextFiles(kTitleRows, "tags\nseen\n\nstart\twait 0.05\n"
                                                                          "events\nstart\twait 0.05\n"));
                           },
                           {"text\\node1.txt is damaged (its rows end at the blank line 3, "
                            "above sections it never reads)"}},
        DamagedContentCase{"NodeFilePastTheEndOfItsArchive",
                           [](const TempDir& dir) { dir.Write("data/text.dat", LastFilePastTheEnd(TextFiles())); },
                           {"node 1 cannot start",
                            "text\\node1.txt is not in data/text.dat, which is damaged (its directory places 1 of "
                            "its 2 files past the end of the file)"}},
        // A scene a script switches to.
        DamagedContentCase{"MissingStartUpScene",
                           [](const TempDir&) {
                               WriteArchive("scenes", {{"scenes\\hall\\hall_main.vlm",
                                                        SceneFile("scenes\\hall\\hall_main.vlm")}});
                           },
                           {"the scene \"splash_screen\"",
                            "scenes\\splash\\splash_screen.vlm is not in data/scenes.dat"}},
        DamagedContentCase{"DamagedStartUpScene",
                           [](const TempDir&) {
                               const std::string whole = SceneFile("scenes\\splash\\splash_screen.vlm");
                               WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm",
                                                        whole.substr(0, whole.size() / 2)}});
                           },
                           {"the scene \"splash_screen\"", "scenes\\splash\\splash_screen.vlm is damaged"}},
        DamagedContentCase{"MissingHall",
                           [](const TempDir&) {
                               WriteArchive("scenes", {{"scenes\\splash\\splash_screen.vlm",
                                                        SceneFile("scenes\\splash\\splash_screen.vlm",
                                                                  "scene hall_main")}});
                           },
                           {"the scene \"hall_main\"", "scenes\\hall\\hall_main.vlm is not in data/scenes.dat"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A player's save meets content that is whole or damaged in one place; the
// start-up scene checks the players and continues the current one. Where
// the game cannot go on, every save is left byte for byte; a place that an
// intact install lacks moves only the place.
const char* kNodeTwo = "events\nstart\tfade out, scene node2_hall, fade in\ntags\nseen\n";
const char* kContinued = "action profiles, node";

ArchiveFiles SavedGameText(const char* nodeTwoName = "text\\node2.txt", const char* nodeTwo = kNodeTwo) {
    ArchiveFiles files = TextFiles();
    files.emplace_back(nodeTwoName, nodeTwo);
    return files;
}

// The cellar, where Ada saved, comes last, so a damaged directory can place
// it past the end.
ArchiveFiles SavedGameScenes(bool withCellar = true) {
    ArchiveFiles files = {
        {"scenes\\splash\\splash_screen.vlm", SceneFile("scenes\\splash\\splash_screen.vlm", kContinued, "mainmenu")},
        {"scenes\\node2\\node2_hall.vlm", SceneFile("scenes\\node2\\node2_hall.vlm")}};
    if (withCellar) files.emplace_back("scenes\\node2\\node2_cellar.vlm", SceneFile("scenes\\node2\\node2_cellar.vlm"));
    return files;
}

ProfileRecord Player(const char* name, const char* place) {
    ProfileRecord record{};
    std::strcpy(record.name, name);
    std::strncpy(record.lastLocation, place, sizeof record.lastLocation - 1);
    for (int i = 0; i < 64; ++i) record.tags[i] = uint8_t(i + 1);
    record.convFlags[3] = 1;
    record.itemStates[2] = 2;
    record.node = 2;
    record.counterA = 4;
    record.counterB = 7;
    record.tutorialsSkipped = 1;
    record.hintCharge = 21;
    record.skipCharge = 42;
    return record;
}

std::string Bytes(const ProfileRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

struct SavedGameCase {
    const char* name;
    std::function<void(const TempDir&)> arrange;
    std::string slotZero;  // the current player's save
    // The game cannot go on: status 1 and every save as it was.
    bool stops;
    // The one message box's text (on one line) and caption; empty for none.
    std::string told, caption;
    // When it goes on: whose progress slot 0 holds afterwards, and where.
    const char* player;
    const char* placeAfter;
};

void PrintTo(const SavedGameCase& c, std::ostream* os) { *os << c.name; }

class SavedGames : public ContentTest, public ::testing::WithParamInterface<SavedGameCase> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        WriteArchive("text", SavedGameText());
        WriteArchive("scenes", SavedGameScenes());
    }
    ScopedEnv debugLog{"VELMORA_DEBUG_LOG"};
};

TEST_P(SavedGames, KeepEveryPlayersProgress) {
    const SavedGameCase& c = GetParam();
    content.Write(SlotFile(0), c.slotZero);
    const ProfileRecord bob = Player("Bob", "node2_hall");
    content.Write(SlotFile(1), Bytes(bob));
    c.arrange(content);
    debugLog.Set("1");
    const auto before = UserFiles(content);

    const int status = Run(300);

    ASSERT_EQ(host.boxes.size(), c.told.empty() ? 0u : 1u);
    if (!c.told.empty()) {
        EXPECT_EQ(MessageOneLine(host.boxes[0].text), c.told);
        EXPECT_EQ(host.boxes[0].caption, c.caption);
        EXPECT_NE(err.find("velmora: " + c.told + "\n"), std::string::npos) << "the same line on standard error";
    }
    if (c.stops) {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(UserFiles(content), before) << "no save file is written, moved or made";
        return;
    }
    EXPECT_EQ(status, 0);
    EXPECT_GE(framesRun, 300);
    const std::string slot = content.Read(SlotFile(0));
    ASSERT_EQ(slot.size(), sizeof(ProfileRecord));
    const ProfileRecord& after = *reinterpret_cast<const ProfileRecord*>(slot.data());
    const ProfileRecord saved = Player(c.player, "");
    EXPECT_STREQ(after.name, c.player);
    EXPECT_STREQ(after.lastLocation, c.placeAfter);
    EXPECT_EQ(std::memcmp(after.tags, saved.tags, sizeof saved.tags), 0) << "the tags stay";
    EXPECT_EQ(std::memcmp(after.convFlags, saved.convFlags, sizeof saved.convFlags), 0);
    EXPECT_EQ(std::memcmp(after.itemStates, saved.itemStates, sizeof saved.itemStates), 0);
    EXPECT_EQ(after.node, 2);
    EXPECT_EQ(after.counterA, 4);
    EXPECT_EQ(after.counterB, 7);
    EXPECT_EQ(after.tutorialsSkipped, 1);
    // Charges fill while the player plays.
    EXPECT_GE(after.hintCharge, 21);
    EXPECT_GE(after.skipCharge, 42);
    if (std::string(c.player) == "Ada") {
        EXPECT_EQ(content.Read(SlotFile(1)), Bytes(bob)) << "a player not played is not written";
    } else {
        // A damaged slot is removed, with the notice, and Bob closes up to it.
        EXPECT_FALSE(std::filesystem::exists(content.path() / SlotFile(1)));
        EXPECT_NE(err.find("SpawnNextEvent: buttonbox 4 corrupt2"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, SavedGames,
    ::testing::Values(
        SavedGameCase{"AllWell", [](const TempDir&) {}, Bytes(Player("Ada", "node2_cellar")), false, "", "", "Ada",
                      "node2_cellar"},
        // One byte of the node file's directory entry changed.
        SavedGameCase{"NodeFileMissing",
                      [](const TempDir&) { WriteArchive("text", SavedGameText("text\\node9.txt")); },
                      Bytes(Player("Ada", "node2_cellar")), true,
                      "The game cannot go on: node 2 cannot start, as text\\node2.txt is not in data/text.dat.",
                      "Error", "", ""},
        SavedGameCase{"NodeFileDamaged",
                      [](const TempDir&) {
                          WriteArchive("text", SavedGameText("text\\node2.txt", "\x7f\x45\x4c\x46\x02\x01\x01"));
                      },
                      Bytes(Player("Ada", "node2_cellar")), true,
                      "The game cannot go on: node 2 cannot start, as text\\node2.txt is damaged (it names no "
                      "section).",
                      "Error", "", ""},
        SavedGameCase{"NodeFilePastTheEnd",
                      [](const TempDir& dir) { dir.Write("data/text.dat", LastFilePastTheEnd(SavedGameText())); },
                      Bytes(Player("Ada", "node2_cellar")), true,
                      "The game cannot go on: node 2 cannot start, as text\\node2.txt is not in data/text.dat, which "
                      "is damaged (its directory places 1 of its 3 files past the end of the file).",
                      "Error", "", ""},
        SavedGameCase{"SceneEntryPastTheEnd",
                      [](const TempDir& dir) { dir.Write("data/scenes.dat", LastFilePastTheEnd(SavedGameScenes())); },
                      Bytes(Player("Ada", "node2_cellar")), true,
                      "The game cannot go on: the scene \"node2_cellar\" cannot be shown, as "
                      "scenes\\node2\\node2_cellar.vlm is not in data/scenes.dat, which is damaged (its directory "
                      "places 1 of its 3 files past the end of the file).",
                      "Error", "", ""},
        SavedGameCase{"SceneGone", [](const TempDir&) { WriteArchive("scenes", SavedGameScenes(false)); },
                      Bytes(Player("Ada", "node2_cellar")), false,
                      "Ada's saved place (the scene \"node2_cellar\") is not in this game; Ada goes on at the start "
                      "of node 2.",
                      "Notice", "Ada", "node2_hall"},
        SavedGameCase{"ZeroFilledSlot", [](const TempDir&) {}, std::string(sizeof(ProfileRecord), '\0'), false, "",
                      "", "Bob", "node2_hall"},
        SavedGameCase{"NamelessSave", [](const TempDir&) {}, Bytes(Player("", "node2_cellar")), false, "", "", "Bob", "node2_hall"}),
    [](const auto& p) { return std::string(p.param.name); });

// Sounds and the pictures that only decorate (the fixture's interface
// archive holds none of them: no highlight, no loading screen, no meter)
// are not needed: the game plays on and saves.
struct GoesOnCase {
    const char* name;
    std::function<void(const TempDir&)> arrange;
};

void PrintTo(const GoesOnCase& c, std::ostream* os) { *os << c.name; }

class ContentTheGameGoesOnWithout : public ContentTest, public ::testing::WithParamInterface<GoesOnCase> {};

TEST_P(ContentTheGameGoesOnWithout, PlaysOnAndSaves) {
    GetParam().arrange(content);
    const auto savesBefore = UserFiles(content);
    ASSERT_EQ(savesBefore.count("Corvalde Entertainment/Velmora Test/slot0.vlm"), 1u);

    EXPECT_EQ(Run(300), 0);

    EXPECT_TRUE(host.boxes.empty()) << host.boxes[0].text;
    EXPECT_GE(framesRun, 300) << "the game ran until it was closed";
    // Node 1 started, and the profile was saved with it.
    const std::string slot = content.Read(SlotFile(0));
    ASSERT_EQ(slot.size(), sizeof(ProfileRecord));
    EXPECT_EQ(reinterpret_cast<const ProfileRecord*>(slot.data())->node, 1);
    EXPECT_NE(UserFiles(content).at("Corvalde Entertainment/Velmora Test/slot0.vlm").inode,
              savesBefore.at("Corvalde Entertainment/Velmora Test/slot0.vlm").inode);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ContentTheGameGoesOnWithout,
    ::testing::Values(GoesOnCase{"AllItNeeds", [](const TempDir&) {}},
                      GoesOnCase{"AWholeFontTable", [](const TempDir&) { WriteFontTable(kFontTable); }},
                      GoesOnCase{"AFontTableAndZeroBytesAfterIt",
                                 [](const TempDir&) { WriteFontTable(kFontTable + std::string(64, '\0')); }},
                      GoesOnCase{"AFontTableWithWindowsLineEnds",
                                 [](const TempDir&) {
                                     std::string table;
                                     for (const char c : std::string(kFontTable)) {
                                         if (c == '\n') table += '\r';
                                         table += c;
                                     }
                                     WriteFontTable(table);
                                 }},
                      GoesOnCase{"NoSoundsArchive",
                                 [](const TempDir& dir) { std::filesystem::remove(dir.path() / "data/sounds.dat"); }},
                      GoesOnCase{"GarbageSoundsArchive",
                                 [](const TempDir& dir) { dir.Write("data/sounds.dat", Garbage(4096)); }},
                      GoesOnCase{"UnreadableSoundsArchive",
                                 [](const TempDir&) { platform::FailContentOpens("data/sounds.dat", EACCES); }},
                      GoesOnCase{"NeededPicturesAsLooseFiles",
                                 [](const TempDir& dir) {
                                     // Pictures may lie beside the archives.
                                     std::filesystem::remove(dir.path() / "data/interface.dat");
                                     for (std::string path : NeededInterfacePictures()) {
                                         std::replace(path.begin(), path.end(), '\\', '/');
                                         dir.Write(path, FakePicture());
                                     }
                                 }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
