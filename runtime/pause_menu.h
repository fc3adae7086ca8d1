#pragma once
// The pause host: the one modal layer. It holds the front box and at most
// one box stacked beneath it, creates boxes by type number, routes the left
// button and typed characters to the front box, reports every box that has
// closed ("buttonbox") to the main loop, dims the screen behind the boxes,
// and pauses the game when the window loses focus.

#include <cstdint>
#include <memory>
#include <vector>

class CButtonBox;
class CPauseMenu;
extern CPauseMenu* gPauseMenu;

// Box type numbers, as the script's "buttonbox" names them.
namespace box_type {
constexpr int16_t kQuit = 0;
constexpr int16_t kConfirmDelete = 1;
constexpr int16_t kOptions = 2;
constexpr int16_t kMenu = 3;
constexpr int16_t kNotice = 4;
constexpr int16_t kHelp = 5;
constexpr int16_t kProfiles = 6;
constexpr int16_t kFirstName = 7;
constexpr int16_t kNewName = 8;
constexpr int16_t kTutorial = 9;
constexpr int16_t kOptionsRefused = 10;
constexpr int16_t kOkCancel = 99;
}  // namespace box_type

// Dimming of the pause: its full alpha and its speed per second.
constexpr float kPauseDim = 192.0f;
constexpr float kPauseDimSpeed = 500.0f;

class CPauseMenu {
public:
    CPauseMenu();
    virtual ~CPauseMenu();
    CPauseMenu(const CPauseMenu&) = delete;
    CPauseMenu& operator=(const CPauseMenu&) = delete;

    virtual void Update(float dt);
    virtual void Render();
    virtual void OnLButtonDown(uint16_t x, uint16_t y);
    virtual void OnLButtonUp(uint16_t x, uint16_t y);
    virtual void OnChar(uint8_t c);
    // Focus loss; `fadeIn` dims gradually instead of at once.
    virtual void Pause(bool fadeIn);
    virtual void Resume();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // Opens a box by its type number: `replace` deletes the front box (no
    // report), else the front box is stacked beneath the new one; `instant`
    // shows it at full alpha at once.
    virtual void OpenBox(int16_t type, const char* key, bool replace, bool instant);
    // The front box fades out at once ("killbox").
    virtual void KillBox();
    // A front box still fading out is deleted now, and with `report` its end
    // goes to the main loop as its fade's end would.
    void EndClosingBox(bool report);

    // A box is open or the game is paused.
    uint8_t shown = 0;
    uint8_t closeRequested = 0;
    // 0 not paused, 1 paused, 2 resuming.
    int16_t pauseState = 0;
    float dimAlpha = 0.0f;
    // The black quad the interface draws under the boxes.
    int16_t overlayAlpha = 0;
    CButtonBox* currentBox = nullptr;
    CButtonBox* stackedBox = nullptr;
    int16_t takenPending = 0;

private:
    // Boxes leave through here, so one whose own handler replaced or closed
    // it is deleted only once that handler has returned.
    void Retire(CButtonBox* box);
    void DeleteRetired();
    void Report();
    void SetMoviePaused(bool paused);

    std::vector<std::unique_ptr<CButtonBox>> retired_;
};
