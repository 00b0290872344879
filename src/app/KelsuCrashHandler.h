#pragma once
// KelsuCrashHandler turns a crash that nothing handles (a fatal signal, or an exception that
// reaches std::terminate) into a report file "kelsu-<seconds>.dmp" in the QA folder of the
// user folder (<documents>\Kelsu\QA) and a message to the user, then asks the application to
// close. One static instance lives for the whole process; a second does nothing. The report
// is written inside the crash with nothing but signal-safe calls and never replaces an earlier
// one; the message is shown by the application thread (OnApplicationThread, in its loop), or
// only written to standard error when the application thread itself crashed.

#include "platform/crash/CrashReport.h"

class KelsuCrashHandler {
public:
    KelsuCrashHandler();
    virtual ~KelsuCrashHandler();
    KelsuCrashHandler(const KelsuCrashHandler&) = delete;
    KelsuCrashHandler& operator=(const KelsuCrashHandler&) = delete;

    // Extra data to add to a report; none.
    virtual const void* GetUserStreams() const { return nullptr; }

    bool IsActive() const;
    const char* GetDumpFolder() const { return m_dumpFolder; }

    // Writes the report of a crash (signal-safe); answers whether it was written.
    bool WriteDump(const crash::CrashInfo& info, char (&path)[crash::kMaxReportPath]);

    // Tells the user about a crash of another thread, then lets that thread end the process.
    static void OnApplicationThread();

    static const char* const kReportText;
    static const char* const kReportFailedText;

private:
    char m_dumpFolder[crash::kMaxReportPath] = {};
};
