// The memory benchmark's walk: the real program played windowed, as the
// playthroughs play it, to the hall, or continued from the second chapter
// into the vault, where it then stands, drawing a
// frame every 16 ms, until it is asked to end (SIGTERM). The benchmark reads
// its resident memory from outside once it has written "ready" into the
// file it was given.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "display_options.h"
#include "playthrough_harness.h"
#include "sample_steps.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

volatile sig_atomic_t gEnd = 0;

void AskedToEnd(int) { gEnd = 1; }

}  // namespace

// Arguments: "hall" or "vault", and the file to write "ready" into.
int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "hall") != 0 && std::strcmp(argv[1], "vault") != 0)) {
        std::fprintf(stderr, "usage: memory_walk hall|vault <ready file>\n");
        return 2;
    }
    const bool vault = std::strcmp(argv[1], "vault") == 0;
    const std::string ready = argv[2];
    signal(SIGTERM, AskedToEnd);
    Game game;
    // Windowed, as the bare program.
    StartWindowed(game);
    Script script;
    if (vault) {
        // The cellar opens once the house is done: a player saved at the
        // start of the second chapter continues there.
        ContinueIntoTheVault(game, script);
    } else {
        ToTheHall(script, "Ada");
    }
    script.Do("ready", [&ready] { std::ofstream(ready) << "ready\n"; })
        .Until("asked to end",
               [] {
                   std::this_thread::sleep_for(std::chrono::milliseconds(16));
                   return gEnd != 0;
               },
               1 << 30);
    return game.Play(script);
}
