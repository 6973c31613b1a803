// The settings line: numbers in their shortest exact form, the line Copy
// writes, and a table of good and bad lines for the parser, which changes
// nothing when it refuses a line and reads nothing past the text.
#include <windows.h>

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "picture/settings_text.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

// Returning a std::string lets the tests compare by content with a plain literal, and the copy is
// made before the local buffer goes away.
std::string Shortest(float value)
{
    char strText[FLOAT_TEXT_SIZE];
    FormatShortestFloat(value, strText, sizeof(strText));
    return strText;
}

// The bytes are copied rather than read through a cast pointer, which the aliasing rules forbid.
// Patterns that are infinities or NaNs pass through too, so callers filter those themselves.
float FromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Comparing bits instead of values tells -0 from 0, which == treats as equal.
uint32_t Bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

SceneSettings StartSettings()
{
    SceneSettings settings;
    // Clearing the raw bytes sets any padding between members as well as the fields. SameSettings
    // compares the whole struct with memcmp, so leftover stack bytes in the padding could make
    // equal settings look different. It also leaves the offsets at 0 and seamless off.
    ZeroMemory(&settings, sizeof(settings));
    settings.textureLook = LookOfCommand(IDM_TEXTURE_STONE);
    settings.noiseScale = 1.0f;
    settings.lacunarity = 1.5f;
    // Indexes 0 to 7 are the octaves written as digits 1 to 8. Index 8, the digit 9, stays off,
    // which is why the start line reads octaves=12345678.
    for (int k = 0; k < 8; ++k)
    {
        settings.octaveEnabled[k] = true;
    }
    return settings;
}

// A byte comparison also catches a change to a field the caller did not think of, and tells
// scale=-0 from scale=0. It relies on both sides descending from zeroed settings such as
// StartSettings().
bool SameSettings(const SceneSettings& first, const SceneSettings& second)
{
    return memcmp(&first, &second, sizeof(first)) == 0;
}

std::string Line(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    return strLine;
}

