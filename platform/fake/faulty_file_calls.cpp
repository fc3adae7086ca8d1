// The file calls the tests' faults and content folder go through: the
// system's own, failing where a fault is armed. Arming a fault or choosing a
// content folder installs them.
#include <cerrno>
#include <string>

#include "platform/file_calls.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/testing/content_folder.h"
#include "platform/testing/read_faults.h"
#include "platform/testing/write_faults.h"

namespace platform {
namespace {

// Each file call asks the armed fault first and otherwise goes to the system. A read fault is
// matched by path and step and stays until replaced or cleared; a write fault is matched by step
// alone, counts down and disarms itself. Both put their error number in errno, where callers look
// after a failed call.
class FaultyFileCalls final : public FileCalls {
public:
    std::FILE* Open(const std::string& path, const char* mode) override {
        if (ReadFails(path, ReadStep::Open)) return nullptr;
        return SystemFileCalls().Open(path, mode);
    }
    size_t Read(const std::string& path, std::FILE* file, void* buffer, size_t capacity, int& error) override {
        const size_t n = SystemFileCalls().Read(path, file, buffer, capacity, error);
        // The real read has already run, so its bytes and count are still returned; only the error
        // is replaced.
        if (ReadFails(path, ReadStep::Read)) error = errno;
        return n;
    }
    int MakeTemporary(char* pattern) override {
        return WriteFails(WriteStep::Open) ? -1 : SystemFileCalls().MakeTemporary(pattern);
    }
    ssize_t Write(int fd, const void* data, size_t length) override {
        return WriteFails(WriteStep::Write) ? -1 : SystemFileCalls().Write(fd, data, length);
    }
    int Sync(int fd) override { return WriteFails(WriteStep::Sync) ? -1 : SystemFileCalls().Sync(fd); }
    int Rename(const std::string& from, const std::string& to) override {
        return WriteFails(WriteStep::Rename) ? -1 : SystemFileCalls().Rename(from, to);
    }
    bool FolderOpens(const std::string& path, int& error) override {
        if (!ReadFails(path, ReadStep::Open)) return SystemFileCalls().FolderOpens(path, error);
        error = errno;
        return false;
    }
    std::string ContentRoot() const override { return root; }

    struct ReadFault {
        std::string path;
        ReadStep step = ReadStep::Open;
        int error = 0;
    } readFault;
    struct WriteFault {
        bool armed = false;
        WriteStep step = WriteStep::Open;
        int remaining = 0;
    } writeFault;
    std::string root;

private:
    // A fault on a folder fails the reads of the files in it too.
    bool ReadFails(const std::string& path, ReadStep step) const {
        // An empty path means no read fault is armed.
        if (readFault.path.empty() || readFault.step != step) return false;
        const std::string& faulty = readFault.path;
        // The slash check keeps a fault on "save" from hitting "saves/a" while "save/a" fails. A
        // faulty folder must therefore be named without a trailing slash. The size test comes
        // first so that the index stays inside the path.
        const bool inside = path.size() > faulty.size() && path.compare(0, faulty.size(), faulty) == 0 &&
                            path[faulty.size()] == '/';
        if (path != faulty && !inside) return false;
        errno = readFault.error;
        return true;
    }
    bool WriteFails(WriteStep step) {
        if (!writeFault.armed || writeFault.step != step) return false;
        // Only uses of the armed step count. Armed with 3, the count goes to 2 and 1 and those
        // calls pass; the third reaches 0 and fails.
        if (--writeFault.remaining > 0) return false;
        writeFault.armed = false;
        errno = EIO;
        return true;
    }
};

// Installed for the rest of the run: with nothing armed they are the
// system's own calls.
FaultyFileCalls& Installed() {
    static FaultyFileCalls calls;
    // Checked on every call because a scope may have put other services back since. The other
    // slots are copied as they stand, so only the file calls change.
    if (GetServices().files != &calls) {
        Services services = GetServices();
        services.files = &calls;
        detail::InstallServices(services);
    }
    return calls;
}

}  // namespace

// Replaces any earlier write fault and starts the count afresh; an n of 0 or less arms nothing.
void FailNthWriteStep(WriteStep step, int n) { Installed().writeFault = {n > 0, step, n}; }

void ClearWriteFaults() { Installed().writeFault = {}; }

// Only one read fault is held, so a second call drops the first path.
void FailReadsOf(const std::string& path, ReadStep step, int error) { Installed().readFault = {path, step, error}; }

void FailContentOpens(const char* path, int error) {
    const std::optional<std::string> resolved = ResolveContentPath(path);
    FaultyFileCalls& calls = Installed();
    // A path that does not resolve clears the earlier read fault and arms nothing.
    calls.readFault = resolved ? FaultyFileCalls::ReadFault{*resolved, ReadStep::Open, error} : FaultyFileCalls::ReadFault{};
}

void ClearReadFaults() { Installed().readFault = {}; }

// The folder is separate from the faults, so clearing those leaves it set.
void SetContentFolderForTests(const std::string& folder) { Installed().root = folder; }

}  // namespace platform
