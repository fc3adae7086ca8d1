#include "runtime/game_state.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/player_message.h"
#include "fake/fake_host.h"
#include "game_state_fixture.h"
#include "platform/testing/scoped_services.h"
#include "support/scoped_env.h"

namespace platform {
void PrintTo(WriteStep step, std::ostream* os) { *os << "step " << static_cast<int>(step); }
}  // namespace platform

namespace {

const std::string kDefaultOptionBytes = std::string("\x00\x05\x07\x01\x05\x01", 6) + std::string(26, '\0');

std::string OptionsBytes(const OptionsRecord& o) { return std::string(reinterpret_cast<const char*>(&o), sizeof o); }

// A valid profile, laid out byte by byte as the file holds it.
std::string GoldenProfileBytes() {
    std::string b(166, '\0');
    std::memcpy(&b[0], "Morgan", 6);
    std::memcpy(&b[32], "dock_02", 7);
    for (int i = 0; i < 64; ++i) b[48 + static_cast<size_t>(i)] = static_cast<char>(i * 4);
    b[112] = 1;
    b[112 + 31] = 1;
    b[144] = 1;
    b[145] = 2;
    b[159] = 5;
    b[160] = 7;    // node
    b[161] = 3;    // counter A
    b[162] = 25;   // counter B
    b[163] = 1;    // tutorials skipped
    b[164] = 12;   // hint charge
    b[165] = 59;   // skip charge
    return b;
}

TEST_F(GameStateTest, DefaultsAndGlobal) {
    EXPECT_EQ(gGameState, state.get());
    EXPECT_EQ(OptionsBytes(state->options), kDefaultOptionBytes);
    for (const ProfileRecord& p : state->profiles)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p), sizeof p), std::string(166, '\0'));
    state.reset();
    EXPECT_EQ(gGameState, nullptr);
}

TEST_F(GameStateTest, OptionsGoldenBytes) {
    state->LoadOptions();
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "a first start makes the save folder";
    EXPECT_FALSE(std::filesystem::exists(OptionsPath())) << "and writes nothing";
    state->options = OptionsRecord{3, 11, 0, 0, 9, 1, {}};
    state->SaveOptions();
    EXPECT_EQ(ReadFile(OptionsPath()), std::string("\x03\x0b\x00\x00\x09\x01", 6) + std::string(26, '\0'));

    CGameState other(kTitle);
    other.LoadOptions();
    EXPECT_EQ(OptionsBytes(other.options), OptionsBytes(state->options));
}

TEST_F(GameStateTest, ProfileGoldenBytes) {
    interface = std::make_unique<CInterface>();
    state->LoadOptions();
    state->options.currentProfile = 2;
    ProfileRecord& p = state->CurrentProfile();
    std::memcpy(p.name, "Morgan", 6);
    state->SetLastLocation("dock_02");
    for (int i = 0; i < 64; ++i) state->SetTagValue(i, i * 4);
    state->SetConvStatus(0, 1);
    state->SetConvStatus(31, 1);
    state->SetItemState(0, 1);
    state->SetItemState(1, 2);
    state->SetItemState(15, 5);
    state->SetNode(7);
    p.counterA = 3;
    p.counterB = 25;
    state->SetTutorialsSkipped(1);
    interface->hintCharge = 12.7f;
    interface->skipCharge = 59.99f;
    state->SaveProfile();
    EXPECT_EQ(ReadFile(SlotPath(2)), GoldenProfileBytes());

    // Read back: the charges go to the interface.
    CGameState other(kTitle);
    other.options.currentProfile = 2;
    interface->hintCharge = interface->skipCharge = 0;
    EXPECT_EQ(other.LoadProfile(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&other.CurrentProfile()), 166), GoldenProfileBytes());
    EXPECT_FLOAT_EQ(interface->hintCharge, 12.0f);
    EXPECT_FLOAT_EQ(interface->skipCharge, 59.0f);
    EXPECT_EQ(other.GetTagValue(63), 252);
    EXPECT_EQ(other.GetNode(), 7);
}

struct OptionsCase {
    const char* name;
    std::string bytes;
    bool defaults;  // loads as the defaults, else as written
};
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

