// velmora-pack: run in a content folder; packs its "interface", "scenes",
// "sounds" and "text" folders into "data/<folder>.dat".
#include <cstdio>

#include "tools/lib/archive_writer.h"

int main(int argc, char** /*argv*/) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: velmora-pack (run it in the content folder; it takes no arguments)\n");
        return 2;
    }
    return BuildArchives() ? 0 : 1;
}
