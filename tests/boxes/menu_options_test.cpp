// The menu, help and options boxes: their buttons, the help pages, the check
// boxes and sliders of the options, and the refused switch to a window on a
// small desktop.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "engine/sprite.h"
#include "runtime/help_box.h"
#include "runtime/menu_box.h"
#include "runtime/node_data.h"
#include "runtime/options_box.h"

namespace {

using boxtest::BoxTest;
using Reports = std::vector<std::string>;

// Adds helpers for tests that have the options box at the front. They cast without a check, so
// they must not be used while another type of box is there.
class OptionsTest : public BoxTest {
protected:
    // The options box, fully shown; the 420 x 440 picture sits at (190, 80).
    COptionsBox& OpenOptions(bool overMenu = false) {
        // The menu has to go first: the options box is then stacked over it, and the menu becomes
        // the lower box of the host.
        if (overMenu) host->OpenBox(3, nullptr, false, true);
        host->OpenBox(2, nullptr, false, true);
        return *static_cast<COptionsBox*>(host->currentBox);
    }
    COptionsBox* Options() { return static_cast<COptionsBox*>(host->currentBox); }

    // Press on a slider at its middle height, move to `releaseX`, release.
    void Drag(int slider, int pressX, int releaseX) {
        COptionsBox& box = *Options();
        const int y = (box.sliderRects[slider].top + box.sliderRects[slider].bottom) / 2;
        gMouseX = float(pressX), gMouseY = float(y);
        host->OnLButtonDown(uint16_t(pressX), uint16_t(y));
        gMouseX = float(releaseX);
        // The drag follows gMouseX during an update, so this frame is what carries the move to the
        // box before the release.
        Frame(0.01f);
        // A release left of the screen wraps in the cast: 292 - 300 is -8 and arrives as 65528.
        // The slider test expects 0 for it, so it has to count as left of the slider, not far to
        // the right.
        host->OnLButtonUp(uint16_t(releaseX), uint16_t(y));
    }
    void ClickCentre(const BoxRect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_F(OptionsTest, LayoutFromTheBackground) {
    COptionsBox& box = OpenOptions();
    // Positions are offsets from the picture at (190, 80): 190 + 102 and 80 + 85 for the first
    // slider.
    EXPECT_EQ(box.sliderRects[0].left, 292);
    EXPECT_EQ(box.sliderRects[0].top, 165);
    EXPECT_EQ(box.sliderRects[2].right, 512);
    EXPECT_EQ(box.sliderRects[2].bottom, 350);
    EXPECT_EQ(box.fullscreenRect.left, 308);
    EXPECT_EQ(box.cursorRect.top, 381);
    // A slider is 220 pixels wide, from 292 to 512, and has ten steps between its eleven
    // positions, which makes 22 pixels a step.
    EXPECT_EQ(box.sliderStep, 22);
    EXPECT_EQ(box.gammaStep, 22);
    EXPECT_EQ(box.buttonCount, 1);
    EXPECT_EQ(box.buttonRects[0].left, 305);
    EXPECT_EQ(box.buttonRects[0].top, 435);
}

TEST_F(OptionsTest, SliderSnapsToTheNearestOfElevenPositions) {
    struct Case {
        int offset;  // mouse x from the slider's left edge
        int value;
    };
    // The borders lie halfway between two positions, and the halfway pixel itself goes to the
    // lower one: 11 gives 0 and 12 gives 1, 121 gives 5 and 122 gives 6. Offsets beyond the ends
    // are held at 0 and 10.
    const Case cases[] = {{-300, 0}, {0, 0}, {11, 0}, {12, 1}, {33, 1}, {34, 2},
                          {110, 5},  {121, 5}, {122, 6}, {209, 9}, {210, 10}, {220, 10}, {500, 10}};
    COptionsBox& box = OpenOptions();
    const int left = box.sliderRects[0].left;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The press always lands on the slider itself, so that the offset of the release alone
        // decides the value.
        Drag(0, left + 5, left + c.offset);
        EXPECT_EQ(state->options.musicVolume, c.value);
        EXPECT_EQ(box.dragged, OptionsSlider::kNone);
    }
}

TEST_F(OptionsTest, PressBesideTheSliderStartsADragWithCaptureAndValuesApplyOnRelease) {
    COptionsBox& box = OpenOptions();
    // A value that neither the press, which gives 0, nor the release, which gives 10, would
    // produce, so an early write would be seen.
    state->options.musicVolume = 5;
    const int left = box.sliderRects[0].left;
    const int y = box.sliderRects[0].top + 5;
    // 15 pixels left of the slider is still within its 20-pixel margin, and the position is held
    // at the left end.
    gMouseX = float(left - 15), gMouseY = float(y);
    host->OnLButtonDown(uint16_t(left - 15), uint16_t(y));
    EXPECT_EQ(box.dragged, OptionsSlider::kMusic);
    EXPECT_EQ(box.dragPosition, left);  // computed at the press already
    EXPECT_TRUE(fakeHost.captured);
    EXPECT_EQ(Plays("slider_click"), 1);
    gMouseX = float(left + 100);
    Frame(0.01f);
    // Offset 100 lies between 88 and 110 and is nearer to 110, so the knob snaps while it is being
    // dragged.
    EXPECT_EQ(box.dragPosition, left + 110);
    EXPECT_EQ(state->options.musicVolume, 5);  // not while dragging
    // The release comes without an update after the last move.
    host->OnLButtonUp(uint16_t(left + 220), uint16_t(y));
    EXPECT_EQ(state->options.musicVolume, 10);
    EXPECT_FLOAT_EQ(sound->MusicVolume(), 1.0f);
    EXPECT_FALSE(fakeHost.captured);

    // 21 pixels beyond either end is no longer the slider.
    host->OnLButtonDown(uint16_t(left - 21), uint16_t(y));
    EXPECT_EQ(box.dragged, OptionsSlider::kNone);
    // The right edge is already outside the slider, so right + 20 is the 21st pixel beyond it, the
    // counterpart of left - 21.
    host->OnLButtonDown(uint16_t(box.sliderRects[0].right + 20), uint16_t(y));
    EXPECT_EQ(box.dragged, OptionsSlider::kNone);
}

TEST_F(OptionsTest, APressWithinTwentyPixelsOfEachSliderTakesThatSlider) {
    COptionsBox& box = OpenOptions();
    struct Case {
        int slider;
        int dx;  // from the slider's left edge (negative) or right edge
        bool fromRight;
        int dy;  // from the slider's top edge, or its bottom when negative
        OptionsSlider dragged;
    };
    // The margin is 20 pixels to the left and right and nothing above or below. On the right, 19
    // is the last offset that counts, as the edge itself is the first pixel outside.
    const Case cases[] = {
        {0, -20, false, 0, OptionsSlider::kMusic},   {0, -21, false, 0, OptionsSlider::kNone},
        {0, 19, true, 0, OptionsSlider::kMusic},     {0, 20, true, 0, OptionsSlider::kNone},
        {0, 0, false, 0, OptionsSlider::kMusic},     {0, 0, false, -1, OptionsSlider::kMusic},
        {1, -20, false, 0, OptionsSlider::kEffects}, {1, 19, true, -1, OptionsSlider::kEffects},
        {2, -20, false, -1, OptionsSlider::kGamma},  {2, 20, true, -1, OptionsSlider::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slider " << c.slider << " dx " << c.dx << " dy " << c.dy);
        const BoxRect& r = box.sliderRects[c.slider];
        const int x = (c.fromRight ? r.right : r.left) + c.dx;
        // A dy of -1 means the last row that belongs to the slider, bottom - 1.
        const int y = c.dy < 0 ? r.bottom + c.dy : r.top + c.dy;
        gMouseX = float(x), gMouseY = float(y);
        host->OnLButtonDown(uint16_t(x), uint16_t(y));
        EXPECT_EQ(box.dragged, c.dragged);
        // Ends the drag, so that the next row starts from kNone and does not see the slider taken
        // by this one.
        host->OnLButtonUp(uint16_t(x), uint16_t(y));
    }
    // Just below a slider and just above the next is neither.
    host->OnLButtonDown(uint16_t(box.sliderRects[0].left), uint16_t(box.sliderRects[0].bottom));
    EXPECT_EQ(box.dragged, OptionsSlider::kNone);
    host->OnLButtonDown(uint16_t(box.sliderRects[1].left), uint16_t(box.sliderRects[1].top - 1));
    EXPECT_EQ(box.dragged, OptionsSlider::kNone);
}

TEST_F(OptionsTest, EffectsAndGammaSliders) {
    COptionsBox& box = OpenOptions();
    // 66 pixels are three steps of 22, which gives 3 and a volume of 0.3.
    Drag(1, box.sliderRects[1].left, box.sliderRects[1].left + 66);
    EXPECT_EQ(state->options.soundVolume, 3);
    EXPECT_FLOAT_EQ(sound->EffectsVolume(), 0.3f);
    EXPECT_EQ(Plays("slider_up"), 1);
    state->options.fullscreen = 1;
    // Counted beforehand, because the device may have been given ramps earlier; the drag must add
    // exactly one, at its end and not during the move.
    const size_t ramps = device.gammaRamps.size();
    Drag(2, box.sliderRects[2].left, box.sliderRects[2].left + 154);
    EXPECT_EQ(state->options.gamma, 7);
    EXPECT_EQ(device.gammaRamps.size(), ramps + 1);
    // Still the one from the effects slider: releasing the gamma slider does not play this sound.
    EXPECT_EQ(Plays("slider_up"), 1);
}

// Each slider sets its own volume, and a music or ambience stream started
// after the release plays at its own slider's level.
TEST_F(OptionsTest, StreamsStartedAfterTheSlidersPlayAtTheirOwnLevels) {
    // One second of sound each. The folder tells music from ambience, and so decides which of the
    // two volumes a stream gets.
    soundtest::WriteFile("sounds/music/theme.mp3", soundtest::WavOfMs(1000));
    soundtest::WriteFile("sounds/ambient/wind.mp3", soundtest::WavOfMs(1000));
    // Both start at full volume, so a stream that missed its slider would play at 1.0 and be
    // noticed.
    state->options.musicVolume = 10;
    state->options.soundVolume = 10;
    COptionsBox& box = OpenOptions();
    // Three steps for music and seven for effects. The different values show up a volume that was
    // set through the wrong slider.
    Drag(0, box.sliderRects[0].left, box.sliderRects[0].left + 66);
    Drag(1, box.sliderRects[1].left, box.sliderRects[1].left + 154);
    EXPECT_EQ(state->options.musicVolume, 3);
    EXPECT_EQ(state->options.soundVolume, 7);
    EXPECT_FLOAT_EQ(sound->MusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound->EffectsVolume(), 0.7f);
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 1, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\ambient\\wind.mp3", 1, -1, nullptr));
    ASSERT_EQ(sound->Streams().size(), 2u);
    // Read from the audio device's own record of the stream, so it checks the level that was
    // really passed on. Streams are listed in the order they were started.
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[0]->stream).volume, 0.3f);
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[1]->stream).volume, 0.7f);
}

