#include "scripted_host.h"

namespace playthrough {

void ScriptedHost::PostMouse(platform::Msg type, int x, int y) {
    const auto lo = uint32_t(uint16_t(x));
    const auto hi = uint32_t(uint16_t(y));
    real_.PostMessage({type, 0, int64_t(lo | (hi << 16))});
}

void ScriptedHost::PostKey(uint32_t virtualKey) {
    real_.PostMessage({platform::Msg::KeyDown, virtualKey, 0});
    real_.PostMessage({platform::Msg::KeyUp, virtualKey, 0});
}

bool ScriptedHost::PeekMessage(platform::Message& msg) {
    if (real_.PeekMessage(msg)) return true;
    if (!ticked_) {
        // The loop is idle: time moves on and the script may give input for
        // the coming frame, which is handled before it runs.
        ++frame_;
        now_ += frameMs_;
        ticked_ = true;
        if (onFrame) onFrame(frame_);
        if (real_.PeekMessage(msg)) return true;
    }
    // As the real host does, `msg` keeps the last message fetched, so the
    // loop still sees a quit that came before.
    ticked_ = false;
    return false;
}

}  // namespace playthrough
