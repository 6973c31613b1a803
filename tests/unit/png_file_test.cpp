// PNG files through the platform's WIC and the real file system, read back
// by the tests' own reader: the pixels of each kind in their places (no
// rows upside down, red and blue not swapped, 16-bit samples in the right
// byte order), the text chunk right after the header, the text reader on
// damaged and hostile files, COM left as it was found, and the write
// through a file beside the target, which on every failure leaves the old
// file as it was, no stray file behind and one sentence naming the file;
// the same for a set of files that take their names together, which waits
// a few seconds at most for another program's set of the same names.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <objbase.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "files/png_file.h"
#include "tests/support/png_reader.h"

namespace
{

const char KEYWORD[] = "Tessaly settings";
const char SETTINGS_LINE[] =
    "tessaly look=marble scale=0.5 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off";
const HRESULT INVALID_DATA = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT TOO_LONG = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
// Signature, IHDR, an IDAT with no data and IEND: the cases below cut and
// patch files at least this long.
const size_t SMALLEST_PNG = 8 + 25 + 12 + 12;

// Red, green and blue all different from each other and changing with both
// x and y, so that a flipped picture or a swap of red and blue shows.
void TestRgb(UINT x, UINT y, BYTE* pRgb)
{
    pRgb[0] = static_cast<BYTE>(x * 5 + y * 11 + 1);
    pRgb[1] = static_cast<BYTE>(x * 3 + y * 7 + 0x40);
    pRgb[2] = static_cast<BYTE>(255 - x * 9 - y * 2);
}

// Both bytes different and changing with x and y, so a sample written in the
// wrong byte order shows.
uint16_t TestGrey(UINT x, UINT y)
{
    return static_cast<uint16_t>(x * 0x0303 + y * 0x3F07 + 0x1234);
}

// A picture of the test pattern in memory, each row followed by padding
// bytes the writer must not take.
class CTestPicture
{
public:
    CTestPicture(PngPixels pixels, UINT width, UINT height, size_t padding = 0)
    {
        picture.width = width;
        picture.height = height;
        picture.pixels = pixels;
        picture.rowBytes = width * PngPixelBytes(pixels) + padding;
        rows.assign(picture.rowBytes * height, 0xEE);
        for (UINT y = 0; y < height; y++)
        {
            BYTE* pRow = &rows[y * picture.rowBytes];
            for (UINT x = 0; x < width; x++)
            {
                if (pixels == PNG_RGB8)
                {
                    TestRgb(x, y, pRow + x * 3);
                }
                else
                {
                    const uint16_t grey = TestGrey(x, y);
                    memcpy(pRow + x * 2, &grey, sizeof(grey));
                }
            }
        }
        picture.pRows = rows.data();
    }

