/*
 * Binds each carrier's value to the codecs that encode and decode it, one for a simple value and
 * thirteen for a placement.
 */
#include "net/PackedVariables.h"

CBoolPacked::CBoolPacked() : NetworkMessage(NETWORK_MSG_TYPE_NONE)
{
    AddCodec(new CVarCodecBool(&m_value));
}

CIntegerPacked::CIntegerPacked(uint32_t minimum, uint32_t maximum) : NetworkMessage(NETWORK_MSG_TYPE_NONE)
{
    AddCodec(new CVarCodecUnsignedLong(&m_value, minimum, maximum));
}

CFloatPacked::CFloatPacked(float minimum, float maximum, int decimals) : NetworkMessage(NETWORK_MSG_TYPE_NONE)
{
    AddCodec(new CVarCodecFloat(&m_value, minimum, maximum, decimals));
}

CPlacementPacked::CPlacementPacked() : NetworkMessage(NETWORK_MSG_TYPE_NONE)
{
    float (&m)[4][4] = m_placement.matrix.m;
    // The order added here must match kPlacementFields in PackedFields.h, which writes the same
    // bits directly. An entry of 1.0 scales to 1000: 10 bits and a sign.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            AddCodec(new CVarCodecFloat(&m[row][column], -1.0f, 1.0f, 3));
    for (int column = 0; column < 3; ++column)
        AddCodec(new CVarCodecFloat(&m[3][column], -32000.0f, 32000.0f, 2));
    AddCodec(new CVarCodecFloat(&m[3][3], -1.0f, 1.0f, 1));
}
