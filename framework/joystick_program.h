/*
 * Stores one program as a flat column-major array: at(column, step) reads values[column · 16 +
 * step], so the time of step 3 sits at 4 · 16 + 3 = 67.
 */
#pragma once

// A vector-joystick program: 16 steps in 7 columns, stored column after column.
struct CJoystickProgram
{
    static constexpr int kStepCount = 16;
    static constexpr int kColumnCount = 7;
    enum Column
    {
        kColumnA = 0,
        kColumnB,
        kColumnC,
        kColumnD,
        kColumnTimeMs,
        kColumnAC,
        kColumnBD
    };

    float values[kColumnCount * kStepCount] = {};

    float& at(int column, int step) { return values[column * kStepCount + step]; }
    float at(int column, int step) const { return values[column * kStepCount + step]; }
};
