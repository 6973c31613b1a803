// The table of the settings' numbers, walked entry by entry: whatever an
// entry says of its number, the settings line, the start values and the
// comparison of settings hold to it, so a new entry is checked without a
// test of its own.
#include <windows.h>

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>

#include "export/export_request.h"
#include "picture/scene_settings.h"
#include "picture/settings_text.h"

namespace
{

// Just beyond the largest float: single precision holds no such number.
const char* const BEYOND_LARGEST_TEXT = "3.4028236e38";
const char* const BEYOND_LOWEST_TEXT = "-3.4028236e38";

bool SameBits(float first, float second)
{
    return memcmp(&first, &second, sizeof(first)) == 0;
}

std::string Shortest(float value)
{
    char strText[FLOAT_TEXT_SIZE];
    FormatShortestFloat(value, strText, sizeof(strText));
    return strText;
}

SceneSettings With(SettingsField number, float value)
{
    SceneSettings settings = StartSceneSettings();
    SETTINGS_FIELDS[number].of(settings) = value;
    return settings;
}

// The settings written as a line and read back over the start values.
SceneSettings RoundTrip(const SceneSettings& settings)
{
    char strLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(settings, strLine, sizeof(strLine));
    SceneSettings read = StartSceneSettings();
    char strError[SETTINGS_ERROR_SIZE] = "";
    EXPECT_TRUE(ParseSettingsLine(strLine, strlen(strLine), &read, strError, sizeof(strError)))
        << strLine << ": " << strError;
    return read;
}

// The fault of "tessaly name=text", which changes nothing.
std::string Refusal(SettingsField number, const std::string& strText)
{
    const std::string strLine = std::string("tessaly ") + SETTINGS_FIELDS[number].name + "=" + strText;
    const SceneSettings before = With(number, SETTINGS_FIELDS[number].start);
    SceneSettings read = before;
    char strError[SETTINGS_ERROR_SIZE] = "";
    EXPECT_FALSE(ParseSettingsLine(strLine.c_str(), strLine.size(), &read, strError, sizeof(strError)))
        << strLine;
    EXPECT_TRUE(SameSceneSettings(before, read)) << strLine;
    return strError;
}

} // namespace

TEST(SettingsNumbersTest, EveryNumberRoundTripsAtItsLimitsAndItsStartAndIsRefusedBeyondThem)
{
    for (int n = 0; n < FIELD_COUNT; ++n)
    {
        const SettingsField number = static_cast<SettingsField>(n);
        const FieldDescriptor& field = SETTINGS_FIELDS[number];
        if (field.kind != FIELD_KIND_NUMBER)
        {
            continue;
        }
        SCOPED_TRACE(field.name);
        const std::string strName = field.name;

        for (const float value : {field.lowest, field.start, FLT_MAX})
        {
            SCOPED_TRACE(Shortest(value));
            // Only the entry's own number changes, and it comes back bit for bit.
            EXPECT_TRUE(SameSceneSettings(With(number, value), RoundTrip(With(number, value))));
        }

        EXPECT_EQ(strName + ": '" + BEYOND_LARGEST_TEXT + "' is beyond single precision",
                  Refusal(number, BEYOND_LARGEST_TEXT));
        if (field.lowest == -FLT_MAX)
        {
            EXPECT_EQ(strName + ": '" + BEYOND_LOWEST_TEXT + "' is beyond single precision",
                      Refusal(number, BEYOND_LOWEST_TEXT));
        }
        else
        {
            ASSERT_NE(nullptr, field.belowWords);
            const std::string strBelow = Shortest(nextafterf(field.lowest, -FLT_MAX));
            EXPECT_EQ(strName + ": '" + strBelow + "' " + field.belowWords, Refusal(number, strBelow));
        }
    }
}

TEST(SettingsNumbersTest, TheStartValuesAreTheTablesAndEveryNumberCountsInComparing)
{
    const SceneSettings start = StartSceneSettings();
    for (int n = 0; n < FIELD_COUNT; ++n)
    {
        const SettingsField number = static_cast<SettingsField>(n);
        const FieldDescriptor& field = SETTINGS_FIELDS[number];
        if (field.kind != FIELD_KIND_NUMBER)
        {
            continue;
        }
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(SameBits(field.start, NumberValue(start, number)));
        EXPECT_FALSE(SameSceneSettings(start, With(number, nextafterf(field.start, FLT_MAX))));
        // --help names each number with its start value.
        const std::string strDefault = std::string(" ") + field.name + "=" + Shortest(field.start);
        const std::string strUsage = EXPORT_USAGE_TEXT;
        EXPECT_TRUE(strUsage.find(strDefault + " ") != std::string::npos ||
                    strUsage.find(strDefault + "\n") != std::string::npos)
            << strDefault;
    }
}