TEST(ShortestFloat, WritesTheFewestDigitsThatReadBackExactly)
{
    // Ten presses of H from 1.5 leave the lacunarity just above 1.
    float afterTenH = 1.5f;
    // In exact arithmetic ten steps of 0.05 from 1.5 would land on 1. Rounding at each subtraction
    // leaves the float a few steps above it, so the expected text is 1.0000005 and not 1.
    for (int i = 0; i < 10; ++i)
    {
        afterTenH -= 0.05f;
    }
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1"},
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {0.15f, "0.15"},
        {0.03125f, "0.03125"},
        {1.0f / 3.0f, "0.33333334"},
        {afterTenH, "1.0000005"},
        {-0.53125f, "-0.53125"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {100.0f, "100"},
        {16777216.0f, "16777216"},
        {16777218.0f, "16777218"},
        {FLT_MAX, "3.4028235e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {FLT_TRUE_MIN, "1e-45"},
        {1e-5f, "1e-05"},
    };
    for (const auto& c : cases)
    {
        // The bits go into the failure message because two neighbouring floats can look the same
        // when printed in decimal.
        EXPECT_EQ(c.text, Shortest(c.value)) << "bits " << std::hex << Bits(c.value);
    }
    EXPECT_EQ("inf", Shortest(INFINITY));
    EXPECT_EQ("nan", Shortest(NAN));

    // A small buffer gets a cut, terminated text.
    char strSmall[4] = {'x', 'x', 'x', 'x'};
    // The buffer was filled with x, so the terminator has to come from the call. Four bytes hold
    // three characters and the NUL: 0.33333334 is cut to 0.3.
    FormatShortestFloat(0.33333334f, strSmall, sizeof(strSmall));
    EXPECT_STREQ("0.3", strSmall);
}

TEST(ShortestFloat, EveryFiniteFloatOfASpreadComesBackBitForBit)
{
    int nChecked = 0;
    // The counter is 64 bits wide because a 32-bit one would wrap round and never exceed the
    // limit, so the loop would not end. The step is odd, so the low bits of the pattern vary along
    // with the exponent and sign.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 20011)
    {
        const float value = FromBits(static_cast<uint32_t>(bits));
        if (!isfinite(value))
        {
            continue;
        }
        const std::string text = Shortest(value);
        ASSERT_EQ(Bits(value), Bits(strtof(text.c_str(), NULL))) << text;
        // Nine significant digits are enough for any float, so the longest text is a sign, nine
        // digits, a point and a four-character exponent: 1 + 9 + 1 + 4 = 15, as in
        // -1.17549435e-38.
        ASSERT_LE(text.size(), 15u) << text;
        ++nChecked;
    }
    // Guards against a loop that skips nearly everything and still passes. The step gives about
    // 214,600 patterns, of which one in 256 is an infinity or NaN, leaving roughly 213,800.
    EXPECT_GT(nChecked, 200000);
}

TEST(SettingsLine, CopyWritesEveryFieldAndTheLineReadsBackExactly)
{
    EXPECT_EQ("tessaly look=stone scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off",
              Line(StartSettings()));

    SceneSettings wood = StartSettings();
    wood.textureLook = LookOfCommand(IDM_TEXTURE_WOOD);
    wood.noiseScale = 0.15f + 0.03125f;
    wood.lacunarity = 1.5f + 0.05f + 0.05f;
    // Multiples of 0.03125, a power of two, are exact in binary, so this is written as plain
    // -0.09375.
    wood.noiseOffset[0] = -0.03125f * 3;
    wood.noiseOffset[1] = 1e-7f;
    wood.noiseOffset[2] = -FLT_MAX;
    ZeroMemory(wood.octaveEnabled, sizeof(wood.octaveEnabled));
    // The octaves are switched on in descending order, yet the line must list them ascending, as
    // 39.
    wood.octaveEnabled[8] = true;
    wood.octaveEnabled[2] = true;
    wood.seamless = true;
    // Two presses of Y leave the lacunarity just below 1.6, and it says so.
    EXPECT_EQ(
        "tessaly look=wood scale=0.18125 lacunarity=1.5999999 x=-0.09375 y=1e-07 z=-3.4028235e+38 octaves=39 "
        "seamless=on",
        Line(wood));

    SceneSettings none = StartSettings();
    none.textureLook = LookOfCommand(IDM_TEXTURE_CLOUDS);
    ZeroMemory(none.octaveEnabled, sizeof(none.octaveEnabled));
    EXPECT_EQ("tessaly look=clouds scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=none seamless=off", Line(none));

    for (const SceneSettings& settings : {StartSettings(), wood, none})
    {
        const std::string line = Line(settings);
        SceneSettings parsed = StartSettings();
        // Neither marble nor a scale of 7 occurs in the three settings, so a look or scale the
        // parser failed to write would show up in the comparison.
        parsed.textureLook = LookOfCommand(IDM_TEXTURE_MARBLE);
        parsed.noiseScale = 7.0f;
        char strError[SETTINGS_ERROR_SIZE] = "";
        ASSERT_TRUE(ParseSettingsLine(line.c_str(), line.size(), &parsed, strError, sizeof(strError)))
            << line << ": " << strError;
        EXPECT_TRUE(SameSettings(settings, parsed)) << line;
    }
}

// What a good line leaves: the start values with the named ones changed.
struct GoodLine
{
    const char* text;
    // Applied to a fresh StartSettings() to build the expected result. A plain function pointer is
    // enough because the lambdas in the table capture nothing.
    void (*change)(SceneSettings*);
};

const GoodLine GOOD_LINES[] = {
    {"tessaly look=marble", [](SceneSettings* p) { p->textureLook = LookOfCommand(IDM_TEXTURE_MARBLE); }},
    {"  TESSALY\tLook=Wood\r\nSCALE=0.15 \r\n",
     [](SceneSettings* p) {
         // Field names, values and the leading word match in any letter case, and tabs and line
         // breaks separate fields as spaces do.
         p->textureLook = LookOfCommand(IDM_TEXTURE_WOOD);
         p->noiseScale = 0.15f;
     }},
    {"tessaly x=-1.5e-3 y=+2 z=.5",
     [](SceneSettings* p) {
         p->noiseOffset[0] = -1.5e-3f;
         p->noiseOffset[1] = 2.0f;
         p->noiseOffset[2] = 0.5f;
     }},
    {"tessaly octaves=none",
     [](SceneSettings* p) { ZeroMemory(p->octaveEnabled, sizeof(p->octaveEnabled)); }},
    {"tessaly octaves=931",
     [](SceneSettings* p) {
         // The digits replace the whole set instead of adding to it, so the start octaves are
         // cleared first. Their order in the text does not matter: 931 turns on indexes 0, 2 and
         // 8.
         ZeroMemory(p->octaveEnabled, sizeof(p->octaveEnabled));
         p->octaveEnabled[0] = p->octaveEnabled[2] = p->octaveEnabled[8] = true;
     }},
    {"tessaly lacunarity=1.0000001", [](SceneSettings* p) { p->lacunarity = 1.0000001f; }},
    {"tessaly Seamless=ON", [](SceneSettings* p) { p->seamless = true; }},
    {"tessaly seamless=off octaves=1",
     [](SceneSettings* p) {
         ZeroMemory(p->octaveEnabled, sizeof(p->octaveEnabled));
         p->octaveEnabled[0] = true;
     }},
    {"tessaly scale=-0", [](SceneSettings* p) { p->noiseScale = -0.0f; }},
    {"tessaly scale=3.4028235e38", [](SceneSettings* p) { p->noiseScale = FLT_MAX; }},
    {"tessaly scale=1E+1 lacunarity=2.", [](SceneSettings* p) {
         p->noiseScale = 10.0f;
         p->lacunarity = 2.0f;
     }}};

TEST(SettingsLine, AGoodLineChangesTheFieldsItNamesAndNoOther)
{
    for (const GoodLine& good : GOOD_LINES)
    {
        SCOPED_TRACE(good.text);
        SceneSettings expected = StartSettings();
        good.change(&expected);
        SceneSettings parsed = StartSettings();
        char strError[SETTINGS_ERROR_SIZE] = "";
        EXPECT_TRUE(ParseSettingsLine(good.text, strlen(good.text), &parsed, strError, sizeof(strError)))
            << strError;
        // Comparing the whole struct is what proves that the fields the line leaves out kept their
        // start values.
        EXPECT_TRUE(SameSettings(expected, parsed)) << Line(parsed);
    }
}

struct BadLine
{
    const char* text;
    const char* error;
};

// Messages are matched word for word. A quoted value is cut to 20 characters, so the alphabet ends
// at t. Lacunarity is judged after rounding to a float: 1.00000001 becomes exactly 1 and is
// refused, while 1.0000001 in GOOD_LINES rounds to the next float above 1 and is read. A repeated
// field is an error even with the same value, as in look=wood twice.
const BadLine BAD_LINES[] = {
    {"", "the text is empty"},
    {" \r\n\t ", "the text is empty"},
    {"look=stone scale=1", "the text does not start with tessaly"},
    {"tessalyx look=stone", "the text does not start with tessaly"},
    {"tessaly", "no fields after tessaly"},
    {"tessaly colour=red", "unknown field 'colour'"},
    {"tessaly tiling=on", "unknown field 'tiling'"},
    {"tessaly seamless=yes", "seamless: 'yes' is not on or off"},
    {"tessaly seamless=1", "seamless: '1' is not on or off"},
    {"tessaly seamless=", "seamless has no value"},
    {"tessaly seamless=on seamless=off", "seamless is given twice"},
    {"tessaly =1", "unknown field ''"},
    {"tessaly look=granite", "unknown look 'granite'"},
    {"tessaly look=", "look has no value"},
    {"tessaly scale", "'scale' is not name=value"},
    {"tessaly scale=", "scale has no value"},
    {"tessaly octaves=", "octaves has no value (octaves=none turns all off)"},
    {"tessaly scale=1.5x", "scale: '1.5x' is not a number"},
    {"tessaly scale=inf", "scale: 'inf' is not a number"},
    {"tessaly x=nan", "x: 'nan' is not a number"},
    {"tessaly y=0x1p3", "y: '0x1p3' is not a number"},
    {"tessaly z=1e", "z: '1e' is not a number"},
    {"tessaly z=.", "z: '.' is not a number"},
    {"tessaly z=1,5", "z: '1,5' is not a number"},
    {"tessaly z=--1", "z: '--1' is not a number"},
    {"tessaly z=1.2.3", "z: '1.2.3' is not a number"},
    {"tessaly x=1e39", "x: '1e39' is beyond single precision"},
    {"tessaly scale=-3.5e38", "scale: '-3.5e38' is beyond single precision"},
    {"tessaly lacunarity=1", "lacunarity: '1' is not above 1"},
    {"tessaly lacunarity=1.00000001", "lacunarity: '1.00000001' is not above 1"},
    {"tessaly lacunarity=0.5", "lacunarity: '0.5' is not above 1"},
    {"tessaly lacunarity=-2", "lacunarity: '-2' is not above 1"},
    {"tessaly octaves=0123", "octaves: '0' is not a digit 1 to 9"},
    {"tessaly octaves=12a", "octaves: 'a' is not a digit 1 to 9"},
    {"tessaly octaves=1231", "octaves: 1 appears twice"},
    {"tessaly scale=1 scale=2", "scale is given twice"},
    {"tessaly look=wood SCALE=2 look=wood", "look is given twice"},
    // The first bad field is the one named.
    {"tessaly scale=zz look=granite", "scale: 'zz' is not a number"},
    {"tessaly look=marble scale=2 x=y", "x: 'y' is not a number"},
    {"tessaly scale=abcdefghijklmnopqrstuvwxyz", "scale: 'abcdefghijklmnopqrst' is not a number"},
};

TEST(SettingsLine, ABadLineChangesNothingAndNamesTheFirstFault)
{
    SceneSettings before = StartSettings();
    // Values unlike the start settings, so a parser that reset its output to defaults on failure
    // would be caught. Lines with good fields ahead of the bad one, such as look=marble scale=2
    // x=y, likewise show that nothing is applied until the whole line is accepted.
    before.textureLook = LookOfCommand(IDM_TEXTURE_CLOUDS);
    before.noiseOffset[1] = 0.25f;
    for (const BadLine& bad : BAD_LINES)
    {
        SCOPED_TRACE(bad.text);
        SceneSettings parsed = before;
        char strError[SETTINGS_ERROR_SIZE] = "";
        EXPECT_FALSE(ParseSettingsLine(bad.text, strlen(bad.text), &parsed, strError, sizeof(strError)));
        EXPECT_STREQ(bad.error, strError);
        EXPECT_TRUE(SameSettings(before, parsed)) << Line(parsed);
    }
    SceneSettings parsed = before;
    char strError[SETTINGS_ERROR_SIZE] = "";
    // A null text counts as empty whatever length comes with it, so the pointer must be checked
    // before the length is used.
    EXPECT_FALSE(ParseSettingsLine(NULL, 10, &parsed, strError, sizeof(strError)));
    EXPECT_STREQ("the text is empty", strError);
}

// This and the two functions below serve as the table's field pointers, letting a row say which
// number to check.
float ScaleIn(const SceneSettings& settings)
{
    return settings.noiseScale;
}
float OffsetXIn(const SceneSettings& settings)
{
    return settings.noiseOffset[0];
}
float OffsetYIn(const SceneSettings& settings)
{
    return settings.noiseOffset[1];
}

TEST(SettingsLine, ANumberThatSinglePrecisionWouldMakeZeroOrSubnormalIsRefusedAndZeroItselfIsNot)
{
    // 0.000...1 of 300 digits, 1e-299.
    const std::string strTiny = "0." + std::string(298, '0') + "1";
    // The limit is FLT_MIN, about 1.1755e-38: 1.1e-38 is refused although a subnormal float could
    // hold it roughly. So the formatter can write 1e-45, but the parser will not take it back. For
    // lacunarity this message comes before the one about not being above 1. A zero with an
    // exponent, 0.000e-99, is still zero and is read.
    const struct
    {
        std::string line;
        const char* error;                    // NULL when the line is read
        float (*field)(const SceneSettings&); // then the number it read
        float value;
    } cases[] = {
        {"tessaly scale=1e-50", "scale: '1e-50' is too small for single precision", NULL, 0.0f},
        {"tessaly x=-1e-50", "x: '-1e-50' is too small for single precision", NULL, 0.0f},
        {"tessaly y=1e-45", "y: '1e-45' is too small for single precision", NULL, 0.0f},
        {"tessaly z=1.1e-38", "z: '1.1e-38' is too small for single precision", NULL, 0.0f},
        {"tessaly z=" + strTiny, "z: '0.000000000000000000' is too small for single precision", NULL, 0.0f},
        {"tessaly lacunarity=1e-50", "lacunarity: '1e-50' is too small for single precision", NULL, 0.0f},
        {"tessaly scale=0", NULL, ScaleIn, 0.0f},
        {"tessaly x=0.000e-99", NULL, OffsetXIn, 0.0f},
        {"tessaly scale=1e-30", NULL, ScaleIn, 1e-30f},
        {"tessaly y=-1.17549435e-38", NULL, OffsetYIn, -FLT_MIN},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.line);
        SceneSettings parsed = StartSettings();
        // Starting from 5 rather than 0 proves that x=0.000e-99 really stores a zero.
        parsed.noiseOffset[0] = parsed.noiseOffset[1] = 5.0f;
        const SceneSettings before = parsed;
        char strError[SETTINGS_ERROR_SIZE] = "";
        const bool bRead =
            ParseSettingsLine(test.line.c_str(), test.line.size(), &parsed, strError, sizeof(strError));
        if (test.error)
        {
            EXPECT_FALSE(bRead);
            EXPECT_STREQ(test.error, strError);
            EXPECT_TRUE(SameSettings(before, parsed)) << Line(parsed);
            // Refused rows have a NULL field pointer, so they must leave the loop here before it
            // is called.
            continue;
        }
        EXPECT_TRUE(bRead) << strError;
        // A bit comparison, so that a zero read with the wrong sign would fail.
        EXPECT_EQ(Bits(test.value), Bits(test.field(parsed)));
    }
}

