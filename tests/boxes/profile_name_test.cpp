// The name box and the profile box: typing a name, the first profile, new,
// selected and deleted profiles with their save files, and a name that is
// taken.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "runtime/name_box.h"
#include "runtime/user_box.h"

namespace {

using boxtest::BoxTest;
using Reports = std::vector<std::string>;

// Fixture for the name and profile boxes. MakeProfiles writes real save files through the game
// state, OpenName and OpenProfiles put a box up through the host, and SaveOf builds the bytes a
// save file should hold. Tests can therefore compare the rows on screen, the profiles in memory
// and the files on disk after each click or key.
class ProfileTest : public BoxTest {
protected:
    // Profiles 0 to n - 1 with names and save files; `current` stays current.
    void MakeProfiles(const std::vector<const char*>& names, int current) {
        for (size_t i = 0; i < names.size(); ++i) {
            // ResetProfile and SaveProfile work on the current slot, so each slot is made current
            // in turn before it is filled and written.
            state->options.currentProfile = uint8_t(i);
            state->ResetProfile();
            std::strncpy(state->CurrentProfile().name, names[i], 31);
            // Each save gets its own node, slot number plus one, so a test can tell whose record
            // ended up in which file: Cid, made in slot 2, carries node 3 wherever it moves.
            state->CurrentProfile().node = uint8_t(i + 1);
            state->SaveProfile();
        }
        // The loop leaves the last slot current; the wanted one is put back before the options are
        // written, because their first byte holds the current index.
        state->options.currentProfile = uint8_t(current);
        state->SaveOptions();
    }
    CNameBox& OpenName(int16_t type) {
        host->OpenBox(type, nullptr, false, true);
        // The cast is unchecked, so `type` must be one the host opens as a name box; the tests use
        // 7 for the first profile and 8 for a further one.
        return *static_cast<CNameBox*>(host->currentBox);
    }
    CUserBox& OpenProfiles() {
        host->OpenBox(6, nullptr, false, true);
        return *static_cast<CUserBox*>(host->currentBox);
    }
    static std::string SaveOf(const char* name, int node) {
        // The record starts zeroed, so apart from name and node each field is expected to be zero.
        // A save with a charge or a flag set does not match.
        ProfileRecord record{};
        std::strncpy(record.name, name, 31);
        record.node = uint8_t(node);
        return std::string(reinterpret_cast<const char*>(&record), sizeof record);
    }
};

TEST_F(ProfileTest, NameBoxLayout) {
    CNameBox& box = OpenName(7);
    EXPECT_EQ(box.nameRect.left, 296);
    EXPECT_EQ(box.nameRect.top, 293);
    EXPECT_EQ(box.nameRect.right - box.nameRect.left, 208);
    EXPECT_EQ(box.nameRect.bottom - box.nameRect.top, 23);
    EXPECT_EQ(box.buttonCount, 1);
    EXPECT_EQ(box.buttonRects[0].left, 350);
    EXPECT_EQ(box.buttonRects[0].top, 330);
    // The name starts empty, so the only button starts disabled; NameBoxLayout also needs a
    // disabled picture for it to show.
    EXPECT_TRUE(box.buttonDisabled[0]);
    EXPECT_NE(box.buttons[0].disabled, nullptr);
}

TEST_F(ProfileTest, TypingRules) {
    struct Case {
        const char* typed;
        const char* name;
    };
    // Font 0 is 8 pixels a character here: 26 fit the 208-pixel field.
    const Case cases[] = {
        {"  ab", "ab"},
        {"a  b", "a b"},
        {"ab  ", "ab "},
        {"Tom-7!?.", "Tom7"},
        {"ab\bc", "ac"},
        {"\b\bx", "x"},
        {"x\b\b ", ""},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWWWWWWWW"},
        {"abcdefghijklmnopqrstuvwxyz z", "abcdefghijklmnopqrstuvwxyz"},
    };
    // Leading spaces are dropped, a second space in a row is refused, and one trailing space
    // stays. Punctuation is skipped without ending the input, and backspace on an empty name does
    // nothing. In the last case 26 letters at 8 pixels fill all 208, so neither the space nor the
    // z gets in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CNameBox& box = OpenName(8);
        Type(c.typed);
        EXPECT_STREQ(box.name, c.name);
        EXPECT_EQ(box.buttonDisabled[0] != 0, c.name[0] == '\0');
        // Each case expects only its own text, so no name may carry over; a box of another type is
        // opened between two name boxes.
        host->OpenBox(4, nullptr, true, true);
    }
}

