/*
 * Turns presses on the scene's digit buttons into a sliding window of up to six digits and runs
 * the node's unlock event when the window ends in a code. The constructor loads both codes once;
 * each press then goes through OnLButtonDown, which updates digits and count and asks Matches.
 * RenderTop draws the same digits through DisplayText and changes nothing.
 */
#include "puzzles/crate_lock.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/code_sounds.h"
#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"

namespace {

constexpr char kCodeRow[] = "cratelock_code";
constexpr char kDisplayName[] = "keypad_display";
constexpr int16_t kDisplayFont = 4;
constexpr int16_t kDisplayColour = 1;
constexpr int32_t kCentred = 5;  // horizontally and vertically
// The pressed button shows a moment; a format of its number, twice.
constexpr char kPressScript[] = "sounda lockclick, show button_%d, wait .5, hide button_%d";
static_assert(ScriptSoundsListed(kPressScript));

// The right and bottom edges lie outside, so two buttons that share an edge never both claim a
// press.
bool Inside(const ObjectRect& rect, int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

CCrateLock::CCrateLock() {
    // The five-digit code, a blank, the six-digit code.
    std::vector<std::string> codes;
    // The group count is tested before codes[0] and codes[1] are read. On failure both codes keep
    // their -1 entries, which no pressed digit equals.
    if (!puzzle::ReadDigitGroups(kCodeRow, codes) || codes.size() != 2 || codes[0].size() != 5 ||
        codes[1].size() != 6) {
        DebugLog("CCrateLock - NO CODES (five digits and six digits) - %s", kCodeRow);
        return;
    }
    for (size_t i = 0; i < 5; ++i) fiveDigitCode[i] = int16_t(codes[0][i] - '0');
    for (size_t i = 0; i < 6; ++i) sixDigitCode[i] = int16_t(codes[1][i] - '0');
}

CCrateLock::~CCrateLock() = default;

void CCrateLock::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    CScene* scene = Owner();
    if (scene == nullptr) return;
    int16_t pressed = -1;
    for (int16_t i = 0; i < 10 && pressed < 0; ++i) {
        char buttonName[16];
        std::snprintf(buttonName, sizeof buttonName, "button_%d", i);
        const CGameObject* button = scene->FindObject(buttonName, 1, 0);
        if (button != nullptr && Inside(button->clickRect, x, y)) pressed = i;
    }
    if (pressed < 0) return;

    char script[96];
    std::snprintf(script, sizeof script, kPressScript, pressed, pressed);
    puzzle::RunOnMainLoop(script);

    // A full window drops its oldest digit: 1 2 3 4 5 6 and then 7 gives 2 3 4 5 6 7. count stays
    // at 6, so digits is never overrun.
    if (count == 6) {
        std::copy(digits + 1, digits + 6, digits);
        digits[5] = pressed;
    } else {
        digits[count++] = pressed;
    }
    if (!Matches()) return;
    char unlock[kMaxEventScriptLength + 1];
    GetNodeEvent("unlock_crate", unlock, sizeof unlock);
    puzzle::RunOnMainLoop(unlock);
}

// With six digits held, the five-digit code is compared with the last five, so 9 1 2 3 4 5 opens a
// crate coded 12345. With fewer than five, nothing can match.
bool CCrateLock::Matches() const {
    if (count == 5) return std::equal(digits, digits + 5, fiveDigitCode);
    if (count == 6)
        return std::equal(digits + 1, digits + 6, fiveDigitCode) || std::equal(digits, digits + 6, sixDigitCode);
    return false;
}

std::string CCrateLock::DisplayText() const {
    std::string shown;
    for (int16_t i = 0; i < count; ++i) {
        if (i > 0) shown += ' ';
        shown += char('0' + digits[i]);
    }
    return shown;
}

void CCrateLock::RenderTop() {
    // Only over the keypad itself, not over the map or another scene on top.
    CScene* scene = Owner();
    if (gInterface == nullptr || scene == nullptr || scene != gCurrentScene || count == 0) return;
    CGameObject* display = scene->FindObject(kDisplayName, 1, 0);
    if (display == nullptr || !display->IsVisible()) return;
    CInterface::TextRect rect;
    rect.left = display->clickRect.left;
    rect.top = display->clickRect.top;
    rect.right = display->clickRect.right;
    rect.bottom = display->clickRect.bottom;
    const std::string shown = DisplayText();
    gInterface->DrawTextInRect(kDisplayFont, rect, kDisplayColour, shown.c_str(), int16_t(scene->GetFadeAlpha()),
                               kCentred);
}