    PngPicture picture;

private:
    std::vector<BYTE> rows;
};

// Where the pixels read back differ from the pattern; "" when they match.
std::string CompareWithPattern(const PngImage& image, PngPixels pixels)
{
    for (UINT y = 0; y < image.height; y++)
    {
        for (UINT x = 0; x < image.width; x++)
        {
            if (pixels == PNG_RGB8)
            {
                BYTE rgb[3];
                TestRgb(x, y, rgb);
                for (int c = 0; c < 3; c++)
                {
                    if (image.Sample(x, y, c) != rgb[c])
                    {
                        return "x " + std::to_string(x) + ", y " + std::to_string(y) + ", channel " +
                               std::to_string(c) + ": " + std::to_string(image.Sample(x, y, c)) +
                               " instead of " + std::to_string(rgb[c]);
                    }
                }
            }
            else if (image.Sample(x, y, 0) != TestGrey(x, y))
            {
                return "x " + std::to_string(x) + ", y " + std::to_string(y) + ": " +
                       std::to_string(image.Sample(x, y, 0)) + " instead of " +
                       std::to_string(TestGrey(x, y));
            }
        }
    }
    return "";
}

std::vector<BYTE> EncodeOrFail(const PngPicture& picture, const char* strKeyword, const char* strText)
{
    std::vector<BYTE> png;
    const HRESULT hr = EncodePng(picture, strKeyword, strText, &png);
    EXPECT_EQ(S_OK, hr);
    EXPECT_FALSE(png.empty());
    return png;
}

TEST(EncodePng, KeepsEveryPixelOfEachKindInItsPlace)
{
    const struct
    {
        const char* name;
        PngPixels pixels;
        UINT width;
        UINT height;
        size_t padding;
    } cases[] = {
        {"RGB 1x1", PNG_RGB8, 1, 1, 0},
        {"RGB 3x2, rows padded", PNG_RGB8, 3, 2, 3},
        {"RGB 128x128", PNG_RGB8, 128, 128, 0},
        {"RGB 257x3, rows padded", PNG_RGB8, 257, 3, 1},
        {"RGB 4096x200, several bands", PNG_RGB8, 4096, 200, 0},
        {"grey 1x1", PNG_GREY16, 1, 1, 0},
        {"grey 3x2, rows padded", PNG_GREY16, 3, 2, 2},
        {"grey 128x128", PNG_GREY16, 128, 128, 0},
        {"grey 257x3, rows padded", PNG_GREY16, 257, 3, 6},
        {"grey 2048x600, several bands", PNG_GREY16, 2048, 600, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CTestPicture test(c.pixels, c.width, c.height, c.padding);
        const std::vector<BYTE> png = EncodeOrFail(test.picture, NULL, NULL);
        PngImage image;
        std::string strError;
        ASSERT_TRUE(ReadPng(png, &image, &strError)) << strError;
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        // Grey or RGB without alpha, which was not asked for.
        EXPECT_EQ(c.pixels == PNG_RGB8 ? 2 : 0, image.colourType);
        EXPECT_EQ(c.pixels == PNG_RGB8 ? 8 : 16, image.bitDepth);
        EXPECT_TRUE(image.texts.empty());
        if (image.colourType == (c.pixels == PNG_RGB8 ? 2 : 0))
        {
            EXPECT_EQ("", CompareWithPattern(image, c.pixels));
        }
    }
}

TEST(EncodePng, PutsTheTextRightAfterTheHeader)
{
    const struct
    {
        const char* name;
        const char* keyword;
        const char* text;
    } cases[] = {
        {"settings line", KEYWORD, SETTINGS_LINE},
        {"Latin-1 beyond ASCII and a line break", "Comment", "caf\xE9 \xA9 2024\nzweite Zeile"},
        {"empty text", "k", ""},
        {"the longest keyword",
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678", "x"},
    };
    const CTestPicture test(PNG_RGB8, 3, 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> png = EncodeOrFail(test.picture, c.keyword, c.text);
        PngImage image;
        std::string strError;
        ASSERT_TRUE(ReadPng(png, &image, &strError)) << strError;
        ASSERT_GE(image.chunkTypes.size(), 3u);
        EXPECT_EQ("tEXt", image.chunkTypes[1]);
        ASSERT_EQ(1u, image.texts.size());
        EXPECT_EQ(c.keyword, image.texts[0].first);
        EXPECT_EQ(c.text, image.texts[0].second);
        EXPECT_EQ("", CompareWithPattern(image, PNG_RGB8));

        char strText[256] = "unchanged";
        EXPECT_EQ(S_OK, ReadPngText(png.data(), png.size(), c.keyword, strText, sizeof(strText)));
        EXPECT_STREQ(c.text, strText);
    }
}

TEST(EncodePng, RefusesPicturesAndTextsAPngCannotHold)
{
    const CTestPicture test(PNG_RGB8, 4, 4);
    PngPicture noRows = test.picture;
    noRows.pRows = NULL;
    PngPicture noWidth = test.picture;
    noWidth.width = 0;
    PngPicture noHeight = test.picture;
    noHeight.height = 0;
    PngPicture shortRows = test.picture;
    shortRows.rowBytes = 11;
    PngPicture unknownPixels = test.picture;
    unknownPixels.pixels = static_cast<PngPixels>(7);
    const std::string strLongKeyword(80, 'k');
    const struct
    {
        const char* name;
        PngPicture picture;
        const char* keyword;
        const char* text;
    } cases[] = {
        {"no rows", noRows, NULL, NULL},
        {"no width", noWidth, NULL, NULL},
        {"no height", noHeight, NULL, NULL},
        {"rows shorter than the width", shortRows, NULL, NULL},
        {"an unknown kind of pixel", unknownPixels, NULL, NULL},
        {"empty keyword", test.picture, "", "x"},
        {"keyword of 80 characters", test.picture, strLongKeyword.c_str(), "x"},
        {"keyword with a leading space", test.picture, " Comment", "x"},
        {"keyword with a trailing space", test.picture, "Comment ", "x"},
        {"keyword with two spaces in a row", test.picture, "Tessaly  settings", "x"},
        {"keyword with a control character", test.picture, "Tessaly\tsettings", "x"},
        {"keyword without a text", test.picture, KEYWORD, NULL},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> png(3, 0);
        EXPECT_EQ(E_INVALIDARG, EncodePng(c.picture, c.keyword, c.text, &png));
        EXPECT_TRUE(png.empty());
    }
}

// COM on a thread of the test's own, set up as the case asks before the
// encoding. What CoInitializeEx says right after the encoding, and again
// once the test has left its own apartment, shows what was left behind.
struct ApartmentRun
{
    DWORD dwBefore; // COINIT_ flags, or ~0u for none
    HRESULT hrEncode;
    HRESULT hrAfterEncoding;
    HRESULT hrAfterTest;
};

// A multi-threaded CoInitializeEx and, when it worked, its balance.
HRESULT ProbeApartment()
{
    const HRESULT hr = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr))
    {
        CoUninitialize();
    }
    return hr;
}

DWORD WINAPI EncodeInApartment(void* pParameter)
{
    ApartmentRun* pRun = static_cast<ApartmentRun*>(pParameter);
    const bool bBefore = pRun->dwBefore != ~0u;
    if (bBefore && FAILED(CoInitializeEx(NULL, pRun->dwBefore)))
    {
        return 1;
    }
    const CTestPicture test(PNG_GREY16, 8, 8);
    std::vector<BYTE> png;
    pRun->hrEncode = EncodePng(test.picture, KEYWORD, "x", &png);
    pRun->hrAfterEncoding = ProbeApartment();
    if (bBefore)
    {
        CoUninitialize();
    }
    pRun->hrAfterTest = ProbeApartment();
    return 0;
}

TEST(EncodePng, LeavesComAsItFoundIt)
{
    const struct
    {
        const char* name;
        DWORD dwBefore;
        HRESULT hrAfterEncoding;
    } cases[] = {
        // The apartment the encoding entered is left again.
        {"no COM", ~0u, S_OK},
        // Entered once more (S_FALSE) and left once: the test's own leave
        // then ends it.
        {"single-threaded", COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE},
        // The encoding works in it and does not leave what it did not enter.
        {"multi-threaded", COINIT_MULTITHREADED, S_FALSE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ApartmentRun run = {c.dwBefore, E_FAIL, E_FAIL, E_FAIL};
        HANDLE hThread = CreateThread(NULL, 0, EncodeInApartment, &run, 0, NULL);
        ASSERT_NE(nullptr, hThread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread, 60000));
        DWORD dwExit = 1;
        GetExitCodeThread(hThread, &dwExit);
        CloseHandle(hThread);
        ASSERT_EQ(0u, dwExit) << "the test could not set COM up";
        EXPECT_EQ(S_OK, run.hrEncode);
        EXPECT_EQ(c.hrAfterEncoding, run.hrAfterEncoding);
        EXPECT_EQ(S_OK, run.hrAfterTest);
    }
}

// The bytes of a PNG file with chunks of the test's choosing after the
// header of a real one.
std::vector<BYTE> PngWithChunks(const std::vector<BYTE>& real, const std::vector<std::vector<BYTE>>& chunks)
{
    std::vector<BYTE> png(real.begin(), real.begin() + 33);
    for (const std::vector<BYTE>& chunk : chunks)
    {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    const std::vector<BYTE> end = MakePngChunk("IEND", {});
    png.insert(png.end(), end.begin(), end.end());
    return png;
}

std::vector<BYTE> TextData(const std::string& strKeyword, const std::string& strText)
{
    std::vector<BYTE> data(strKeyword.begin(), strKeyword.end());
    data.push_back(0);
    data.insert(data.end(), strText.begin(), strText.end());
    return data;
}

TEST(ReadPngText, FindsTheFirstTextWithExactlyThatKeyword)
{
    const CTestPicture test(PNG_RGB8, 2, 2);
    const std::vector<BYTE> real = EncodeOrFail(test.picture, NULL, NULL);
    ASSERT_GE(real.size(), SMALLEST_PNG);
    // Another program may put its texts anywhere, the pixels before them.
    const size_t afterHeader = 33;
    std::vector<std::vector<BYTE>> afterData;
    for (size_t offset = afterHeader; offset + 12 <= real.size() - 12;)
    {
        const size_t length = (static_cast<size_t>(real[offset]) << 24) | (real[offset + 1] << 16) |
                              (real[offset + 2] << 8) | real[offset + 3];
        afterData.emplace_back(real.begin() + offset, real.begin() + offset + 12 + length);
        offset += 12 + length;
    }
    afterData.push_back(MakePngChunk("tEXt", TextData(KEYWORD, "after the pixels")));
    const struct
    {
        const char* name;
        std::vector<BYTE> png;
        const char* keyword;
        HRESULT hr;
        const char* text;
    } cases[] = {
        {"the first of two",
         PngWithChunks(real, {MakePngChunk("tEXt", TextData(KEYWORD, "first")),
                              MakePngChunk("tEXt", TextData(KEYWORD, "second"))}),
         KEYWORD, S_OK, "first"},
        {"past another keyword",
         PngWithChunks(real, {MakePngChunk("tEXt", TextData("Comment", "other")),
                              MakePngChunk("tEXt", TextData(KEYWORD, "ours"))}),
         KEYWORD, S_OK, "ours"},
        {"after the pixels", PngWithChunks(real, afterData), KEYWORD, S_OK, "after the pixels"},
        {"a keyword that only begins the same",
         PngWithChunks(real, {MakePngChunk("tEXt", TextData(KEYWORD, "x"))}), "Tessaly", S_FALSE, ""},
        {"another case", PngWithChunks(real, {MakePngChunk("tEXt", TextData(KEYWORD, "x"))}),
         "tessaly settings", S_FALSE, ""},
        {"no text at all", real, KEYWORD, S_FALSE, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        char strText[64] = "unchanged";
        EXPECT_EQ(c.hr, ReadPngText(c.png.data(), c.png.size(), c.keyword, strText, sizeof(strText)));
        EXPECT_STREQ(c.text, strText);
    }
}

TEST(ReadPngText, RefusesATextLongerThanTheBuffer)
{
    const CTestPicture test(PNG_RGB8, 2, 2);
    const std::vector<BYTE> png = EncodeOrFail(test.picture, KEYWORD, "12345");
    char strText[6] = "";
    EXPECT_EQ(S_OK, ReadPngText(png.data(), png.size(), KEYWORD, strText, 6));
    EXPECT_STREQ("12345", strText);
    EXPECT_EQ(TOO_LONG, ReadPngText(png.data(), png.size(), KEYWORD, strText, 5));
    EXPECT_STREQ("", strText);
    EXPECT_EQ(E_INVALIDARG, ReadPngText(png.data(), png.size(), "", strText, sizeof(strText)));
    EXPECT_EQ(E_INVALIDARG, ReadPngText(png.data(), png.size(), KEYWORD, strText, 0));
}

TEST(ReadPngText, ReadsNothingBeyondACutFile)
{
    const CTestPicture test(PNG_RGB8, 5, 3);
    const std::vector<BYTE> png = EncodeOrFail(test.picture, KEYWORD, SETTINGS_LINE);
    ASSERT_GE(png.size(), SMALLEST_PNG);
    // Signature and IHDR, then the text chunk's frame and its data.
    const size_t textEnd = 33 + 12 + sizeof(KEYWORD) + strlen(SETTINGS_LINE);
    for (size_t size = 0; size <= png.size(); size++)
    {
        SCOPED_TRACE(size);
        // Exactly the bytes there are, on the heap.
        std::vector<BYTE> cut(png.begin(), png.begin() + size);
        char strText[256] = "unchanged";
        const BYTE* pBytes = cut.empty() ? NULL : cut.data();
        EXPECT_EQ(size < textEnd ? INVALID_DATA : S_OK,
                  ReadPngText(pBytes, size, KEYWORD, strText, sizeof(strText)));
        EXPECT_STREQ(size < textEnd ? "" : SETTINGS_LINE, strText);
        EXPECT_EQ(size < png.size() ? INVALID_DATA : S_FALSE,
                  ReadPngText(pBytes, size, "Comment", strText, sizeof(strText)));
        EXPECT_STREQ("", strText);
    }
}

TEST(ReadPngText, RefusesDamagedAndHostileFiles)
{
    const CTestPicture test(PNG_RGB8, 5, 3);
    const std::vector<BYTE> png = EncodeOrFail(test.picture, KEYWORD, SETTINGS_LINE);
    ASSERT_GE(png.size(), SMALLEST_PNG);
    const size_t textStart = 33;
    auto changed = [&](size_t offset, BYTE value) {
        std::vector<BYTE> damaged = png;
        damaged[offset] = value;
        return damaged;
    };
    const size_t textEnd = textStart + 12 + sizeof(KEYWORD) + strlen(SETTINGS_LINE);
    std::vector<BYTE> hugeLength = png;
    const BYTE huge[4] = {0x7F, 0xFF, 0xFF, 0xF0};
    memcpy(&hugeLength[textStart], huge, 4);
    std::vector<BYTE> beyondLimit = png;
    memset(&beyondLimit[textStart], 0xFF, 4);
    const std::string strLongKeyword(100, 'k');
    const struct
    {
        const char* name;
        std::vector<BYTE> png;
        const char* keyword;
    } cases[] = {
        {"signature changed", changed(1, 'p'), KEYWORD},
        {"a letter of the text changed", changed(textStart + 8 + sizeof(KEYWORD) + 3, '#'), KEYWORD},
        {"the text's CRC changed", changed(textEnd - 1, static_cast<BYTE>(png[textEnd - 1] ^ 0x80)), KEYWORD},
        {"IHDR's CRC changed, looking for our text", changed(32, static_cast<BYTE>(png[32] ^ 1)), KEYWORD},
        {"a CRC past the text changed, looking for another",
         changed(png.size() - 13, static_cast<BYTE>(png[png.size() - 13] ^ 1)), "Comment"},
        {"a length near 2^31", hugeLength, KEYWORD},
        {"a length beyond 2^31", beyondLimit, KEYWORD},
        {"a chunk type that is not letters", changed(textStart + 4, '1'), KEYWORD},
        {"the first chunk not IHDR", changed(12, 'X'), KEYWORD},
        {"a text chunk without a NUL", PngWithChunks(png, {MakePngChunk("tEXt", {'a', 'b', 'c'})}), KEYWORD},
        {"a keyword of 100 characters",
         PngWithChunks(png, {MakePngChunk("tEXt", TextData(strLongKeyword, "x"))}), KEYWORD},
        {"a NUL inside the text",
         PngWithChunks(png, {MakePngChunk("tEXt", TextData(KEYWORD, std::string("ab\0cd", 5)))}), KEYWORD},
        {"no IEND", std::vector<BYTE>(png.begin(), png.end() - 12), "Comment"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        char strText[256] = "unchanged";
        EXPECT_EQ(INVALID_DATA, ReadPngText(c.png.data(), c.png.size(), c.keyword, strText, sizeof(strText)));
        EXPECT_STREQ("", strText);
    }
}

// A folder of the test's own under the temporary folder, empty at the start
// and removed with everything in it at the end.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        static int nCount = 0;
        char strTemp[MAX_PATH] = "";
        GetTempPathA(sizeof(strTemp), strTemp);
        snprintf(strFolder, sizeof(strFolder), "%spng_file_test_%lu_%d", strTemp, GetCurrentProcessId(),
                 ++nCount);
        CreateDirectoryA(strFolder, NULL);
    }
    ~CScratchFolder()
    {
        for (const std::string& strName : Names())
        {
            const std::string strPath = Path(strName.c_str());
            SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(strPath.c_str());
        }
        RemoveDirectoryA(strFolder);
    }

    std::string Path(const char* strName) const { return std::string(strFolder) + "\\" + strName; }

    // Everything in the folder, by name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE hFind = FindFirstFileA(Path("*").c_str(), &found);
        if (hFind == INVALID_HANDLE_VALUE)
        {
            return names;
        }
        do
        {
            if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
        return names;
    }

    const char* Folder() const { return strFolder; }

private:
    char strFolder[MAX_PATH];
};

std::vector<BYTE> ReadWholeFile(const std::string& strPath)
{
    std::vector<BYTE> bytes;
    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return bytes;
    }
    BYTE buffer[65536];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) && dwRead > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + dwRead);
    }
    CloseHandle(hFile);
    return bytes;
}

