// Window messages as the game's window procedure sees them. The values mirror
// the classic desktop message set the game was written against, so the
// procedure can keep its wParam/lParam rules unchanged.
#pragma once

#include <cstdint>

namespace platform {

enum class Msg : uint16_t {
    None = 0,
    Create,
    Destroy,
    Close,
    Paint,
    ActivateApp,   // wParam: 1 activated, 0 deactivated
    SetCursor,
    GetMinMaxInfo, // lParam points at MinMaxInfo
    NcHitTest,
    KeyDown,       // wParam: virtual key; lParam bit 30: key was already down
    KeyUp,
    Char,          // wParam: the typed byte
    SysKeyDown,    // wParam: virtual key (Alt held)
    SysCommand,    // wParam: SC_* value; lParam: for SC_KEYMENU the character
    MouseMove,
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    MButtonDown,
    MButtonUp,
    Quit,
};

struct Message {
    Msg type = Msg::None;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Virtual key codes the game maps (same numbers as the desktop's VK_* set).
namespace vk {
constexpr uint32_t Back = 0x08;
constexpr uint32_t Tab = 0x09;
constexpr uint32_t Return = 0x0D;
constexpr uint32_t Escape = 0x1B;
constexpr uint32_t Space = 0x20;
constexpr uint32_t Left = 0x25;
constexpr uint32_t Up = 0x26;
constexpr uint32_t Right = 0x27;
constexpr uint32_t Down = 0x28;
constexpr uint32_t Delete = 0x2E;
constexpr uint32_t F4 = 0x73;
constexpr uint32_t F10 = 0x79;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
}  // namespace vk

// System command codes carried by Msg::SysCommand.
namespace sc {
constexpr uint64_t Size = 0xF000;
constexpr uint64_t Move = 0xF010;
constexpr uint64_t Minimize = 0xF020;
constexpr uint64_t Maximize = 0xF030;
constexpr uint64_t Close = 0xF060;
constexpr uint64_t MouseMenu = 0xF090;
constexpr uint64_t KeyMenu = 0xF100;
constexpr uint64_t MonitorPower = 0xF170;
}  // namespace sc

// Bit 30 of a key message's lParam: the key was already down (auto-repeat).
constexpr int64_t kKeyRepeatBit = int64_t(1) << 30;

// Hit-test answer meaning "client area".
constexpr int64_t kHitClient = 1;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct MinMaxInfo {
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

}  // namespace platform
