#include "runtime/box_commands.h"

#include "engine/names.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"

namespace {

bool TutorialsSkipped() { return gGameState != nullptr && gGameState->GetTutorialsSkipped() != 0; }

// 'buttonbox type key': ends when a box has closed.
bool ButtonBox(CEventLoop&, const EventRecord& record) {
    if (!gPauseMenu) return true;
    gPauseMenu->OpenBox(int16_t(ReadDecimalInt(record.first)), record.second, false, false);
    return false;
}

// 'cluebox key': a name box; its close ends the command.
bool ClueBox(CEventLoop&, const EventRecord& record) {
    if (!gPauseMenu) return true;
    gPauseMenu->OpenBox(box_type::kNewName, record.first, false, false);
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
