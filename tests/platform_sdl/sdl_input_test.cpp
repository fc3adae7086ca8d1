// Keyboard, text and mouse events as the game's window procedure sees them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdl_test_support.h"

namespace velmora_test {
namespace {

using platform::Message;
using platform::Msg;
namespace vk = platform::vk;
namespace sc = platform::sc;

// Feeds hand-made SDL key, text and mouse events to the host and compares the resulting messages
// with a list of expected type, wParam and, where it matters, lParam. The fixture's Key and Text
// build the events, KeyDown and KeyUp push them, and ExpectMessages checks what Messages takes
// from the queue. Keys and characters arrive separately: printable characters come from text
// events, while control characters such as Enter come with the key itself. Many tests read the
// queue several times, because the host remembers earlier keys and the result of one step depends
// on the step before.
constexpr int64_t kRepeat = platform::kKeyRepeatBit;

// One expected message. Leaving lParam out skips its check; the marker -1 is free for this because
// no expected value is negative.
struct Expected {
    Msg type;
    uint64_t wParam;
    int64_t lParam = -1;  // -1: any
};

void ExpectMessages(const std::vector<Message>& got, const std::vector<Expected>& want, const std::string& what) {
    // Stops on a different count so that the loop cannot index past the shorter list. It leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << what << " #" << i;
        EXPECT_EQ(got[i].wParam, want[i].wParam) << what << " #" << i;
        // Zero is a real expectation and is compared; only the negative marker is skipped.
        if (want[i].lParam >= 0) {
            EXPECT_EQ(got[i].lParam, want[i].lParam) << what << " #" << i;
        }
    }
}

class SdlInputTest : public HostFixture {
protected:
    SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        // Looks the physical key up from the key symbol, so both fields describe the same key as
        // in a real event.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        // Pushed events do not change SDL's own keyboard state, so a test has to state the held
        // modifiers in each event.
        e.key.keysym.mod = mod;
        return e;
    }
    SDL_Event Text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // The event is zeroed first and the last byte is never written, so the text stays
        // terminated even when it is cut.
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        return e;
    }
    void KeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
        Push(Key(SDL_KEYDOWN, sym, mod, repeat));
    }
    // The modifiers default to none, which also fits the release of Alt itself: by then Alt no
    // longer counts as held.
    void KeyUp(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { Push(Key(SDL_KEYUP, sym, mod)); }
};

TEST_F(SdlInputTest, KeysBecomeVirtualKeysAndControlCharacters) {
    struct Case {
        const char* name;
        SDL_Keycode sym;
        std::vector<Expected> want;
    };
    // Letters are expected as upper-case codes whatever the shift state, as wParam names the key
    // and not the character. An empty list means that the key produces no message at all.
    const Case cases[] = {
        {"escape", SDLK_ESCAPE, {{Msg::KeyDown, vk::Escape}, {Msg::Char, 27}}},
        {"return", SDLK_RETURN, {{Msg::KeyDown, vk::Return}, {Msg::Char, 13}}},
        {"keypad enter", SDLK_KP_ENTER, {{Msg::KeyDown, vk::Return}, {Msg::Char, 13}}},
        {"backspace", SDLK_BACKSPACE, {{Msg::KeyDown, vk::Back}, {Msg::Char, 8}}},
        {"tab", SDLK_TAB, {{Msg::KeyDown, vk::Tab}, {Msg::Char, 9}}},
        // Space types through text input, like every printable key.
        {"space", SDLK_SPACE, {{Msg::KeyDown, vk::Space}}},
        {"delete", SDLK_DELETE, {{Msg::KeyDown, vk::Delete}}},
        {"left", SDLK_LEFT, {{Msg::KeyDown, vk::Left}}},
        {"up", SDLK_UP, {{Msg::KeyDown, vk::Up}}},
        {"right", SDLK_RIGHT, {{Msg::KeyDown, vk::Right}}},
        {"down", SDLK_DOWN, {{Msg::KeyDown, vk::Down}}},
        {"letter a", SDLK_a, {{Msg::KeyDown, 'A'}}},
        {"letter z", SDLK_z, {{Msg::KeyDown, 'Z'}}},
        {"digit 0", SDLK_0, {{Msg::KeyDown, '0'}}},
        {"digit 9", SDLK_9, {{Msg::KeyDown, '9'}}},
        {"f4", SDLK_F4, {{Msg::KeyDown, vk::F4}}},
        // F10 is a system key on the desktop: it opens the keyboard menu.
        {"f10", SDLK_F10, {{Msg::SysKeyDown, vk::F10}}},
        {"unmapped", SDLK_VOLUMEUP, {}},
    };
    for (const Case& c : cases) {
        KeyDown(c.sym);
        ExpectMessages(Messages(), c.want, c.name);
        KeyUp(c.sym);
        const auto up = Messages();
        // A key without a mapping must be silent on release too, or the game would see a KeyUp
        // that no KeyDown preceded.
        if (c.want.empty()) {
            EXPECT_TRUE(up.empty()) << c.name;
        } else {
            ASSERT_FALSE(up.empty()) << c.name;
            // Releases are plain KeyUp even for F10, which goes down as SysKeyDown. Only the first
            // message is checked because releasing F10 also adds a menu command.
            EXPECT_EQ(up[0].type, Msg::KeyUp) << c.name;
            // Down and up must name the same key: keypad Enter is vk::Return both times.
            EXPECT_EQ(up[0].wParam, c.want[0].wParam) << c.name;
        }
    }
}

