// The table of the settings' fields walked entry by entry, whatever its
// kind: each field goes through the settings line and back at its limits
// and its start, is refused beyond them in its own words, and --help names
// it with its start value.
#include <windows.h>

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>

#include "export/export_request.h"
#include "picture/scene_settings.h"
#include "picture/settings_text.h"
#include "picture/texture_looks.h"

namespace
{

// The tests walk SETTINGS_FIELDS and treat each entry by its kind, so a new field of a known kind
// is covered without a new test. LimitsOf gives the texts to try for an entry, ReadField puts one
// into a line and parses it over the start values, and ValueText writes the field back as text.
// Values are compared as text, so what is read must be written again in exactly the same form.
std::string Shortest(float value)
{
    char strText[FLOAT_TEXT_SIZE];
    FormatShortestFloat(value, strText, sizeof(strText));
    return strText;
}

std::string ValueText(const SceneSettings& settings, SettingsField field)
{
    char strText[FLOAT_TEXT_SIZE];
    FormatFieldValue(settings, field, strText, sizeof(strText));
    return strText;
}

// The values of a field at its low and high limits, and one beyond them
// with the words of its refusal.
struct FieldLimits
{
    std::string lowest;
    std::string largest;
    std::string beyond;
    std::string refusal;
};

// Texts that the parser must take at both ends, and one that it must refuse with these exact
// words. A new kind needs a case of its own here, or each field of that kind fails the test.
FieldLimits LimitsOf(const FieldDescriptor& field)
{
    switch (field.kind)
    {
    case FIELD_KIND_LOOK:
        return {TEXTURE_LOOKS[0].name, TEXTURE_LOOKS[TEXTURE_LOOK_COUNT - 1].name, "granite",
                "unknown look 'granite'"};
    case FIELD_KIND_NUMBER:
        if (field.belowWords)
        {
            // The nearest float below the limit, so that not even the smallest step beyond it gets
            // through. For a limit of 1 this would be 0.99999994.
            const float below = nextafterf(field.lowest, -FLT_MAX);
            return {Shortest(field.lowest), Shortest(FLT_MAX), Shortest(below),
                    std::string(field.name) + ": '" + Shortest(below) + "' " + field.belowWords};
        }
        // FLT_MAX is written 3.4028235e38. One more in the last digit lies past the halfway point,
        // about 3.40282357e38, below which a text still rounds down to FLT_MAX, so it no longer
        // fits a float.
        return {Shortest(-FLT_MAX), Shortest(FLT_MAX), "3.4028236e38",
                std::string(field.name) + ": '3.4028236e38' is beyond single precision"};
    case FIELD_KIND_OCTAVES:
        return {"none", "123456789", "0", std::string(field.name) + ": '0' is not a digit 1 to 9"};
    case FIELD_KIND_FLAG:
        return {"off", "on", "maybe", std::string(field.name) + ": 'maybe' is not on or off"};
    case FIELD_KIND_COUNT:
        break;
    }
    ADD_FAILURE() << "a kind without limits";
    return {};
}

// "tessaly name=text" read over the start values.
bool ReadField(const FieldDescriptor& field, const std::string& strText, SceneSettings* pRead,
               std::string* pError)
{
    const std::string strLine = std::string(SETTINGS_WORD) + " " + field.name + "=" + strText;
    *pRead = StartSceneSettings();
    char strError[SETTINGS_ERROR_SIZE] = "";
    // The length is given without the closing zero. For a refused text pRead should still hold the
    // start values it was given above, which is how the tests see that nothing was applied.
    const bool bRead = ParseSettingsLine(strLine.c_str(), strLine.size(), pRead, strError, sizeof(strError));
    *pError = strError;
    return bRead;
}

TEST(SettingsFieldsTest, EveryFieldRoundTripsAtItsLimitsAndItsStartAndIsRefusedBeyondThem)
{
    const SceneSettings start = StartSceneSettings();
    for (int n = 0; n < FIELD_COUNT; ++n)
    {
        const SettingsField field = static_cast<SettingsField>(n);
        const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
        SCOPED_TRACE(descriptor.name);
        const FieldLimits limits = LimitsOf(descriptor);
        for (const std::string& strValue : {limits.lowest, limits.largest, ValueText(start, field)})
        {
            SCOPED_TRACE(strValue);
            SceneSettings read;
            std::string strError;
            ASSERT_TRUE(ReadField(descriptor, strValue, &read, &strError)) << strError;
            EXPECT_EQ(strValue, ValueText(read, field));
            // The whole line gives back the same settings.
            char strLine[SETTINGS_LINE_SIZE];
            FormatSettingsLine(read, strLine, sizeof(strLine));
            SceneSettings again = StartSceneSettings();
            char strAgainError[SETTINGS_ERROR_SIZE] = "";
            ASSERT_TRUE(
                ParseSettingsLine(strLine, strlen(strLine), &again, strAgainError, sizeof(strAgainError)))
                << strAgainError;
            // Compares all the fields, not just the one set, so a value that spilled into its
            // neighbour when the line was written or read would show.
            EXPECT_TRUE(SameSceneSettings(read, again)) << strLine;
        }
        SceneSettings refused;
        std::string strError;
        EXPECT_FALSE(ReadField(descriptor, limits.beyond, &refused, &strError));
        EXPECT_EQ(limits.refusal, strError);
        EXPECT_TRUE(SameSceneSettings(start, refused));
        // No value at all is a fault of its own.
        EXPECT_FALSE(ReadField(descriptor, "", &refused, &strError));
        // An empty text gives a line such as "tessaly scale=", refused with "scale has no value"
        // and the field's own hint after it.
        EXPECT_EQ(std::string(descriptor.name) + " has no value" + descriptor.emptyHint, strError);
    }
}

TEST(SettingsFieldsTest, HelpNamesEveryFieldWithItsStartValueAndComparingSeesEachOne)
{
    const SceneSettings start = StartSceneSettings();
    const std::string strUsage = EXPORT_USAGE_TEXT;
    for (int n = 0; n < FIELD_COUNT; ++n)
    {
        const SettingsField field = static_cast<SettingsField>(n);
        const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
        SCOPED_TRACE(descriptor.name);
        // The space in front and the space or line end behind keep a longer word from matching:
        // "scale=1" must not be found in "scale=1.5".
        const std::string strDefault = std::string(" ") + descriptor.name + "=" + ValueText(start, field);
        EXPECT_TRUE(strUsage.find(strDefault + " ") != std::string::npos ||
                    strUsage.find(strDefault + "\n") != std::string::npos)
            << strDefault;
        // Another value of the field alone makes other settings.
        const FieldLimits limits = LimitsOf(descriptor);
        SceneSettings other;
        std::string strError;
        // Picks a limit that differs from the start value. seamless starts at off, its lowest, so
        // on is taken; a field that starts elsewhere gets its lowest.
        const std::string strOther =
            ValueText(start, field) == limits.lowest ? limits.largest : limits.lowest;
        ASSERT_TRUE(ReadField(descriptor, strOther, &other, &strError)) << strError;
        EXPECT_FALSE(SameSceneSettings(start, other));
        // SameSceneSettings must see the difference in this one field, and SameFieldValue must
        // find it when asked for that field by itself.
        EXPECT_FALSE(SameFieldValue(start, other, field));
    }
}

} // namespace
