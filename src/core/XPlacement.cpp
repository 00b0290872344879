/*
 * Rebuilds the axis rows, making the rotation first because it writes the rows that scale then
 * multiplies.
 */
#include "core/XPlacement.h"

void XPlacement::UpdateMatrix()
{
    KeepTranslationRow(matrix, [this] {
        matrix.MakeRotationYawPitchRoll(rotation.y, rotation.x, rotation.z);
        matrix.SetRow(0, matrix.GetRow(0) * scale.x);
        matrix.SetRow(1, matrix.GetRow(1) * scale.y);
        matrix.SetRow(2, matrix.GetRow(2) * scale.z);
    });
}