std::string Options(std::initializer_list<std::pair<int, int>> changes, size_t size = 32) {
    std::string b = std::string("\x01\x04\x03\x00\x06\x00", 6) + std::string(26, '\0');
    for (auto [at, value] : changes) b[static_cast<size_t>(at)] = static_cast<char>(value);
    b.resize(size, '\0');
    return b;
}

class OptionsValidationTest : public GameStateTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OptionsValidationTest, Loads) {
    const OptionsCase& c = GetParam();
    WriteFile(OptionsPath(), c.bytes);
    state->LoadOptions();
    EXPECT_EQ(OptionsBytes(state->options), c.defaults ? kDefaultOptionBytes : c.bytes.substr(0, 32));
    EXPECT_FALSE(state->OptionsInvalid());
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsValidationTest,
                         ::testing::Values(OptionsCase{"Valid", Options({}), false},
                                           OptionsCase{"ThirtyOneBytes", Options({}, 31), true},
                                           OptionsCase{"Empty", Options({}, 0), true},
                                           OptionsCase{"LongerFileReadsFirst32", Options({}, 40), false},
                                           OptionsCase{"ReservedByteSet", Options({{6, 1}}), true},
                                           OptionsCase{"LastReservedByteSet", Options({{31, 1}}), true},
                                           OptionsCase{"MusicVolume12", Options({{1, 12}}), true},
                                           OptionsCase{"MusicVolume11", Options({{1, 11}}), false},
                                           OptionsCase{"EffectsVolume12", Options({{2, 12}}), true},
                                           OptionsCase{"EffectsVolume11", Options({{2, 11}}), false},
                                           OptionsCase{"Gamma12", Options({{4, 12}}), true},
                                           OptionsCase{"Gamma11", Options({{4, 11}}), false},
                                           OptionsCase{"Profile5", Options({{0, 5}}), true},
                                           OptionsCase{"Profile4", Options({{0, 4}}), false},
                                           OptionsCase{"Fullscreen2", Options({{3, 2}}), true},
                                           OptionsCase{"Cursor2", Options({{5, 2}}), true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ProfileCase {
    const char* name;
    std::string bytes;
    int16_t result;
};
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

std::string Profile(std::initializer_list<std::pair<int, int>> changes, size_t size = 166) {
    std::string b = GoldenProfileBytes();
    for (auto [at, value] : changes) b[static_cast<size_t>(at)] = static_cast<char>(value);
    b.resize(size, '\0');
    return b;
}

class ProfileValidationTest : public GameStateTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileValidationTest, Loads) {
    const ProfileCase& c = GetParam();
    state->options.currentProfile = 1;
    std::memcpy(state->CurrentProfile().name, "Before", 6);
    WriteFile(SlotPath(1), c.bytes);
    EXPECT_EQ(state->LoadProfile(), c.result);
    const std::string now(reinterpret_cast<const char*>(&state->CurrentProfile()), 166);
    EXPECT_EQ(now, c.result == 0 ? c.bytes.substr(0, 166) : std::string(166, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileValidationTest,
                         ::testing::Values(ProfileCase{"Valid", Profile({}), 0},
                                           ProfileCase{"Node20", Profile({{160, 20}}), 0},
                                           ProfileCase{"Node21", Profile({{160, 21}}), 2},
                                           ProfileCase{"CounterA25", Profile({{161, 25}}), 0},
                                           ProfileCase{"CounterA26", Profile({{161, 26}}), 2},
                                           ProfileCase{"CounterB26", Profile({{162, 26}}), 2},
                                           ProfileCase{"ItemState5", Profile({{150, 5}}), 0},
                                           ProfileCase{"ItemState6", Profile({{150, 6}}), 2},
                                           ProfileCase{"ConvFlag2", Profile({{120, 2}}), 2},
                                           ProfileCase{"Tutorials2", Profile({{163, 2}}), 2},
                                           ProfileCase{"Tag255", Profile({{60, 255}}), 0},
                                           ProfileCase{"Hint200", Profile({{164, 200}}), 0},
                                           ProfileCase{"Skip255", Profile({{165, 255}}), 0},
                                           ProfileCase{"LocationWithoutTerminator",
                                                       Profile({{32, 'a'}, {39, 'b'}, {40, 'c'}, {41, 'd'},
                                                                {42, 'e'}, {43, 'f'}, {44, 'g'}, {45, 'h'},
                                                                {46, 'i'}, {47, 'j'}}),
                                                       0},
                                           ProfileCase{"ShortFile", Profile({}, 165), 2},
                                           // A free slot has no file: a file without a name is damaged.
                                           ProfileCase{"ZeroFilled", std::string(166, '\0'), 2},
                                           ProfileCase{"EmptyName", Profile({{0, 0}}), 2},
                                           ProfileCase{"EmptyFile", Profile({}, 0), 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameStateTest, MissingSaveFileLeavesRecord) {
    state->options.currentProfile = 4;
    std::memcpy(state->CurrentProfile().name, "Kept", 4);
    EXPECT_EQ(state->LoadProfile(), kProfileMissing);
    EXPECT_EQ(state->ProfileName(4), "Kept");
    EXPECT_FALSE(state->ProfileHeld(4));
}

// Bytes the profile reader cannot get at although the file opens: reading
// the process's own memory at address 0 fails with EIO.
bool MakeUnreadable(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::create_symlink("/proc/self/mem", path, ec);
    return !ec && std::filesystem::is_regular_file(path);
}

TEST_F(GameStateTest, LongerProfileLoadsItsFirstRecord) {
    state->options.currentProfile = 3;
    std::string bytes = GoldenProfileBytes() + std::string(200 - 166, 'x');
    WriteFile(SlotPath(3), bytes);
    EXPECT_EQ(state->LoadProfile(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&state->CurrentProfile()), 166), GoldenProfileBytes());
}

TEST_F(GameStateTest, UnreadableOptionsGiveTheDefaults) {
    if (!MakeUnreadable(OptionsPath())) GTEST_SKIP() << "no /proc/self/mem";
    state->options = OptionsRecord{2, 1, 1, 0, 1, 0, {}};
    state->LoadOptions();
    EXPECT_EQ(OptionsBytes(state->options), kDefaultOptionBytes);
}

// A save file that is there but cannot be read is not an empty slot: it is
// held for the run, the player hears of it once, and nothing writes, moves
// or removes it. Read faults as root meets them too: a folder in its place,
// a disk error, and through the test seam a refused open and a failed read.
struct UnreadableCase {
    const char* name;
    // Makes slot 2 unreadable; false when this system cannot.
    std::function<bool(const std::filesystem::path& slot)> arrange;
    const char* reason;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableSaveTest : public GameStateTest, public ::testing::WithParamInterface<UnreadableCase> {
protected:
    // What is at the slot's path: a file's bytes, or "<folder>".
    std::string AtSlot() const {
        if (std::filesystem::is_directory(SlotPath(2))) return "<folder>";
        if (std::filesystem::is_symlink(SlotPath(2))) return "<link>";
        return ReadFile(SlotPath(2));
    }
    fake::FakeHost host;
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
};

TEST_P(UnreadableSaveTest, IsHeldToldOnceAndNeverWrittenMovedOrRemoved) {
    state->LoadOptions();
    if (!GetParam().arrange(SlotPath(2))) GTEST_SKIP() << "cannot make it unreadable here";
    const std::string before = AtSlot();
    state->options.currentProfile = 2;
    std::memcpy(state->CurrentProfile().name, "Before", 6);

    EXPECT_EQ(state->LoadProfile(), kProfileUnreadable);
    EXPECT_TRUE(state->ProfileHeld(2));
    EXPECT_EQ(state->ProfileName(2), "") << "no player of that slot is known";
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, MessageLines("A player file could not be read: " + MessagePath(SlotPath(2).string()) +
                                               " (" + GetParam().reason + "); it is left as it is."));
    EXPECT_EQ(state->LoadProfile(), kProfileUnreadable);
    EXPECT_EQ(host.boxes.size(), 1u) << "told once a run";

    // A new player made in that slot is not written over it...
    std::memcpy(state->CurrentProfile().name, "New", 3);
    state->SaveProfile();
    EXPECT_EQ(AtSlot(), before);
    // ...nor is the file moved, replaced or removed.
    state->options.currentProfile = 0;
    std::memcpy(state->CurrentProfile().name, "Zero", 4);
    state->SaveProfile();
    state->MoveProfile(0, 2);
    state->MoveProfile(2, 1);
    EXPECT_EQ(AtSlot(), before);
    EXPECT_EQ(state->ProfileName(0), "Zero");
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
    state->options.currentProfile = 2;
    state->DeleteProfile();
    EXPECT_EQ(AtSlot(), before);
    EXPECT_EQ(host.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnreadableSaveTest,
    ::testing::Values(
        UnreadableCase{"AFolder",
                       [](const std::filesystem::path& slot) {
                           std::filesystem::create_directories(slot / "inside");
                           return true;
                       },
                       "it is a folder"},
        UnreadableCase{"ADiskError",
                       [](const std::filesystem::path& slot) { return MakeUnreadable(slot); },
                       "Input/output error"},
        UnreadableCase{"OpenRefused",
                       [](const std::filesystem::path& slot) {
                           std::filesystem::create_directories(slot.parent_path());
                           std::ofstream(slot, std::ios::binary) << GoldenProfileBytes();
                           platform::FailReadsOf(slot.string(), platform::ReadStep::Open, EACCES);
                           return true;
                       },
                       "Permission denied"},
        UnreadableCase{"ReadFails",
                       [](const std::filesystem::path& slot) {
                           std::filesystem::create_directories(slot.parent_path());
                           std::ofstream(slot, std::ios::binary) << GoldenProfileBytes();
                           platform::FailReadsOf(slot.string(), platform::ReadStep::Read, EIO);
                           return true;
                       },
                       "Input/output error"}),
    [](const auto& p) { return std::string(p.param.name); });

// A save folder that cannot be read holds every player in it: one box names
// the folder, not one a slot, and every file stays as it was.
TEST_F(GameStateTest, AnUnreadableSaveFolderIsToldOnceByName) {
    fake::FakeHost host;
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
    state->LoadOptions();
    for (int slot : {0, 1, 3}) WriteFile(SlotPath(slot), GoldenProfileBytes());
    platform::FailReadsOf(folder.string(), platform::ReadStep::Open, EACCES);

    for (int slot = 0; slot < kProfileCount; ++slot) {
        state->options.currentProfile = uint8_t(slot);
        EXPECT_EQ(state->LoadProfile(), slot == 2 || slot == 4 ? kProfileMissing : kProfileUnreadable) << slot;
    }

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              MessageLines("The save folder " + MessagePath(folder.string()) +
                           " cannot be read (Permission denied); the players saved in it are left as they are."));
    platform::ClearReadFaults();
    for (int slot : {0, 1, 3}) EXPECT_EQ(ReadFile(SlotPath(slot)), GoldenProfileBytes());
}

// Once the fault has passed the save loads as it was, and is a slot like any.
TEST_F(GameStateTest, AHeldSlotReadsAgainOnceTheFaultHasPassed) {
    fake::FakeHost host;
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
    state->LoadOptions();
    state->options.currentProfile = 1;
    WriteFile(SlotPath(1), GoldenProfileBytes());
    platform::FailReadsOf(SlotPath(1).string(), platform::ReadStep::Open, EACCES);
    EXPECT_EQ(state->LoadProfile(), kProfileUnreadable);
    platform::ClearReadFaults();
    EXPECT_EQ(state->LoadProfile(), kProfileLoaded);
    EXPECT_FALSE(state->ProfileHeld(1));
    EXPECT_EQ(state->ProfileName(1), "Morgan");
    state->SetNode(3);
    state->SaveProfile();
    EXPECT_EQ(static_cast<uint8_t>(ReadFile(SlotPath(1))[160]), 3);
}

// Whatever index a box stored, memory and disk use the same profile.
TEST_F(GameStateTest, OutOfRangeIndexUsesTheFirstSlotOnDiskToo) {
    const std::pair<int, int> cases[] = {{0, 0}, {4, 4}, {5, 0}, {9, 0}, {255, 0}};
    for (auto [index, slot] : cases) {
        SCOPED_TRACE("index " + std::to_string(index));
        std::filesystem::remove_all(folder);
        CGameState saver(kTitle);
        saver.LoadOptions();
        saver.options.currentProfile = static_cast<uint8_t>(index);
        std::memcpy(saver.CurrentProfile().name, "Kept", 4);
        saver.SetNode(6);
        saver.SaveProfile();
        for (int i = 0; i < kProfileCount; ++i)
            EXPECT_EQ(std::filesystem::exists(SlotPath(i)), i == slot) << "save touches slot " << i;

        CGameState loader(kTitle);
        loader.options.currentProfile = static_cast<uint8_t>(index);
        EXPECT_EQ(loader.LoadProfile(), 0);
        EXPECT_EQ(loader.ProfileName(slot), "Kept");
        EXPECT_EQ(loader.GetNode(), 6);

        loader.DeleteProfile();
        EXPECT_FALSE(std::filesystem::exists(SlotPath(slot))) << "delete removes slot " << slot;
        EXPECT_EQ(loader.ProfileName(slot), "");
    }
}

TEST_F(GameStateTest, OpeningTheSaveFolderRemovesUnfinishedSaves) {
    state->LoadOptions();
    std::memcpy(state->CurrentProfile().name, "Kept", 4);
    state->SaveProfile();
    state->SaveOptions();
    const std::string leftovers[] = {"slot0.vlm.velmora-tmp-a1B2c3", "slot4.vlm.velmora-tmp-ZZZZZZ",
                                     "options.vlm.velmora-tmp-x9Y8z7"};
    // The player's own files beside the saves stay, however they are named.
    const std::string others[] = {"slot0.vlm.backup",
                                  "slot0.vlm.a1B2c3",
                                  "options.vlm.x9Y8z7",
                                  "slot0.vlm.bak",
                                  "slot0.vlm.velmora-tmp-a1B2c3d",
                                  "slot0.vlm.velmora-tmp-a1-2c3",
                                  "slot0.vlm.velmora-tmp-",
                                  "slot5.vlm.velmora-tmp-a1B2c3",
                                  "xslot0.vlm.velmora-tmp-a1B2c3",
                                  "notes.txt"};
    for (const std::string& name : leftovers) WriteFile(folder / name, "half");
    for (const std::string& name : others) WriteFile(folder / name, "mine");
    std::filesystem::create_directories(folder / "slot1.vlm.velmora-tmp-Folder");

    CGameState next(kTitle);
    next.LoadOptions();
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const std::string& name : others) EXPECT_EQ(ReadFile(folder / name), "mine") << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "slot1.vlm.velmora-tmp-Folder"));
    EXPECT_EQ(next.LoadProfile(), 0);
    EXPECT_EQ(next.ProfileName(0), "Kept");
}

// Saves killed mid-write, for real: whatever they left is gone at the next
// start, and the last whole save loads.
TEST_F(GameStateTest, SavesKilledMidWriteLeaveNothingAfterTheNextStart) {
    state->LoadOptions();
    std::memcpy(state->CurrentProfile().name, "Killed", 6);
    state->SaveProfile();
    int kills = 0;
    for (; kills < 60 && StrayFiles() == 0; ++kills) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                state->SaveProfile();
                state->SaveOptions();
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + 500 * kills));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    if (StrayFiles() == 0) GTEST_SKIP() << "no kill landed inside a save in " << kills << " tries";

