// For fuzzers and tests that must leave the working directory alone: content
// paths are then found below `folder` instead. An empty folder goes back to
// the working directory.
#pragma once

#include <string>

namespace platform {

void SetContentFolderForTests(const std::string& folder);

}  // namespace platform
