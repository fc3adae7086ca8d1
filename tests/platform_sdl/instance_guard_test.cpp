// The single-instance guard: a lock file in the save folder it protects,
// held by one host of one process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "sdl_test_support.h"
#include "support/scoped_env.h"

namespace velmora_test {
namespace {

namespace fs = std::filesystem;
using platform::InstanceGuardResult;

void WriteFile(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

class InstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora-guard-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        run = dir / "run";
        fs::create_directory(run);
        runtime.Set(run.string());
        save = dir / "data" / "Corvalde Entertainment" / "Velmora";
    }
    void TearDown() override { fs::remove_all(dir); }

    static bool Empty(const fs::path& folder) { return fs::is_empty(folder); }

    ScopedEnv runtime{"XDG_RUNTIME_DIR"};
    ScopedEnv tmp{"TMPDIR"};
    fs::path dir;
    fs::path run;   // the session's runtime folder
    fs::path save;  // the save folder, not made yet
};

TEST_F(InstanceGuardTest, SecondHostFindsTheFirstRunning) {
    auto first = platform::CreateSdlHost();
    auto second = platform::CreateSdlHost();
    EXPECT_EQ(first->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
    EXPECT_EQ(first->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);  // already its own
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::AlreadyRunning);
    // Another title is another game.
    EXPECT_EQ(second->AcquireInstanceGuard("Other game", dir / "other"), InstanceGuardResult::Acquired);
    second->ReleaseInstanceGuard();
    first->ReleaseInstanceGuard();
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
}

TEST_F(InstanceGuardTest, GuardEndsWithItsHost) {
    auto first = platform::CreateSdlHost();
    ASSERT_EQ(first->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
    first.reset();
    auto second = platform::CreateSdlHost();
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
}

TEST_F(InstanceGuardTest, TheLockLivesInTheSaveFolderItProtects) {
    auto host = platform::CreateSdlHost();
    ASSERT_EQ(host->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(save / "Velmora.lock")) << "the missing save folder is made";
    EXPECT_TRUE(Empty(run));
}

// Runs the guard in a child process and returns what it found.
int AcquireInChild(const std::string& title, const fs::path& folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto host = platform::CreateSdlHost();
        _exit(static_cast<int>(host->AcquireInstanceGuard(title, folder)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstanceGuardTest, AnotherProcessFindsTheGameRunning) {
    auto host = platform::CreateSdlHost();
    ASSERT_EQ(host->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
    EXPECT_EQ(AcquireInChild("Velmora", save), int(InstanceGuardResult::AlreadyRunning));
    host->ReleaseInstanceGuard();
    EXPECT_EQ(AcquireInChild("Velmora", save), int(InstanceGuardResult::Acquired));
}

// Two copies of one game in two sessions would share one save folder; the
// second must find the first.
TEST_F(InstanceGuardTest, AnotherSessionFindsTheGameRunning) {
    auto host = platform::CreateSdlHost();
    ASSERT_EQ(host->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
    const fs::path otherRun = dir / "run2";
    fs::create_directory(otherRun);
    runtime.Set(otherRun.string());
    EXPECT_EQ(AcquireInChild("Velmora", save), int(InstanceGuardResult::AlreadyRunning));
    runtime.Unset();
    EXPECT_EQ(AcquireInChild("Velmora", save), int(InstanceGuardResult::AlreadyRunning));
}

// Something in the way of the save folder's lock: the runtime folder holds
// the guard instead, and it still guards.
struct InTheWayCase {
    const char* name;
    std::function<void(const fs::path& save)> block;
};

class GuardInTheWay : public InstanceGuardTest, public ::testing::WithParamInterface<InTheWayCase> {};

TEST_P(GuardInTheWay, FallsBackToTheRuntimeFolder) {
    GetParam().block(save);
    auto first = platform::CreateSdlHost();
    auto second = platform::CreateSdlHost();
    ASSERT_EQ(first->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(run / "Velmora.lock"));
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::AlreadyRunning);
    EXPECT_EQ(AcquireInChild("Velmora", save), int(InstanceGuardResult::AlreadyRunning));

    // With no runtime folder either, there is no guard, and no other
    // instance is claimed.
    first->ReleaseInstanceGuard();
    runtime.Set((dir / "missing" / "deeper").string());
    EXPECT_EQ(first->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Failed);
    const fs::path file = dir / "plain-file";
    WriteFile(file);
    runtime.Set(file.string());
    EXPECT_EQ(first->AcquireInstanceGuard("Velmora", save), InstanceGuardResult::Failed);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, GuardInTheWay,
    ::testing::Values(InTheWayCase{"FolderWhereTheLockGoes",
                                   [](const fs::path& save) { fs::create_directories(save / "Velmora.lock"); }},
                      InTheWayCase{"FileWhereTheSaveFolderGoes",
                                   [](const fs::path& save) {
                                       fs::create_directories(save.parent_path());
                                       WriteFile(save);
                                   }},
                      InTheWayCase{"FileWhereAParentGoes",
                                   [](const fs::path& save) {
                                       fs::create_directories(save.parent_path().parent_path());
                                       WriteFile(save.parent_path());
                                   }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InstanceGuardTest, LockFileNameIsMadeSafeFromTheTitle) {
    struct Case {
        std::string title;
        std::string file;
    };
    const Case cases[] = {
        {"Velmora", "Velmora.lock"},
        {"My Game: Act 2/3", "My_Game__Act_2_3.lock"},
        {"a.b_c-d", "a.b_c-d.lock"},
        {"", "velmora.lock"},
        {"..", "velmora.lock"},
        {"\xC3\xA9t\xC3\xA9", "__t__.lock"},
        {"../../etc/x", ".._.._etc_x.lock"},
    };
    for (const Case& c : cases) {
        auto host = platform::CreateSdlHost();
        ASSERT_EQ(host->AcquireInstanceGuard(c.title, save), InstanceGuardResult::Acquired) << c.title;
        EXPECT_TRUE(fs::is_regular_file(save / c.file)) << c.title;
    }
}

TEST_F(InstanceGuardTest, WithoutRuntimeFolderTheTempFolderIsUsed) {
    runtime.Unset();
    const fs::path temp = dir / "temp";
    fs::create_directory(temp);
    tmp.Set(temp.string());
    auto host = platform::CreateSdlHost();
    ASSERT_EQ(host->AcquireInstanceGuard("Velmora", ""), InstanceGuardResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(temp / "Velmora.lock"));
    // An empty runtime folder counts as none.
    runtime.Set("");
    host->ReleaseInstanceGuard();
    EXPECT_EQ(host->AcquireInstanceGuard("Second", ""), InstanceGuardResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(temp / "Second.lock"));
}

}  // namespace
}  // namespace velmora_test
