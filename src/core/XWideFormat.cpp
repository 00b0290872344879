/*
 * Formats printf-style patterns into a bounded buffer of 16-bit characters. FormatWideNV walks the
 * format once, sends plain text straight to a WideWriter and parses each % sequence into a Spec,
 * which PutText or PutNumber turns into output. Numbers are left to snprintf and widened
 * afterwards; text, padding and cutting are handled here. On that path the writer alone touches
 * the buffer and remembers a cut, so no other step checks for room. FormatNumberWithCommas works
 * on its own and shares none of this.
 */
#include "core/XWideFormat.h"

#include "platform/os/CodePage.h"

#include <cstdint>
#include <cstdio>

namespace {

// Collects output into a bounded buffer; remembers whether anything was cut.
class WideWriter {
public:
    WideWriter(char16_t* buffer, size_t count) : m_buffer(buffer), m_count(count) {}

    void Put(char16_t c)
    {
        // One place is held back for the terminator, so a count of 4 takes three characters.
        // Adding to m_written rather than subtracting from m_count keeps a count of 0 from
        // wrapping round. After the first refusal m_written stands still, so the buffer holds an
        // unbroken prefix.
        if (m_written + 1 < m_count)
            m_buffer[m_written++] = c;
        else
            m_cut = true;
    }
    void Pad(int n)
    {
        for (; n > 0; --n)
            Put(u' ');
    }
    // Has to follow the last Put, since nothing else writes the terminator. A count of 0 has no
    // room even for that and gives -1 with the buffer untouched.
    int Finish()
    {
        if (m_count == 0)
            return -1;
        m_buffer[m_written] = 0;
        return m_cut ? -1 : static_cast<int>(m_written);
    }

private:
    char16_t* m_buffer;
    size_t m_count;
    size_t m_written = 0;
    bool m_cut = false;
};

// One parsed conversion. A width or precision of -1 means none was given, which differs from 0:
// %.0s prints nothing, %s the whole text.
struct Spec {
    bool leftAlign = false;
    char flags[8] = {};
    int flagCount = 0;
    int width = -1;
    int precision = -1;
    enum Length { None, Char, Short, Long, LongLong, Size, PtrDiff, IntMax, LongDouble } length = None;
    bool narrowText = false;  // 'h' on a text conversion
    bool wideText = false;    // 'l' or 'w' on a text conversion
};

// Widths and precisions past this are cut: no real text needs them and they bound the scratch.
constexpr int kMaxField = 128;

// The length is measured first because right alignment writes its padding before the text. Width
// only ever adds: at width 5, "abc" gets two spaces and "abcdefg" none.
template <class Char>
void PutText(WideWriter& out, const Char* text, const Spec& spec)
{
    static const char kNull[] = "(null)";
    int length = 0;
    if (text) {
        while (text[length] && (spec.precision < 0 || length < spec.precision))
            ++length;
    } else {
        // A null pointer prints as "(null)", shortened by a smaller precision: %.3s gives "(nu".
        length = spec.precision >= 0 && spec.precision < 6 ? spec.precision : 6;
    }
    const int pad = spec.width > length ? spec.width - length : 0;
    if (!spec.leftAlign)
        out.Pad(pad);
    for (int i = 0; i < length; ++i) {
        if (!text)
            out.Put(static_cast<char16_t>(kNull[i]));
        else if constexpr (sizeof(Char) == 1)
            out.Put(os::Windows1252ToWide(static_cast<unsigned char>(text[i])));
        else
            out.Put(static_cast<char16_t>(text[i]));
    }
    if (spec.leftAlign)
        out.Pad(pad);
}

void PutNarrow(WideWriter& out, const char* text)
{
    for (; *text; ++text)
        out.Put(os::Windows1252ToWide(static_cast<unsigned char>(*text)));
}

// Formats one numeric conversion with the C library into narrow scratch text.
void PutNumber(WideWriter& out, const Spec& spec, char conversion, va_list& args)
{
    // The longest pattern is %, 7 flags, a 3-digit width, a point with 3 digits, "ll", the
    // conversion and the terminator: 19 characters. That rests on the flag limit and on kMaxField.
    char pattern[32];
    int p = 0;
    pattern[p++] = '%';
    for (int i = 0; i < spec.flagCount; ++i)
        pattern[p++] = spec.flags[i];
    if (spec.width >= 0)
        p += std::snprintf(pattern + p, sizeof(pattern) - p, "%d", spec.width);
    if (spec.precision >= 0)
        p += std::snprintf(pattern + p, sizeof(pattern) - p, ".%d", spec.precision);

    // The largest double in %f has 309 digits before the point; a sign, the point and 128 decimals
    // bring it to 439 characters.
    char scratch[512];
    // Completes the pattern once the branch knows which type it will hand to snprintf; the length
    // letters must match that type.
    auto finish = [&](const char* lengthText) {
        int q = p;
        for (const char* l = lengthText; *l; ++l)
            pattern[q++] = *l;
        pattern[q++] = conversion;
        pattern[q] = 0;
    };
    switch (conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': {
        const bool isSigned = conversion == 'd' || conversion == 'i';
        finish("ll");
        long long value;
        // va_arg has to name the promoted type the caller passed. char and short arrive as int, so
        // they share the default branch and are narrowed below.
        switch (spec.length) {
        case Spec::Long: value = isSigned ? va_arg(args, long) : static_cast<long long>(va_arg(args, unsigned long)); break;
        case Spec::LongLong:
        case Spec::IntMax: value = va_arg(args, long long); break;
        case Spec::Size:
        case Spec::PtrDiff: value = static_cast<long long>(va_arg(args, size_t)); break;
        default: value = isSigned ? va_arg(args, int) : static_cast<long long>(va_arg(args, unsigned int)); break;
        }
        // Masking restores the requested size: -1 through %hhu is read as 0xFFFFFFFF, cut to 0xFF
        // and printed as 255.
        if (!isSigned) {
            unsigned long long bits = static_cast<unsigned long long>(value);
            if (spec.length == Spec::None) bits &= 0xFFFFFFFFull;
            if (spec.length == Spec::Short) bits &= 0xFFFFull;
            if (spec.length == Spec::Char) bits &= 0xFFull;
            std::snprintf(scratch, sizeof(scratch), pattern, bits);
        } else {
            // The signed counterpart: 70000 through %hd becomes 70000 - 65536 = 4464.
            if (spec.length == Spec::Short) value = static_cast<short>(value);
            if (spec.length == Spec::Char) value = static_cast<signed char>(value);
            std::snprintf(scratch, sizeof(scratch), pattern, value);
        }
        break;
    }
    case 'p':
        finish("");
        std::snprintf(scratch, sizeof(scratch), pattern, va_arg(args, void*));
        break;
    default:  // floating point
        if (spec.length == Spec::LongDouble) {
            finish("L");
            std::snprintf(scratch, sizeof(scratch), pattern, va_arg(args, long double));
        } else {
            finish("");
            std::snprintf(scratch, sizeof(scratch), pattern, va_arg(args, double));
        }
        break;
    }
    PutNarrow(out, scratch);
}