TEST_F(OptionsTest, KnobsDrawAtTheirValuesAndTheDragPosition) {
    COptionsBox& box = OpenOptions();
    state->options.musicVolume = 4;
    state->options.soundVolume = 0;
    state->options.gamma = 10;
    state->options.fullscreen = 0;
    state->options.ownCursor = 0;
    // Draws the box and picks out the knobs by their first corner, whose y equals the top of a
    // slider. The result is in draw order: music, effects, gamma.
    auto knobXs = [&] {
        device.draws.Clear();
        box.Render();
        std::vector<float> xs;
        for (const fake::DrawCall& call : device.draws.TriangleCalls()) {
            const platform::Vertex v = device.draws.VerticesOf(call)[0];
            for (int s = 0; s < 3; ++s)
                if (v.y == float(box.sliderRects[s].top)) xs.push_back(v.x);
        }
        return xs;
    };
    // A knob is drawn 10 pixels left of its position. Music at 4 is 4 * 22 = 88 from the edge,
    // effects at 0 is at the edge, and gamma at 10 is at 220.
    EXPECT_EQ(knobXs(), (std::vector<float>{292 + 88 - 10, 292 - 10, 292 + 220 - 10}));
    const int y = box.sliderRects[1].top + 1;
    gMouseX = 292 + 50, gMouseY = float(y);
    host->OnLButtonDown(uint16_t(292 + 50), uint16_t(y));
    // The held knob is drawn at its drag position: 50 snaps to 44, set by the press without a
    // frame. The other two stay at their option values.
    EXPECT_EQ(knobXs(), (std::vector<float>{292 + 88 - 10, 292 + 44 - 10, 292 + 220 - 10}));
    host->OnLButtonUp(uint16_t(292 + 50), uint16_t(y));
}

