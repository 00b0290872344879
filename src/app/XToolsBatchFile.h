#pragma once
// The tools batch file "Tools\QdvVars.bat" next to the project folder: "set NAME=value" lines
// (CR LF) that the tools read for the game name, the project and game paths, the server path,
// the game id and where the resources come from. A value is written only when it cannot
// change what the batch file runs: one holding a line break, a quote, "%", "!", "&", "|", "<",
// ">", "^" or another control character is refused, and then no file is written at all (the
// previous one stays). The file is replaced whole.

#include "core/XString.h"

struct XToolsBatchValues {
    XString gameName;
    XString projectPath;  // the project folder; its parent holds "Tools"
    XString serverPath;
    XString gameId;
    bool serverResources = false;
};

// The batch file's path: the project path with its last component replaced by "Tools\QdvVars.bat".
XString ToolsBatchFilePath(const XString& projectPath);
bool IsSafeBatchValue(const char* value);
// False when a value was refused or the file could not be written.
bool WriteToolsBatchFile(const XToolsBatchValues& values);