bool FileExists(const std::string& strPath)
{
    return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

const std::vector<BYTE> OLD_BYTES = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
const std::vector<BYTE> NEW_BYTES = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', '!'};

const std::vector<BYTE> STALE_BYTES = {'l', 'e', 'f', 't', ' ', 'o', 'v', 'e', 'r'};

// The failures the platform calls are made to give, and the bytes a short
// write stops after.
struct InjectedFailures
{
    DWORD dwCreate;
    DWORD dwWrite;
    bool bShortWrite;
    DWORD dwFlush;
    DWORD dwMove;
    int failingMove;      // with dwMove: only the move of this number (from 1) fails, not every one
    bool bStaleFirstName; // a file is already at the first name a new file is made under
};
InjectedFailures g_failures = {};
int g_moves = 0;
std::string g_staleName;

// The clock of the wait for another program's set, and that program's
// lock, which it lets go at the first look at the clock when the test says
// so.
DWORD g_now = 0;
int g_sleeps = 0;
HANDLE g_lockLetGoInTheWait = NULL;

DWORD WINAPI FakeTickCount()
{
    return g_now;
}

VOID WINAPI FakeSleep(DWORD dwMilliseconds)
{
    g_now += dwMilliseconds;
    ++g_sleeps;
    if (g_lockLetGoInTheWait != NULL)
    {
        CloseHandle(g_lockLetGoInTheWait);
        g_lockLetGoInTheWait = NULL;
    }
}

HANDLE FailingCreate(const char* strName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags)
{
    if (g_failures.dwCreate != ERROR_SUCCESS)
    {
        SetLastError(g_failures.dwCreate);
        return INVALID_HANDLE_VALUE;
    }
    if (g_failures.bStaleFirstName && dwDisposition == CREATE_NEW)
    {
        // What a killed program could have left under the name.
        g_failures.bStaleFirstName = false;
        g_staleName = strName;
        HANDLE hStale = CreateFileUtf8(strName, GENERIC_WRITE, 0, CREATE_NEW, 0);
        DWORD dwWritten = 0;
        WriteFile(hStale, STALE_BYTES.data(), static_cast<DWORD>(STALE_BYTES.size()), &dwWritten, NULL);
        CloseHandle(hStale);
    }
    return CreateFileUtf8(strName, dwAccess, dwShare, dwDisposition, dwFlags);
}

BOOL WINAPI FailingWrite(HANDLE hFile, LPCVOID pBuffer, DWORD dwBytes, LPDWORD pWritten,
                         LPOVERLAPPED pOverlapped)
{
    if (g_failures.dwWrite != ERROR_SUCCESS)
    {
        SetLastError(g_failures.dwWrite);
        return FALSE;
    }
    if (g_failures.bShortWrite)
    {
        // Half goes to the disk, as when it fills up under the write.
        SetLastError(ERROR_SUCCESS);
        return WriteFile(hFile, pBuffer, dwBytes / 2, pWritten, pOverlapped);
    }
    return WriteFile(hFile, pBuffer, dwBytes, pWritten, pOverlapped);
}

BOOL WINAPI FailingFlush(HANDLE hFile)
{
    if (g_failures.dwFlush != ERROR_SUCCESS)
    {
        SetLastError(g_failures.dwFlush);
        return FALSE;
    }
    return FlushFileBuffers(hFile);
}

BOOL FailingMove(const char* strFrom, const char* strTo, DWORD dwFlags)
{
    ++g_moves;
    if (g_failures.dwMove != ERROR_SUCCESS &&
        (g_failures.failingMove == 0 || g_failures.failingMove == g_moves))
    {
        SetLastError(g_failures.dwMove);
        return FALSE;
    }
    return MoveFileUtf8(strFrom, strTo, dwFlags);
}

class SafeWrite : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = pngFileCalls;
        g_failures = InjectedFailures();
        pngFileCalls.createFile = FailingCreate;
        pngFileCalls.writeFile = FailingWrite;
        pngFileCalls.flushFileBuffers = FailingFlush;
        pngFileCalls.moveFile = FailingMove;
        pngFileCalls.tickCount = FakeTickCount;
        pngFileCalls.sleep = FakeSleep;
        g_moves = 0;
        g_staleName.clear();
        g_now = 0;
        g_sleeps = 0;
    }
    void TearDown() override
    {
        pngFileCalls = saved;
        if (g_lockLetGoInTheWait != NULL)
        {
            CloseHandle(g_lockLetGoInTheWait);
            g_lockLetGoInTheWait = NULL;
        }
    }

    // The old file at strPath, written by the test itself.
    void PutOldFile(const std::string& strPath, const std::vector<BYTE>& bytes = OLD_BYTES)
    {
        HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
        DWORD dwWritten = 0;
        ASSERT_TRUE(WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, NULL));
        CloseHandle(hFile);
    }

    // A set of three files, the colour map's name first, and the bytes each
    // has before and after.
    std::vector<std::string> SetPaths() const
    {
        return {scratch.Path("t.png"), scratch.Path("t_height.png"), scratch.Path("t_normal.png")};
    }
    static std::vector<std::string> SetNames() { return {"t.png", "t_height.png", "t_normal.png"}; }
    static std::vector<BYTE> OldBytesOf(size_t i)
    {
        std::vector<BYTE> bytes = OLD_BYTES;
        bytes.push_back(static_cast<BYTE>('0' + i));
        return bytes;
    }
    static std::vector<BYTE> NewBytesOf(size_t i)
    {
        std::vector<BYTE> bytes = NEW_BYTES;
        bytes.push_back(static_cast<BYTE>('0' + i));
        return bytes;
    }

    // The set's new files staged, then committed as one under the colour
    // map's name.
    HRESULT WriteSet(const std::vector<std::string>& paths)
    {
        StagedFile staged[3];
        for (size_t i = 0; i < 3; i++)
        {
            const std::vector<BYTE> bytes = NewBytesOf(i);
            EXPECT_EQ(S_OK, StageFile(paths[i].c_str(), bytes.data(), bytes.size(), &staged[i], strError,
                                      sizeof(strError)))
                << strError;
        }
        snprintf(strError, sizeof(strError), "unchanged");
        return CommitStagedFiles(staged, 3, paths[0].c_str(), strError, sizeof(strError));
    }

    std::vector<std::string> SortedNames() const
    {
        std::vector<std::string> names = scratch.Names();
        std::sort(names.begin(), names.end());
        return names;
    }

    HRESULT Write(const std::string& strPath, const std::vector<BYTE>& bytes)
    {
        snprintf(strError, sizeof(strError), "unchanged");
        return WriteFileSafely(strPath.c_str(), bytes.data(), bytes.size(), strError, sizeof(strError));
    }

    CScratchFolder scratch;
    char strError[PNG_ERROR_SIZE];

