#include "picture/banded_trig.h"

#include <math.h>

namespace
{

// Beyond this the two-part reduction below loses bits; the library decides.
const double LARGEST_REDUCED_ANGLE = 1.0e5;
// Far wider than the polynomial's error (below 1e-15 of the value), so a
// value this far from a whole number truncates the same either way.
const double DECISION_MARGIN = 1.0e-7;

const double TWO_OVER_PI = 6.36619772367581382433e-01;
// pi / 2 in two parts: the first has 33 bits, so k times it is exact.
const double PI_OVER_2_HIGH = 1.57079632673412561417e+00;
const double PI_OVER_2_LOW = 6.07710050650619224932e-11;

// floor for |x| below 2^62, by a truncating conversion: the library's floor
// is a call that costs more than the polynomial.
double WholeBelow(double x)
{
    const double truncated = static_cast<double>(static_cast<long long>(x));
    return truncated - static_cast<double>(truncated > x);
}

// Minimax polynomials on [-pi/4, pi/4].
double SineKernel(double r)
{
    const double z = r * r;
    const double p = -1.66666666666666324348e-01 +
                     z * (8.33333333332248946124e-03 +
                          z * (-1.98412698298579493134e-04 +
                               z * (2.75573137070700676789e-06 +
                                    z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
    return r + r * z * p;
}

double CosineKernel(double r)
{
    const double z = r * r;
    const double p = 4.16666666666666019037e-02 +
                     z * (-1.38888888888741095749e-03 +
                          z * (2.48015872894767294178e-05 +
                               z * (-2.75573143513906633035e-07 +
                                    z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    return 1.0 - 0.5 * z + z * z * p;
}

// sin(angle) for quarterShift 0, cos(angle) for quarterShift 1.
bool FastSine(double angle, int quarterShift, double* pValue)
{
    if (!(fabs(angle) < LARGEST_REDUCED_ANGLE))
    {
        return false;
    }
    const double k = WholeBelow(angle * TWO_OVER_PI + 0.5);
    const double r = (angle - k * PI_OVER_2_HIGH) - k * PI_OVER_2_LOW;
    // Both kernels, then a choice without branches: the quarter the angle
    // falls in is as good as random from one texel to the next.
    const double sine = SineKernel(r);
    const double cosine = CosineKernel(r);
    const int quarter = static_cast<int>((static_cast<long long>(k) + quarterShift) & 3);
    const double magnitude = (quarter & 1) ? cosine : sine;
    *pValue = (quarter & 2) ? -magnitude : magnitude;
    return true;
}

int Truncated(double angle, int quarterShift, double scale, double offset)
{
    double value = 0.0;
    if (FastSine(angle, quarterShift, &value))
    {
        const double level = value * scale + offset;
        const int truncated = static_cast<int>(level);
        const double distance = fabs(level - truncated);
        if ((distance > DECISION_MARGIN) & (distance < 1.0 - DECISION_MARGIN))
        {
            return truncated;
        }
    }
    const double exact = quarterShift == 0 ? sin(angle) : cos(angle);
    return static_cast<int>(exact * scale + offset);
}

} // namespace

int TruncatedSine(double angle, double scale, double offset)
{
    return Truncated(angle, 0, scale, offset);
}

int TruncatedCosine(double angle, double scale, double offset)
{
    return Truncated(angle, 1, scale, offset);
}
