#include "runtime/dialogue_commands.h"

#include "engine/names.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"

namespace {

// 'conv name [variant]': waits until the conversation ends, which only the
// main loop hears of; a conversation with no row to show completes at once.
bool Conversation(CEventLoop&, const EventRecord& record) {
    if (gDialogue == nullptr) return true;
    const int variant = record.second[0] != '\0' ? ReadDecimalInt(record.second) : -1;
    return !gDialogue->StartConversation(record.first, variant);
}

const CommandRow kRows[] = {
    {.word = "conv", .handler = Conversation, .blocks = true},
};

}  // namespace

const CommandTable kDialogueCommandTable{"dialogue", kRows};