private:
    PngFileCalls saved;
};

TEST_F(SafeWrite, WritesANewFileAndReplacesAnOldOne)
{
    const std::string strPath = scratch.Path("marble.png");
    ASSERT_EQ(S_OK, Write(strPath, OLD_BYTES));
    EXPECT_STREQ("", strError);
    EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES));
    EXPECT_EQ(NEW_BYTES, ReadWholeFile(strPath));
    EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    // An empty file is a file too.
    ASSERT_EQ(S_OK, Write(strPath, {}));
    EXPECT_TRUE(FileExists(strPath));
    EXPECT_TRUE(ReadWholeFile(strPath).empty());
}

TEST_F(SafeWrite, NamesTheFileWhenItsFolderDoesNotExist)
{
    const std::string strFolder = scratch.Path("no such folder");
    const std::string strPath = strFolder + "\\marble.png";
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), Write(strPath, NEW_BYTES));
    EXPECT_EQ("Could not write " + strPath + ": the folder does not exist.", std::string(strError));
    EXPECT_FALSE(FileExists(strFolder));
    EXPECT_TRUE(scratch.Names().empty());

    // A small buffer gets the start of the sentence, ended.
    char strShort[20] = "unchanged";
    EXPECT_TRUE(FAILED(
        WriteFileSafely(strPath.c_str(), NEW_BYTES.data(), NEW_BYTES.size(), strShort, sizeof(strShort))));
    EXPECT_EQ(("Could not write " + strPath).substr(0, sizeof(strShort) - 1), std::string(strShort));
}

