#pragma once
// XPath, the fixed buffer in which the engine builds file paths: MAX_PATH (260) bytes with the
// terminator, used by value. The engine writes "\" between folders; the platform layer turns
// that into the system's form when a file is opened. Every change is bounded: one that would
// not fit with its terminator changes nothing and returns false.

#include <cstddef>

constexpr size_t MAX_PATH = 260;

class XPath {
public:
    XPath() { m_text[0] = 0; }
    explicit XPath(const char* text) : XPath() { Set(text); }

    const char* GetText() const { return m_text; }
    operator const char*() const { return m_text; }
    size_t GetLength() const;
    // For a call that writes a path of at most MAX_PATH bytes into it.
    char* GetBuffer() { return m_text; }

    bool Set(const char* text);
    bool Append(const char* text);
    // Appends "\", then 'name' when given, then 'extension' when given: folder\name.ext.
    bool AppendFolder(const char* name = nullptr, const char* extension = nullptr);
    // Appends 'text', then 'extension' when given.
    bool AppendWithExtension(const char* text, const char* extension = nullptr);
    // Replaces what follows the last "\" (the whole path when there is none) with 'name'.
    bool ReplaceFileName(const char* name);

private:
    // Appends the texts in order, all or none.
    bool AppendAll(const char* const* texts, int count);

    char m_text[MAX_PATH];
};

// Replaces everything from the last "." of the path with 'extension' (which brings its own dot),
// or appends it when the path has no dot. A dot in a folder name counts too. False, and the path
// unchanged, when the result would not fit in 'capacity' bytes.
bool SetFileExtension(char* path, size_t capacity, const char* extension);
inline bool SetFileExtension(XPath& path, const char* extension)
{
    return SetFileExtension(path.GetBuffer(), MAX_PATH, extension);
}
