/*
 * Turns window messages into game state and calls. WndProc dispatches: mouse moves store the
 * pointer position, which button messages later read clamped to the screen, and left clicks go to
 * the pause menu while it is shown, otherwise to the interface. Activation drives the pause and
 * the pointer clipping. Messages it doesn't handle fall through to the host's default procedure.
 */
#include "engine/window_proc.h"

#include <algorithm>

#include "engine/display_device.h"
#include "engine/shell.h"
#include "platform/host.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"

namespace {

using platform::Msg;

platform::Host& Host() { return *platform::GetHost(); }

bool Fullscreen() { return gGameState && gGameState->options.fullscreen; }
bool OwnCursor() { return gGameState && gGameState->options.ownCursor; }
bool PauseShown() { return gPauseMenu && gPauseMenu->shown; }
// One axis is enough, and an equal size counts as too small, since the window's caption and frame
// need room beyond the screen area.
bool DesktopTooSmall() { return gDesktopWidth <= gScreenWidth || gDesktopHeight <= gScreenHeight; }

// A captured pointer can report positions outside the screen; the handlers
// take unsigned 16-bit coordinates, so clamp before converting.
uint16_t MouseCoord(float value, int32_t extent) {
    // With an extent of 800, -3 becomes 0 and 812.5 becomes 799. The extent must be at least 1, or
    // the clamp's bounds would cross.
    const float clamped = std::clamp(value, 0.0f, float(extent - 1));
    return uint16_t(clamped);
}
uint16_t MouseX() { return MouseCoord(gMouseX, gScreenWidth); }
uint16_t MouseY() { return MouseCoord(gMouseY, gScreenHeight); }

void SetGameCursor() {
    Host().SetCursor(OwnCursor() ? platform::CursorShape::None : platform::CursorShape::Arrow);
}

// Equal minimum and maximum track sizes keep the window from being resized. An 800 x 600 screen
// with a caption of 20 and a frame of 4 gives 808 x 628.
void PinWindowSize(platform::MinMaxInfo* info) {
    const int caption = Host().GetCaptionHeight();
    const int frame = Host().GetFrameHeight();
    const platform::Point screen = Host().GetDesktopSize();
    info->maxSize = {gScreenWidth + 2 * frame, gScreenHeight + caption + 2 * frame};
    info->maxPosition = {(screen.x - (gScreenWidth + caption + 3 * frame)) / 2,
                         (screen.y - (gScreenHeight + caption + 3 * frame)) / 2 - 10};
    info->minTrackSize = info->maxSize;
    info->maxTrackSize = info->maxSize;
}

// A return of 1 swallows the command before the default procedure can act on it.
int64_t OnSysCommand(const platform::Message& msg) {
    switch (msg.wParam) {
        case platform::sc::KeyMenu:
            // lParam holds the key pressed with Alt; 13 is Enter. Other Alt keys stop here, so
            // they open no window menu.
            if (msg.lParam != 13) return 1;
            // Leaving fullscreen needs a desktop larger than the screen; otherwise a script runs
            // and the mode stays. Going from window to fullscreen has no such condition.
            if (Fullscreen() && DesktopTooSmall()) {
                if (gEventLoop) gEventLoop->RunScript("buttonbox 4 resolution1", nullptr);
            } else {
                ToggleFullscreen();
            }
            return 0;
        case platform::sc::MouseMenu:
        case platform::sc::Size:
            return 1;
        case platform::sc::Move:
        case platform::sc::MonitorPower:
            return Fullscreen() ? 1 : Host().DefWindowProc(msg);
        case platform::sc::Maximize:
            // Passed on only from the minimized state; a window already showing is not enlarged.
            return Host().IsMinimized() ? Host().DefWindowProc(msg) : 1;
        default:
            return Host().DefWindowProc(msg);
    }
}

void OnKeyDown(const platform::Message& msg) {
    // A held key counts as one press; its automatic repeats are dropped.
    if (msg.lParam & platform::kKeyRepeatBit) return;
    const int key = MapGameKey(uint32_t(msg.wParam));
    if (key == 0) return;
    // While the pause menu is shown the interface gets no keys; the menu receives typed characters
    // through the Char message.
    if (gInterface && !PauseShown()) gInterface->OnKeyDown(key);
}

}  // namespace

int MapGameKey(uint32_t virtualKey) {
    namespace vk = platform::vk;
    switch (virtualKey) {
        case vk::Escape:
            return 27;
        case vk::Return:
            return 13;
        case vk::Space:
            return 32;
        case vk::Back:
        case vk::Delete:
            return 8;
        default:
            break;
    }
    // Virtual keys for digits and letters equal their ASCII codes, letters in upper case.
    if (virtualKey >= '0' && virtualKey <= '9') return int(virtualKey);
    if (virtualKey >= 'A' && virtualKey <= 'Z') return int(virtualKey);
    const bool puzzle = gCurrentScene && gCurrentScene->puzzle;
    if (!puzzle) return 0;
    switch (virtualKey) {
        case vk::Left:
            // Lower case keeps arrows distinct from letter keys: Left gives 97, while the A key
            // gives 65.
            return 'a';
        case vk::Up:
            return 'w';
        case vk::Right:
            return 'd';
        case vk::Down:
            return 's';
        default:
            return 0;
    }
}