    CGameState next(kTitle);
    next.LoadOptions();
    EXPECT_EQ(StrayFiles(), 0);
    EXPECT_EQ(next.LoadProfile(), 0);
    EXPECT_EQ(next.ProfileName(0), "Killed");
}

TEST_F(GameStateTest, UnnamedProfileNeverWritten) {
    interface = std::make_unique<CInterface>();
    state->LoadOptions();
    state->SetNode(3);
    interface->hintCharge = 10;
    state->SaveProfile();
    EXPECT_FALSE(std::filesystem::exists(SlotPath(0)));
    EXPECT_EQ(state->CurrentProfile().hintCharge, 0) << "nothing taken from the interface either";
}

TEST_F(GameStateTest, ChargesTruncatedToWholeSeconds) {
    interface = std::make_unique<CInterface>();
    state->LoadOptions();
    std::memcpy(state->CurrentProfile().name, "A", 1);
    const std::pair<float, uint8_t> cases[] = {{29.9f, 29}, {30.0f, 30}, {0.99f, 0}, {-3.0f, 0}, {1000.0f, 255}};
    for (auto [seconds, stored] : cases) {
        interface->hintCharge = seconds;
        interface->skipCharge = seconds;
        state->SaveProfile();
        const std::string bytes = ReadFile(SlotPath(0));
        ASSERT_EQ(bytes.size(), 166u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[164]), stored) << seconds;
        EXPECT_EQ(static_cast<uint8_t>(bytes[165]), stored) << seconds;
    }
}

