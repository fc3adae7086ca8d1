// The autosave: the main loop saves the profile each time its queue drains.
// Saves are counted by watching the save folder for the slot file being
// written (inotify), so the real game state writes them.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "script_fixture.h"
#include "support/temp_data_home.h"

namespace script_test {
namespace {

class AutosaveTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        gameState = std::make_unique<CGameState>("Velmora Autosave Test");

        gameState->LoadOptions();
        CopyCut(gameState->CurrentProfile().name, sizeof gameState->CurrentProfile().name, "Tester");
        // One save to learn where the slot file lives.
        gameState->SaveProfile();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataHome.path()))
            if (entry.is_regular_file() && entry.path().filename().string().rfind("slot", 0) == 0) {
                slotName = entry.path().filename().string();
                watchFolder = entry.path().parent_path();
            }
        ASSERT_FALSE(slotName.empty()) << "the game state wrote no slot file under " << dataHome.path();
        watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watcher, 0);
        ASSERT_GE(::inotify_add_watch(watcher, watchFolder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
        AddNodeTag("a", 0);
        AddNodeTag("b", 0);
    }

    void TearDown() override {
        if (watcher >= 0) ::close(watcher);
        ScriptFixture::TearDown();
    }

    // Slot files completed since the last call: a rename onto the slot name,
    // or a direct write of it.
    int SavesSinceLastLook() {
        int saves = 0;
        alignas(inotify_event) char buffer[4096];
        while (true) {
            const ssize_t n = ::read(watcher, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && slotName == event->name) ++saves;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return saves;
    }

    void RunUntilIdle(CEventLoop& on) {
        for (int i = 0; i < 100 && on.IsBusy(); ++i) on.Update(0.016f);
    }

    TempDataHome dataHome;
    std::filesystem::path watchFolder;
    std::string slotName;
    int watcher = -1;
};

TEST_F(AutosaveTest, OneSavePerDrainOfTheMainQueue) {
    loop->RunScript("tag a, tag b", nullptr);
    Frame();
    EXPECT_EQ(SavesSinceLastLook(), 0) << "the queue still holds 'tag b'";
    Frame();
    EXPECT_EQ(SavesSinceLastLook(), 1);
    Frame();
    EXPECT_EQ(SavesSinceLastLook(), 0);

    loop->RunScript("tag a", nullptr);
    RunUntilIdle(*loop);
    loop->RunScript("tag b", nullptr);
    RunUntilIdle(*loop);
    EXPECT_EQ(SavesSinceLastLook(), 2);
}

TEST_F(AutosaveTest, ChainedCompletionsSaveOnceAtTheEnd) {
    // The fades end inside their own start; the tutorial is closed later,
    // as the interface reports it when its panel closes.
    loop->carryOut = [](CEventLoop& on, const EventRecord& record) {
        if (NamesEqual(record.word, "waitfor")) return true;
        if (!NamesEqual(record.word, "fade")) return false;
        on.EventDone("fade", nullptr);
        return true;
    };
    loop->RunScript("tag a, fade in, fade out, waitfor tutorial", nullptr);
    Frame();
    EXPECT_TRUE(loop->IsRunning()) << "the tutorial is still up";
    EXPECT_EQ(SavesSinceLastLook(), 0);
    Frame();
    loop->EventDone("waitfor", "tutorial");
    EXPECT_FALSE(loop->IsBusy());
    EXPECT_EQ(SavesSinceLastLook(), 1);
}

TEST_F(AutosaveTest, AReportThatDrainsTheQueueSaves) {
    waiting = {"conv"};
    loop->RunScript("conv intro", nullptr);
    Frame();
    EXPECT_EQ(SavesSinceLastLook(), 0);
    loop->EventDone("conv", nullptr);
    EXPECT_EQ(SavesSinceLastLook(), 1);
}

TEST_F(AutosaveTest, PrivateLoopAndClearNeverSave) {
    CEventLoop privateLoop;
    privateLoop.RunScript("tag a, tag b", nullptr);
    RunUntilIdle(privateLoop);
    EXPECT_FALSE(privateLoop.IsBusy());

    loop->RunScript("wait 5, tag a", nullptr);
    Frame();
    loop->Clear();
    RunUntilIdle(*loop);
    EXPECT_EQ(SavesSinceLastLook(), 0);
}

}  // namespace
}  // namespace script_test
