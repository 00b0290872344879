/*
 * Compiles effect sources at three levels, each built on the one before: a text in memory, a file,
 * and a folder of files. The text is parsed into a GfxEffectDesc, which is then written out as the
 * binary form. Failures come back as a false with message text, and the folder level gathers these
 * messages and carries on with the next file.
 */
#include "effectcompiler/EffectCompiler.h"

#include "platform/gfx/GfxEffectBinary.h"
#include "platform/gfx/GfxEffectText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace effectcompiler {

// The source name serves only the message, as in "rock.fx(12,5): ...". On a parse error 'binary'
// keeps its old content.
bool CompileEffectText(const std::string& text, const std::string& sourceName, std::vector<uint8_t>& binary,
                       std::string& error)
{
    GfxEffectDesc desc;
    GfxEffectError parseError;
    if (!GfxParseEffectText(text.data(), text.size(), desc, parseError)) {
        error = sourceName + "(" + std::to_string(parseError.line) + "," + std::to_string(parseError.column) +
                "): " + parseError.message;
        return false;
    }
    binary = GfxWriteEffectBinary(desc);
    return true;
}

bool CompileEffectFile(const std::string& source, const std::string& output, std::string& error)
{
    // A FIFO would block the read for ever and a device like /dev/zero never ends.
    std::error_code kind;
    // The overload with an error code answers false for a missing file instead of throwing, so
    // that case is refused here too.
    if (!std::filesystem::is_regular_file(source, kind)) {
        error = source + ": refused, it is not a regular file";
        return false;
    }
    // Effect sources are tens of kilobytes: one far past that is refused, not read whole.
    constexpr std::uintmax_t kMaxSourceSize = 4u << 20;
    const std::uintmax_t size = std::filesystem::file_size(source, kind);
    // The limit is 4 << 20 = 4194304 bytes; a source of exactly that size still passes.
    if (kind || size > kMaxSourceSize) {
        error = source + ": refused, it is larger than " + std::to_string(kMaxSourceSize >> 20) + " MiB";
        return false;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        error = source + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    if (!CompileEffectText(text, source, bytes, error))
        return false;
    // Written beside the output, then moved over it, so a failed write never leaves half a file.
    const std::string temporary = output + ".partial";
    {
        // The inner block closes the stream before the rename below moves the file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = output + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        // This call overwrites ec, so the failure has to be tested before it.
        std::filesystem::remove(temporary, ec);
        error = output + ": cannot be written";
        return false;
    }
    return true;
}

// One bad file does not stop the others. A folder without sources counts as success.
bool CompileEffectFolder(const std::string& sourceFolder, const std::string& outputFolder,
                         std::vector<std::string>& errors)
{
    std::error_code ec;
    std::filesystem::create_directories(outputFolder, ec);
    std::vector<std::filesystem::path> sources;
    // Subfolders are not entered, and the extension must be ".fx" in lower case.
    for (const auto& entry : std::filesystem::directory_iterator(sourceFolder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".fx")
            sources.push_back(entry.path());
    if (ec) {
        errors.push_back(sourceFolder + ": cannot be listed");
        return false;
    }
    // Directory order is unspecified; sorting makes the errors come in the same order on each run.
    std::sort(sources.begin(), sources.end());
    bool ok = true;
    for (const auto& path : sources) {
        std::string error;
        // The extension is appended to the stem as text, so "a.b.fx" becomes "a.b.fxb"; replacing
        // the extension of the stem would lose ".b".
        const std::string output = (std::filesystem::path(outputFolder) / path.stem()).string() + ".fxb";
        if (!CompileEffectFile(path.string(), output, error)) {
            errors.push_back(error);
            ok = false;
        }
    }
    return ok;
}

} // namespace effectcompiler
