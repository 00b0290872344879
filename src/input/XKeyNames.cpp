/*
 * Looks up the display name of a binding code by a linear search through a constant table.
 */
#include "input/XKeyNames.h"

namespace {

struct KeyName {
    int code;
    const char* name;
};

// Names serve as input as well as display: the input script finds a key by comparing its text with
// them, so renaming an entry breaks scripts that use the old name. Codes are not the digits they
// show: "1" is code 2 and "0" is code 11. Gaps such as 84 to 86 are codes without a name.
constexpr KeyName kNames[] = {
    {1, "ESC"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"},
    {10, "9"}, {11, "0"}, {12, "-"}, {13, "="}, {14, "BKSP"}, {15, "TAB"}, {16, "Q"}, {17, "W"},
    {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"},
    {26, "["}, {27, "]"}, {28, "RETURN"}, {29, "LEFT CTRL"}, {30, "A"}, {31, "S"}, {32, "D"},
    {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"}, {40, "'"},
    {41, "`"}, {42, "LEFT SHIFT"}, {43, "\\"}, {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"},
    {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."}, {53, "/"}, {54, "RIGHT SHIFT"},
    {55, "NUM*"}, {56, "LEFT ALT"}, {57, "SPACE"}, {58, "CAPS"}, {59, "F1"}, {60, "F2"},
    {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"},
    {68, "F10"}, {69, "NUMLOCK"}, {70, "SCROLL"}, {71, "NUM7"}, {72, "NUM8"}, {73, "NUM9"},
    {74, "NUM-"}, {75, "NUM4"}, {76, "NUM5"}, {77, "NUM6"}, {78, "NUM+"}, {79, "NUM1"},
    {80, "NUM2"}, {81, "NUM3"}, {82, "NUM0"}, {83, "NUM."}, {87, "F11"}, {88, "F12"},
    {100, "F13"}, {101, "F14"}, {102, "F15"}, {154, "NUM ENTER"}, {157, "RIGHT CTRL"},
    {182, "NUM/"}, {184, "SYS REQ"}, {185, "RIGHT ALT"}, {197, "PAUSE"}, {199, "HOME"},
    {200, "UP"}, {201, "PAGE UP"}, {203, "LEFT"}, {205, "RIGHT"}, {207, "END"}, {208, "DOWN"},
    {209, "PAGE DOWN"}, {210, "INSERT"}, {211, "DELETE"}, {220, "LEFT WINDOWS"},
    {221, "RIGHT WINDOWS"}, {256, "LEFT CLICK"}, {257, "RIGHT CLICK"}, {258, "MIDDLE CLICK"},
};

} // namespace

// Zero, negative numbers and gaps fall through to the empty text. The result points to a string
// literal, so callers may keep it and must not free it.
const char* GetKeyName(int code)
{
    for (const KeyName& entry : kNames) {
        if (entry.code == code)
            return entry.name;
    }
    return "";
}
