/*
 * Loads a text file into blocks of lines, answers lookups from a hash map, and writes all the
 * lines back when a value changes. Opening fills m_text and Parse cuts it into lines that hold
 * only offsets into it, so m_text must stay as it is until the next open. A changed or added value
 * gets its text in m_written, and its line then refers to that. Both kinds of write end in
 * SaveOrHold, which saves at once or only marks the store as unsaved. A read error recorded at
 * opening blocks each later save.
 */
#include "platform/os/SettingsStore.h"

#include "platform/os/File.h"
#include "platform/os/LastError.h"
#include "platform/os/PathResolver.h"
#include "platform/os/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace os {
namespace {

// Both names become components of the file's path, so a separator or a dot name would lead out of
// the settings folder.
bool IsSafeComponent(const char* name)
{
    return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, ".") != 0
        && std::strcmp(name, "..") != 0;
}

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

// Returns a view into 'text', which SpanOf relies on. "\r" goes only from the end, so lines ending
// in CR LF read like the others.
std::string_view Trimmed(std::string_view text)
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
    // The outcome goes to CloseFile too, and success needs both the write and the close.
    const bool written = WriteFile(file, text.data(), text.size());
    return CloseFile(file, written) && written;
}

// An entry is named up to a NUL, as the C string a lookup passes.
std::string ValueKey(std::string_view foldedSection, std::string_view entry)
{
    entry = entry.substr(0, entry.find('\0'));
    std::string key;
    key.reserve(foldedSection.size() + 1 + entry.size());
    key += foldedSection;
    // The line break keeps the two names apart, as neither can hold one: "a" with "bc" gives
    // "A\nBC", "ab" with "c" gives "AB\nC".
    key += '\n';
    for (const char c : entry)
        key += FoldAsciiUpper(c);
    return key;
}

// FNV-1a over the folded bytes, so a stored key and the names it was made of hash alike.
constexpr uint64_t kHashStart = 14695981039346656037ull;
// Takes the hash so far, so text fed in pieces hashes like the same text in one go. Folding a byte
// that is already folded changes nothing.
uint64_t HashFolded(uint64_t hash, std::string_view text)
{
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(FoldAsciiUpper(c))) * 1099511628211ull;
    return hash;
}

// 'folded' must be at least as long as 'name': the sizes are not compared here, the caller has
// done that.
bool EqualsFolded(std::string_view folded, std::string_view name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        if (folded[i] != FoldAsciiUpper(name[i]))
            return false;
    }
    return true;
}

} // namespace

// True means that the names were usable, not that the file was read; GetReadError tells that.
bool SettingsStore::Open(const char* company, const char* application)
{
    if (!IsSafeComponent(company) || !IsSafeComponent(application))
        return false;
    OpenFile(GetConfigFolder() + "/" + company + "/" + application + ".ini");
    return true;
}

size_t SettingsStore::ValueKeyHash::operator()(std::string_view key) const
{
    return HashFolded(kHashStart, key);
}

// Feeds section, line break and entry in the order ValueKey joins them; any other order would give
// a hash that no stored key has.
size_t SettingsStore::ValueKeyHash::operator()(const ValueName& name) const
{
    return HashFolded(HashFolded(HashFolded(kHashStart, name.section), "\n"), name.entry);
}

// For "Video" and "Width" the stored key is "VIDEO\nWIDTH": 11 characters, which is 5 + 1 + 5,
// with the break at index 5 and the entry from index 6. The size test comes first and keeps the
// later indexing in range.
bool SettingsStore::ValueKeyEqual::operator()(std::string_view key, const ValueName& name) const
{
    return key.size() == name.section.size() + 1 + name.entry.size() && EqualsFolded(key, name.section)
        && key[name.section.size()] == '\n' && EqualsFolded(key.substr(name.section.size() + 1), name.entry);
}

