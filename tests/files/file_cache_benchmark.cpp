// CFileCache::LoadFile against a plain read (pread into new memory) of the same bytes from the same
// archive, and the cost of opening archives from the sample game's sizes to
// the largest an archive can hold. The data is made under /tmp and removed at
// the end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/file_cache.h"
#include "support/archive_builder.h"

namespace {

struct BenchFile {
    std::string name;
    uint32_t offset;
    uint32_t storedSize;
};

std::vector<BenchFile> gFiles;        // the 2,000-file archive, in load order
std::filesystem::path gRoot;

// Writes data/<folder>.dat with files of the given sizes and random bytes;
// returns the entries.
std::vector<BenchFile> WriteArchive(const char* folder, const std::vector<uint32_t>& sizes) {
    ArchiveFiles files;
    std::mt19937 random(7);
    char name[256];
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::snprintf(name, sizeof name, "%s\\node%zu\\File_%05zu.png", folder, i % 40, i);
        std::string bytes(sizes[i], '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        files.emplace_back(name, std::move(bytes));
    }
    ::WriteArchive(folder, files);
    std::vector<BenchFile> entries;
    for (const RawEntry& e : PackedEntries(files)) entries.push_back({e.name, e.offset, e.storedSize});
    return entries;
}

// The archives opened: the sample game's text, interface and scenes
// archives (8, 80 and about 500 entries), the sizes of a full game's (up to
// 8,000) and the most an archive can hold.
constexpr uint32_t kOpenedSizes[] = {8, 80, 500, 2000, 8000, kArchiveMaxEntries};

// "e8", "e80", ...: one archive per size.
std::string SizedFolder(uint32_t entries) { return "e" + std::to_string(entries); }

void MakeData() {
    char pattern[] = "/tmp/velmora-bench-files-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    gRoot = pattern;
    std::filesystem::current_path(gRoot);
    std::filesystem::create_directory("data");

    // 2,000 files of mixed sizes, 100 MB in all: many small texts and
    // records, pictures in the tens of kilobytes, a few large sounds.
    std::mt19937 random(42);
    std::lognormal_distribution<double> shape(9.5, 1.4);
    std::vector<double> raw(2000);
    double total = 0;
    for (double& r : raw) total += (r = std::min(shape(random), 4.0e6));
    std::vector<uint32_t> sizes;
    for (double r : raw) sizes.push_back(std::max<uint32_t>(1, static_cast<uint32_t>(r * 100.0e6 / total)));
    gFiles = WriteArchive("scenes", sizes);
    std::shuffle(gFiles.begin(), gFiles.end(), random);

    for (const uint32_t entries : kOpenedSizes)
        WriteArchive(SizedFolder(entries).c_str(), std::vector<uint32_t>(entries, 20));
}

uint64_t TotalBytes() {
    uint64_t total = 0;
    for (const BenchFile& f : gFiles) total += f.storedSize;
    return total;
}

void LoadAllThroughCache(CFileCache& cache) {
    char path[256];
    for (const BenchFile& f : gFiles) {
        std::memcpy(path, f.name.c_str(), f.name.size() + 1);
        int32_t size = 0;
        uint8_t* block = cache.LoadFile(path, &size);
        if (block == nullptr) std::abort();
        benchmark::DoNotOptimize(block[size - 1]);
        CFileCache::FreeFile(block);
    }
}

void ReadAllPlain(int fd) {
    for (const BenchFile& f : gFiles) {
        auto* block = static_cast<uint8_t*>(std::malloc(f.storedSize));
        if (::pread(fd, block, f.storedSize, f.offset) != static_cast<ssize_t>(f.storedSize)) std::abort();
        benchmark::DoNotOptimize(block[f.storedSize - 1]);
        std::free(block);
    }
}

void BM_LoadFile(benchmark::State& state) {
    CFileCache cache;
    LoadAllThroughCache(cache);  // opens the archive; warms the page cache
    for (auto _ : state) LoadAllThroughCache(cache);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * gFiles.size()));
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    const int fd = ::open("data/scenes.dat", O_RDONLY);
    if (fd < 0) std::abort();
    ReadAllPlain(fd);
    for (auto _ : state) ReadAllPlain(fd);
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * gFiles.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

struct Turns {
    double engineMs = 0;  // per iteration
    double baseMs = 0;
    double Ratio() const { return baseMs > 0 ? engineMs / baseMs : 0; }
};

// Both sides in turn in each iteration, so they see the same machine state;
// the order alternates so that neither always runs on the caches the other
// one left.
template <class Engine, class Base>
Turns TakeTurns(benchmark::State& state, Engine engine, Base base) {
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, baseTime{};
    bool engineFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool engineSide = (side == 0) == engineFirst;
            const auto t0 = Clock::now();
            if (engineSide)
                engine();
            else
                base();
            (engineSide ? engineTime : baseTime) += Clock::now() - t0;
        }
        engineFirst = !engineFirst;
    }
    const double n = static_cast<double>(state.iterations());
    return {std::chrono::duration<double, std::milli>(engineTime).count() / n,
            std::chrono::duration<double, std::milli>(baseTime).count() / n};
}

// The counter "ratio" is cache time over plain time (target: at most 1.1).
void BM_LoadFileOverPlainRead(benchmark::State& state) {
    CFileCache cache;
    const int fd = ::open("data/scenes.dat", O_RDONLY);
    if (fd < 0) std::abort();
    LoadAllThroughCache(cache);
    ReadAllPlain(fd);
    const Turns turns = TakeTurns(state, [&] { LoadAllThroughCache(cache); }, [&] { ReadAllPlain(fd); });
    ::close(fd);
    state.counters["ratio"] = turns.Ratio();
}
BENCHMARK(BM_LoadFileOverPlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

// Opening an archive: the first request reads and indexes the whole
// directory. `last` is its last entry's name.
void OpenArchive(const std::string& last) {
    CFileCache cache;
    if (!cache.FileExists(last.c_str())) std::abort();
}

// What opening it cannot do without: opening the file and reading its
// directory's bytes into new memory.
void ReadDirectory(const std::string& file, uint32_t entries) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    const size_t bytes = size_t{entries} * sizeof(ArchiveEntry);
    auto* directory = static_cast<uint8_t*>(std::malloc(bytes));
    if (::pread(fd, directory, bytes, kArchiveHeaderSize) != static_cast<ssize_t>(bytes)) std::abort();
    benchmark::DoNotOptimize(directory[bytes - 1]);
    std::free(directory);
    ::close(fd);
}

// "ratio" is opening over reading (target: at most 2). The argument is the
// archive's entry count.
void BM_OpenArchiveOverDirectoryRead(benchmark::State& state) {
    const auto entries = static_cast<uint32_t>(state.range(0));
    const std::string folder = SizedFolder(entries);
    char last[256];
    std::snprintf(last, sizeof last, "%s\\node%u\\File_%05u.png", folder.c_str(), (entries - 1) % 40, entries - 1);
    const std::string file = "data/" + folder + ".dat";
    OpenArchive(last);
    ReadDirectory(file, entries);
    const Turns turns = TakeTurns(state, [&] { OpenArchive(last); }, [&] { ReadDirectory(file, entries); });
    state.counters["open_ms"] = turns.engineMs;
    state.counters["read_ms"] = turns.baseMs;
    state.counters["ratio"] = turns.Ratio();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entries);
}
BENCHMARK(BM_OpenArchiveOverDirectoryRead)
    ->ArgName("entries")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const uint32_t entries : kOpenedSizes) b->Arg(entries);
    })
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto previous = std::filesystem::current_path();
    MakeData();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(gRoot);
    return 0;
}
