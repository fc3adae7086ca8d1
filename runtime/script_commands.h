// The commands the interpreter carries out itself.
#pragma once

#include "runtime/command_table.h"

extern const CommandTable kScriptCommandTable;
