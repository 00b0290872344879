#include "movie/XBinkMovieMgrWin32.h"

XBinkMovieMgrWin32::XBinkMovieMgrWin32() = default;

XBinkMovieMgrWin32::~XBinkMovieMgrWin32() = default;

bool XBinkMovieMgrWin32::Initialize()
{
    return true;
}