TEST_F(SdlInputTest, AutoRepeatSetsBit30OnKeysAndCharacters) {
    KeyDown(SDLK_a);
    auto first = Messages();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].lParam & kRepeat, 0);
    KeyDown(SDLK_a, KMOD_NONE, true);
    auto again = Messages();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].type, Msg::KeyDown);
    EXPECT_EQ(again[0].lParam & kRepeat, kRepeat);
    // Held Backspace keeps deleting in an open box: its characters repeat.
    KeyDown(SDLK_BACKSPACE, KMOD_NONE, true);
    // The expected lParam is a repeat count of 1 in the low bits plus the repeat bit, on the key
    // and on its character alike.
    ExpectMessages(Messages(), {{Msg::KeyDown, vk::Back, 1 | kRepeat}, {Msg::Char, 8, 1 | kRepeat}}, "held backspace");
}

TEST_F(SdlInputTest, AltEnterAsksTheKeyboardMenuAndTypesNoEnter) {
    KeyDown(SDLK_LALT, KMOD_LALT);
    KeyDown(SDLK_RETURN, KMOD_LALT);
    // 0x12 is the virtual key of Alt. The Enter arrives as a menu command carrying 13, the same
    // code that a typed Enter has as a Char, and no Char follows.
    ExpectMessages(Messages(),
                   {{Msg::SysKeyDown, 0x12}, {Msg::SysKeyDown, vk::Return}, {Msg::SysCommand, sc::KeyMenu, 13}},
                   "alt+enter");
    // Holding the combination does not toggle again and again.
    KeyDown(SDLK_RETURN, KMOD_LALT, true);
    // A repeated press still reports the key but adds no second menu command.
    ExpectMessages(Messages(), {{Msg::SysKeyDown, vk::Return, 1 | kRepeat}}, "held alt+enter");
    KeyUp(SDLK_RETURN, KMOD_LALT);
    KeyUp(SDLK_LALT);
    // Alt was not alone: its release opens no menu.
    ExpectMessages(Messages(), {{Msg::KeyUp, vk::Return}, {Msg::KeyUp, 0x12}}, "release");
}

TEST_F(SdlInputTest, KeypadEnterWithAltIsAltEnterToo) {
    // Alt itself is never pressed here: the modifier in the event is enough, and the right Alt
    // counts like the left one as long as KMOD_MODE is not set.
    KeyDown(SDLK_KP_ENTER, KMOD_RALT);
    ExpectMessages(Messages(), {{Msg::SysKeyDown, vk::Return}, {Msg::SysCommand, sc::KeyMenu, 13}}, "alt+kp enter");
}

TEST_F(SdlInputTest, AltF4IsASystemKey) {
    KeyDown(SDLK_F4, KMOD_LALT);
    // The queue holds only the key. Closing the window is left to the default handling once the
    // message is dispatched.
    ExpectMessages(Messages(), {{Msg::SysKeyDown, vk::F4}}, "alt+f4");
}

TEST_F(SdlInputTest, AltLetterGoesToTheMenuNotToTyping) {
    KeyDown(SDLK_x, KMOD_LALT);
    // SDL may send text for the letter as well. It is swallowed, since the menu command already
    // carries the character; note 'X' for the key but 'x' in the command.
    Push(Text("x"));
    ExpectMessages(Messages(), {{Msg::SysKeyDown, 'X'}, {Msg::SysCommand, sc::KeyMenu, 'x'}}, "alt+x");
    KeyUp(SDLK_x, KMOD_LALT);
    Push(Text("y"));  // typing after the combination is typing again
    ExpectMessages(Messages(), {{Msg::KeyUp, 'X'}, {Msg::Char, 'y'}}, "after");
}