TEST_F(ProfileTest, ThirtySecondCharacterIsRefused) {
    // At 4 pixels, 31 characters take 124 of the 208 pixels, so it is the length limit that stops
    // the typing here and not the width. The 26 letters and 01234 make up the 31.
    SetFont(0, 6);  // 4 pixels a character: 31 fit easily
    CNameBox& box = OpenName(8);
    Type("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(std::strlen(box.name), 31u);
    EXPECT_STREQ(box.name, "abcdefghijklmnopqrstuvwxyz01234");
}

TEST_F(ProfileTest, EmptyNameCannotBeAcceptedAndTypeSevenIgnoresEscape) {
    CNameBox& box = OpenName(7);
    // Backspace, Enter, a click on the disabled button and Escape are tried in turn; none may
    // close the first profile's box while it has no name.
    Type(8);
    Type(13);
    ClickButton(0);
    Type(27);
    EXPECT_FALSE(host->closeRequested);
    EXPECT_TRUE(box.buttonDisabled[0]);
    // A new name's box closes with Escape.
    OpenName(8);
    Type(27);
    EXPECT_TRUE(host->closeRequested);
}

TEST_F(ProfileTest, FirstProfileIsNamedAndSaved) {
    state->options.currentProfile = 0;
    // Node 4 and a hint charge of 20 are leftovers that accepting the name must wipe: the file
    // below is expected with node 0, and the charge in the interface drops to zero.
    state->CurrentProfile().node = 4;
    ui->hintCharge = 20.0f;
    OpenName(7);
    Type("Mira");
    ClickButton(0);
    EXPECT_TRUE(host->closeRequested);
    EXPECT_EQ(ui->hintCharge, 0.0f);
    EXPECT_EQ(ReadSave("slot0.vlm"), SaveOf("Mira", 0));
    // The report comes once the box has finished closing, so the frames have to run before it is
    // checked.
    Settle();
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
}

TEST_F(ProfileTest, CaretBlinksAndSitsAfterTheName) {
    CNameBox& box = OpenName(8);
    // Two steps of 0.2 seconds turn the caret off and on again, which leaves it visible for the
    // drawing checks below.
    Frame(0.2f);
    EXPECT_EQ(box.caretVisible, 0);
    Frame(0.2f);
    EXPECT_EQ(box.caretVisible, 1);
    Type("ab");
    device.draws.Clear();
    box.Render();
    const auto calls = device.draws.TriangleCalls();
    // The caret is the last thing the box draws, so its quad is the last call and vertex 0 gives
    // its position.
    ASSERT_FALSE(calls.empty());
    // Centred (399, 294), then half of 16 pixels plus 2 to the right.
    const platform::Vertex corner = device.draws.VerticesOf(calls.back())[0];
    EXPECT_EQ(corner.x, 399.0f + 8 + 2);
    EXPECT_EQ(corner.y, 294.0f);
    Type(' ');
    device.draws.Clear();
    box.Render();
    const auto spaced = device.draws.TriangleCalls();
    // Three characters are 24 pixels wide, so half is 12; after a trailing space the caret moves 4
    // further, to 417.
    EXPECT_EQ(device.draws.VerticesOf(spaced.back())[0].x, 399.0f + 12 + 2 + 4);
}

TEST_F(ProfileTest, ButtonStatesFollowTheNumberOfProfiles) {
    struct Case {
        int profiles;
        bool newEnabled;
        bool deleteEnabled;
    };
    // New is open until all five slots are taken, and delete needs more than one profile, so that
    // a player is always left.
    const Case cases[] = {{0, true, false}, {1, true, false}, {4, true, true}, {5, false, true}};
    const char* names[] = {"Ann", "Ben", "Cid", "Dot", "Eve"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profiles);
        // MakeProfiles fills only the slots it is given; the others are cleared first so that
        // profiles of an earlier case are not counted.
        for (ProfileRecord& p : state->profiles) p = ProfileRecord{};
        MakeProfiles(std::vector<const char*>(names, names + c.profiles), 0);
        CUserBox& box = OpenProfiles();
        EXPECT_EQ(box.count, c.profiles);
        EXPECT_EQ(box.buttonDisabled[0] == 0, c.newEnabled);
        EXPECT_EQ(box.buttonDisabled[1] == 0, c.deleteEnabled);
        EXPECT_EQ(box.buttonDisabled[2], 0);
        // A disabled button does nothing.
        ClickButton(0);
        // An enabled New button opens the name box on top, so the profile box stays the current
        // one only where New is disabled.
        EXPECT_EQ(host->currentBox == &box, !c.newEnabled);
        host->OpenBox(4, nullptr, true, true);
    }
}

