// The sounds the game's own code plays (every other sound is named by the
// content): one table, which the checks of a game's content read to find
// each one there. The code writes each such sound through CodeSound, and each
// script of its own that plays one through CodeScript (or a static_assert of
// ScriptSoundsListed beside a format), so a sound missing from the table
// does not compile.
#pragma once

#include <string_view>

inline constexpr const char* kCodeSounds[] = {
    "sounds\\1safeclick.wav",   "sounds\\b_knob2.wav",      "sounds\\ball_gutter.wav",  "sounds\\ball_hit.wav",
    "sounds\\ball_miss.wav",    "sounds\\ball_roll.wav",    "sounds\\ball_stop.wav",    "sounds\\ball_win.wav",
    "sounds\\bilge_lever.wav",  "sounds\\bilge_lever2.wav", "sounds\\bilge_light.wav",  "sounds\\book_click.wav",
    "sounds\\book_drop.wav",    "sounds\\book_wrong.wav",   "sounds\\bottle_slide.wav", "sounds\\button_click.wav",
    "sounds\\button_over.wav",  "sounds\\card_click.wav",   "sounds\\card_drop.wav",    "sounds\\card_wrong.wav",
    "sounds\\check_click.wav",  "sounds\\clothing1.wav",    "sounds\\clothing2.wav",    "sounds\\clothing3.wav",
    "sounds\\cork.wav",         "sounds\\crank.wav",        "sounds\\cut_rope.wav",     "sounds\\dlg_box.wav",
    "sounds\\dlg_click.wav",    "sounds\\dlg_over.wav",     "sounds\\doorknock.wav",    "sounds\\fishing_cast.wav",
    "sounds\\fishing_miss.wav", "sounds\\getcoal.wav",      "sounds\\hint.wav",         "sounds\\hog_find.wav",
    "sounds\\hog_miss.wav",     "sounds\\hog_win.wav",      "sounds\\hose_crank.wav",   "sounds\\inv_click.wav",
    "sounds\\inv_miss.wav",     "sounds\\inv_over.wav",     "sounds\\inv_take.wav",     "sounds\\inv_use.wav",
    "sounds\\jack_place.wav",   "sounds\\jack_remove.wav",  "sounds\\key_click.wav",    "sounds\\key_drop.wav",
    "sounds\\key_wrong.wav",    "sounds\\life_miss.wav",    "sounds\\life_throw.wav",   "sounds\\life_win.wav",
    "sounds\\lockclick.wav",    "sounds\\map_close.wav",    "sounds\\map_show.wav",     "sounds\\metal_walk.wav",
    "sounds\\pour.wav",         "sounds\\punch.wav",        "sounds\\push_pin.wav",     "sounds\\raquet_swing.wav",
    "sounds\\salt_shake_1.wav", "sounds\\shuffle_push.wav", "sounds\\slider_click.wav", "sounds\\slider_up.wav",
    "sounds\\square_end.wav",   "sounds\\square_fill.wav",  "sounds\\square_start.wav", "sounds\\ui_click.wav",
    "sounds\\ui_over.wav",      "sounds\\watch.wav",        "sounds\\wincrank.wav",
};

namespace code_sounds {

consteval bool Listed(std::string_view path) {
    for (std::string_view sound : kCodeSounds)
        if (sound == path) return true;
    return false;
}

consteval bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The path "sound" and "sounda" play for a name: "sounds\" and the name, with
// ".wav" unless it names its own extension.
consteval bool ListedAsSample(std::string_view name) {
    constexpr std::string_view kFolder = "sounds\\";
    const bool ownExtension = name.find(".wav") != std::string_view::npos || name.find(".mp3") != std::string_view::npos;
    for (std::string_view sound : kCodeSounds) {
        if (!sound.starts_with(kFolder)) continue;
        std::string_view rest = sound.substr(kFolder.size());
        if (!ownExtension) {
            if (!rest.ends_with(".wav")) continue;
            rest.remove_suffix(4);
        }
        if (rest == name) return true;
    }
    return false;
}

}  // namespace code_sounds

// Whether every sound a script plays ("sound" or "sounda" and a name, each
// command up to its comma) is in the table.
consteval bool ScriptSoundsListed(std::string_view script) {
    while (!script.empty()) {
        const size_t comma = script.find(',');
        std::string_view command = script.substr(0, comma);
        script = comma == std::string_view::npos ? std::string_view() : script.substr(comma + 1);
        const auto word = [&command] {
            while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
            const size_t end = command.find(' ');
            const std::string_view found = command.substr(0, end);
            command = end == std::string_view::npos ? std::string_view() : command.substr(end);
            return found;
        };
        const std::string_view verb = word();
        if ((code_sounds::SameWord(verb, "sound") || code_sounds::SameWord(verb, "sounda")) &&
            !code_sounds::ListedAsSample(word()))
            return false;
    }
    return true;
}

// A sound the code plays, as the sound manager is asked for it.
consteval const char* CodeSound(const char* path) {
    if (!code_sounds::Listed(path)) throw "a sound the code plays must be in kCodeSounds";
    return path;
}

// A script of the code's own; the sounds it plays must be in the table.
consteval const char* CodeScript(const char* script) {
    if (!ScriptSoundsListed(script)) throw "a sound a script of the code plays must be in kCodeSounds";
    return script;
}