TEST_F(SdlInputTest, AltAloneAndF10OpenTheKeyboardMenuOnRelease) {
    KeyDown(SDLK_LALT, KMOD_LALT);
    // No other key came between press and release, so the release adds a menu command with 0,
    // meaning no letter. Had Enter been pressed in between, only the KeyUp would come.
    KeyUp(SDLK_LALT);
    ExpectMessages(Messages(), {{Msg::SysKeyDown, 0x12}, {Msg::KeyUp, 0x12}, {Msg::SysCommand, sc::KeyMenu, 0}},
                   "alt alone");
    KeyDown(SDLK_F10);
    KeyUp(SDLK_F10);
    ExpectMessages(Messages(),
                   {{Msg::SysKeyDown, vk::F10}, {Msg::KeyUp, vk::F10}, {Msg::SysCommand, sc::KeyMenu, 0}}, "f10");
}

TEST_F(SdlInputTest, AltGrTypesCharacters) {
    // AltGr is a shift level of the layout, not a menu key.
    KeyDown(SDLK_q, KMOD_RALT | KMOD_MODE);
    Push(Text("@"));
    ExpectMessages(Messages(), {{Msg::KeyDown, 'Q'}, {Msg::Char, '@'}}, "altgr+q");
}

TEST_F(SdlInputTest, TextInputKeepsSingleBytesOnly) {
    // The accented letter takes two bytes in UTF-8 and is skipped whole, so neither byte shows up
    // as a character of its own. The four bytes give only 'a' and '!'.
    Push(Text("a\xC3\xA9!"));  // "aé!"
    Push(Text("\xE2\x82\xAC"));  // "€"
    Push(Text(" "));
    ExpectMessages(Messages(), {{Msg::Char, 'a'}, {Msg::Char, '!'}, {Msg::Char, ' '}}, "text");
}

TEST_F(SdlInputTest, MouseMotionMovesTheCursorAndAsksForItsShape) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = 123;
    e.motion.y = 45;
    Push(e);
    const auto messages = Messages();
    // The position is packed with x in the low 16 bits and y above them: 123 + 45 * 65536 =
    // 2949243. One motion gives two messages, the move first and then the request for the cursor
    // shape.
    ExpectMessages(messages, {{Msg::MouseMove, 0, 123 | (45 << 16)}, {Msg::SetCursor, 0, platform::kHitClient}},
                   "motion");
    // The position the procedure reads is the one of the message it handles.
    const platform::Point client = host->ScreenToClient(host->GetCursorPos());
    EXPECT_EQ(client.x, 123);
    EXPECT_EQ(client.y, 45);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    const platform::Point screen = host->GetCursorPos();
    // In a window, screen coordinates are the client position plus the window's own position.
    EXPECT_EQ(screen.x, wx + 123);
    EXPECT_EQ(screen.y, wy + 45);
}

TEST_F(SdlInputTest, MouseButtonsBecomeButtonMessages) {
    struct Case {
        Uint8 button;
        Uint32 type;
        Msg want;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONDOWN, Msg::LButtonDown},
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP, Msg::LButtonUp},
        {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONDOWN, Msg::RButtonDown},
        {SDL_BUTTON_RIGHT, SDL_MOUSEBUTTONUP, Msg::RButtonUp},
        {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONDOWN, Msg::MButtonDown},
        {SDL_BUTTON_MIDDLE, SDL_MOUSEBUTTONUP, Msg::MButtonUp},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.button.windowID = windowId;
        e.button.button = c.button;
        e.button.state = c.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 700;
        e.button.y = 500;
        Push(e);
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, c.want);
        // No motion event came first, so the cursor position has to be taken from the button event
        // itself.
        EXPECT_EQ(host->ScreenToClient(host->GetCursorPos()).x, 700);
    }
    SDL_Event extra{};
    extra.type = SDL_MOUSEBUTTONDOWN;
    extra.button.windowID = windowId;
    extra.button.button = SDL_BUTTON_X1;
    Push(extra);
    // Extra mouse buttons have no message of their own and must not be reported as one of the
    // three known ones.
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace velmora_test
