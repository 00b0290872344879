#include "platform/os/SettingsStore.h"

#include "platform/os/File.h"
#include "platform/os/PathResolver.h"
#include "platform/os/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace os {
namespace {

bool SameName(const std::string& a, const char* b)
{
    return FoldedName(a) == FoldedName(b ? b : "");
}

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

bool ReadWholeFile(const std::string& path, std::string& out)
{
    FileHandle file = OpenFile(path.c_str(), FileMode::Read);
    if (file == kInvalidFile)
        return false;
    char buffer[4096];
    size_t got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got) && got > 0)
        out.append(buffer, got);
    CloseFile(file, false);
    return true;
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
    m_sections.clear();
    std::string text;
    if (ReadWholeFile(m_path, text))
        Parse(text);
}

void SettingsStore::Parse(const std::string& text)
{
    Section* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) {
                current = nullptr;
                continue;
            }
            const std::string name = Trimmed(line.substr(1, close - 1));
            current = nullptr;
            for (Section& section : m_sections) {
                if (SameName(section.name, name.c_str()))
                    current = &section;
            }
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (!current || equals == std::string::npos || equals == 0)
            continue;
        const std::string entry = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        bool replaced = false;
        for (Value& existing : current->values) {
            if (SameName(existing.entry, entry.c_str())) {
                existing.text = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.push_back({entry, value});
    }
}

const SettingsStore::Value* SettingsStore::Find(const char* section, const char* entry) const
{
    for (const Section& s : m_sections) {
        if (!SameName(s.name, section))
            continue;
        for (const Value& v : s.values) {
            if (SameName(v.entry, entry))
                return &v;
        }
    }
    return nullptr;
}

bool SettingsStore::Has(const char* section, const char* entry) const
{
    return Find(section, entry) != nullptr;
}

int SettingsStore::GetInt(const char* section, const char* entry, int fallback) const
{
    const Value* value = Find(section, entry);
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
    const Value* value = Find(section, entry);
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
    Section* target = nullptr;
    for (Section& s : m_sections) {
        if (SameName(s.name, section))
            target = &s;
    }
    if (!target) {
        m_sections.push_back({section, {}});
        target = &m_sections.back();
    }
    bool stored = false;
    for (Value& v : target->values) {
        if (SameName(v.entry, entry)) {
            v.text = value;
            stored = true;
        }
    }
    if (!stored)
        target->values.push_back({entry, value});
    return Save();
}

bool SettingsStore::Save() const
{
    if (m_path.empty())
        return false;
    std::string text;
    for (const Section& s : m_sections) {
        text += "[" + s.name + "]\n";
        for (const Value& v : s.values)
            text += v.entry + "=" + v.text + "\n";
    }
    return ReplaceWholeFile(m_path, text);
}

} // namespace os
