#include "platform/os/SettingsStore.h"

#include "platform/os/File.h"
#include "platform/os/LastError.h"
#include "platform/os/PathResolver.h"
#include "platform/os/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace os {
namespace {

bool IsSafeComponent(const char* name)
{
    return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, ".") != 0
        && std::strcmp(name, "..") != 0;
}

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

bool ReplaceWholeFile(const std::string& path, const std::string& text)
{
    std::string folder, name;
    SplitPosixPath(path, folder, name);
    if (!CreateFolderTree(folder))
        return false;
    FileHandle file = OpenFile(path.c_str(), FileMode::Replace);
    if (file == kInvalidFile)
        return false;
    const bool written = WriteFile(file, text.data(), text.size());
    return CloseFile(file, written) && written;
}

std::string ValueKey(const std::string& section, const char* entry)
{
    return FoldedName(section) + '\n' + FoldedName(entry ? entry : "");
}

} // namespace

bool SettingsStore::Open(const char* company, const char* application)
{
    if (!IsSafeComponent(company) || !IsSafeComponent(application))
        return false;
    OpenFile(GetConfigFolder() + "/" + company + "/" + application + ".ini");
    return true;
}

void SettingsStore::OpenFile(const std::string& posixPath)
{
    m_path = posixPath;
    m_blocks.clear();
    m_sectionBlocks.clear();
    m_values.clear();
    m_blocks.push_back(Block{});
    RemoveStaleTemporaries(m_path.c_str());
    m_readError = 0;
    // The store holds a few dozen short values: a file far past that is not read whole.
    struct stat info;
    if (stat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kMaxFileSize) {
        m_readError = ERROR_FILE_TOO_LARGE;
        return;
    }
    std::string text;
    if (ReadWholeFile(m_path.c_str(), text)) {
        Parse(text);
    } else if (const uint32_t error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        m_readError = error;
    }
}

void SettingsStore::Parse(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        Line line;
        line.raw = text.substr(start, end - start);
        start = end + 1;
        const std::string trimmed = Trimmed(line.raw);
        Block& current = m_blocks.back();
        if (!trimmed.empty() && trimmed[0] == '[') {
            Block block;
            block.header = line.raw;
            const size_t close = trimmed.find(']');
            if (close != std::string::npos) {
                block.name = Trimmed(trimmed.substr(1, close - 1));
                block.valid = true;
                m_sectionBlocks[FoldedName(block.name)] = m_blocks.size();
            }
            m_blocks.push_back(std::move(block));
            continue;
        }
        const size_t equals = trimmed.find('=');
        if (current.valid && !trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#' && equals != std::string::npos
            && equals != 0) {
            line.isValue = true;
            line.entry = Trimmed(trimmed.substr(0, equals));
            line.text = Trimmed(trimmed.substr(equals + 1));
            m_values[ValueKey(current.name, line.entry.c_str())] = Place{m_blocks.size() - 1, current.lines.size()};
        }
        current.lines.push_back(std::move(line));
    }
}

const SettingsStore::Line* SettingsStore::Find(const char* section, const char* entry) const
{
    const auto it = m_values.find(ValueKey(section ? section : "", entry));
    return it == m_values.end() ? nullptr : &m_blocks[it->second.first].lines[it->second.second];
}

bool SettingsStore::Has(const char* section, const char* entry) const
{
    return Find(section, entry) != nullptr;
}

int SettingsStore::GetInt(const char* section, const char* entry, int fallback) const
{
    const Line* value = Find(section, entry);
    if (!value || value->text.empty())
        return fallback;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value->text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX)
        return fallback;
    return static_cast<int>(number);
}

std::string SettingsStore::GetString(const char* section, const char* entry, const char* fallback) const
{
    const Line* value = Find(section, entry);
    return value ? value->text : std::string(fallback ? fallback : "");
}

bool SettingsStore::WriteInt(const char* section, const char* entry, int value)
{
    return WriteString(section, entry, std::to_string(value).c_str());
}

bool SettingsStore::WriteString(const char* section, const char* entry, const char* value)
{
    if (!section || !entry || !value || !*section || !*entry || HasLineBreak(section) || HasLineBreak(entry)
        || HasLineBreak(value) || std::strpbrk(entry, "=[") || std::strchr(section, ']'))
        return false;
    const std::string key = ValueKey(section, entry);
    if (const auto it = m_values.find(key); it != m_values.end()) {
        Line& line = m_blocks[it->second.first].lines[it->second.second];
        if (line.text == value)
            return true;   // nothing to write
        line.text = value;
        line.changed = true;
        return SaveOrHold();
    }
    const std::string folded = FoldedName(section);
    auto block = m_sectionBlocks.find(folded);
    if (block == m_sectionBlocks.end()) {
        Block added;
        added.header = std::string("[") + section + "]";
        added.name = section;
        added.valid = true;
        block = m_sectionBlocks.emplace(folded, m_blocks.size()).first;
        m_blocks.push_back(std::move(added));
    }
    std::vector<Line>& lines = m_blocks[block->second].lines;
    // After the section's last value, so the blank lines and comments before the next
    // header stay where they are.
    size_t at = lines.size();
    while (at > 0 && !lines[at - 1].isValue && Trimmed(lines[at - 1].raw).empty())
        --at;
    Line line;
    line.isValue = true;
    line.changed = true;
    line.entry = entry;
    line.text = value;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    for (size_t i = at; i < lines.size(); ++i) {
        if (lines[i].isValue)
            m_values[ValueKey(m_blocks[block->second].name, lines[i].entry.c_str())] = Place{block->second, i};
    }
    return SaveOrHold();
}

bool SettingsStore::SaveOrHold()
{
    if (m_holding) {
        m_unsaved = true;
        return true;
    }
    return Save();
}

void SettingsStore::HoldWrites() { m_holding = true; }

bool SettingsStore::WriteHeld()
{
    m_holding = false;
    if (!m_unsaved)
        return true;
    m_unsaved = false;
    return Save();
}

bool SettingsStore::Save() const
{
    // A file that is there but was not read is never replaced by what little the store holds.
    if (m_path.empty() || m_readError != 0) {
        // The reason a caller reports is why the file was not read, not an older failure.
        SetLastError(m_readError != 0 ? m_readError : ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string text;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        const Block& block = m_blocks[b];
        if (b > 0)
            text += block.header + "\n";
        for (const Line& line : block.lines)
            text += (line.changed ? line.entry + "=" + line.text : line.raw) + "\n";
    }
    return ReplaceWholeFile(m_path, text);
}

} // namespace os