TEST_F(SafeWrite, LeavesTheOldFileAndNoOtherWhenAStepFails)
{
    const std::string strPath = scratch.Path("marble.png");
    const struct
    {
        const char* name;
        InjectedFailures failures;
        DWORD dwError;
        const char* reason;
    } cases[] = {
        {"the new file cannot be made",
         {ERROR_ACCESS_DENIED, 0, false, 0, 0, 0, false},
         ERROR_ACCESS_DENIED,
         "access was denied (the file or its folder may be read-only, or the file open in another program)"},
        {"the disk is full",
         {0, ERROR_DISK_FULL, false, 0, 0, 0, false},
         ERROR_DISK_FULL,
         "the disk is full"},
        {"the disk fills up under the write",
         {0, 0, true, 0, 0, 0, false},
         ERROR_HANDLE_DISK_FULL,
         "the disk is full"},
        {"the flush fails",
         {0, 0, false, ERROR_HANDLE_DISK_FULL, 0, 0, false},
         ERROR_HANDLE_DISK_FULL,
         "the disk is full"},
        {"the target is open in another program",
         {0, 0, false, 0, ERROR_SHARING_VIOLATION, 0, false},
         ERROR_SHARING_VIOLATION,
         "the file is open in another program"},
        {"the disk is write-protected",
         {0, 0, false, 0, ERROR_WRITE_PROTECT, 0, false},
         ERROR_WRITE_PROTECT,
         "the disk is write-protected"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PutOldFile(strPath);
        g_failures = c.failures;
        EXPECT_EQ(HRESULT_FROM_WIN32(c.dwError), Write(strPath, NEW_BYTES));
        EXPECT_EQ("Could not write " + strPath + ": " + c.reason + ".", std::string(strError));
        EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
        EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    }
}

TEST_F(SafeWrite, GivesOtherReasonsInTheSystemsWordsAsOneSentence)
{
    const std::string strPath = scratch.Path("marble.png");
    PutOldFile(strPath);
    const std::string strStart = "Could not write " + strPath + ": ";
    for (DWORD dwError : {static_cast<DWORD>(ERROR_NOT_SAME_DEVICE), static_cast<DWORD>(ERROR_CRC)})
    {
        SCOPED_TRACE(dwError);
        g_failures.dwMove = dwError;
        EXPECT_EQ(HRESULT_FROM_WIN32(dwError), Write(strPath, NEW_BYTES));
        const std::string strSentence = strError;
        ASSERT_GT(strSentence.size(), strStart.size() + 8);
        EXPECT_EQ(strStart, strSentence.substr(0, strStart.size()));
        EXPECT_EQ(std::string::npos, strSentence.find_first_of("\r\n"));
        EXPECT_EQ('.', strSentence.back());
        EXPECT_NE('.', strSentence[strSentence.size() - 2]);
        EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
        EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    }
}

TEST_F(SafeWrite, RefusesNamesWindowsDoesNotAllowAndOverlongPaths)
{
    const std::string strLong = scratch.Path((std::string(300, 'a') + ".png").c_str());
    const struct
    {
        const char* name;
        std::string path;
        HRESULT hr;
        const char* reason;
    } cases[] = {
        {"a question mark", scratch.Path("marble?.png"), HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
         "Windows does not allow that name (a file name cannot contain \\ / : * ? \" < > |)"},
        {"a star", scratch.Path("*.png"), HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
         "Windows does not allow that name (a file name cannot contain \\ / : * ? \" < > |)"},
        {"longer than MAX_PATH", strLong, HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
         "the path is too long"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hr, Write(c.path, NEW_BYTES));
        EXPECT_EQ("Could not write " + c.path + ": " + c.reason + ".", std::string(strError));
        EXPECT_TRUE(scratch.Names().empty());
    }
    EXPECT_EQ(E_INVALIDARG, Write("", NEW_BYTES));
    EXPECT_STREQ("Could not write the file: no file name was given.", strError);
}

TEST_F(SafeWrite, TakesAPathThatOnlyFitsWithoutTheLongTemporaryName)
{
    // Room for the name itself but not for ".tmp<process>-<number>" after it.
    const size_t folderLength = strlen(scratch.Folder()) + 1;
    ASSERT_LT(folderLength + 20, static_cast<size_t>(MAX_PATH - 5));
    const std::string strName(MAX_PATH - 1 - folderLength - 4 - 3, 'n');
    const std::string strPath = scratch.Path((strName + ".png").c_str());
    ASSERT_EQ(static_cast<size_t>(MAX_PATH - 4), strPath.size());
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES)) << strError;
    EXPECT_EQ(NEW_BYTES, ReadWholeFile(strPath));
    EXPECT_EQ(std::vector<std::string>{strName + ".png"}, scratch.Names());
}

