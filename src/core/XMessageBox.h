#pragma once
// The engine's message boxes. Every box is traced; it is shown (through the platform's
// message sink) only while message boxes are enabled, which they are from the start.
// The formatted boxes format into a 512-character buffer of the calling thread, cut and
// terminated at that length.

enum MESSAGE_BOX_KIND : int {
    MESSAGE_BOX_ERROR = 0,
    MESSAGE_BOX_WARNING = 1,
    MESSAGE_BOX_INFORMATION = 2,
    MESSAGE_BOX_QUESTION = 3,         // Yes, No
    MESSAGE_BOX_QUESTION_CANCEL = 4,  // Yes, No, Cancel
};

constexpr int kMessageBoxBufferSize = 512;

// Returns the button chosen (IDOK 1, IDYES 6, IDNO 7, IDCANCEL 2), or 0 for an unknown kind
// or while boxes are disabled.
int MessageBox(int kind, const char* text);

int ErrorMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WarningMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int InfoMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QuestionMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QuestionCancelMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The process-wide switch; on from the start.
void EnableMessageBoxes(bool enable);
bool MessageBoxesEnabled();