// Leaves f behind the field. A star takes an int argument, which may be negative; without a star
// or digits the result is 0, so %.f means precision 0. The list comes by reference so that the
// caller's position advances too.
int ReadField(const char16_t*& f, va_list& args)
{
    if (*f == u'*') {
        ++f;
        return va_arg(args, int);
    }
    int value = 0;
    while (*f >= u'0' && *f <= u'9') {
        // Further digits are skipped, not added: the largest result is 99999 * 10 + 9 = 999999, so
        // the int cannot overflow.
        if (value < 100000)
            value = value * 10 + (*f - u'0');
        ++f;
    }
    return value;
}

} // namespace

int FormatWideNV(char16_t* buffer, size_t count, const char16_t* format, va_list args)
{
    if (!buffer)
        return -1;
    WideWriter out(buffer, count);
    if (!format)
        return out.Finish();

    // The helpers need a true va_list to bind their reference to. Where that type is an array, the
    // parameter has decayed to a pointer, but this local copy has not.
    va_list ap;
    va_copy(ap, args);
    for (const char16_t* f = format; *f;) {
        if (*f != u'%') {
            out.Put(*f++);
            continue;
        }
        const char16_t* specStart = f++;
        Spec spec;
        for (;; ++f) {
            const char16_t c = *f;
            if (c != u'-' && c != u'+' && c != u' ' && c != u'#' && c != u'0')
                break;
            if (c == u'-')
                spec.leftAlign = true;
            if (spec.flagCount < 7)
                spec.flags[spec.flagCount++] = static_cast<char>(c);
        }
        if (*f == u'*' || (*f >= u'0' && *f <= u'9')) {
            int width = ReadField(f, ap);
            // A negative star width means left alignment, as in printf: -5 acts like %-5. The flag
            // is recorded as well because snprintf aligns the numbers.
            if (width < 0) {
                spec.leftAlign = true;
                if (spec.flagCount < 7)
                    spec.flags[spec.flagCount++] = '-';
                width = -width;
            }
            spec.width = width > kMaxField ? kMaxField : width;
        }
        if (*f == u'.') {
            ++f;
            const int precision = ReadField(f, ap);
            spec.precision = precision < 0 ? -1 : (precision > kMaxField ? kMaxField : precision);
        }
        // Prefixes are taken one letter at a time, so the second h turns Short into Char and the
        // second l turns Long into LongLong.
        for (bool more = true; more;) {
            switch (*f) {
            case u'h': spec.narrowText = true; spec.length = spec.length == Spec::Short ? Spec::Char : Spec::Short; ++f; break;
            case u'l': spec.wideText = true; spec.length = spec.length == Spec::Long ? Spec::LongLong : Spec::Long; ++f; break;
            case u'w': spec.wideText = true; ++f; break;
            case u'L': spec.length = Spec::LongDouble; ++f; break;
            case u'z': spec.length = Spec::Size; ++f; break;
            case u't': spec.length = Spec::PtrDiff; ++f; break;
            case u'j': spec.length = Spec::IntMax; ++f; break;
            case u'I':
                if (f[1] == u'6' && f[2] == u'4') { spec.length = Spec::LongLong; f += 3; }
                else if (f[1] == u'3' && f[2] == u'2') { spec.length = Spec::None; f += 3; }
                else { spec.length = Spec::Size; ++f; }
                break;
            default: more = false; break;
            }
        }
        const char16_t conversion = *f;
        // The format ended inside a conversion, so its characters are copied as they stand: "100%"
        // stays "100%".
        if (conversion == 0) {
            for (const char16_t* s = specStart; s < f; ++s)
                out.Put(*s);
            break;
        }
        ++f;
        switch (conversion) {
        case u'%': out.Put(u'%'); break;
        case u's':
        case u'S': {
            // %s is wide unless h was given; %S is narrow unless l or w was given.
            const bool narrow = conversion == u's' ? spec.narrowText : !spec.wideText;
            if (narrow)
                PutText(out, va_arg(ap, const char*), spec);
            else
                PutText(out, va_arg(ap, const char16_t*), spec);
            break;
        }
        case u'c':
        case u'C': {
            const bool narrow = conversion == u'c' ? spec.narrowText : !spec.wideText;
            const int value = va_arg(ap, int);
            char16_t text[2] = {narrow ? os::Windows1252ToWide(static_cast<unsigned char>(value))
                                       : static_cast<char16_t>(value), 0};
            // A character is printed as a one-character text to reuse the padding. Precision 1
            // replaces one from the format, so %.0c still prints its character.
            Spec one = spec;
            one.precision = 1;
            PutText(out, text, one);
            break;
        }
        case u'd': case u'i': case u'u': case u'o': case u'x': case u'X': case u'p':
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
            PutNumber(out, spec, static_cast<char>(conversion), ap);
            break;
        // The pointer is consumed so that later conversions still read their own arguments.
        case u'n':
            (void)va_arg(ap, void*);
            break;
        default:
            // An unknown conversion is copied through with its letter, since f already stands
            // behind it.
            for (const char16_t* s = specStart; s < f; ++s)
                out.Put(*s);
            break;
        }
    }
    va_end(ap);
    return out.Finish();
}

int FormatWideN(char16_t* buffer, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = FormatWideNV(buffer, count, format, args);
    va_end(args);
    return result;
}

void FormatNumberWithCommas(char16_t* out, size_t outChars, int value)
{
    if (!out || outChars == 0)
        return;
    char digits[32];
    const int length = std::snprintf(digits, sizeof(digits), "%d", value);
    const int firstDigit = value < 0 ? 1 : 0;
    char16_t result[48];
    int n = 0;
    for (int j = 0, remaining = length; j < length; ++j, --remaining) {
        // A comma goes before each digit that has a multiple of three digits left, itself
        // included. For "-1234" that is the 2, with three left, giving "-1,234". The firstDigit
        // test keeps -123 from becoming "-,123".
        if (j > firstDigit && remaining % 3 == 0)
            result[n++] = u',';
        result[n++] = static_cast<char16_t>(digits[j]);
    }
    result[n] = 0;
    size_t i = 0;
    for (; i + 1 < outChars && result[i]; ++i)
        out[i] = result[i];
    out[i] = 0;
}