TEST_F(OptionsTest, EscapeKeepsChangesInMemoryAndDoneWritesThem) {
    // Writes a known file first, so that an unwanted write after the Escape would show as a
    // difference.
    state->SaveOptions();
    const std::string before = ReadSave("options.vlm");
    ASSERT_EQ(before.size(), 32u);
    COptionsBox& box = OpenOptions();
    Drag(0, box.sliderRects[0].left, box.sliderRects[0].left + 44);
    Type(27);
    Settle();
    EXPECT_FALSE(host->shown);
    EXPECT_EQ(state->options.musicVolume, 2);
    EXPECT_FLOAT_EQ(sound->MusicVolume(), 0.2f);
    // Closing with Escape does not undo the change: option and volume stay at 2, and just the file
    // keeps the old state.
    EXPECT_EQ(ReadSave("options.vlm"), before);

    COptionsBox& again = OpenOptions();
    // No slider is moved this time. The 2 that reaches the file is the one left in memory by the
    // box closed before, and it is written during the click.
    ClickButton(0);
    (void)again;
    const std::string after = ReadSave("options.vlm");
    ASSERT_EQ(after.size(), 32u);
    EXPECT_EQ(after[1], 2);
}

TEST_F(OptionsTest, CheckBoxesFlipTheirOptions) {
    COptionsBox& box = OpenOptions();
    state->options.ownCursor = 1;
    ClickCentre(box.cursorRect);
    EXPECT_EQ(state->options.ownCursor, 0);
    ClickCentre(box.cursorRect);
    EXPECT_EQ(state->options.ownCursor, 1);
    // Both directions make the sound, one for each flip.
    EXPECT_EQ(Plays("check_click"), 2);

    // Either way is allowed on a large desktop; and to fullscreen always.
    state->options.fullscreen = 1;
    ClickCentre(box.fullscreenRect);
    EXPECT_EQ(state->options.fullscreen, 0);
    // This desktop is too small for the window, but leaving the window for fullscreen must work
    // all the same.
    gDesktopWidth = 800, gDesktopHeight = 600;
    ClickCentre(box.fullscreenRect);
    EXPECT_EQ(state->options.fullscreen, 1);
    // The options box is still in front, so no notice took its place.
    EXPECT_EQ(host->currentBox, &box);
    EXPECT_EQ(Plays("check_click"), 4);
}

