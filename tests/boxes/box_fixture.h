// The boxes on the fakes: a content folder with the box pictures (each of a
// known size) as loose files and the box sounds in an archive, a save folder
// of its own, the fake font service, host, device and sound output, and the
// runtime components the boxes reach through their globals.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/shell.h"
#include "engine/sound_manager.h"
#include "engine/window_proc.h"
#include "fake/fake_audio.h"
#include "fake/fake_fonts.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "platform/testing/scoped_services.h"
#include "runtime/button_box.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/pause_menu.h"
#include "sound/sound_test_support.h"
#include "support/temp_data_home.h"
#include "support/temp_dir.h"

namespace boxtest {

// One picture file to make. The path has forward slashes, as it is written out as a loose file;
// the boxes ask for the same picture with a backslash.
struct PictureSize {
    const char* path;
    int width;
    int height;
};

// Every picture the boxes load, with the size the tests lay out against.
inline const std::vector<PictureSize>& BoxPictures() {
    // Built once and shared by the tests. Some sizes differ by a pixel, such as the help
    // backgrounds, 10 to 13 wide, and the left arrow at 41 against the right at 40, so the size
    // tells which picture is in use. A box that loads a new picture needs a row here.
    static const std::vector<PictureSize> pictures = {
        {"interface/button_box.png", 400, 300},
        {"interface/smallbutton_yes.png", 100, 40},
        {"interface/smallbutton_yes_highlight.png", 100, 40},
        {"interface/smallbutton_no.png", 100, 40},
        {"interface/smallbutton_no_highlight.png", 100, 40},
        {"interface/smallbutton_ok.png", 100, 40},
        {"interface/smallbutton_ok_highlight.png", 100, 40},
        {"interface/smallbutton_ok_disable.png", 100, 40},
        {"interface/smallbutton_cancel.png", 100, 40},
        {"interface/smallbutton_cancel_highlight.png", 100, 40},
        {"interface/smallbutton_prev.png", 80, 40},
        {"interface/smallbutton_prev_highlight.png", 80, 40},
        {"interface/smallbutton_next.png", 80, 40},
        {"interface/smallbutton_next_highlight.png", 80, 40},
        {"interface/smallbutton_new.png", 90, 40},
        {"interface/smallbutton_new_highlight.png", 90, 40},
        {"interface/smallbutton_new_disable.png", 90, 40},
        {"interface/smallbutton_delete.png", 90, 40},
        {"interface/smallbutton_delete_highlight.png", 90, 40},
        {"interface/smallbutton_delete_disable.png", 90, 40},
        {"interface/smallbutton_done.png", 90, 40},
        {"interface/smallbutton_done_highlight.png", 90, 40},
        {"interface/mediumbuttons_resume.png", 190, 30},
        {"interface/mediumbuttons_resume_highlight.png", 190, 30},
        {"interface/mediumbuttons_options.png", 190, 30},
        {"interface/mediumbuttons_options_highlight.png", 190, 30},
        {"interface/mediumbuttons_help.png", 190, 30},
        {"interface/mediumbuttons_help_highlight.png", 190, 30},
        {"interface/mediumbuttons_mainmenu.png", 190, 30},
        {"interface/mediumbuttons_mainmenu_highlight.png", 190, 30},
        {"interface/mediumbuttons_done.png", 190, 30},
        {"interface/mediumbuttons_done_highlight.png", 190, 30},
        {"interface/help_box.png", 500, 400},
        {"interface/help_back1.jpg", 10, 10},
        {"interface/help_back2.jpg", 11, 10},
        {"interface/help_back3.jpg", 12, 10},
        {"interface/help_back4.jpg", 13, 10},
        {"interface/optionbox.png", 420, 440},
        {"interface/slider_helm.png", 20, 30},
        {"interface/check.png", 20, 21},
        {"interface/name_box.png", 368, 250},
        {"interface/caret.png", 2, 20},
        {"interface/user_box.png", 520, 460},
        {"interface/glow.png", 220, 30},
        {"interface/tutorial_horz.png", 400, 300},
        {"interface/tutorial_vert.png", 350, 420},
        {"interface/tutorial_right.png", 40, 30},
        {"interface/tutorial_left.png", 41, 30},
        {"interface/tutorial_down.png", 30, 40},
        {"interface/tutorial_up.png", 30, 41},
        {"interface/tut_skip.png", 100, 40},
        {"interface/tut_skip_over.png", 100, 40},
        {"interface/tut_cont.png", 100, 40},
        {"interface/tut_cont_over.png", 100, 40},
        {"interface/cursor01.png", 32, 32},
    };
    return pictures;
}

// Bare names: the constructor and Plays both add the folder and the extension, and the two must
// build the same string.
inline const char* const kBoxSounds[] = {"button_click", "button_over", "check_click", "slider_click", "slider_up"};

// The main loop, keeping every report it hears.
class RecordingLoop : public CEventLoop {
public:
    // Records before the base class acts, so reports that its handling sets off come later in the
    // list. Word waitfor with argument tutorial is kept as "waitfor tutorial"; a null or empty
    // argument leaves the word without a trailing blank.
    void EventDone(const char* word, const char* argument) override {
        reports.push_back(std::string(word) + (argument && argument[0] ? std::string(" ") + argument : ""));
        CEventLoop::EventDone(word, argument);
    }
    std::vector<std::string> reports;
};

// Each test gets fresh fakes and components. The member initialisers install the fakes, the
// constructor body writes the files and makes the components, and the destructor takes the
// components down before it restores the globals. A test moves time with Frame and its helpers,
// sends input with Click and Type, and reads the outcome from reports, drawn texts, sound calls
// and save files.
class BoxTest : public ::testing::Test {
protected:
    static constexpr const char* kTitle = "Box Test";