TEST_F(ProfileTest, LayoutAndRowClickSelectsAndLoads) {
    MakeProfiles({"Ann", "Ben", "Cid"}, 0);
    CUserBox& box = OpenProfiles();
    // The 520 x 460 picture sits at (140, 70).
    EXPECT_EQ(box.rowRects[0].left, 296);
    EXPECT_EQ(box.rowRects[0].top, 158);
    EXPECT_EQ(box.rowRects[4].bottom, 409);
    EXPECT_EQ(box.buttonRects[0].left, 265);
    EXPECT_EQ(box.buttonRects[1].left, 355);
    EXPECT_EQ(box.buttonRects[2].left, 445);
    EXPECT_EQ(box.buttonRects[0].top, 445);
    EXPECT_STREQ(box.names[1], "Ben");

    // The 9 exists only in memory. After the click the node is 2 again, the value MakeProfiles
    // saved, which shows that selecting a row loads its file.
    state->profiles[1].node = 9;  // read back from its file
    Click(300, 150 + 2);          // between rows: nothing
    EXPECT_EQ(state->CurrentProfileIndex(), 0);
    Click(300, 214);
    EXPECT_EQ(state->CurrentProfileIndex(), 1);
    EXPECT_EQ(state->profiles[1].node, 2);
    EXPECT_EQ(ReadSave("options.vlm")[0], 1);
    // A click below the last profile selects nothing.
    Click(300, 330);
    EXPECT_EQ(state->CurrentProfileIndex(), 1);

    // Texts recorded so far are thrown away, so the list below holds just this one drawing of the
    // box.
    TakeTexts();
    host->Render();
    const auto texts = TakeTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{"Ann", "Ben", "Cid"}));
    // Done, Enter and Escape close.
    ClickButton(2);
    EXPECT_TRUE(host->closeRequested);
}

// Enter and Escape close the profile box like its "Done" button, keeping
// the profile that is current; other keys leave it up.
TEST_F(ProfileTest, EnterAndEscapeCloseTheProfileBox) {
    MakeProfiles({"Ann", "Ben"}, 1);
    for (uint8_t key : {uint8_t(13), uint8_t(27)}) {
        SCOPED_TRACE(int(key));
        OpenProfiles();
        ShowFully();
        Type('A');
        Type(8);
        EXPECT_FALSE(host->closeRequested);
        Type(key);
        EXPECT_TRUE(host->closeRequested);
        Settle();
        EXPECT_FALSE(host->shown);
        EXPECT_EQ(state->CurrentProfileIndex(), 1);
    }
}

