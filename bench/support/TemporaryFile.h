#pragma once
// A file a benchmark writes into the temporary folder ($TMPDIR, else /tmp), removed when the
// object that names it is destroyed. Kept in a static, it goes at exit with its own copy of the
// name, whatever other statics are gone by then.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace bench {

// A name in the temporary folder that no other running benchmark uses.
inline std::string TemporaryPath(const std::string& suffix)
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/qdv-bench-" + std::to_string(getpid()) + suffix;
}

struct TemporaryFile {
    explicit TemporaryFile(std::string name) : path(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { std::remove(path.c_str()); }
    std::string path;
};

} // namespace bench
