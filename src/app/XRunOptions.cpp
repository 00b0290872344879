/*
 * Turns the text of the run options into checked values and names the per-frame picture files. The
 * parsers go through the text one character at a time, accept nothing but the exact form and write
 * their out parameter only once the whole text has passed. ReadRunIntOption builds on ParseRunInt
 * and adds a range, a fallback and the message for a refused value.
 */
#include "app/XRunOptions.h"

#include <string>
#include <utility>

bool ParseRunSeed(const char* text, uint32_t& out)
{
    if (!text || !*text)
        return false;
    unsigned base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
        if (!*text)
            return false;
    }
    uint64_t value = 0;
    for (; *text; ++text) {
        const char c = *text;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // The limit is tested after each digit, so value is at most 0xffffffff before this step
        // and the product cannot overflow 64 bits; "4294967296" is refused at its last digit.
        value = value * base + digit;
        if (value > 0xffffffffull)
            return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool ParseRunInt(const char* text, int& out)
{
    if (!text)
        return false;
    const bool negative = *text == '-';
    if (negative)
        ++text;
    if (!*text)
        return false;
    long long value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        value = value * 10 + (*text - '0');
        // 2147483648 has to pass here because it is valid after a minus sign; the signed test
        // below refuses it without one.
        if (value > 0x80000000ll)
            return false;
    }
    if (negative)
        value = -value;
    if (value > 0x7fffffff || value < -0x7fffffffll - 1)
        return false;
    out = static_cast<int>(value);
    return true;
}

int ReadRunIntOption(const char* name, const char* text, int low, int high, int fallback, const char* range,
                     std::string& refusal)
{
    refusal.clear();
    if (!text || !*text)
        return fallback;
    int value = 0;
    if (!ParseRunInt(text, value)) {
        refusal = std::string("run option ") + name + " ignored: \"" + text + "\" is not a number";
        return fallback;
    }
    if (value < low || value > high) {
        refusal = std::string("run option ") + name + " ignored: " + std::to_string(value) + " is not " + range;
        return fallback;
    }
    return value;
}

bool ParseRunFrameList(const char* text, std::vector<int>& out)
{
    if (!text || !*text)
        return false;
    std::vector<int> frames;
    long long value = -1;   // -1: no digit yet in this entry
    for (const char* c = text;; ++c) {
        if (*c >= '0' && *c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (*c - '0');
            if (value > 0x7fffffff)
                return false;
            continue;
        }
        // An entry must end at a comma or the terminator and exceed the one before it. In
        // "120,,180" the second comma still finds value at -1, so the list is refused; a trailing
        // comma fails the same way.
        if ((*c != ',' && *c != '\0') || value <= 0 || (!frames.empty() && value <= frames.back()))
            return false;
        frames.push_back(static_cast<int>(value));
        value = -1;
        if (*c == '\0')
            break;
    }
    out = std::move(frames);
    return true;
}

std::string PicturePathOfFrame(const std::string& path, int frame)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot starts an extension only after the last slash: frame 120 turns "out/dock.tga" into
    // "out/dock-120.tga", but "run.1/dock" into "run.1/dock-120".
    const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
    return path.substr(0, cut) + "-" + std::to_string(frame) + path.substr(cut);
}
