#pragma once
// XEngine, the engine object the game thread owns. Its lifecycle, settings and frame are added
// with the application shell; here it reports the engine exceptions that loaders catch.

class XEngine {
public:
    // Reports a caught engine exception to the user; it only reports, the caller decides what
    // happens next. 'fileName' names the file of a file error (kind 1).
    static void ReportException(int kind, const char* fileName);
};
