// The script commands the inventory and the interface carry out: "take",
// "use", "clear", "hint" and "waitfor".
#pragma once

#include "runtime/command_table.h"

extern const CommandTable kInventoryCommandTable;
