#pragma once
// What the engine shows for an exception it caught while loading: out of memory and file
// errors have their own texts, a missing area and a wrong version are shown elsewhere (nothing
// here), any other kind is "unknown". Shown through the message boxes (XMessageBox.h).

void ReportEngineException(int kind, const char* fileName);
