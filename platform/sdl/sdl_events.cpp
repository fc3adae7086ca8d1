/*
 * Turns SDL events into window messages appended to a queue. Translate picks the branch by event
 * type, drops events of other windows, and hands window, key and text events to the private
 * helpers. altAlone_, f10Down_ and dropText_ carry what one key event means for a later one, so
 * events must be passed in the order SDL delivers them. Attach has to come first: while detached,
 * only the renderer reset events have an effect.
 */
#include "sdl_events.h"

#include <algorithm>

#include "sdl_context.h"

namespace platform::sdl {
namespace {

// Win32 virtual-key numbers. The F keys and the numeric pad digits are consecutive, so
// VirtualKeyFor reaches them by adding an offset to kVkF1 and kVkNumpad0.
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;  // Alt
constexpr uint32_t kVkPause = 0x13;
constexpr uint32_t kVkCapital = 0x14;
constexpr uint32_t kVkPrior = 0x21;
constexpr uint32_t kVkNext = 0x22;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkNumpad0 = 0x60;
constexpr uint32_t kVkF1 = 0x70;

// Mouse button flags of the desktop's mouse messages.
constexpr uint64_t kMkLButton = 0x01;
constexpr uint64_t kMkRButton = 0x02;
constexpr uint64_t kMkMButton = 0x10;

// A first key message counts one press; bit 30 marks an auto-repeat.
constexpr int64_t kRepeatCountOne = 1;
// Key releases carry the previous-state and transition bits.
constexpr int64_t kKeyUpBits = kKeyRepeatBit | (int64_t(1) << 31);

bool IsAlt(SDL_Keycode key) { return key == SDLK_LALT || key == SDLK_RALT; }

// AltGr is the level-3 shift of many layouts, not a menu key.
bool AltHeld(const SDL_Keysym& sym) { return (sym.mod & KMOD_ALT) != 0 && (sym.mod & KMOD_MODE) == 0; }

// The character a key press also types; SDL's text input carries no
// control characters, so these come from the key itself.
char ControlCharFor(SDL_Keycode key) {
    // 0 means the key types no control character, and TranslateKeyDown then sends no Char for it.
    switch (key) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        default: return 0;
    }
}

// The character an Alt combination hands to the keyboard menu.
char MenuCharFor(SDL_Keycode key) {
    if (key == SDLK_RETURN || key == SDLK_RETURN2 || key == SDLK_KP_ENTER) return 13;
    if (key == SDLK_SPACE) return ' ';
    // SDL's codes for these keys are their ASCII values, so Alt+F hands over a lower-case 'f'.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<char>(key);
    return 0;
}

// SDL and the desktop number the buttons differently, so the bits are mapped one by one: left and
// right held is 5 in SDL's mask and 3 in the result. Side buttons have no flag here and drop out.
uint64_t ButtonFlags(uint32_t state) {
    uint64_t flags = 0;
    if (state & SDL_BUTTON_LMASK) flags |= kMkLButton;
    if (state & SDL_BUTTON_RMASK) flags |= kMkRButton;
    if (state & SDL_BUTTON_MMASK) flags |= kMkMButton;
    return flags;
}

// Windowed positions pass through unchanged and may be negative, which is why PackPoint keeps
// signs.
Point LogicalPoint(int x, int y, bool fullscreen) {
    if (fullscreen) {
        // Over the letterbox bars the pointer stays on the screen's edge.
        x = std::clamp(x, 0, kLogicalWidth - 1);
        y = std::clamp(y, 0, kLogicalHeight - 1);
    }
    return Point{x, y};
}

}  // namespace

uint32_t VirtualKeyFor(SDL_Keycode key) {
    // SDL's letter codes are lower-case ASCII while virtual keys use the capitals: SDLK_d is 3
    // past SDLK_a and gives 'D'.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a + 'A');
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + static_cast<uint32_t>(key - SDLK_F1);
    // SDL places keypad 0 after 9, so only 1 to 9 fit the offset and 0 has its own case below.
    // Keypad 5 gives 0x60 + 1 + 4 = 0x65.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kVkNumpad0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
    switch (key) {
        case SDLK_ESCAPE: return vk::Escape;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return vk::Return;
        case SDLK_SPACE: return vk::Space;
        case SDLK_BACKSPACE: return vk::Back;
        case SDLK_TAB: return vk::Tab;
        case SDLK_DELETE: return vk::Delete;
        case SDLK_LEFT: return vk::Left;
        case SDLK_UP: return vk::Up;
        case SDLK_RIGHT: return vk::Right;
        case SDLK_DOWN: return vk::Down;
        case SDLK_HOME: return kVkHome;
        case SDLK_END: return kVkEnd;
        case SDLK_PAGEUP: return kVkPrior;
        case SDLK_PAGEDOWN: return kVkNext;
        case SDLK_INSERT: return kVkInsert;
        case SDLK_PAUSE: return kVkPause;
        case SDLK_CAPSLOCK: return kVkCapital;
        case SDLK_KP_0: return kVkNumpad0;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return kVkShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return kVkControl;
        case SDLK_LALT:
        case SDLK_RALT: return kVkMenu;
        default: return 0;
    }
}