TEST_F(SafeWrite, LeavesAReadOnlyFileAndAFolderAsTheyAre)
{
    const std::string strPath = scratch.Path("marble.png");
    PutOldFile(strPath);
    ASSERT_TRUE(SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), Write(strPath, NEW_BYTES));
    EXPECT_EQ("Could not write " + strPath + ": the file is read-only.", std::string(strError));
    EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
    EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    ASSERT_TRUE(SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileA(strPath.c_str()));

    const std::string strFolder = scratch.Path("folder.png");
    ASSERT_TRUE(CreateDirectoryA(strFolder.c_str(), NULL));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), Write(strFolder, NEW_BYTES));
    EXPECT_EQ("Could not write " + strFolder + ": a folder has that name.", std::string(strError));
    EXPECT_EQ(std::vector<std::string>{"folder.png"}, scratch.Names());
    EXPECT_TRUE(RemoveDirectoryA(strFolder.c_str()));
}

TEST_F(SafeWrite, PassesOverAFileLeftAtTheFirstNameBesideTheTarget)
{
    const std::string strPath = scratch.Path("marble.png");
    g_failures.bStaleFirstName = true;
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES)) << strError;
    EXPECT_EQ(NEW_BYTES, ReadWholeFile(strPath));
    ASSERT_FALSE(g_staleName.empty());
    // Not the write's own file: it stays as it was.
    EXPECT_EQ(STALE_BYTES, ReadWholeFile(g_staleName));
    EXPECT_EQ(2u, scratch.Names().size());
}

