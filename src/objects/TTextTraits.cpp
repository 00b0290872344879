/*
 * Parses the text form of a bool by exact comparison, checking for null before strcmp.
 */
#include "objects/TTextTraits.h"

#include <cstring>

void TTextTraits<bool>::Parse(bool& value, const char* text)
{
    value = text && std::strcmp(text, "true") == 0;
}