TEST_F(OptionsTest, WindowIsRefusedOnASmallDesktopAndTheOptionsComeBack) {
    // The notice can be closed by its button, by Enter or by Escape, and all three must lead back
    // to the options.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        host = std::make_unique<CPauseMenu>();
        loop->reports.clear();
        gDesktopWidth = 800, gDesktopHeight = 600;
        state->options.fullscreen = 1;
        COptionsBox& box = OpenOptions(true);
        CButtonBox* menu = host->stackedBox;
        // The notice takes the place of the options box, so the reference box must not be used
        // after this click.
        ClickCentre(box.fullscreenRect);
        ASSERT_NE(host->currentBox, nullptr);
        EXPECT_EQ(host->currentBox->type, 10);
        EXPECT_STREQ(host->currentBox->message, "Not on this desktop");
        EXPECT_EQ(host->currentBox->alpha, 255.0f);
        // The menu is still the lower box. Had the notice been stacked over the options instead,
        // the menu would have been pushed out, as the host holds two boxes.
        EXPECT_EQ(host->stackedBox, menu);
        EXPECT_EQ(state->options.fullscreen, 1);
        // The refusal leaves the option unchanged and makes no check sound.
        EXPECT_EQ(Plays("check_click"), 0);
        if (way == 0) ClickButton(0);
        if (way == 1) Type(13);
        if (way == 2) Type(27);
        ASSERT_NE(host->currentBox, nullptr);
        EXPECT_EQ(host->currentBox->type, 2);
        EXPECT_NE(dynamic_cast<COptionsBox*>(host->currentBox), nullptr);
        // Notice and options both appear at full alpha, and the way back needs no frame, so the
        // exchange has no fade in between.
        EXPECT_EQ(host->currentBox->alpha, 255.0f);
        EXPECT_EQ(host->stackedBox, menu);
        // Gives a late report time to arrive. Neither the exchange to the notice nor the one back
        // may count as the end of a box, since a waiting script would then go on.
        Frames(3, 0.1f);
        EXPECT_TRUE(loop->reports.empty());
    }
    // The desktop size is global and would otherwise stay small.
    gDesktopWidth = 1920, gDesktopHeight = 1080;
}

