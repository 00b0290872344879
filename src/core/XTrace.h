#pragma once
// Diagnostic traces. They write nothing unless a trace log file is set; then each message is
// formatted (bounded to 512 characters) and appended to it as one line. Thread-safe.
// Errors the user should see (a damaged file, a save that failed) also go to stderr, as
// "qdv: <message>", whether or not a log is set.

// Null or an empty path turns the log off. Returns false when the file cannot be opened: a
// path that is not a regular file (a FIFO, a device, a folder) is refused at once.
bool SetTraceLogFile(const char* path);

void TraceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceError(const char* format, ...) __attribute__((format(printf, 1, 2)));