TEST_F(GameStateTest, SavesWithoutInterfaceKeepCharges) {
    state->LoadOptions();
    std::memcpy(state->CurrentProfile().name, "A", 1);
    state->CurrentProfile().hintCharge = 17;
    state->SaveProfile();
    EXPECT_EQ(static_cast<uint8_t>(ReadFile(SlotPath(0))[164]), 17);
}

TEST_F(GameStateTest, MoveProfileWithoutFileMovesOnlyRecord) {
    state->LoadOptions();
    std::memcpy(state->profiles[3].name, "Three", 5);
    state->profiles[3].node = 4;
    state->MoveProfile(3, 1);
    EXPECT_EQ(state->ProfileName(1), "Three");
    EXPECT_EQ(state->profiles[1].node, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&state->profiles[3]), 166), std::string(166, '\0'));
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
    EXPECT_FALSE(std::filesystem::exists(SlotPath(3)));
}

TEST_F(GameStateTest, MoveProfileRenamesItsFile) {
    state->LoadOptions();
    state->options.currentProfile = 3;
    std::memcpy(state->CurrentProfile().name, "Three", 5);
    state->SaveProfile();
    const std::string saved = ReadFile(SlotPath(3));
    state->MoveProfile(3, 0);
    EXPECT_FALSE(std::filesystem::exists(SlotPath(3)));
    EXPECT_EQ(ReadFile(SlotPath(0)), saved);
    // Moving onto itself keeps the profile.
    state->MoveProfile(0, 0);
    EXPECT_EQ(state->ProfileName(0), "Three");
    state->MoveProfile(0, 7);
    state->MoveProfile(-1, 0);
    EXPECT_EQ(state->ProfileName(0), "Three");
}