TEST_F(ProfileTest, NewProfileThroughTheNameBox) {
    MakeProfiles({"Ann", "Ben"}, 0);
    CUserBox& box = OpenProfiles();
    ClickButton(0);
    ASSERT_EQ(host->currentBox->type, 8);
    EXPECT_EQ(host->stackedBox, &box);
    ShowFully();
    Type("Cid");
    Type(13);
    // The profile box beneath is updated as soon as Enter is pressed, before the name box has
    // finished closing; only after Settle is it current and active again.
    EXPECT_EQ(box.count, 3);
    EXPECT_STREQ(box.names[2], "Cid");
    EXPECT_EQ(state->CurrentProfileIndex(), 2);
    EXPECT_EQ(ReadSave("slot2.vlm"), SaveOf("Cid", 0));
    EXPECT_EQ(ReadSave("options.vlm")[0], 2);
    Settle();
    EXPECT_EQ(host->currentBox, &box);
    EXPECT_TRUE(box.active);
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
}

TEST_F(ProfileTest, TakenNameSelectsThatProfileThenTheNoticeThenTheProfileBox) {
    MakeProfiles({"Ann", "Ben"}, 1);
    CUserBox& box = OpenProfiles();
    ClickButton(0);
    ShowFully();
    // Names are compared without regard to case, so aNN finds Ann in slot 0. That profile becomes
    // current and no third one is made.
    Type("aNN");
    Type(13);
    EXPECT_EQ(box.count, 2);
    EXPECT_EQ(state->CurrentProfileIndex(), 0);
    EXPECT_EQ(ReadSave("options.vlm")[0], 0);
    // The notice is only marked as pending here; it opens once the name box has closed, and the
    // profile box stays stacked under both.
    EXPECT_EQ(host->takenPending, 1);
    Settle();
    ASSERT_NE(host->currentBox, nullptr);
    EXPECT_EQ(host->currentBox->type, 4);
    EXPECT_STREQ(host->currentBox->message, "That name is taken");
    EXPECT_EQ(host->stackedBox, &box);
    EXPECT_EQ(loop->reports, Reports{"buttonbox"});
    ShowFully();
    Type(13);
    Settle();
    EXPECT_EQ(host->currentBox, &box);
    EXPECT_TRUE(box.active);
    // One report for the name box and one for the notice, each given when that box has closed.
    EXPECT_EQ(loop->reports, (Reports{"buttonbox", "buttonbox"}));
    EXPECT_FALSE(SaveExists("slot2.vlm"));
}

TEST_F(ProfileTest, SixthProfileIsRefused) {
    MakeProfiles({"Ann", "Ben", "Cid", "Dot", "Eve"}, 3);
    CUserBox& box = OpenProfiles();
    // Only a name box from the script can reach a full profile box.
    host->OpenBox(8, nullptr, false, true);
    Type("Fay");
    Type(13);
    // With five slots full the name is dropped: no row changes, Eve's file keeps her node 5, and
    // the current profile stays as it was.
    EXPECT_EQ(box.count, 5);
    EXPECT_STREQ(box.names[4], "Eve");
    EXPECT_EQ(state->CurrentProfileIndex(), 3);
    EXPECT_EQ(ReadSave("slot4.vlm"), SaveOf("Eve", 5));
    EXPECT_EQ(ReadSave("options.vlm")[0], 3);
}

TEST_F(ProfileTest, DeletingSlotOneOfThreeMovesTheLastDown) {
    MakeProfiles({"Ann", "Ben", "Cid"}, 1);
    const std::string options = ReadSave("options.vlm");
    CUserBox& box = OpenProfiles();
    ClickButton(1);
    ASSERT_EQ(host->currentBox->type, 1);
    EXPECT_STREQ(host->currentBox->message, "Delete?");
    ShowFully();
    ClickButton(0);
    // Cid moves from slot 2 into the gap, taking node 3 along, and the file left over at the end
    // is removed. The current index is still 1 but now means Cid, so the options file does not
    // change.
    EXPECT_EQ(box.count, 2);
    EXPECT_STREQ(box.names[0], "Ann");
    EXPECT_STREQ(box.names[1], "Cid");
    EXPECT_STREQ(box.names[2], "");
    EXPECT_EQ(state->CurrentProfileIndex(), 1);
    EXPECT_EQ(state->ProfileName(1), "Cid");
    EXPECT_EQ(ReadSave("slot1.vlm"), SaveOf("Cid", 3));
    EXPECT_FALSE(SaveExists("slot2.vlm"));
    EXPECT_EQ(ReadSave("options.vlm"), options);
    Settle();
    EXPECT_EQ(host->currentBox, &box);
}