int64_t PackPoint(int x, int y) {
    // Cutting x to 16 bits keeps the sign bits of a negative x out of y's half: (-5, 7) packs to
    // 0x0007FFFB.
    const auto lo = static_cast<uint16_t>(x);
    const auto hi = static_cast<uint16_t>(y);
    return static_cast<int64_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}

Point UnpackPoint(int64_t lParam) {
    const auto bits = static_cast<uint32_t>(lParam);
    // Going through int16_t brings the sign back, so 0xFFFB reads as -5 again. Coordinates outside
    // -32768 to 32767 do not survive the round trip.
    return Point{static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
}

void EventTranslator::Attach(uint32_t windowId, bool headless) {
    *this = EventTranslator{};
    windowId_ = windowId;
    attached_ = true;
    headless_ = headless;
}

void EventTranslator::Detach() { *this = EventTranslator{}; }

bool EventTranslator::ForOurWindow(uint32_t windowId) const {
    // Keyboard events without focus carry no window; they are still ours.
    return attached_ && (windowId == windowId_ || windowId == 0);
}

// Reports changes only. After Attach, a focus loss sends nothing, the first gain sends 1, a second
// gain nothing, and the next loss 0.
void EventTranslator::Activate(bool active, std::deque<Message>& out) {
    if (everActivated_ && active == active_) return;
    if (!everActivated_ && !active) return;  // never active: nothing to lose
    active_ = active;
    everActivated_ = everActivated_ || active;
    out.push_back({Msg::ActivateApp, active ? 1u : 0u, 0});
}

void EventTranslator::Translate(const SDL_Event& event, bool fullscreen, std::deque<Message>& out,
                                EventEffects& effects) {
    switch (event.type) {
        case SDL_QUIT:
            if (attached_) out.push_back({Msg::Close, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            // Window events need the exact id; the allowance for id 0 in ForOurWindow does not
            // apply here.
            if (attached_ && event.window.windowID == windowId_) TranslateWindow(event.window, out, effects);
            break;
        case SDL_KEYDOWN:
            if (ForOurWindow(event.key.windowID)) TranslateKeyDown(event.key, out);
            break;
        case SDL_KEYUP:
            if (ForOurWindow(event.key.windowID)) TranslateKeyUp(event.key, out);
            break;
        case SDL_TEXTINPUT:
            if (ForOurWindow(event.text.windowID)) TranslateText(event.text, out);
            break;
        case SDL_MOUSEMOTION:
            if (ForOurWindow(event.motion.windowID)) {
                const Point p = LogicalPoint(event.motion.x, event.motion.y, fullscreen);
                out.push_back({Msg::MouseMove, ButtonFlags(event.motion.state), PackPoint(p.x, p.y)});
                // The desktop asks for the cursor shape as the pointer moves.
                out.push_back({Msg::SetCursor, 0, kHitClient});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ForOurWindow(event.button.windowID)) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                Msg type = Msg::None;
                switch (event.button.button) {
                    case SDL_BUTTON_LEFT: type = down ? Msg::LButtonDown : Msg::LButtonUp; break;
                    case SDL_BUTTON_RIGHT: type = down ? Msg::RButtonDown : Msg::RButtonUp; break;
                    case SDL_BUTTON_MIDDLE: type = down ? Msg::MButtonDown : Msg::MButtonUp; break;
                    default: break;
                }
                // Leaves the outer switch, so buttons other than these three make no message.
                if (type == Msg::None) break;
                const Point p = LogicalPoint(event.button.x, event.button.y, fullscreen);
                // An SDL button event names only the button that changed, so the set of held
                // buttons is asked from SDL.
                out.push_back({type, ButtonFlags(SDL_GetMouseState(nullptr, nullptr)), PackPoint(p.x, p.y)});
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            effects.deviceReset = true;
            break;
        default:
            break;
    }
}

void EventTranslator::TranslateWindow(const SDL_WindowEvent& w, std::deque<Message>& out, EventEffects& effects) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Activate(true, out); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Activate(false, out); break;
        case SDL_WINDOWEVENT_SHOWN:
            if (headless_ && !everActivated_) Activate(true, out);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // Activation goes first so that ActivateApp is queued ahead of the first Paint.
            if (headless_ && !everActivated_) Activate(true, out);
            out.push_back({Msg::Paint, 0, 0});
            break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back({Msg::Close, 0, 0}); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: effects.windowResized = true; break;
        default: break;
    }
}

void EventTranslator::TranslateKeyDown(const SDL_KeyboardEvent& k, std::deque<Message>& out) {
    // An Alt combination may produce no text at all; clearing the flag here keeps it from
    // swallowing the next key's character.
    dropText_ = false;
    const SDL_Keycode key = k.keysym.sym;
    const uint32_t vkey = VirtualKeyFor(key);
    if (vkey == 0) {
        // A key without a virtual key sends nothing but still counts as a key pressed during Alt,
        // so releasing Alt won't open the menu.
        altAlone_ = false;
        return;
    }
    const bool repeat = k.repeat != 0;
    const int64_t lParam = kRepeatCountOne | (repeat ? kKeyRepeatBit : 0);

    // Must come before the AltHeld test: Alt's own press can already show Alt in the modifiers and
    // would be taken for a combination.
    if (IsAlt(key)) {
        out.push_back({Msg::SysKeyDown, vkey, lParam});
        // An auto-repeat of Alt must not set the flag again after another key has cleared it.
        if (!repeat) altAlone_ = true;
        return;
    }
    altAlone_ = false;

    const bool alt = AltHeld(k.keysym);
    if (alt || vkey == vk::F10) {
        out.push_back({Msg::SysKeyDown, vkey, lParam});
        if (alt) {
            // The typed character of an Alt combination goes to the keyboard
            // menu, never to the game as typing. A held Alt+Enter asks once.
            dropText_ = true;
            const char menuChar = MenuCharFor(key);
            // Alt+F sends SysKeyDown with 'F', then SysCommand with 'f'; while held, its repeats
            // send only SysKeyDown.
            if (menuChar != 0 && !repeat) out.push_back({Msg::SysCommand, sc::KeyMenu, menuChar});
        } else if (!repeat) {
            f10Down_ = true;
        }
        return;
    }

    out.push_back({Msg::KeyDown, vkey, lParam});
    // Printable characters arrive later as SDL text input. Repeats send Char too, so a held
    // Backspace keeps typing 8.
    if (const char c = ControlCharFor(key); c != 0) out.push_back({Msg::Char, static_cast<uint64_t>(c), lParam});
}

void EventTranslator::TranslateKeyUp(const SDL_KeyboardEvent& k, std::deque<Message>& out) {
    dropText_ = false;
    const SDL_Keycode key = k.keysym.sym;
    const uint32_t vkey = VirtualKeyFor(key);
    if (vkey == 0) return;
    out.push_back({Msg::KeyUp, vkey, kRepeatCountOne | kKeyUpBits});
    // A lone Alt tap gives SysKeyDown, KeyUp, then SysCommand with 0 in place of a menu character.
    // After Alt+F the flag is already clear, so the release adds no second command.
    if (IsAlt(key) && altAlone_) {
        altAlone_ = false;
        out.push_back({Msg::SysCommand, sc::KeyMenu, 0});
    }
    // Set only by an F10 press without Alt. Unlike altAlone_, it is not cleared by other keys
    // pressed in between.
    if (vkey == vk::F10 && f10Down_) {
        f10Down_ = false;
        out.push_back({Msg::SysCommand, sc::KeyMenu, 0});
    }
}

void EventTranslator::TranslateText(const SDL_TextInputEvent& t, std::deque<Message>& out) {
    // Drops one whole text event, then lets typing through again.
    if (dropText_) {
        dropText_ = false;
        return;
    }
    // The game takes single bytes; every byte of a multi-byte UTF-8
    // character is 0x80 or above, so such characters drop out whole.
    for (const char* p = t.text; *p != '\0' && p < t.text + sizeof(t.text); ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // Control characters are left out because TranslateKeyDown already sends its own. The text
        // "aé" is the bytes 61 C3 A9 and yields only 'a'.
        if (byte >= 0x20 && byte < 0x7F) out.push_back({Msg::Char, byte, kRepeatCountOne});
    }
}

}  // namespace platform::sdl