TEST_F(GameStateTest, DeleteAndResetProfile) {
    interface = std::make_unique<CInterface>();
    state->LoadOptions();
    state->options.currentProfile = 2;
    std::memcpy(state->CurrentProfile().name, "Gone", 4);
    state->SaveProfile();
    ASSERT_TRUE(std::filesystem::exists(SlotPath(2)));
    state->DeleteProfile();
    EXPECT_FALSE(std::filesystem::exists(SlotPath(2)));
    EXPECT_EQ(state->ProfileName(2), "");
    state->DeleteProfile();  // no file: nothing to remove

    std::memcpy(state->CurrentProfile().name, "Reset", 5);
    interface->hintCharge = 20;
    interface->skipCharge = 40;
    state->ResetProfile();
    EXPECT_EQ(state->ProfileName(2), "");
    EXPECT_EQ(interface->hintCharge, 0.0f);
    EXPECT_EQ(interface->skipCharge, 0.0f);
}

TEST_F(GameStateTest, ResetNodeProgressKeepsNodeNameAndCounters) {
    ProfileRecord& p = state->CurrentProfile();
    std::string golden = GoldenProfileBytes();
    std::memcpy(&p, golden.data(), sizeof p);
    state->ResetNodeProgress();
    EXPECT_EQ(state->ProfileName(0), "Morgan");
    EXPECT_EQ(p.node, 7);
    EXPECT_EQ(p.counterA, 3);
    EXPECT_EQ(p.counterB, 25);
    EXPECT_EQ(p.tutorialsSkipped, 1);
    EXPECT_EQ(p.hintCharge, 12);
    EXPECT_EQ(p.skipCharge, 59);
    const std::string cleared(reinterpret_cast<const char*>(&p) + 32, 160 - 32);
    EXPECT_EQ(cleared, std::string(128, '\0'));
}

