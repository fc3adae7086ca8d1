// The voice-over re-encoder: every 16-bit PCM recording in sounds\vo (any
// letter case on disk) below the working directory becomes IMA-ADPCM WAV in
// place. Each file is written whole to a temporary file beside it and
// renamed over the original, so a failure never destroys a recording; files
// that are not 16-bit PCM are left alone.
#pragma once

struct VoReport {
    int encoded = 0;
    int skipped = 0;
    int failed = 0;
};

// False when there is no sounds\vo folder.
bool ReencodeVoiceOvers(VoReport* report);
