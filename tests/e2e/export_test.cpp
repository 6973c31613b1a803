// The built program's export from the command line, as a batch script runs
// it: the three maps written beside each other, each a PNG that the tests'
// own reader takes, with the export's line in its text chunk; the maps agree
// with each other texel for texel; a file that cannot be written ends the run
// with 1 and one line naming it, and leaves the file it would replace.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/png_reader.h"

namespace
{

using namespace e2e;

// A 256 export takes well under a minute even on a busy machine under Wine.
const DWORD EXPORT_TIMEOUT_MS = 180000;
const double DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;

std::string TemporaryFolder(const char* strName)
{
    char strTemp[MAX_PATH] = "";
    GetTempPathA(sizeof(strTemp), strTemp);
    std::string strFolder = std::string(strTemp) + strName;
    CreateDirectoryA(strFolder.c_str(), NULL);
    return strFolder;
}

std::vector<BYTE> ReadBytes(const std::string& strPath)
{
    const std::string strBytes = ReadWholeFile(strPath);
    return std::vector<BYTE>(strBytes.begin(), strBytes.end());
}

::testing::AssertionResult ReadMap(const std::string& strPath, PngImage* pImage)
{
    const std::vector<BYTE> bytes = ReadBytes(strPath);
    if (bytes.empty())
    {
        return ::testing::AssertionFailure() << strPath << " could not be read";
    }
    std::string strError;
    if (!ReadPng(bytes, pImage, &strError))
    {
        return ::testing::AssertionFailure() << strPath << ": " << strError;
    }
    return ::testing::AssertionSuccess();
}

std::string TextOf(const PngImage& image, const char* strKeyword)
{
    for (const auto& text : image.texts)
    {
        if (text.first == strKeyword)
        {
            return text.second;
        }
    }
    return "";
}

TEST(Export, TheThreeMapsOfASeamlessStoneAgreeAndCarryTheirSettings)
{
    const std::string strFolder = TemporaryFolder("tessaly-e2e-export");
    const std::string strColour = strFolder + "\\stone.png";
    DeleteFileA(strColour.c_str());
    DeleteFileA((strFolder + "\\stone_height.png").c_str());
    DeleteFileA((strFolder + "\\stone_normal.png").c_str());

    ProgramRun run;
    ASSERT_TRUE(RunToExit("export \"" + strColour +
                              "\" look=stone seamless=on size=256 maps=colour,height,normal detail=screen",
                          &run, EXPORT_TIMEOUT_MS));
    ASSERT_EQ(0u, run.exitCode) << run.standardError;
    EXPECT_EQ("", run.standardError);

    PngImage colour, height, normal;
    ASSERT_TRUE(ReadMap(strColour, &colour));
    ASSERT_TRUE(ReadMap(strFolder + "\\stone_height.png", &height));
    ASSERT_TRUE(ReadMap(strFolder + "\\stone_normal.png", &normal));
    const struct
    {
        const PngImage* image;
        int colourType;
        int bitDepth;
    } kinds[] = {{&colour, 2, 8}, {&height, 0, 16}, {&normal, 2, 8}};
    const std::string strLine = "tessaly look=stone scale=1 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 "
                                "seamless=on size=256 maps=colour,height,normal normal=up strength=0.25 "
                                "detail=screen height=look";
    for (const auto& kind : kinds)
    {
        EXPECT_EQ(256u, kind.image->width);
        EXPECT_EQ(256u, kind.image->height);
        EXPECT_EQ(kind.colourType, kind.image->colourType);
        EXPECT_EQ(kind.bitDepth, kind.image->bitDepth);
        EXPECT_EQ(strLine, TextOf(*kind.image, "Tessaly settings"));
    }

    // Stone's grey is (s + 1) * 128 of the sum s that the height map holds
    // as (s + 1) / 2 * 65535: one follows from the other everywhere, so the
    // rows, the columns and the sign of the heights are the picture's. The
    // grey comes from the 8-bit sum, which is off the exact one by at most
    // 0.013 (1.7 levels) and by 0.003 on average; the heights from the exact.
    double total = 0.0;
    double worst = 0.0;
    for (UINT y = 0; y < 256; ++y)
    {
        for (UINT x = 0; x < 256; ++x)
        {
            const double grey = height.Sample(x, y, 0) / 65535.0 * 256.0;
            const double difference = fabs(grey - colour.Sample(x, y, 0) - 0.5);
            total += difference;
            worst = difference > worst ? difference : worst;
        }
    }
    EXPECT_LE(worst, 2.5);
    EXPECT_LE(total / (256.0 * 256.0), 0.6);

    // Seamless: the normals at the picture's edges are taken across it, as
    // a tile's neighbour would see them.
    for (UINT y = 1; y + 1 < 256; y += 17)
    {
        for (UINT x : {0u, 255u})
        {
            const auto heightAt = [&](UINT column, UINT row) {
                return height.Sample(column % 256, row, 0) / 65535.0 * 2.0 - 1.0;
            };
            // Slopes per unit of the picture's width of 2 units, at the
            // default strength.
            const double across = (heightAt(x + 1, y) - heightAt(x + 255, y)) / 2.0 * 128.0 * 0.25;
            const double down = (heightAt(x, y + 1) - heightAt(x, y - 1)) / 2.0 * 128.0 * 0.25;
            const double length = sqrt(across * across + down * down + 1.0);
            const double expectedRed = (-across / length + 1.0) * 0.5 * 255.0;
            EXPECT_NEAR(expectedRed, normal.Sample(x, y, 0), 1.0) << x << "," << y;
        }
    }
}

// A normal map at the default strength reads as a surface, not as a field of
// walls: stone's mean tilt, the mean angle between a texel's normal and the
// picture's, was 57 degrees at strength 1.
TEST(Export, TheDefaultNormalMapOfStoneTiltsLikeStone)
{
    const std::string strFolder = TemporaryFolder("tessaly-e2e-export-tilt");
    const std::string strColour = strFolder + "\\stone.png";
    const std::string strNormal = strFolder + "\\stone_normal.png";
    DeleteFileA(strNormal.c_str());

    ProgramRun run;
    ASSERT_TRUE(
        RunToExit("export \"" + strColour + "\" look=stone size=1024 maps=normal", &run, EXPORT_TIMEOUT_MS));
    ASSERT_EQ(0u, run.exitCode) << run.standardError;

    PngImage normal;
    ASSERT_TRUE(ReadMap(strNormal, &normal));
    ASSERT_EQ(1024u, normal.width);
    double totalDegrees = 0.0;
    for (UINT y = 0; y < normal.height; ++y)
    {
        for (UINT x = 0; x < normal.width; ++x)
        {
            double components[3];
            for (int c = 0; c < 3; ++c)
            {
                components[c] = normal.Sample(x, y, c) / 255.0 * 2.0 - 1.0;
            }
            const double length = sqrt(components[0] * components[0] + components[1] * components[1] +
                                       components[2] * components[2]);
            const double cosine = length > 0.0 ? components[2] / length : 1.0;
            totalDegrees += acos(std::max(-1.0, std::min(1.0, cosine))) * DEGREES_PER_RADIAN;
        }
    }
    const double meanDegrees = totalDegrees / (static_cast<double>(normal.width) * normal.height);
    EXPECT_GE(meanDegrees, 15.0);
    EXPECT_LE(meanDegrees, 35.0);
    DeleteFileA(strNormal.c_str());
    RemoveDirectoryA(strFolder.c_str());
}

TEST(Export, AFileThatCannotBeWrittenEndsTheRunWithOneLineAndLeavesWhatWasThere)
{
    const std::string strFolder = TemporaryFolder("tessaly-e2e-export-held");
    const std::string strColour = strFolder + "\\held.png";
    const std::string strBefore = "not a picture, but the user's file";
    HANDLE hFile = CreateFileA(strColour.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    DWORD dwWritten = 0;
    WriteFile(hFile, strBefore.data(), static_cast<DWORD>(strBefore.size()), &dwWritten, NULL);
    CloseHandle(hFile);

    // A folder that does not exist: nothing can be written there.
    ProgramRun missing;
    ASSERT_TRUE(RunToExit("export \"" + strFolder + "\\no such folder\\a.png\" size=128", &missing,
                          EXPORT_TIMEOUT_MS));
    EXPECT_EQ(1u, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.standardError.find("no such folder\\a.png"))
        << missing.standardError;
    EXPECT_EQ(1, std::count(missing.standardError.begin(), missing.standardError.end(), '\n'));

    // Held open without sharing by another program: the old file survives.
    hFile = CreateFileA(strColour.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    ProgramRun held;
    ASSERT_TRUE(RunToExit("export \"" + strColour + "\" size=128", &held, EXPORT_TIMEOUT_MS));
    CloseHandle(hFile);
    EXPECT_EQ(1u, held.exitCode);
    EXPECT_NE(std::string::npos, held.standardError.find("held.png")) << held.standardError;
    EXPECT_EQ(strBefore, ReadWholeFile(strColour));
}

} // namespace