TEST_F(GameStateTest, AccessorsStoreLowByteAndStayInBounds) {
    state->SetTagValue(5, 300);
    EXPECT_EQ(state->GetTagValue(5), 44);
    state->SetTagValue(64, 1);
    state->SetTagValue(-1, 1);
    EXPECT_EQ(state->GetTagValue(64), 0);
    state->SetConvStatus(32, 1);
    EXPECT_EQ(state->GetConvFlag(32), 0);
    state->SetItemState(16, 1);
    EXPECT_EQ(state->GetItemState(16), 0);
    state->SetNode(257);
    EXPECT_EQ(state->GetNode(), 1);

    state->SetLastLocation("a_scene_name_longer_than_15");
    char out[64];
    state->GetLastLocation(out, sizeof out);
    EXPECT_STREQ(out, "a_scene_name_lo");
    char small[4];
    state->GetLastLocation(small, sizeof small);
    EXPECT_STREQ(small, "a_s");

    // An index set out of range by a box reaches the first profile, not past the array.
    state->options.currentProfile = 9;
    state->SetNode(3);
    EXPECT_EQ(state->profiles[0].node, 3);
}

TEST_F(GameStateTest, FullLengthNameReadBounded) {
    state->LoadOptions();
    std::memset(state->CurrentProfile().name, 'N', 32);  // no terminating zero
    state->CurrentProfile().lastLocation[0] = 'x';
    EXPECT_EQ(state->ProfileName(0), std::string(32, 'N'));
    state->SaveProfile();
    CGameState other(kTitle);
    EXPECT_EQ(other.LoadProfile(), 0);
    EXPECT_EQ(other.ProfileName(0), std::string(32, 'N'));
    EXPECT_EQ(other.ProfileName(5), "");
}

