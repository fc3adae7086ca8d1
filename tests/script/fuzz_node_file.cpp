// Arbitrary bytes as a node file and as a movie's subtitle file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/node_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Like the file cache: a block of its own with the archive's zero padding.
    const size_t padded = (size + 31) / 32 * 32 + 32;
    auto* block = static_cast<uint8_t*>(std::calloc(padded, 1));
    if (block == nullptr) return 0;
    if (size > 0) std::memcpy(block, data, size);
    MemFile file;
    file.data = block;
    file.size = int32_t(padded);
    ReadNodeStream(&file);
    file.pos = 0;
    ReadDialogueLines(&file);
    // Exercise the lookups on whatever was read.
    for (const auto& tag : gNodeTags) {
        SetNodeTag(tag->name, int16_t(GetNodeTag(tag->name) + 300));
    }
    for (const auto& row : gNodeDialogue) (void)GetConvStatus(row->conversation);
    for (const auto& puzzle : gNodePuzzles) {
        std::string second, text, secondText;
        int16_t count = 0;
        GetNodePuzzle(puzzle->name, &second, &count, &text, &secondText);
    }
    char script[260];
    for (const auto& event : gNodeEvents) GetNodeEvent(event->name.c_str(), script, sizeof script);
    ClearNode();
    std::free(block);
    return 0;
}