TEST_F(ProfileTest, DeletingTheLastOfThreeSelectsTheOneBefore) {
    MakeProfiles({"Ann", "Ben", "Cid"}, 2);
    CUserBox& box = OpenProfiles();
    ClickButton(1);
    ShowFully();
    Type(13);
    EXPECT_EQ(box.count, 2);
    // Index 2 no longer exists after the delete, so the selection steps back to 1 and, unlike when
    // a middle slot goes, the options file has to change.
    EXPECT_EQ(state->CurrentProfileIndex(), 1);
    EXPECT_EQ(ReadSave("options.vlm")[0], 1);
    EXPECT_FALSE(SaveExists("slot2.vlm"));
    EXPECT_EQ(ReadSave("slot1.vlm"), SaveOf("Ben", 2));
    // No is just a close.
    Settle();
    ClickButton(1);
    ShowFully();
    Type(27);
    EXPECT_EQ(box.count, 2);
    // Down to one profile, delete is disabled.
    Settle();
    ClickButton(1);
    ShowFully();
    ClickButton(0);
    EXPECT_EQ(box.count, 1);
    EXPECT_TRUE(box.buttonDisabled[1]);
    EXPECT_FALSE(box.buttonDisabled[0]);
}

// After a delete the profile that is now current is loaded: its own hint
// and skip charges, not the deleted one's, are kept and saved.
TEST_F(ProfileTest, DeletingAProfileLoadsTheChargesOfTheOneNowCurrent) {
    struct Case {
        const char* name;
        int deleted;
        int nowCurrent;
        float hint, skip;  // of the profile now current
    };
    const Case cases[] = {{"the middle one: the next moves in", 1, 1, 22.0f, 23.0f},
                          {"the last one: the one before", 2, 1, 12.0f, 13.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* names[] = {"Ann", "Ben", "Cid"};
        for (int i = 0; i < 3; ++i) {
            state->options.currentProfile = uint8_t(i);
            state->ResetProfile();
            std::strncpy(state->CurrentProfile().name, names[i], 31);
            // The charges are set on the interface because SaveProfile takes them from there into
            // the record.
            ui->hintCharge = float(10 * i + 2);  // 2, 12, 22
            ui->skipCharge = float(10 * i + 3);
            state->SaveProfile();
        }
        state->options.currentProfile = uint8_t(c.deleted);
        state->SaveOptions();
        // The loop leaves Cid's 22 and 23 in the interface, which are the very values the first
        // case expects. Loading the profile to be deleted puts its own charges there, so only a
        // real load after the delete can pass.
        ASSERT_EQ(state->LoadProfile(), 0);
        CUserBox& box = OpenProfiles();
        ClickButton(1);
        ShowFully();
        ClickButton(0);
        EXPECT_EQ(box.count, 2);
        EXPECT_EQ(state->CurrentProfileIndex(), c.nowCurrent);
        EXPECT_EQ(ui->hintCharge, c.hint);
        EXPECT_EQ(ui->skipCharge, c.skip);
        // Saving again shows that the charges of the deleted profile are not written into the
        // record of the one now current.
        state->SaveProfile();
        EXPECT_EQ(state->CurrentProfile().hintCharge, uint8_t(c.hint));
        EXPECT_EQ(state->CurrentProfile().skipCharge, uint8_t(c.skip));
        Settle();
        ClickButton(2);
        Settle();
        ASSERT_FALSE(host->shown);
    }
}

// A slot whose save file could not be read has no row; the rows around it
// keep their own slots. A new player takes a free slot, never the held one,
// and a delete closes the others up around it.
TEST_F(ProfileTest, AnUnreadableSlotIsSkippedAndNeverGivenAway) {
    const std::filesystem::path held = std::filesystem::path(state->SaveFolder()) / "slot1.vlm";
    MakeProfiles({"Ann", "Ben", "Cid"}, 1);
    std::filesystem::remove(held);
    // A directory under the save file's name cannot be read as a file, and with something inside
    // it a plain remove fails too. That it still stands later shows the slot was left alone.
    std::filesystem::create_directories(held / "inside");
    ASSERT_EQ(state->LoadProfile(), kProfileUnreadable);
    state->options.currentProfile = 2;
    state->LoadProfile();

    CUserBox& box = OpenProfiles();
    EXPECT_EQ(box.count, 2);
    EXPECT_STREQ(box.names[1], "Cid");
    // `slots` maps a row to its slot: row 1 is Cid in slot 2, since the held slot 1 has no row. A
    // click must go through this map and not use the row number.
    EXPECT_EQ(box.slots[1], 2);
    TakeTexts();
    host->Render();
    EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"Ann", "Cid"}));
    Click(300, 158 + 2);  // Ann's row
    EXPECT_EQ(state->CurrentProfileIndex(), 0);
    Click(300, 214);  // Cid's row
    EXPECT_EQ(state->CurrentProfileIndex(), 2);

    for (const char* name : {"Dot", "Eve"}) {
        ClickButton(0);
        ShowFully();
        Type(name);
        Type(13);
        Settle();
    }
    // Dot and Eve get slots 3 and 4, passing over slot 1. Four rows and the held slot use up all
    // five, so New is disabled at a count of 4.
    EXPECT_EQ(ReadSave("slot3.vlm"), SaveOf("Dot", 0));
    EXPECT_EQ(ReadSave("slot4.vlm"), SaveOf("Eve", 0));
    EXPECT_EQ(state->CurrentProfileIndex(), 4);
    EXPECT_EQ(box.count, 4);
    EXPECT_TRUE(box.buttonDisabled[0]) << "no slot is left for a new player";
    EXPECT_TRUE(std::filesystem::is_directory(held / "inside"));

    // Ann goes: the others close up around the held slot.
    Click(300, 158 + 2);
    ClickButton(1);
    ShowFully();
    ClickButton(0);
    Settle();
    // Cid goes from slot 2 to 0, Dot from 3 to 2 and Eve from 4 to 3, each stepping over slot 1.
    // Slot 4 becomes free, so New is enabled again.
    EXPECT_EQ(ReadSave("slot0.vlm"), SaveOf("Cid", 3));
    EXPECT_EQ(ReadSave("slot2.vlm"), SaveOf("Dot", 0));
    EXPECT_EQ(ReadSave("slot3.vlm"), SaveOf("Eve", 0));
    EXPECT_FALSE(SaveExists("slot4.vlm"));
    EXPECT_TRUE(std::filesystem::is_directory(held / "inside"));
    EXPECT_EQ(box.count, 3);
    EXPECT_EQ(box.slots[2], 3);
    EXPECT_EQ(state->CurrentProfileIndex(), 0);
    EXPECT_FALSE(box.buttonDisabled[0]);
}

TEST_F(ProfileTest, NameAndConfirmBoxesWithoutAProfileBoxBeneathOnlyClose) {
    MakeProfiles({"Ann", "Ben"}, 1);
    // A box that is not the profile box lies beneath, so confirming has no list to delete from and
    // must leave the saves alone.
    host->OpenBox(3, nullptr, false, true);
    host->OpenBox(1, "confirmdel", false, true);
    Type(13);
    EXPECT_TRUE(host->closeRequested);
    EXPECT_TRUE(SaveExists("slot1.vlm"));
    Settle();
    host->OpenBox(8, "clue", false, true);
    Type("Ann");
    Type(13);
    EXPECT_TRUE(host->closeRequested);
    // Ann exists, yet no notice is due and the selection does not move, because the name is only
    // acted on for a profile box.
    EXPECT_EQ(host->takenPending, 0);
    EXPECT_EQ(state->CurrentProfileIndex(), 1);
}

}  // namespace
