// velmora-vo: run in a content folder to re-encode its voice-over recordings
// as IMA-ADPCM WAV (see vo_reencoder.h).
#include <cstdio>

#include "tools/lib/vo_reencoder.h"

int main() {
    VoReport report;
    if (!ReencodeVoiceOvers(&report)) {
        std::fprintf(stderr, "velmora-vo: no sounds\\vo folder here\n");
        return 1;
    }
    std::printf("velmora-vo: %d encoded, %d skipped, %d failed\n", report.encoded, report.skipped,
                report.failed);
    return report.failed == 0 ? 0 : 1;
}
