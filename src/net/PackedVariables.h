#pragma once
// The packed carriers of replicated variables: messages of type 0 that are never sent whole.
// Each holds one variable's value and its codec; the replication code runs EncodeFields and
// DecodeFields over them to write and read the variable inside an object's state blob.

#include "core/XPlacement.h"
#include "net/NetworkMessage.h"

class CBoolPacked : public NetworkMessage {
public:
    CBoolPacked();
    bool m_value = false;
};

class CIntegerPacked : public NetworkMessage {
public:
    // The default range (0, 0xFFFFFFFF) is 32 bits wide.
    CIntegerPacked(uint32_t minimum = 0, uint32_t maximum = 0xFFFFFFFFu);
    uint32_t m_value = 0;
};

class CFloatPacked : public NetworkMessage {
public:
    // The default, -8000 to 8000 with 3 decimals, is 24 bits wide.
    CFloatPacked(float minimum = -8000.0f, float maximum = 8000.0f, int decimals = 3);
    float m_value = 0.0f;
};

// Thirteen float fields over the placement's 4 x 4 matrix (row by row, translation in row 3):
// the three leading entries of rows 0 to 2 (-1 to 1, 3 decimals, 11 bits each), the three
// leading entries of row 3 (-32000 to 32000, 2 decimals, 23 bits each), then entry [3][3]
// (-1 to 1, 1 decimal, 5 bits): 173 bits. The rest of the matrix does not travel.
class CPlacementPacked : public NetworkMessage {
public:
    CPlacementPacked();
    XPlacement m_placement;
};