TEST_F(SafeWrite, RemovesOnlyTheFilesThatEndedProgramsLeftBesideTheTarget)
{
    const std::string strPath = scratch.Path("marble.png");
    // Process ids are multiples of four: this one no process has.
    const std::string strEnded = "marble.png.tmp4294967293-1";
    char strRunning[64];
    snprintf(strRunning, sizeof(strRunning), "marble.png.tmp%lu-7", GetCurrentProcessId());
    const std::vector<std::string> kept = {"marble.png.tmp-notes.txt", "marble.png.tmp4294967293-1.txt",
                                           "other.png.tmp4294967293-1", strRunning};
    PutOldFile(scratch.Path(strEnded.c_str()));
    for (const std::string& strName : kept)
    {
        PutOldFile(scratch.Path(strName.c_str()));
    }
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES)) << strError;
    std::vector<std::string> expected = kept;
    expected.push_back("marble.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, SortedNames());
}

TEST_F(SafeWrite, ASetTakesItsNamesTogetherAndLeavesNoOtherFile)
{
    const std::vector<std::string> paths = SetPaths();
    // The normal map is new.
    PutOldFile(paths[0], OldBytesOf(0));
    PutOldFile(paths[1], OldBytesOf(1));
    ASSERT_EQ(S_OK, WriteSet(paths)) << strError;
    EXPECT_STREQ("", strError);
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(NewBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
    }
    EXPECT_EQ(SetNames(), SortedNames());
}

