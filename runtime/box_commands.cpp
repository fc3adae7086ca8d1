#include "runtime/box_commands.h"

#include "engine/names.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"

namespace {

bool TutorialsSkipped() { return gGameState != nullptr && gGameState->GetTutorialsSkipped() != 0; }

// A box still fading out ends before the new one opens. Its end is told to
// the main loop only when another loop opens the new box: the loop running
// this command waits for the new box, not for the closing one.
void OpenBoxFor(const CEventLoop& loop, int16_t type, const char* key) {
    gPauseMenu->EndClosingBox(&loop != gEventLoop);
    gPauseMenu->OpenBox(type, key, false, false);
}

// 'buttonbox type key': ends when a box has closed.
bool ButtonBox(CEventLoop& loop, const EventRecord& record) {
    if (!gPauseMenu) return true;
    OpenBoxFor(loop, int16_t(ReadDecimalInt(record.first)), record.second);
    return false;
}

// 'cluebox key': a name box; its close ends the command.
bool ClueBox(CEventLoop& loop, const EventRecord& record) {
    if (!gPauseMenu) return true;
    OpenBoxFor(loop, box_type::kNewName, record.first);
    return false;
}

bool KillBox(CEventLoop&, const EventRecord&) {
    if (gPauseMenu) gPauseMenu->KillBox();
    if (gDialogue && gDialogue->shown) gDialogue->Stop();
    return true;
}

// 'tutorial key orientation x_y clock'; scripts wait with 'waitfor tutorial'.
bool Tutorial(CEventLoop&, const EventRecord& record) {
    if (!TutorialsSkipped() && gInterface)
        gInterface->ShowTutorial(record.first, record.second, record.third, record.fourth);
    return true;
}

const CommandRow kRows[] = {
    {.word = "buttonbox", .handler = ButtonBox, .blocks = true},
    {.word = "cluebox", .handler = ClueBox, .blocks = true, .endedAlsoBy = "buttonbox"},
    {.word = "killbox", .handler = KillBox},
    {.word = "tutorial", .handler = Tutorial},
};

}  // namespace

const CommandTable kBoxCommandTable{"boxes", kRows};
