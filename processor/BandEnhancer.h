#pragma once

// Per-channel history of the three cascaded two-point averages.
// Index 0 is the left channel, index 1 the right.
class BandEnhancer
{
public:
    BandEnhancer() noexcept = default;

    // Inputs arrive by value before anything is written, so the outputs may
    // alias the inputs (the block loop works in place).
    void processSample (double inputLeft, double inputRight,
                        double* outputLeft, double* outputRight,
                        double gainLow, double gainMid, double gainHigh,
                        bool mono) noexcept
    {
        *outputLeft = step (0, inputLeft, gainLow, gainMid, gainHigh);

        if (! mono)
            *outputRight = step (1, inputRight, gainLow, gainMid, gainHigh);
    }

    double previousInput[2]  { 0.0, 0.0 };
    double previousStage1[2] { 0.0, 0.0 };
    double previousStage2[2] { 0.0, 0.0 };

private:
    // The evaluation order is part of the product's sound: keep it bit-exact.
    double step (int ch, double x, double gainLow, double gainMid, double gainHigh) noexcept
    {
        const double a1 = (x + previousInput[ch]) * 0.5;
        previousInput[ch] = x;
        const double a2 = (a1 + previousStage1[ch]) * 0.5;
        previousStage1[ch] = a1;
        const double a3 = (a2 + previousStage2[ch]) * 0.5;
        previousStage2[ch] = a2;

        const double t3 = ((x - a1) * gainHigh) * 4.0;
        double y = t3 + x;
        y = y + ((a1 - a2) * gainMid) * 4.0;
        y = y + ((a2 - a3) * gainLow) * 4.0;
        return y;
    }
};