// The title becomes one folder name below the publisher's folder.
TEST_F(GameStateTest, SaveFolderFromTitle) {
    const std::pair<const char*, const char*> cases[] = {
        {"Velmora Test", "Velmora Test"}, {"a/b\\c", "abc"}, {"", "Velmora"}, {".", "Velmora"},
        {"..", "Velmora"},                {"/..", "Velmora"}, {"\\", "Velmora"}, {"...", "..."},
    };
    for (auto [title, name] : cases)
        EXPECT_EQ(CGameState(title).SaveFolder(), (root / "Corvalde Entertainment" / name).string()) << title;
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string expected =
        std::string(home != nullptr ? home : "") + "/.local/share/Corvalde Entertainment/Velmora Test";
    if (home != nullptr && home[0] != '\0') {
        EXPECT_EQ(state->SaveFolder(), expected);
        ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
        EXPECT_EQ(state->SaveFolder(), expected);
    }
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
}

TEST_F(GameStateTest, SaveWithoutFolderWritesNothing) {
    std::memcpy(state->CurrentProfile().name, "A", 1);
    state->SaveProfile();  // LoadOptions never made the folder
    state->SaveOptions();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A save that fails at any step leaves the previous file as it was.
class FailedSaveTest : public GameStateTest, public ::testing::WithParamInterface<platform::WriteStep> {};

TEST_P(FailedSaveTest, PreviousFilesStayIntactAndLoadable) {
    state->LoadOptions();
    state->options.currentProfile = 1;
    state->options.musicVolume = 9;
    state->SaveOptions();
    ProfileRecord& p = state->CurrentProfile();
    std::memcpy(p.name, "Saved", 5);
    state->SetNode(4);
    state->SaveProfile();
    const std::string options = ReadFile(OptionsPath());
    const std::string profile = ReadFile(SlotPath(1));

    state->SetNode(9);
    state->options.musicVolume = 2;
    platform::FailNthWriteStep(GetParam(), 1);
    state->SaveProfile();
    platform::FailNthWriteStep(GetParam(), 1);
    state->SaveOptions();
    platform::ClearWriteFaults();

    EXPECT_EQ(ReadFile(SlotPath(1)), profile);
    EXPECT_EQ(ReadFile(OptionsPath()), options);
    EXPECT_EQ(StrayFiles(), 0) << "no temporary file is left behind";
    CGameState other(kTitle);
    other.LoadOptions();
    EXPECT_EQ(other.options.musicVolume, 9);
    EXPECT_EQ(other.LoadProfile(), 0);
    EXPECT_EQ(other.GetNode(), 4);

    // The next save goes through.
    state->SaveProfile();
    EXPECT_EQ(other.LoadProfile(), 0);
    EXPECT_EQ(other.GetNode(), 9);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedSaveTest,
                         ::testing::Values(platform::WriteStep::Open, platform::WriteStep::Write,
                                           platform::WriteStep::Sync, platform::WriteStep::Rename),
                         [](const auto& p) {
                             switch (p.param) {
                                 case platform::WriteStep::Open: return std::string("Open");
                                 case platform::WriteStep::Write: return std::string("Write");
                                 case platform::WriteStep::Sync: return std::string("Sync");
                                 case platform::WriteStep::Rename: return std::string("Rename");
                             }
                             return std::string("Unknown");
                         });

TEST_F(GameStateTest, SaveFolderReplacedByFileFailsQuietly) {
    state->LoadOptions();
    std::memcpy(state->CurrentProfile().name, "A", 1);
    std::filesystem::remove_all(folder);
    WriteFile(folder, "not a folder");
    state->SaveProfile();
    state->SaveOptions();
    EXPECT_EQ(ReadFile(folder), "not a folder");
    EXPECT_EQ(state->LoadProfile(), 1);
}

// Saves that cannot be written: the first failure of a run tells the player,
// naming the folder; later ones only go to the log.
struct UnwritableCase {
    const char* name;
    // Breaks saving below the data home; returns the save folder the box names.
    std::function<std::filesystem::path(const std::filesystem::path& home)> arrange;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableSaves : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableSaves, TellThePlayerOnceThatProgressIsNotSaved) {
    TempDataHome home;
    const std::filesystem::path folder = GetParam().arrange(home.path());
    fake::FakeHost host;
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
    ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    CGameState state("Velmora Test");
    state.LoadOptions();
    std::memcpy(state.CurrentProfile().name, "Ann", 3);

    ::testing::internal::CaptureStderr();
    state.SaveProfile();
    state.SaveProfile();
    state.SaveOptions();
    state.SaveProfile();
    const std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("not being saved"), std::string::npos) << host.boxes[0].text;
    EXPECT_NE(host.boxes[0].text.find(folder.string()), std::string::npos) << host.boxes[0].text;
    size_t logged = 0;
    for (size_t at = err.find("Save"); at != std::string::npos; at = err.find("Save", at + 1))
        if (err.compare(at, 12, "SaveProfile:") == 0 || err.compare(at, 12, "SaveOptions:") == 0) ++logged;
    EXPECT_EQ(logged, 4u) << "every failure is logged\n" << err;
}

INSTANTIATE_TEST_SUITE_P(
    GameState, UnwritableSaves,
    ::testing::Values(
        // A regular file where a folder of the path should be: nothing can be
        // made below it, even by root.
        UnwritableCase{"FolderCannotBeMade",
                       [](const std::filesystem::path& home) {
                           std::ofstream(home / "Corvalde Entertainment") << "a file";
                           return home / "Corvalde Entertainment" / "Velmora Test";
                       }},
        UnwritableCase{"FolderIsAFile",
                       [](const std::filesystem::path& home) {
                           std::filesystem::create_directories(home / "Corvalde Entertainment");
                           std::ofstream(home / "Corvalde Entertainment" / "Velmora Test") << "a file";
                           return home / "Corvalde Entertainment" / "Velmora Test";
                       }},
        UnwritableCase{"SlotAndOptionsAreFolders",
                       [](const std::filesystem::path& home) {
                           const auto folder = home / "Corvalde Entertainment" / "Velmora Test";
                           std::filesystem::create_directories(folder / "slot0.vlm" / "inside");
                           std::filesystem::create_directories(folder / "options.vlm" / "inside");
                           return folder;
                       }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
