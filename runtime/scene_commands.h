// The script commands that act on the scenes, their objects and the screen
// fade, and those that change the game and play sounds.
#pragma once

#include "runtime/command_table.h"

extern const CommandTable kSceneCommandTable;
extern const CommandTable kGameCommandTable;
extern const CommandTable kSoundCommandTable;
