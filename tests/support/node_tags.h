// Adds a tag to the current node's tag table, as a node's tag file would.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/names.h"
#include "runtime/node_data.h"

inline NodeTag* AddNodeTag(const char* name, int16_t value) {
    auto tag = std::make_unique<NodeTag>();
    CopyCut(tag->name, sizeof tag->name, name);
    tag->value = value;
    tag->index = int16_t(gNodeTags.size());
    gNodeTags.push_back(std::move(tag));
    return gNodeTags.back().get();
}