void SettingsStore::OpenFile(const std::string& posixPath)
{
    m_path = posixPath;
    m_text.clear();
    m_written.clear();
    m_blocks.clear();
    m_sectionBlocks.clear();
    m_values.clear();
    // Block 0 takes the lines before any header, so Parse can always use m_blocks.back().
    m_blocks.push_back(Block{});
    RemoveStaleTemporaries(m_path.c_str());
    m_readError = 0;
    // The store holds a few dozen short values: a file far past that is not read whole.
    struct stat info;
    // A file of exactly kMaxFileSize bytes still passes. Anything but a regular file is left for
    // ReadWholeFile to judge.
    if (stat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kMaxFileSize) {
        m_readError = ERROR_FILE_TOO_LARGE;
        return;
    }
    if (!ReadWholeFile(m_path.c_str(), m_text)) {
        m_text.clear();  // what a failed read may have left
        // A missing file or folder is no error: m_readError stays 0, so the first write may create
        // the file.
        if (const uint32_t error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            m_readError = error;
        return;
    }
    // Again, for a file that grew since: the lines keep 32-bit places in it.
    if (m_text.size() > static_cast<size_t>(kMaxFileSize)) {
        m_text.clear();
        m_readError = ERROR_FILE_TOO_LARGE;
        return;
    }
    Parse();
}

// Cuts m_text into lines and files each under the block that is last at that moment. Text that
// ends in a line break gives no extra empty line, as 'start' then equals the size.
void SettingsStore::Parse()
{
    const std::string_view text = m_text;
    // At most one value a line: the map never grows while the file is read.
    m_values.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::string folded;  // the current section's name, folded once for all its values
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        const std::string_view trimmed = Trimmed(raw);
        start = end + 1;
        Line line;
        line.raw = SpanOf(raw);
        Block& current = m_blocks.back();
        if (!trimmed.empty() && trimmed[0] == '[') {
            Block block;
            // The header is kept as the whole line read, with its spacing and any text after "]",
            // so that Save can repeat it.
            block.header = raw;
            const size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                // In "[Video]" the "]" is at index 6, so 5 characters from index 1 are the name.
                block.name = Trimmed(trimmed.substr(1, close - 1));
                block.valid = true;
                folded = FoldedName(block.name);
                // The size before the push is the index the block is about to get. When a section
                // appears twice the later block takes over, and new values go there.
                m_sectionBlocks[folded] = m_blocks.size();
            }
            m_blocks.push_back(std::move(block));
            continue;
        }
        // The first "=" divides the line, so "path=a=b" is the entry "path" with the value "a=b";
        // a line that starts with "=" has no name and stays plain text.
        const size_t equals = trimmed.find('=');
        if (current.valid && !trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#'
            && equals != std::string_view::npos && equals != 0) {
            const std::string_view entry = Trimmed(trimmed.substr(0, equals));
            const std::string_view value = Trimmed(trimmed.substr(equals + 1));
            line.isValue = true;
            line.entry = SpanOf(entry);
            line.text = SpanOf(value);
            // The line's index is the size before the push below. A repeated entry overwrites the
            // earlier place, so the last one in the file counts.
            m_values[ValueKey(folded, entry)] = Place{m_blocks.size() - 1, current.lines.size()};
        }
        current.lines.push_back(std::move(line));
    }
}

// 'part' must be a view into m_text, since the offset is a pointer difference; the size limit at
// opening makes it fit 32 bits.
SettingsStore::Span SettingsStore::SpanOf(std::string_view part) const
{
    return Span{static_cast<uint32_t>(part.data() - m_text.data()), static_cast<uint32_t>(part.size())};
}

// The view lasts only until m_text or m_written changes.
std::string_view SettingsStore::TextOf(const Line& line) const
{
    return line.written == kNotWritten ? View(line.text) : std::string_view(m_written[line.written].text);
}

// Null names are looked up as empty ones. The pointer is good until a line or block is added or
// the store is opened again.
const SettingsStore::Line* SettingsStore::Find(const char* section, const char* entry) const
{
    const auto it = m_values.find(ValueName{section ? section : "", entry ? entry : ""});
    return it == m_values.end() ? nullptr : &m_blocks[it->second.first].lines[it->second.second];
}

bool SettingsStore::Has(const char* section, const char* entry) const
{
    return Find(section, entry) != nullptr;
}

