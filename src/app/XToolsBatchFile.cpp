/*
 * Writes the batch file of variables for the tools, at a path derived from the project path.
 * WriteToolsBatchFile first checks the texts it was given, then builds the whole content in memory
 * and opens the file only after that, so a refused value leaves the previous file untouched.
 */
#include "app/XToolsBatchFile.h"

#include "core/XTrace.h"
#include "platform/os/File.h"

#include <cstring>

namespace {

// Everything up to (not including) the last "\" or "/"; empty when there is none.
XString ParentOf(const XString& path)
{
    const char* text = path.GetText();
    const char* last = nullptr;
    for (const char* c = text; *c; ++c) {
        if (*c == '\\' || *c == '/')
            last = c;
    }
    return last ? XString(text, static_cast<int>(last - text)) : XString();
}

void AppendLine(XString& out, const char* name, const char* value)
{
    XString line;
    line.Format("set %s=%s\r\n", name, value);
    out += line;
}

} // namespace

XString ToolsBatchFilePath(const XString& projectPath)
{
    const XString parent = ParentOf(projectPath);
    XString path = parent;
    // Without a parent the separator is left out and the path stays relative: "Game" gives
    // "Tools\QdvVars.bat", not a path from the drive's root.
    if (parent.GetLength() > 0)
        path += "\\";
    path += "Tools\\QdvVars.bat";
    return path;
}

bool IsSafeBatchValue(const char* value)
{
    if (!value)
        return true;
    // Read as unsigned because a plain char may be negative from 0x80 up, and accented letters
    // would then fall under the 0x20 test.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(value); *c; ++c) {
        if (*c < 0x20 || *c == 0x7F || std::strchr("\"%!&|<>^", *c))
            return false;
    }
    return true;
}

bool WriteToolsBatchFile(const XToolsBatchValues& values)
{
    const XString projectParent = ParentOf(values.projectPath);
    // The parent is checked, not the whole project path, because only the parent is written.
    const char* checked[] = {values.gameName.GetText(), projectParent.GetText(), values.serverPath.GetText(),
                             values.gameId.GetText()};
    for (const char* value : checked) {
        if (!IsSafeBatchValue(value)) {
            TraceMessage("QdvVars.bat not written: a value could change what it runs (\"%s\")", value);
            return false;
        }
    }
    XString text;
    AppendLine(text, "QDV_GAME_NAME", values.gameName.GetText());
    AppendLine(text, "QDV_PROJECT_PATH", projectParent.GetText());
    // The batch interpreter expands these two names when the file runs, so this line must follow
    // the ones that set them. The text is a constant and does not pass through the check, which
    // would refuse its percent signs.
    AppendLine(text, "QDV_GAME_PATH", "%QDV_PROJECT_PATH%\\%QDV_GAME_NAME%");
    AppendLine(text, "QDV_SERVER_PATH", values.serverPath.GetText());
    AppendLine(text, "QDV_GAME_ID", values.gameId.GetText());
    AppendLine(text, "QDV_RESOURCES", values.serverResources ? "Server" : "Local");

    const XString path = ToolsBatchFilePath(values.projectPath);
    os::FileHandle file = os::OpenFile(path.GetText(), os::FileMode::Replace);
    if (file == os::kInvalidFile)
        return false;
    const bool written = os::WriteFile(file, text.GetText(), static_cast<size_t>(text.GetLength()));
    // CloseFile stands first so that the file is closed after a failed write too; the other order
    // would skip it.
    return os::CloseFile(file, written) && written;
}