TEST_F(SafeWrite, ASetThatFailsAtAnyRenameLeavesEveryOldFileAndNoNewOne)
{
    const std::vector<std::string> paths = SetPaths();
    // The renames of a commit: each old file aside, then its new file in.
    const struct
    {
        const char* name;
        bool bOldNormalMap;
        int failingMove;
        size_t failedFile;
    } cases[] = {
        {"the colour map's old file cannot move aside", true, 1, 0},
        {"the colour map's new file cannot take its name", true, 2, 0},
        {"the height map's old file cannot move aside", true, 3, 1},
        {"the height map's new file cannot take its name", true, 4, 1},
        {"the normal map's old file cannot move aside", true, 5, 2},
        {"the normal map's new file cannot take its name", true, 6, 2},
        {"the normal map's new file, where there was none, cannot take its name", false, 6, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const std::string& strPath : paths)
        {
            DeleteFileA(strPath.c_str());
        }
        std::vector<std::string> oldNames;
        for (size_t i = 0; i < 3; i++)
        {
            if (i < 2 || c.bOldNormalMap)
            {
                PutOldFile(paths[i], OldBytesOf(i));
                oldNames.push_back(SetNames()[i]);
            }
        }
        g_moves = 0;
        g_failures = InjectedFailures();
        g_failures.dwMove = ERROR_SHARING_VIOLATION;
        g_failures.failingMove = c.failingMove;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), WriteSet(paths));
        EXPECT_EQ("Could not write " + paths[c.failedFile] + ": the file is open in another program.",
                  std::string(strError));
        for (size_t i = 0; i < oldNames.size(); i++)
        {
            EXPECT_EQ(OldBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
        }
        EXPECT_EQ(oldNames, SortedNames());
    }
}

TEST_F(SafeWrite, ASetWaitsForAnotherProgramsCommitOfTheSameFilesForAFewSecondsOnly)
{
    const std::vector<std::string> paths = SetPaths();
    for (size_t i = 0; i < 3; i++)
    {
        PutOldFile(paths[i], OldBytesOf(i));
    }
    // Held as another program's commit holds it.
    const std::string strLock = paths[0] + ".lock";
    HANDLE hLock = CreateFileA(strLock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), WriteSet(paths));
    EXPECT_EQ("Could not write " + paths[0] + ": another program is writing the same files.",
              std::string(strError));
    EXPECT_GT(g_sleeps, 1) << "it waited before it gave up";
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(OldBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
    }
    EXPECT_EQ((std::vector<std::string>{"t.png", "t.png.lock", "t_height.png", "t_normal.png"}),
              SortedNames());

    // The other program's commit ends while this one waits: this one's
    // follows it.
    g_lockLetGoInTheWait = hLock;
    ASSERT_EQ(S_OK, WriteSet(paths)) << strError;
    EXPECT_EQ(nullptr, g_lockLetGoInTheWait);
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(NewBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
    }
    EXPECT_EQ(SetNames(), SortedNames());
}

TEST_F(SafeWrite, WritesAPngFileWhoseTextAndPixelsReadBack)
{
    const std::string strPath = scratch.Path("marble.png");
    PutOldFile(strPath);
    const CTestPicture test(PNG_GREY16, 257, 3, 2);
    ASSERT_EQ(S_OK, WritePngFile(strPath.c_str(), test.picture, KEYWORD, SETTINGS_LINE, strError,
                                 sizeof(strError)));
    EXPECT_STREQ("", strError);
    PngImage image;
    std::string strReadError;
    ASSERT_TRUE(ReadPng(ReadWholeFile(strPath), &image, &strReadError)) << strReadError;
    EXPECT_EQ("", CompareWithPattern(image, PNG_GREY16));
    char strText[256] = "unchanged";
    EXPECT_EQ(S_OK, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
    EXPECT_STREQ(SETTINGS_LINE, strText);
    EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());

    // A picture that cannot be encoded leaves the old file too.
    PngPicture broken = test.picture;
    broken.width = 0;
    EXPECT_EQ(E_INVALIDARG, WritePngFile(strPath.c_str(), broken, NULL, NULL, strError, sizeof(strError)));
    EXPECT_EQ("Could not write " + strPath + ": the picture or its text cannot go into a PNG file.",
              std::string(strError));
    EXPECT_EQ(S_OK, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
}

TEST_F(SafeWrite, ReadsTheTextOfAFileAPieceAtATime)
{
    // Pixels that do not compress, so the text after them lies several of
    // the reader's pieces into the file.
    const UINT side = 256;
    std::vector<BYTE> rows(side * side * 3);
    DWORD dwSeed = 12345;
    for (BYTE& b : rows)
    {
        dwSeed = dwSeed * 1103515245u + 12345u;
        b = static_cast<BYTE>(dwSeed >> 16);
    }
    const PngPicture noise = {side, side, PNG_RGB8, rows.data(), side * 3};
    std::vector<BYTE> png = EncodeOrFail(noise, NULL, NULL);
    ASSERT_GE(png.size(), SMALLEST_PNG);
    ASSERT_GT(png.size(), 150000u);
    const std::vector<BYTE> text = MakePngChunk("tEXt", TextData(KEYWORD, "at the end"));
    png.insert(png.end() - 12, text.begin(), text.end());
    const std::string strPath = scratch.Path("noise.png");
    ASSERT_EQ(S_OK, Write(strPath, png));

    char strText[64] = "unchanged";
    EXPECT_EQ(S_OK, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
    EXPECT_STREQ("at the end", strText);
    EXPECT_EQ(S_FALSE, ReadPngFileText(strPath.c_str(), "Comment", strText, sizeof(strText)));
    EXPECT_STREQ("", strText);

    const std::vector<BYTE> cut(png.begin(), png.end() - 30);
    ASSERT_EQ(S_OK, Write(strPath, cut));
    EXPECT_EQ(INVALID_DATA, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
    EXPECT_STREQ("", strText);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              ReadPngFileText(scratch.Path("none.png").c_str(), KEYWORD, strText, sizeof(strText)));
}

} // namespace
