// XFile against stdio: a sequential read of a 64 MiB file (warm in the page cache), once in
// 64 KiB pieces and once in 16-byte records, against fread with a 64 KiB stdio buffer.

#include "core/XFile.h"
#include "support/BaselineRatio.h"
#include "support/TemporaryFile.h"


#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// TestFile writes the data once and returns its path, and both readers open that file anew in each
// iteration, so opening and closing are timed too. The piece size passed at registration decides
// the number of calls: 1024 per pass at 64 KiB, 4,194,304 at 16 bytes. It must divide the file
// size and fit the 64 KiB destination.
constexpr size_t kFileSize = size_t{64} << 20;
constexpr size_t kStdioBuffer = size_t{64} << 10;

const std::string& TestFile()
{
    // A function-local static, so the lambda writes the file on the first call and later calls
    // only return the path.
    static const bench::TemporaryFile made{[] {
        std::string file = bench::TemporaryPath(".bin");
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31);
        // Writes whole 1 MiB blocks, 64 of them; a file size that was not a multiple of the block
        // would be overshot.
        for (size_t done = 0; done < kFileSize; done += block.size())
            std::fwrite(block.data(), 1, block.size(), out);
        std::fclose(out);
        return file;
    }()};
    return made.path;
}

void ReadEngine(benchmark::State& state, size_t piece)
{
    alignas(16) static char destination[kStdioBuffer];
    for (auto _ : state) {
        XFile file;
        if (!file.Open(TestFile().c_str(), true)) {
            state.SkipWithError("open failed");
            return;
        }
        for (size_t done = 0; done < kFileSize; done += piece)
            file.Read(destination, piece);
        benchmark::DoNotOptimize(destination);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void ReadBaseline(benchmark::State& state, size_t piece)
{
    alignas(16) static char destination[kStdioBuffer];
    for (auto _ : state) {
        std::FILE* file = std::fopen(TestFile().c_str(), "rb");
        if (!file) {
            state.SkipWithError("open failed");
            return;
        }
        // The buffer has to be set after opening and before the first read. The null pointer
        // leaves its allocation to the library.
        std::setvbuf(file, nullptr, _IOFBF, kStdioBuffer);
        for (size_t done = 0; done < kFileSize; done += piece) {
            if (std::fread(destination, 1, piece, file) != piece)
                state.SkipWithError("short read");
        }
        std::fclose(file);
        benchmark::DoNotOptimize(destination);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

const bool kRegistered = [] {
    TestFile();  // written before any timing starts
    benchmark::RegisterBenchmark("file_read_64k/engine", ReadEngine, kStdioBuffer);
    benchmark::RegisterBenchmark("file_read_64k/baseline", ReadBaseline, kStdioBuffer);
    benchmark::RegisterBenchmark("file_read_16b/engine", ReadEngine, size_t{16});
    benchmark::RegisterBenchmark("file_read_16b/baseline", ReadBaseline, size_t{16});
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