TEST_F(OptionsTest, CaptureIsReleasedWhenTheBoxGoesMidDrag) {
    COptionsBox& box = OpenOptions();
    const int y = box.sliderRects[0].top + 1;
    host->OnLButtonDown(uint16_t(box.sliderRects[0].left), uint16_t(y));
    ASSERT_TRUE(fakeHost.captured);
    // No button release will ever reach the box, so its removal has to give the mouse back;
    // otherwise the capture would outlast it.
    host->KillBox();
    Frame(0.01f);
    EXPECT_FALSE(host->shown);
    EXPECT_FALSE(fakeHost.captured);
}

// --- menu box ----------------------------------------------------------

TEST_F(BoxTest, MenuBoxButtonsAndTheirBoxes) {
    host->OpenBox(3, nullptr, false, true);
    auto* menu = dynamic_cast<CMenuBox*>(host->currentBox);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->buttonCount, 4);
    // Four buttons in a column 190 pixels wide, from 285 to 475, with the first starting at 202
    // and the last ending at 352.
    EXPECT_EQ(menu->buttonRects[0].left, 285);
    EXPECT_EQ(menu->buttonRects[0].top, 202);
    EXPECT_EQ(menu->buttonRects[3].right, 475);
    EXPECT_EQ(menu->buttonRects[3].bottom, 352);

    ClickButton(1);
    ASSERT_NE(dynamic_cast<COptionsBox*>(host->currentBox), nullptr);
    EXPECT_EQ(host->stackedBox, menu);
    // The menu is kept below the options box, not replaced, so the same object comes back to the
    // front when they close.
    EXPECT_FALSE(menu->active);
    // Boxes opened from the menu fade in, and Escape would be ignored before the end of the fade.
    ShowFully();
    Type(27);
    Settle();
    EXPECT_EQ(host->currentBox, menu);
    EXPECT_TRUE(menu->active);

    ClickButton(2);
    ASSERT_NE(dynamic_cast<CHelpBox*>(host->currentBox), nullptr);
    EXPECT_EQ(host->stackedBox, menu);
    ShowFully();
    Type(13);
    Settle();
    EXPECT_EQ(host->currentBox, menu);

    // A screen fade blocks the menu.
    ui->fadeMode = 1;
    ClickButton(0);
    EXPECT_FALSE(host->closeRequested);
    ui->fadeMode = 0;
    ClickButton(0);
    EXPECT_TRUE(host->closeRequested);
    Settle();
    EXPECT_FALSE(host->shown);
    // One report each for options, help and menu. The return of the menu to the front is not an
    // end and sends none.
    EXPECT_EQ(loop->reports, (Reports{"buttonbox", "buttonbox", "buttonbox"}));
}

