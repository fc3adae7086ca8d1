// The single-instance guard: a lock file, held by one host of one process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sdl_test_support.h"
#include "support/scoped_env.h"

namespace velmora_test {
namespace {

namespace fs = std::filesystem;
using platform::InstanceGuardResult;

// Gives each test a new folder as its runtime folder, so lock files of a running game or of
// another test cannot change the result.
class InstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmora-guard-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        runtime.Set(dir.string());
    }
    // The hosts are locals of the test bodies, so they are gone before their folder is removed.
    void TearDown() override { fs::remove_all(dir); }

    ScopedEnv runtime{"XDG_RUNTIME_DIR"};
    ScopedEnv tmp{"TMPDIR"};
    fs::path dir;
};

// Both hosts live in one process, so the guard has to tell hosts apart too; a lock owned by the
// process, such as fcntl's record locks, would let the second one in.
TEST_F(InstanceGuardTest, SecondHostFindsTheFirstRunning) {
    auto first = platform::CreateSdlHost();
    auto second = platform::CreateSdlHost();
    EXPECT_EQ(first->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);
    EXPECT_EQ(first->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);  // already its own
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora"), InstanceGuardResult::AlreadyRunning);
    // Another title is another game.
    EXPECT_EQ(second->AcquireInstanceGuard("Other game"), InstanceGuardResult::Acquired);
    second->ReleaseInstanceGuard();
    first->ReleaseInstanceGuard();
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);
}

// Nothing calls ReleaseInstanceGuard here: destroying the host must free the guard by itself.
TEST_F(InstanceGuardTest, GuardEndsWithItsHost) {
    auto first = platform::CreateSdlHost();
    ASSERT_EQ(first->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);
    first.reset();
    auto second = platform::CreateSdlHost();
    EXPECT_EQ(second->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);
}

// Runs the guard in a child process and returns what it found.
int AcquireInChild(const std::string& title) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto host = platform::CreateSdlHost();
        // The result travels as the exit status. _exit runs neither the host's destructor nor the
        // exit handlers copied from the test process, so the guard ends with the child.
        _exit(static_cast<int>(host->AcquireInstanceGuard(title)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstanceGuardTest, AnotherProcessFindsTheGameRunning) {
    auto host = platform::CreateSdlHost();
    ASSERT_EQ(host->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);
    EXPECT_EQ(AcquireInChild("Velmora"), int(InstanceGuardResult::AlreadyRunning));
    host->ReleaseInstanceGuard();
    EXPECT_EQ(AcquireInChild("Velmora"), int(InstanceGuardResult::Acquired));
}

TEST_F(InstanceGuardTest, MissingFolderIsFailureNotAnotherInstance) {
    runtime.Set((dir / "missing" / "deeper").string());
    auto host = platform::CreateSdlHost();
    EXPECT_EQ(host->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Failed);
    // A file where the folder should be fails the same way.
    const fs::path file = dir / "plain-file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The same host is asked again, so the folder has to be looked up at each call and not once
    // when the host is made.
    runtime.Set(file.string());
    EXPECT_EQ(host->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Failed);
}

// Letters, digits, dots, underscores and hyphens stay, and every other byte in these titles
// becomes an underscore: the colon and space in "Game: Act" give two, and so does each two-byte
// accented letter. Slashes go the same way, which keeps the file inside the folder. An empty title
// and ".." fall back to a fixed name.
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
        // A new host for each case: two titles share velmora.lock, and the second can take it only
        // because the first host is gone by then.
        auto host = platform::CreateSdlHost();
        ASSERT_EQ(host->AcquireInstanceGuard(c.title), InstanceGuardResult::Acquired) << c.title;
        EXPECT_TRUE(fs::is_regular_file(dir / c.file)) << c.title;
    }
}

TEST_F(InstanceGuardTest, WithoutRuntimeFolderTheTempFolderIsUsed) {
    runtime.Unset();
    const fs::path temp = dir / "temp";
    fs::create_directory(temp);
    tmp.Set(temp.string());
    auto host = platform::CreateSdlHost();
    ASSERT_EQ(host->AcquireInstanceGuard("Velmora"), InstanceGuardResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(temp / "Velmora.lock"));
    // An empty runtime folder counts as none.
    runtime.Set("");
    // The next title differs so that the file left by the first one cannot satisfy the check.
    host->ReleaseInstanceGuard();
    EXPECT_EQ(host->AcquireInstanceGuard("Second"), InstanceGuardResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(temp / "Second.lock"));
}

}  // namespace
}  // namespace velmora_test
