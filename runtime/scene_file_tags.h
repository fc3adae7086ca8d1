// The chunk tags of a scene file, shared by the reader and the tools that
// write scene files.
#pragma once

#include "engine/type_tag.h"

constexpr TypeTag kSceneName = MakeTypeTag("SCEN");
constexpr TypeTag kSceneBack = MakeTypeTag("PREV");
constexpr TypeTag kScenePuzzle = MakeTypeTag("PUZZ");
constexpr TypeTag kSceneScroll = MakeTypeTag("SCRL");
constexpr TypeTag kSceneShow = MakeTypeTag("SHOW");
constexpr TypeTag kSceneLoad = MakeTypeTag("LOAD");
constexpr TypeTag kSceneMusic = MakeTypeTag("MUSC");
constexpr TypeTag kSceneEvents = MakeTypeTag("EVNT");
constexpr TypeTag kSceneHints = MakeTypeTag("HINT");
constexpr TypeTag kSceneSkips = MakeTypeTag("SKIP");
constexpr TypeTag kSceneDone = MakeTypeTag("DONE");
