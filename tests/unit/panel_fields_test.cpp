// The panel's numbers: a field takes what the settings line takes, in the
// line's words when it refuses; a slider's every position is a number the
// line would take, at the position the panel shows it at again.
#include <gtest/gtest.h>
#include <math.h>
#include <string>

#include "picture/panel_fields.h"
#include "picture/settings_text.h"

namespace
{

struct FieldCase
{
    SettingsField number;
    const char* strText;
    bool bAccepted;
    float value;          // when accepted
    const char* strFault; // when refused
};

const FieldCase FIELD_CASES[] = {
    {FIELD_SCALE, "2.5", true, 2.5f, ""},
    {FIELD_SCALE, "-3", true, -3.0f, ""},
    {FIELD_SCALE, "1e-3", true, 0.001f, ""},
    {FIELD_SCALE, ".5", true, 0.5f, ""},
    {FIELD_SCALE, "+7.", true, 7.0f, ""},
    {FIELD_SCALE, "0.1000000001", true, 0.1f, ""},
    {FIELD_SCALE, "abc", false, 0, "scale: 'abc' is not a number"},
    {FIELD_SCALE, "", false, 0, "scale has no value"},
    {FIELD_SCALE, "1,5", false, 0, "scale: '1,5' is not a number"},
    {FIELD_SCALE, "0x10", false, 0, "scale: '0x10' is not a number"},
    {FIELD_SCALE, "inf", false, 0, "scale: 'inf' is not a number"},
    {FIELD_SCALE, "nan", false, 0, "scale: 'nan' is not a number"},
    {FIELD_SCALE, "1e39", false, 0, "scale: '1e39' is beyond single precision"},
    {FIELD_LACUNARITY, "2", true, 2.0f, ""},
    {FIELD_LACUNARITY, "1.0000001", true, 1.0000001f, ""},
    {FIELD_LACUNARITY, "1", false, 0, "lacunarity: '1' is not above 1"},
    {FIELD_LACUNARITY, "0.5", false, 0, "lacunarity: '0.5' is not above 1"},
    {FIELD_X, "-0.03125", true, -0.03125f, ""},
    {FIELD_Y, "1e-45", false, 0, "y: '1e-45' is too small for single precision"},
    {FIELD_Z, "12345.678", true, 12345.678f, ""},
    {FIELD_Z, "--1", false, 0, "z: '--1' is not a number"},
};

std::string Described(const FieldCase& c)
{
    return std::string(PanelNumberName(c.number)) + " '" + c.strText + "'";
}

} // namespace

TEST(PanelFields, ANumberIsTakenOrRefusedExactlyAsTheSettingsLineTakesOrRefusesIt)
{
    for (const FieldCase& c : FIELD_CASES)
    {
        SCOPED_TRACE(Described(c));
        const SceneSettings start = StartSceneSettings();
        SceneSettings fromField = start;
        char strFault[SETTINGS_ERROR_SIZE] = "";
        EXPECT_EQ(c.bAccepted, ReadPanelNumber(c.number, c.strText, &fromField, strFault, sizeof(strFault)));

        // The same field written into a settings line by hand.
        const std::string line = std::string("tessaly ") + PanelNumberName(c.number) + "=" + c.strText;
        SceneSettings fromLine = start;
        char strLineFault[SETTINGS_ERROR_SIZE] = "";
        EXPECT_EQ(c.bAccepted, ParseSettingsLine(line.c_str(), line.size(), &fromLine, strLineFault,
                                                 sizeof(strLineFault)));
        EXPECT_TRUE(SameSceneSettings(fromLine, fromField));
        if (c.bAccepted)
        {
            EXPECT_EQ(c.value, PanelNumberValue(fromField, c.number));
            EXPECT_STREQ("", strFault);
        }
        else
        {
            EXPECT_TRUE(SameSceneSettings(start, fromField)) << "a refused number changes nothing";
            EXPECT_STREQ(c.strFault, strFault);
            EXPECT_STREQ(strLineFault, strFault);
        }
    }
}

TEST(PanelFields, BlanksAroundANumberAreNoPartOfItAndBlanksInsideRefuseIt)
{
    SceneSettings settings = StartSceneSettings();
    char strFault[SETTINGS_ERROR_SIZE] = "";
    ASSERT_TRUE(ReadPanelNumber(FIELD_SCALE, "  4.25\t", &settings, strFault, sizeof(strFault)));
    EXPECT_EQ(4.25f, settings.noiseScale);

    const SceneSettings before = settings;
    // Inside a settings line these would be two fields, the second another
    // number's: a field never sets any number but its own.
    for (const char* strText : {"1 2", "1 x=5", "2\tlacunarity=3"})
    {
        SCOPED_TRACE(strText);
        EXPECT_FALSE(ReadPanelNumber(FIELD_SCALE, strText, &settings, strFault, sizeof(strFault)));
        EXPECT_TRUE(SameSceneSettings(before, settings));
        EXPECT_EQ(0u, std::string(strFault).find("scale: '")) << strFault;
    }
}

