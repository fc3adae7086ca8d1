// The commands of the conversations.
#pragma once

#include "runtime/command_table.h"

extern const CommandTable kDialogueCommandTable;
