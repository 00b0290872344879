#pragma once
// Number texts in the "C" locale, whatever the process locale is: "%g" for floats (six
// significant digits), signed decimal for integers, and the atoi / atof / sscanf "%g" / "%u"
// rules for reading. Reading never fails: a single number that does not parse is 0, and a text
// of several numbers stops at the first component it cannot read. A null text reads as an
// empty one. Texts go into caller buffers and are cut to them, never overrun.

#include <cstddef>
#include <cstdint>

// A bounded writer over a caller's buffer: the text is always NUL-terminated (when the buffer
// has room for the terminator) and is cut at the end of the buffer.
class XTextWriter {
public:
    XTextWriter(char* buffer, size_t size);

    void Append(const char* text);
    void AppendChar(char c);
    void AppendInt(int32_t value);
    void AppendUInt(uint32_t value);
    // "%g" of the value.
    void AppendG(double value);
    // The values as "%g" texts separated by single blanks.
    void AppendGs(const float* values, int count);

    char* GetBuffer() const { return m_buffer; }

private:
    char* m_buffer;
    char* m_cursor;
    char* m_last;   // the byte kept for the terminator; null for a buffer of size 0
};

// The value as signed decimal text (radix 10), into the buffer; returns the buffer.
char* IntToText(int32_t value, char* buffer, size_t size);

// atoi: leading white space, an optional sign, digits up to the first other character; no digits
// give 0. Values beyond the 32-bit range are clamped to it.
int32_t TextToInt(const char* text);
// atof, stored as float.
float TextToFloat(const char* text);
// sscanf "%g %g ...": reads up to 'count' numbers into values[0..count), each as float, stopping
// at the first that does not parse; returns how many were stored.
int ScanFloats(const char* text, float* values, int count);
// sscanf "%u %u ...": the same for unsigned integers (an optional sign is accepted, as "%u" does).
int ScanUInts(const char* text, uint32_t* values, int count);