    BoxTest() {
        // The files are written before the cache and the components that read them are made.
        for (const PictureSize& p : BoxPictures()) {
            const auto bytes = fake::EncodeFakeImage(p.width, p.height, true, 0xFF808080u);
            dir.Write(p.path, std::string(bytes.begin(), bytes.end()));
        }
        std::map<std::string, std::vector<uint8_t>> sounds;
        for (const char* name : kBoxSounds) sounds[std::string("sounds\\") + name + ".wav"] = soundtest::WavOfMs(50);
        soundtest::WriteArchive("sounds", sounds);

        // The fullscreen box and the gamma slider reach the options through
        // the shell.
        InstallShellServices();
        // The previous device and desktop size are kept so the destructor can put them back; the
        // mouse position is just zeroed.
        previousDevice_ = gDevice;
        gDevice = &device;
        previousDesktop_[0] = gDesktopWidth;
        previousDesktop_[1] = gDesktopHeight;
        gDesktopWidth = 1920;
        gDesktopHeight = 1080;
        gMouseX = gMouseY = 0.0f;

        cache = std::make_unique<CFileCache>();
        state = std::make_unique<CGameState>(kTitle);
        state->LoadOptions();
        loop = std::make_unique<RecordingLoop>();
        inventory = std::make_unique<CInventory>();
        ui = std::make_unique<CInterface>();
        // Needs ui, which SetFont and AddText write into. With one size for all ten fonts, layouts
        // do not hang on the font number.
        SetFont(0, 12);
        for (int f = 1; f < 10; ++f) SetFont(f, 12);
        // Three different colours, so a draw shows which entry it used: the profile box takes 0
        // for the current row and 3 for the others. Entry 2, the shadow and stroke colour, is not
        // set here.
        ui->colours[0] = 0xFFFFFFFFu;
        ui->colours[1] = 0xFFFF0000u;
        ui->colours[3] = 0xFF00FF00u;
        AddText("pause", "Paused");
        AddText("taken", "That name is taken");
        AddText("confirmdel", "Delete?");
        AddText("resolution1", "Not on this desktop");
        AddText("tutorial", "Tutorial");
        host = std::make_unique<CPauseMenu>();
        sound = std::make_unique<CSoundManager>();
    }

    ~BoxTest() override {
        // The reverse order of creation. It is done in the body because members are otherwise
        // destroyed after it, when gDevice no longer points at the fake device.
        sound.reset();
        host.reset();
        ui.reset();
        inventory.reset();
        loop.reset();
        state.reset();
        cache.reset();
        gDevice = previousDevice_;
        gDesktopWidth = previousDesktop_[0];
        gDesktopHeight = previousDesktop_[1];
    }

    // The interface holds the font by bare pointer, so the one being replaced is deleted here.
    // Style 0 has neither shadow nor stroke, so a line of text is drawn once and not several
    // times.
    void SetFont(int number, int points) {
        delete ui->fonts[number];
        ui->fonts[number] = new CGameFont("Test Face", points, 0);
        ui->fontStyles[number] = 0;
    }

    void AddText(const char* key, const char* text) {
        InterfaceTextRow row;
        std::strncpy(row.key, key, sizeof row.key - 1);
        row.text = text;
        ui->textTable.push_back(row);
    }