int SettingsStore::GetInt(const char* section, const char* entry, int fallback) const
{
    const Line* value = Find(section, entry);
    // An empty value is caught here because strtol would turn it into 0 without an error.
    if (!value || TextOf(*value).empty())
        return fallback;
    // strtol wants the text to end where the value does.
    const std::string text(TextOf(*value));
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Text left over, as in "12x", or a number outside int, as 2147483648, gives the fallback
    // rather than a part of the value.
    if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX)
        return fallback;
    return static_cast<int>(number);
}

// A value that is present but empty is returned as empty; the fallback serves only a missing one.
std::string SettingsStore::GetString(const char* section, const char* entry, const char* fallback) const
{
    const Line* value = Find(section, entry);
    return value ? std::string(TextOf(*value)) : std::string(fallback ? fallback : "");
}

bool SettingsStore::WriteInt(const char* section, const char* entry, int value)
{
    return WriteString(section, entry, std::to_string(value).c_str());
}

bool SettingsStore::WriteString(const char* section, const char* entry, const char* value)
{
    // Parse would take a "=" in an entry as the end of its name, a leading "[" as a header and a
    // "]" as the end of the section's name.
    if (!section || !entry || !value || !*section || !*entry || HasLineBreak(section) || HasLineBreak(entry)
        || HasLineBreak(value) || std::strpbrk(entry, "=[") || std::strchr(section, ']'))
        return false;
    if (const auto it = m_values.find(ValueName{section, entry}); it != m_values.end()) {
        Line& line = m_blocks[it->second.first].lines[it->second.second];
        if (TextOf(line) == value)
            return true;   // nothing to write
        // The first change moves the value to m_written with the entry spelled as in the file, not
        // as the caller spells it; later changes reuse that slot.
        if (line.written == kNotWritten) {
            line.written = static_cast<uint32_t>(m_written.size());
            m_written.push_back(WrittenValue{std::string(View(line.entry)), value});
        } else {
            m_written[line.written].text = value;
        }
        return SaveOrHold();
    }
    const std::string folded = FoldedName(section);
    auto block = m_sectionBlocks.find(folded);
    if (block == m_sectionBlocks.end()) {
        Block added;
        added.header = std::string("[") + section + "]";
        added.name = section;
        added.valid = true;
        // The index is taken before the block is pushed, as in Parse.
        block = m_sectionBlocks.emplace(folded, m_blocks.size()).first;
        m_blocks.push_back(std::move(added));
    }
    std::vector<Line>& lines = m_blocks[block->second].lines;
    // After the section's last value, so the blank lines and comments before the next
    // header stay where they are.
    size_t at = lines.size();
    // Steps back over trailing blank lines only: with "a=1" and two blank lines 'at' goes from 3
    // to 1, while a comment stops it.
    while (at > 0 && !lines[at - 1].isValue && Trimmed(View(lines[at - 1].raw)).empty())
        --at;
    Line line;
    line.isValue = true;
    line.written = static_cast<uint32_t>(m_written.size());
    m_written.push_back(WrittenValue{entry, value});
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    // Only blank lines follow it, so no other value moves.
    m_values.emplace(ValueKey(folded, entry), Place{block->second, at});
    return SaveOrHold();
}

// While writes are held the answer is true without touching the file; a failure to save then shows
// in WriteHeld.
bool SettingsStore::SaveOrHold()
{
    if (m_holding) {
        m_unsaved = true;
        return true;
    }
    return Save();
}

// A flag and not a count: one WriteHeld ends any number of these calls.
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
    text.reserve(m_text.size());
    // Block 0 has no header to write. Lines not written to keep their bytes, "\r" included, while
    // a written value comes out as plain "entry=text"; a last line without a line break gains one.
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        const Block& block = m_blocks[b];
        if (b > 0)
            text += block.header + "\n";
        for (const Line& line : block.lines) {
            if (line.written != kNotWritten) {
                text += m_written[line.written].entry;
                text += '=';
                text += m_written[line.written].text;
            } else {
                text += View(line.raw);
            }
            text += '\n';
        }
    }
    return ReplaceWholeFile(m_path, text);
}

} // namespace os