// True means the cursor was set here; on false WndProc lets the default procedure choose it, as
// over the window's border.
bool OnSetCursor() {
    if (!gActive || Host().IsMinimized()) return false;
    if (Fullscreen()) {
        SetGameCursor();
        return true;
    }
    const platform::Rect client = Host().GetClientRect();
    const platform::Point p = Host().ScreenToClient(Host().GetCursorPos());
    // Right and bottom are exclusive: in a client area 800 wide, x = 799 is inside and 800 is not.
    const bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
    if (!inside) {
        gCursorOutside = true;
        return false;
    }
    gCursorOutside = false;
    SetGameCursor();
    return true;
}

void ClipCursorToWindow() {
    if (Fullscreen()) {
        // Keeps the pointer two pixels off each edge, from 2, 2 to 798, 598 at 800 x 600. In a
        // window the null rectangle lifts the limit.
        const platform::Rect r{2, 2, gScreenWidth - 2, gScreenHeight - 2};
        Host().ClipCursor(&r);
    } else {
        Host().ClipCursor(nullptr);
    }
}

int64_t WndProc(const platform::Message& msg) {
    switch (msg.type) {
        case Msg::Create:
            return 0;
        case Msg::Destroy:
            gMainWindow = false;
            Host().PostQuitMessage(0);
            return 0;
        case Msg::Paint:
            // Only an inactive window is drawn from here. In fullscreen the message is just
            // consumed; a lost device is merely noted in gDeviceLost.
            if (gDevice && !gActive) {
                if (!Fullscreen()) {
                    AppRender();
                    if (gDevice->Present() == platform::DeviceResult::DeviceLost) gDeviceLost = true;
                }
                return 0;
            }
            return Host().DefWindowProc(msg);
        case Msg::ActivateApp:
            // Set before anything else, because painting, cursor and hit tests read it. Losing
            // focus frees the pointer and pauses, and the invalidation then brings a Paint that
            // draws the window in that state. Coming back restores the clipping but does not end
            // the pause here.
            gActive = msg.wParam != 0;
            if (!gActive) {
                Host().ClipCursor(nullptr);
                if (gPauseMenu) {
                    gPauseMenu->Pause(false);
                    Host().InvalidateWindow();
                }
            } else {
                ClipCursorToWindow();
                ResetFrameTimer();
            }
            return Host().DefWindowProc(msg);
        case Msg::SetCursor:
            return OnSetCursor() ? 1 : Host().DefWindowProc(msg);
        case Msg::GetMinMaxInfo:
            // lParam carries a pointer to the structure, which is filled in place.
            if (!Fullscreen() && msg.lParam) PinWindowSize(reinterpret_cast<platform::MinMaxInfo*>(msg.lParam));
            return 0;
        case Msg::NcHitTest:
            // Everything counts as client area in active fullscreen, so no caption or border
            // reacts to the mouse.
            if (Fullscreen() && gActive && !Host().IsMinimized()) return platform::kHitClient;
            return Host().DefWindowProc(msg);
        case Msg::KeyDown:
            OnKeyDown(msg);
            return 0;
        case Msg::KeyUp:
            return 0;
        case Msg::Char:
            if (PauseShown()) gPauseMenu->OnChar(uint8_t(msg.wParam & 0xFF));
            return 0;
        case Msg::SysKeyDown:
            // F4 passes through so that Alt+F4 still closes the window; other system keys end
            // here.
            return msg.wParam == platform::vk::F4 ? Host().DefWindowProc(msg) : 0;
        case Msg::SysCommand:
            return OnSysCommand(msg);
        case Msg::MouseMove: {
            // The position is asked from the host in desktop coordinates, so a window has to
            // convert it, while fullscreen uses it as it is. It is stored unclamped; MouseCoord
            // limits it when a button is handled.
            platform::Point p = Host().GetCursorPos();
            if (!Fullscreen()) p = Host().ScreenToClient(p);
            gMouseX = float(p.x);
            gMouseY = float(p.y);
            return 0;
        }
        case Msg::LButtonDown:
            // Recorded before routing, so the flag holds even when neither the pause menu nor the
            // interface takes the click.
            gLeftButtonDown = true;
            if (PauseShown())
                gPauseMenu->OnLButtonDown(MouseX(), MouseY());
            else if (gInterface)
                gInterface->OnLButtonDown(MouseX(), MouseY());
            return 0;
        case Msg::LButtonUp:
            gLeftButtonDown = false;
            if (PauseShown())
                gPauseMenu->OnLButtonUp(MouseX(), MouseY());
            else if (gInterface)
                gInterface->OnLButtonUp(MouseX(), MouseY());
            return 0;
        case Msg::RButtonDown:
            if (gInterface) gInterface->OnRButtonDown(MouseX(), MouseY());
            return 0;
        case Msg::RButtonUp:
            if (gInterface) gInterface->OnRButtonUp(MouseX(), MouseY());
            return 0;
        case Msg::MButtonDown:
        case Msg::MButtonUp:
            return 0;
        default:
            return Host().DefWindowProc(msg);
    }
}
