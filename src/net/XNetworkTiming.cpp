/*
 * Hands out one constant timing record, built on first use.
 */
#include "net/XNetworkTiming.h"

const XNetworkTiming& XNetworkTiming::Get()
{
    static const XNetworkTiming timing;
    return timing;
}