TEST_F(BoxTest, MainMenuButtonDropsTheHeldItemAndReplacesTheQueue) {
    auto item = std::make_unique<NodeItem>();
    // A plain pointer taken before the move: the inventory owns the item from then on, and
    // heldItem merely points at it.
    NodeItem* held = item.get();
    inventory->AddItem(std::move(item));
    inventory->heldItem = held;
    loop->RunScript("wait 100, tag a, tag b", nullptr);
    // Starts the wait, so the loop is in the middle of a script with two tags behind it when the
    // button is pressed.
    Frame(0.01f);
    host->OpenBox(3, nullptr, false, true);
    ClickButton(3);
    EXPECT_TRUE(host->closeRequested);
    EXPECT_EQ(inventory->heldItem, nullptr);
    ASSERT_NE(loop->QueueFront(), nullptr);
    // The four new words and nothing else: the running wait and both tags are gone, so the old
    // script cannot go on after the change of scene.
    EXPECT_EQ(loop->QueueLength(), 4u);
    EXPECT_STREQ(loop->QueueFront()->word, "fade");
    EXPECT_STREQ(loop->QueueFront()->first, "out");
    std::vector<std::string> words;
    for (const EventRecord* r = loop->QueueFront(); r; r = r->next) words.push_back(r->word);
    EXPECT_EQ(words, (std::vector<std::string>{"fade", "killbox", "scene", "fade"}));
}

// --- help box ----------------------------------------------------------

TEST_F(BoxTest, HelpPagesWrapBothWays) {
    host->OpenBox(5, nullptr, false, true);
    auto* help = dynamic_cast<CHelpBox*>(host->currentBox);
    ASSERT_NE(help, nullptr);
    // The 500 x 400 picture sits at (150, 100).
    EXPECT_EQ(help->buttonRects[0].left, 350);
    EXPECT_EQ(help->buttonRects[0].top, 420);
    EXPECT_EQ(help->buttonRects[1].left, 260);
    EXPECT_EQ(help->buttonRects[2].left, 460);
    EXPECT_EQ(help->page, 0);
    ClickButton(1);
    // There are four pages, and going back from 0 leads to 3; forward from 3 leads to 0 again.
    EXPECT_EQ(help->page, 3);
    ClickButton(2);
    EXPECT_EQ(help->page, 0);
    ClickButton(2);
    ClickButton(2);
    ClickButton(2);
    EXPECT_EQ(help->page, 3);
    ClickButton(2);
    EXPECT_EQ(help->page, 0);
    EXPECT_FALSE(host->closeRequested);

    // The page shown is drawn last, at (200, 170).
    ClickButton(2);
    device.draws.Clear();
    help->Render();
    const auto calls = device.draws.TriangleCalls();
    ASSERT_FALSE(calls.empty());
    const platform::Vertex corner = device.draws.VerticesOf(calls.back())[0];
    EXPECT_EQ(corner.x, 200.0f);
    EXPECT_EQ(corner.y, 170.0f);
    const fake::FakeTexture* texture = device.textures.Find(calls.back().texture);
    ASSERT_NE(texture, nullptr);
    // The test pictures are 10 pixels wide plus their page number, so 11 marks the second page.
    EXPECT_EQ(help->pages[1]->width, 11);
    // The quad drawn last carries the shown page's own picture, each in its turn.
    for (int shown = 1; shown <= 4; ++shown) {
        SCOPED_TRACE(shown);
        // Starts on page 1 and wraps at the end, giving 1, 2, 3, 0. The click at the end of each
        // pass keeps the box in step.
        const int page = shown % 4;
        EXPECT_EQ(help->page, page);
        device.draws.Clear();
        help->Render();
        const auto drawn = device.draws.TriangleCalls();
        ASSERT_FALSE(drawn.empty());
        ASSERT_NE(help->pages[page]->tileSet, nullptr);
        ASSERT_FALSE(help->pages[page]->tileSet->tiles.empty());
        // Compares textures, because the corner alone would be the same for all pages.
        EXPECT_EQ(drawn.back().texture, help->pages[page]->tileSet->tiles.front());
        EXPECT_EQ(help->pages[page]->width, 10 + page);
        ClickButton(2);
    }

    // Works from whatever page is shown; here it is page 1 again, after a full round.
    ClickButton(0);
    EXPECT_TRUE(host->closeRequested);
}

}  // namespace
