/*
 * Puts the saved profiles in order and draws the greeting for the current one. CheckProfiles loads
 * each slot through the shared current index, deletes and moves files according to the results,
 * then settles the index, saves it if it changed and queues any dialogs. Render reads the name at
 * that index and builds its line with FormatWelcome.
 */
#include "puzzles/main_menu.h"

#include <string>

#include "engine/names.h"
#include "engine/window_state.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "puzzles/puzzle_services.h"

namespace {

enum SlotResult : int16_t {
    kGood = kProfileLoaded,
    kEmpty = kProfileMissing,
    kDamaged = kProfileDamaged,
    // Neither empty nor good: nothing is moved onto it, off it or over it.
    kUnreadable = kProfileUnreadable,
};

// One text key, one name, one line of the bottom of the screen.
constexpr size_t kWelcomeTextSize = 256;
constexpr size_t kWelcomeLineSize = 260;
constexpr int16_t kWelcomeFont = 9;
constexpr int32_t kCentredAcross = 1;

void SetCurrent(int index) { gGameState->options.currentProfile = uint8_t(index); }

}  // namespace

void FormatWelcome(char* out, size_t outSize, const char* format, const char* name) {
    if (out == nullptr || outSize == 0) return;
    size_t n = 0;
    bool named = false;
    // The text comes from the content: it is never handed to printf.
    const auto put = [&](char c) {
        // One place is held back for the terminator: a size of 4 keeps three characters, and the
        // rest is dropped.
        if (n + 1 < outSize) out[n++] = c;
    };
    for (const char* p = format != nullptr ? format : ""; *p != '\0'; ++p) {
        // The double sign is tested first, so "%%s" gives a plain "%s" and not the name. The
        // name's own characters are copied without being scanned for signs.
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !named) {
            for (const char* q = name != nullptr ? name : ""; *q != '\0'; ++q) put(*q);
            named = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = '\0';
}

void CMainMenu::OnAction(const char* word, const char*) {
    if (word != nullptr && NamesEqual(word, "profiles")) CheckProfiles();
}

void CMainMenu::CheckProfiles() {
    if (gGameState == nullptr) return;
    int kept = gGameState->CurrentProfileIndex();
    int good = 0;
    bool damaged = false, indexChanged = false;
    int16_t results[kProfileCount];

    for (int slot = 0; slot < kProfileCount; ++slot) {
        // LoadProfile, like DeleteProfile below, takes no slot and works on the current index, so
        // that is switched first.
        SetCurrent(slot);
        results[slot] = gGameState->LoadProfile();
        if (results[slot] == kGood) ++good;
    }
    for (int slot = 0; slot < kProfileCount; ++slot) {
        if (results[slot] != kDamaged) continue;
        damaged = true;
        results[slot] = kEmpty;
        SetCurrent(slot);
        gGameState->DeleteProfile();
    }
    // The good profiles close up at the front, in their order.
    for (int k = 0; k < kProfileCount; ++k) {
        // Each empty slot takes the next good profile after it, and unreadable slots are stepped
        // over. Empty, good, unreadable, good, empty becomes good, good, unreadable, empty, empty;
        // a current index of 3 follows its profile to 1.
        if (results[k] != kEmpty) continue;
        int l = k + 1;
        while (l < kProfileCount && results[l] != kGood) ++l;
        if (l == kProfileCount) break;
        results[k] = kGood;
        results[l] = kEmpty;
        gGameState->MoveProfile(l, k);
        if (kept == l) {
            kept = k;
            indexChanged = true;
        }
    }
    // The current slot may have been empty, damaged or unreadable; the first good one then takes
    // over, which need not be slot 0 if that is unreadable.
    if (good > 0 && results[kept] != kGood) {
        for (int slot = 0; slot < kProfileCount; ++slot)
            if (results[slot] == kGood) {
                kept = slot;
                break;
            }
        indexChanged = true;
    } else if (good == 0) {
        // The first player goes to the first slot nothing is in.
        int first = 0;
        while (first < kProfileCount && results[first] != kEmpty) ++first;
        if (first == kProfileCount) first = 0;  // every file unreadable: none is written
        if (kept != first) {
            kept = first;
            indexChanged = true;
        }
    }

    // The passes above left the index on other slots, so it is set before the options are saved
    // and the profile is loaded again.
    SetCurrent(kept);
    if (indexChanged) gGameState->SaveOptions();
    gGameState->LoadProfile();  // its charges
    if (damaged) puzzle::RunOnMainLoop("buttonbox 4 corrupt2");
    if (good == 0) puzzle::RunOnMainLoop("buttonbox 7");
}

void CMainMenu::Render() {
    if (gGameState == nullptr || gInterface == nullptr) return;
    const std::string player = gGameState->ProfileName(gGameState->CurrentProfileIndex());
    // Without a player name no line is drawn at all.
    if (player.empty()) return;
    char format[kWelcomeTextSize];
    gInterface->GetText("welcome", format);
    char line[kWelcomeLineSize];
    FormatWelcome(line, sizeof line, format, player.c_str());
    gInterface->BeginText();
    const CInterface::TextRect rect{0, 507, gScreenWidth, 600};
    gInterface->DrawTextInRect(kWelcomeFont, rect, 0, line, 255, kCentredAcross);
    gInterface->EndText();
}
