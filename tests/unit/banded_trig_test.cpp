// The quick truncated sine and cosine of the Marble and Wood looks give the
// same whole levels as the library's functions, everywhere they are used
// and beyond.
#include <gtest/gtest.h>
#include <math.h>

#include "picture/banded_trig.h"

namespace
{

TEST(BandedTrig, SameLevelsAsTheLibrary)
{
    // Angles the looks reach: Wood up to about 160, Marble up to about 90,
    // both growing with the noise scale; negative scales give negative ones.
    unsigned int state = 12345;
    int mismatches = 0;
    for (int i = 0; i < 400000; i++)
    {
        state = state * 1664525u + 1013904223u;
        const double angle = (static_cast<double>(state) / 4294967296.0 - 0.25) * 800.0;
        mismatches += TruncatedSine(angle, 127.0, 0.0) != static_cast<int>(sin(angle) * 127.0 + 0.0);
        mismatches += TruncatedSine(angle, 127.0, 128.0) != static_cast<int>(sin(angle) * 127.0 + 128.0);
        mismatches += TruncatedCosine(angle, 127.0, 128.0) != static_cast<int>(cos(angle) * 127.0 + 128.0);
    }
    EXPECT_EQ(0, mismatches);
}

TEST(BandedTrig, WholeLevelsAndFarAnglesGoToTheLibrary)
{
    const double angles[] = {0.0,
                             -0.0,
                             1.5707963267948966,
                             -1.5707963267948966,
                             3.141592653589793,
                             asin(1.0 / 127.0),
                             asin(-64.0 / 127.0),
                             acos(3.0 / 127.0),
                             1.0e5,
                             -3.0e7,
                             1.0e300};
    for (double angle : angles)
    {
        SCOPED_TRACE(angle);
        EXPECT_EQ(static_cast<int>(sin(angle) * 127.0), TruncatedSine(angle, 127.0, 0.0));
        EXPECT_EQ(static_cast<int>(sin(angle) * 127.0 + 128.0), TruncatedSine(angle, 127.0, 128.0));
        EXPECT_EQ(static_cast<int>(cos(angle) * 127.0 + 128.0), TruncatedCosine(angle, 127.0, 128.0));
    }
}

} // namespace