TEST(SettingsLine, ATextOfMoreThan4096CharactersIsRefusedAndOneOf4096Read)
{
    std::string text = "tessaly scale=2";
    // Padding with spaces keeps the content valid, so only the length can decide the outcome. One
    // more space below tips it over the limit.
    text.resize(SETTINGS_TEXT_LIMIT, ' ');
    SceneSettings parsed = StartSettings();
    char strError[SETTINGS_ERROR_SIZE] = "";
    EXPECT_TRUE(ParseSettingsLine(text.c_str(), text.size(), &parsed, strError, sizeof(strError)))
        << strError;
    EXPECT_EQ(2.0f, parsed.noiseScale);

    text += " ";
    parsed = StartSettings();
    EXPECT_FALSE(ParseSettingsLine(text.c_str(), text.size(), &parsed, strError, sizeof(strError)));
    EXPECT_STREQ("the text is longer than 4096 characters", strError);
    EXPECT_TRUE(SameSettings(StartSettings(), parsed));
}

TEST(SettingsLine, NothingPastTheGivenLengthOrAnEarlyNulIsRead)
{
    // No terminator at all: the length alone bounds the text.
    const char line[] = {'t', 'e', 's', 's', 'a', 'l', 'y', ' ', 's', 'c', 'a', 'l', 'e', '=', '2'};
    // The heap copy has exactly 15 characters and no NUL after them, so a memory checker can
    // notice a read beyond the end.
    std::vector<char> exact(line, line + sizeof(line));
    SceneSettings parsed = StartSettings();
    char strError[SETTINGS_ERROR_SIZE] = "";
    EXPECT_TRUE(ParseSettingsLine(exact.data(), exact.size(), &parsed, strError, sizeof(strError)))
        << strError;
    EXPECT_EQ(2.0f, parsed.noiseScale);

    // A length that ends inside a word cuts it there.
    parsed = StartSettings();
    // The first 10 characters are "tessaly sc", so the field is judged as the fragment sc.
    EXPECT_FALSE(ParseSettingsLine("tessaly scale=2", 10, &parsed, strError, sizeof(strError)));
    EXPECT_STREQ("'sc' is not name=value", strError);

    // A NUL ends the text even when the length goes on.
    const char withNul[] = "tessaly scale=3\0 scale=4";
    parsed = StartSettings();
    // sizeof counts the embedded NUL, the text after it and the final NUL. Had the parser read on,
    // the second scale would have been refused as given twice.
    EXPECT_TRUE(ParseSettingsLine(withNul, sizeof(withNul), &parsed, strError, sizeof(strError))) << strError;
    EXPECT_EQ(3.0f, parsed.noiseScale);
}

} // namespace
