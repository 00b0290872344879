#pragma once
// Diagnostic traces. They write nothing unless a trace log file is set; then each message is
// formatted (bounded to 512 characters) and appended to it as one line. Thread-safe.

// Null or an empty path turns the log off. Returns false when the file cannot be opened.
bool SetTraceLogFile(const char* path);

void TraceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
