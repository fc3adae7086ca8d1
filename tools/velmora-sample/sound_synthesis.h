// The sample game's sounds, synthesised: 16-bit PCM at the game's output
// rate. Effects and music are stereo; the murmurs that stand in for spoken
// lines are mono, as voice-over recordings are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/pcm_wav.h"

namespace sample {

// kind "tone": a sine with a short fade at both ends; "chime": two partials
// decaying; "pad": a slow three-note chord for loops; "music": four pad chords
// in turn (I, vi, IV, V on the pitch), ending where it starts so that it
// loops. Empty for an unknown kind.
PcmSound Synthesise(const std::string& kind, double hz, double seconds, double volume);
std::vector<uint8_t> SynthesiseWav(const std::string& kind, double hz, double seconds, double volume);

// How long a spoken line lasts: a steady pace per letter, short pauses
// between words and longer ones at punctuation, and a moment after it.
double VoiceSeconds(const std::string& text);
// A speaker's voice pitch in Hz, the same for every line of the speaker.
double VoicePitch(const std::string& speaker);
// The line murmured: a voiced sound for each syllable of each word, its
// vowel from the word's letters, silent where the text pauses, rising at the
// end of a question. `seconds` stretches it to a length; 0 keeps the length
// VoiceSeconds gives.
PcmSound Murmur(const std::string& text, double hz, double seconds, double volume);

// Adds a mono sound into a stereo one of the same rate from `seconds` on,
// on both sides; what runs past the end is cut.
void MixInto(PcmSound& stereo, const PcmSound& mono, double seconds);

}  // namespace sample
