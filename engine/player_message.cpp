#include "engine/player_message.h"

#include <cstdio>

#include "platform/host.h"

namespace {
bool gContentError = false;
}

void TellPlayer(const std::string& text) {
    std::fprintf(stderr, "velmora: %s\n", text.c_str());
    std::fflush(stderr);
    if (platform::Host* host = platform::GetHost()) host->ShowMessageBox(text, "Error");
}

void StopForContentError(const std::string& text) {
    // One box: whatever fails after the first failure follows from it.
    if (gContentError) return;
    gContentError = true;
    TellPlayer(text);
}

bool ContentErrorShown() { return gContentError; }

void ClearContentError() { gContentError = false; }
