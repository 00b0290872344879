#pragma once
// The networking code's diagnostic lines. Each call formats one text (bounded to 512
// characters) exactly as given, newline included, and hands it to the installed sink. The
// default sink writes it to the diagnostic trace, which does nothing unless a trace file is
// set. Tests install a sink that records the texts. Installing is not synchronised.

using NetworkLogSink = void (*)(const char* text, void* user);

// Null restores the default sink.
void SetNetworkLogSink(NetworkLogSink sink, void* user);

void NetworkPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
