// Translation of SDL events into the window messages the game's procedure
// was written against: virtual keys, system keys and menu commands, typed
// characters, mouse messages in logical coordinates and activation.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

#include "platform/messages.h"

namespace platform::sdl {

// The desktop's virtual key for an SDL key code; 0 for keys the game never
// sees (no message is made for them).
uint32_t VirtualKeyFor(SDL_Keycode key);

// Mouse messages carry the logical position like the desktop does: x in the
// low 16 bits, y in the next 16, both signed.
int64_t PackPoint(int x, int y);
Point UnpackPoint(int64_t lParam);

// Things an event asks of the host besides messages.
struct EventEffects {
    bool deviceReset = false;   // the renderer lost its textures
    bool windowResized = false; // the cursor clip must be mapped again
};

class EventTranslator {
public:
    // Starts over for a new window; headless drivers never report focus, so
    // there the first time the window is shown counts as activation.
    void Attach(uint32_t windowId, bool headless);
    void Detach();

    // Appends the messages for one event. In fullscreen the mouse position
    // is kept inside the logical screen, as the desktop keeps it inside an
    // 800 x 600 display mode.
    void Translate(const SDL_Event& event, bool fullscreen, std::deque<Message>& out, EventEffects& effects);

private:
    void TranslateWindow(const SDL_WindowEvent& w, std::deque<Message>& out, EventEffects& effects);
    void TranslateKeyDown(const SDL_KeyboardEvent& k, std::deque<Message>& out);
    void TranslateKeyUp(const SDL_KeyboardEvent& k, std::deque<Message>& out);
    void TranslateText(const SDL_TextInputEvent& t, std::deque<Message>& out);
    void Activate(bool active, std::deque<Message>& out);
    bool ForOurWindow(uint32_t windowId) const;

    uint32_t windowId_ = 0;
    bool attached_ = false;
    bool headless_ = false;
    bool active_ = false;
    bool everActivated_ = false;
    // Alt went down and no other key followed: its release opens the menu.
    bool altAlone_ = false;
    bool f10Down_ = false;
    // The text of an Alt combination is not typing.
    bool dropText_ = false;
};

}  // namespace platform::sdl