TEST(PanelFields, ANumberAsLongAsALineCanHoldIsTakenAndALongerOneRefusedNeverCut)
{
    const std::string strLinePrefix = "tessaly scale=";
    // "1." and zeros up to the line's limit: still 1.
    const std::string strLongest = "1." + std::string(SETTINGS_TEXT_LIMIT - strLinePrefix.size() - 2, '0');
    SceneSettings settings = StartSceneSettings();
    settings.noiseScale = 5.0f;
    char strFault[SETTINGS_ERROR_SIZE] = "";
    ASSERT_TRUE(ReadPanelNumber(FIELD_SCALE, strLongest.c_str(), &settings, strFault, sizeof(strFault)))
        << strFault;
    EXPECT_EQ(1.0f, settings.noiseScale);

    // One digit more is a line too long; cut to fit, it would have read as 1.
    for (const std::string& strLonger : {strLongest + "0", strLongest + std::string(10000, '0')})
    {
        settings.noiseScale = 5.0f;
        EXPECT_FALSE(ReadPanelNumber(FIELD_SCALE, strLonger.c_str(), &settings, strFault, sizeof(strFault)));
        EXPECT_EQ(5.0f, settings.noiseScale);
        EXPECT_EQ("the text is longer than 4096 characters", std::string(strFault));
    }
}

TEST(PanelFields, EverySliderPositionIsANumberTheLineTakesAndComesBackToItsPlace)
{
    for (int number = 0; number < FIELD_COUNT; number++)
    {
        const SettingsField panelNumber = static_cast<SettingsField>(number);
        if (SETTINGS_FIELDS[panelNumber].kind != FIELD_KIND_NUMBER)
        {
            continue;
        }
        SCOPED_TRACE(PanelNumberName(panelNumber));
        float previous = -INFINITY;
        for (int position = 0; position <= PanelSliderLast(panelNumber); position++)
        {
            const float value = PanelSliderValue(panelNumber, position);
            ASSERT_GE(value, previous) << "the slider runs one way, at " << position;
            previous = value;

            char strValue[FLOAT_TEXT_SIZE];
            FormatPanelNumber(value, strValue, sizeof(strValue));
            SceneSettings settings = StartSceneSettings();
            char strFault[SETTINGS_ERROR_SIZE] = "";
            ASSERT_TRUE(ReadPanelNumber(panelNumber, strValue, &settings, strFault, sizeof(strFault)))
                << position << ": " << strFault;
            ASSERT_LE(strlen(strValue), 9u)
                << "a number a user would type (-15.96875 the longest): " << strValue;

            // Shown again after the drag, the slider stays (a step of a
            // rounded value may share its number with the next position).
            const int shownAt = PanelSliderPosition(panelNumber, value);
            ASSERT_LE(abs(shownAt - position), 1) << position << " -> " << strValue;
            ASSERT_EQ(value, PanelSliderValue(panelNumber, shownAt));
        }
    }
}

TEST(PanelFields, TheSlidersCoverTheirRangesAndHoldAtTheirEndsBeyondThem)
{
    struct RangeCase
    {
        SettingsField number;
        float first, middle, last;
    };
    const RangeCase RANGES[] = {
        {FIELD_SCALE, 0.01f, 1.0f, 100.0f},
        {FIELD_LACUNARITY, 1.01f, 2.5f, 4.0f},
        {FIELD_X, -16.0f, 0.0f, 16.0f},
        {FIELD_Z, -16.0f, 0.0f, 16.0f},
    };
    for (const RangeCase& r : RANGES)
    {
        SCOPED_TRACE(PanelNumberName(r.number));
        EXPECT_EQ(r.first, PanelSliderValue(r.number, 0));
        const int last = PanelSliderLast(r.number);
        EXPECT_FLOAT_EQ(r.middle, PanelSliderValue(r.number, last / 2));
        EXPECT_EQ(r.last, PanelSliderValue(r.number, last));
        EXPECT_EQ(0, PanelSliderPosition(r.number, -1e30f));
        EXPECT_EQ(last, PanelSliderPosition(r.number, 1e30f));
        EXPECT_EQ(0, PanelSliderPosition(r.number, NAN)) << "no number a slider can show";
    }
    // The key's steps of an offset land on the slider's own.
    EXPECT_EQ(0.03125f, PanelSliderValue(FIELD_X, PanelSliderPosition(FIELD_X, 0.03125f)));
    // A scale of zero or below, which the line takes, holds at the start.
    EXPECT_EQ(0, PanelSliderPosition(FIELD_SCALE, 0.0f));
    EXPECT_EQ(0, PanelSliderPosition(FIELD_SCALE, -2.0f));
}