    // One frame in the shell's order.
    void Frame(float dt) {
        // host is updated just while it is shown, the loop and the interface on every frame.
        if (host->shown) host->Update(dt);
        loop->Update(dt);
        ui->Update(dt);
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Frames of 0.1 s until the front box is fully shown.
    void ShowFully() {
        // Ten frames at most, one second in all, so a fade that does not end cannot hang the test.
        // The helper then returns without failing; a test that depends on full alpha has to check
        // it.
        for (int i = 0; i < 10 && host->currentBox && host->currentBox->alpha < 255.0f; ++i) Frame(0.1f);
    }
    // Frames of 0.1 s until no box closes any more.
    void Settle() {
        for (int i = 0; i < 10 && host->closeRequested; ++i) Frame(0.1f);
    }

    // The window procedure's routing of the left button and characters.
    void Click(int x, int y) {
        // The global pointer moves first, so code that reads it agrees with the coordinates passed
        // on. Press and release come without a frame between them. The receiver is picked before
        // the press, so a press that hides host still sends it the release.
        gMouseX = float(x);
        gMouseY = float(y);
        if (host->shown) {
            host->OnLButtonDown(uint16_t(x), uint16_t(y));
            host->OnLButtonUp(uint16_t(x), uint16_t(y));
        } else {
            ui->OnLButtonDown(uint16_t(x), uint16_t(y));
            ui->OnLButtonUp(uint16_t(x), uint16_t(y));
        }
    }
    void Type(uint8_t c) {
        // Characters are dropped while host is hidden; the tutorial panel takes its keys through
        // the interface's TutorialPanelKey instead.
        if (host->shown) host->OnChar(c);
    }
    void Type(const char* text) {
        for (const char* p = text; *p; ++p) Type(uint8_t(*p));
    }
    // The centre of a box's button.
    static void ButtonCentre(const CButtonBox& box, int index, int& x, int& y) {
        x = (box.buttonRects[index].left + box.buttonRects[index].right) / 2;
        y = (box.buttonRects[index].top + box.buttonRects[index].bottom) / 2;
    }
    void ClickButton(int index) {
        // A failed assertion returns from this helper, not from the test that called it.
        ASSERT_NE(host->currentBox, nullptr);
        int x = 0, y = 0;
        ButtonCentre(*host->currentBox, index, x, y);
        Click(x, y);
    }

    // How often a box sound was started.
    int Plays(const char* name) const {
        const std::string wanted = std::string("sounds\\") + name + ".wav";
        // Finds the number the sound was loaded under, then counts the calls that copy that
        // sample. The whole line is compared, so sample 1 is not taken for 12. A sound that was
        // not loaded counts 0.
        for (const auto& sample : sound->LoadedSamples()) {
            if (sample->name != wanted) continue;
            const std::string line = "CopySample " + std::to_string(sample->sample);
            int n = 0;
            for (const std::string& call : audio.calls)
                if (call == line) ++n;
            return n;
        }
        return 0;
    }

    // Text lines drawn since the last call.
    std::vector<std::string> TakeTexts() {
        std::vector<std::string> texts;
        for (const fake::TextDraw& draw : fonts.draws) texts.push_back(draw.text);
        fonts.draws.clear();
        return texts;
    }

    std::string ReadSave(const std::string& name) const {
        const auto path = dataHome.path() / "Corvalde Entertainment" / kTitle / name;
        std::string bytes;
        // Binary mode keeps the bytes as stored. A file that cannot be opened gives the marker
        // text, which SaveExists tests for, while an empty file gives an empty string and so
        // counts as existing.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return "<missing>";
        char chunk[512];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        std::fclose(f);
        return bytes;
    }
    bool SaveExists(const std::string& name) const { return ReadSave(name) != "<missing>"; }

    // The order of these members matters: installed and device take the addresses of fakes
    // declared above them, and destruction in reverse order removes both before those fakes.
    TempDir dir;
    TempDataHome dataHome;
    fake::FakeImageDecoder decoder;
    fake::FakeFonts fonts;
    fake::FakeHost fakeHost;
    platform::FakeAudio audio;
    platform::ScopedServices installed{[this] {
        // Starts from the services already installed and replaces four of them; the rest stay.
        platform::Services s = platform::GetServices();
        s.images = &decoder;
        s.fonts = &fonts;
        s.host = &fakeHost;
        s.audio = &audio;
        return s;
    }()};
    fake::FakeDevice device{&fakeHost, {}, platform::DeviceCaps{4096, 4096, 64.0f, true}};
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> state;
    std::unique_ptr<RecordingLoop> loop;
    std::unique_ptr<CInventory> inventory;
    std::unique_ptr<CInterface> ui;
    std::unique_ptr<CPauseMenu> host;
    std::unique_ptr<CSoundManager> sound;

private:
    platform::Device* previousDevice_ = nullptr;
    int32_t previousDesktop_[2] = {};
};

}  // namespace boxtest
