// PNG files through the platform's WIC and the real file system, read back
// by the tests' own reader: the pixels of each kind in their places (no
// rows upside down, red and blue not swapped, 16-bit samples in the right
// byte order), the text chunk right after the header, the text reader on
// damaged and hostile files, COM left as it was found, and a file written
// and read back (the safe write itself in safe_files_test.cpp).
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
#include "tests/support/temporary_folder.h"

namespace
{

// Several tests work out offsets from sizeof(KEYWORD), which is 17: the 16 characters and the
// terminator, which stands for the NUL that parts keyword and text in a tEXt chunk. It must stay
// an array, since sizeof a pointer would shift all those offsets.
const char KEYWORD[] = "Tessaly settings";
// The chunk holds this text without a terminator, so the offset sums take strlen here (86) but
// sizeof for KEYWORD.
const char SETTINGS_LINE[] =
    "tessaly look=marble scale=0.5 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=off";
// The text reader has three results besides success that the tests keep apart: this one for a file
// that is cut or damaged, TOO_LONG for a text that does not fit the buffer, and S_FALSE for a file
// that was read to its end without finding the keyword.
const HRESULT INVALID_DATA = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT TOO_LONG = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
// Signature, IHDR, an IDAT with no data and IEND: the cases below cut and
// patch files at least this long.
const size_t SMALLEST_PNG = 8 + 25 + 12 + 12;

// Red, green and blue all different from each other and changing with both
// x and y, so that a flipped picture or a swap of red and blue shows.
void TestRgb(UINT x, UINT y, BYTE* pRgb)
{
    // The sums are unsigned and the cast keeps the low byte, so large coordinates wrap instead of
    // overflowing. Pixel (0, 0) is 1, 64, 255 and pixel (1, 0) is 6, 67, 246. At x 30, y 0 the
    // last channel is 255 - 270, which is kept as 241.
    pRgb[0] = static_cast<BYTE>(x * 5 + y * 11 + 1);
    pRgb[1] = static_cast<BYTE>(x * 3 + y * 7 + 0x40);
    pRgb[2] = static_cast<BYTE>(255 - x * 9 - y * 2);
}

// Both bytes different and changing with x and y, so a sample written in the
// wrong byte order shows.
uint16_t TestGrey(UINT x, UINT y)
{
    // Sample (0, 0) is 0x1234, (1, 0) is 0x1537 and (0, 1) is 0x513B. The first one written in the
    // wrong order would read back as 0x3412.
    return static_cast<uint16_t>(x * 0x0303 + y * 0x3F07 + 0x1234);
}

// A picture of the test pattern in memory, each row followed by padding
// bytes the writer must not take.
class CTestPicture
{
public:
    // Fills the rows and then points picture at them. The object must outlive every PngPicture
    // copied from it, because such a copy carries just the pointer to the rows.
    CTestPicture(PngPixels pixels, UINT width, UINT height, size_t padding = 0)
    {
        picture.width = width;
        picture.height = height;
        picture.pixels = pixels;
        // The distance from one row to the next includes the padding: an RGB picture 3 wide with 3
        // bytes of padding has rows of 12 bytes, 9 of them pixels.
        picture.rowBytes = width * PngPixelBytes(pixels) + padding;
        // The loops below write pixels alone, so the padding keeps 0xEE. A writer that packed rows
        // without minding rowBytes would carry these bytes into the next row, and the comparison
        // with the pattern would fail.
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
                else if (pixels == PNG_BGRX8)
                {
                    // Blue first, and a fourth byte that must not reach the file.
                    BYTE rgb[3];
                    TestRgb(x, y, rgb);
                    BYTE* pPixel = pRow + x * 4;
                    pPixel[0] = rgb[2];
                    pPixel[1] = rgb[1];
                    pPixel[2] = rgb[0];
                    pPixel[3] = static_cast<BYTE>(x * 13 + y);
                }
                else
                {
                    // The sample goes into memory in the machine's own order, low byte first on
                    // Windows: 0x1234 lies there as 34 12. PNG stores the high byte first, so the
                    // encoder has to swap, and the comparison after reading back shows whether it
                    // did.
                    const uint16_t grey = TestGrey(x, y);
                    memcpy(pRow + x * 2, &grey, sizeof(grey));
                }
            }
        }
        // Taken last, after the vector has its final size. Anything that resized rows later would
        // leave this pointer dangling.
        picture.pRows = rows.data();
    }

    // Public so that tests can copy it and spoil one field. The copy still points into this
    // object's rows.
    PngPicture picture;

private:
    std::vector<BYTE> rows;
};

// Where the pixels read back differ from the pattern; "" when they match.
std::string CompareWithPattern(const PngImage& image, PngPixels pixels)
{
    // Runs over the size of the image that was read, not the size that was asked for, so a picture
    // with rows missing can still match. The test of every pixel kind therefore compares width and
    // height itself. The search ends at the first difference and names its place, which EXPECT_EQ
    // against "" then prints.
    for (UINT y = 0; y < image.height; y++)
    {
        for (UINT x = 0; x < image.width; x++)
        {
            // PNG_RGB8 and PNG_BGRX8 share this branch: both end up as red, green, blue in the
            // file, whatever their order in memory was.
            if (pixels != PNG_GREY16)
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
    // ASSERT macros cannot be used in a function that returns a value, so a failed encoding is
    // recorded and the bytes are returned all the same, perhaps none. Tests that then cut or patch
    // at fixed offsets first assert that the size is at least SMALLEST_PNG.
    std::vector<BYTE> png;
    const HRESULT hr = EncodePng(picture, strKeyword, strText, &png);
    EXPECT_EQ(S_OK, hr);
    EXPECT_FALSE(png.empty());
    return png;
}

TEST(EncodePng, KeepsEveryPixelOfEachKindInItsPlace)
{
    // Width 257 with padding gives rows that do not follow a round size, for instance 257 * 3 + 1
    // = 772 bytes for RGB. The large RGB and grey pictures both hold 2,457,600 bytes of pixels, as
    // 4096 * 200 * 3 and 2048 * 600 * 2.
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
        {"BGRX 1x1", PNG_BGRX8, 1, 1, 0},
        {"BGRX 3x2, rows padded", PNG_BGRX8, 3, 2, 4},
        {"BGRX 257x3, rows padded", PNG_BGRX8, 257, 3, 1},
        {"BGRX 4096x200, several bands", PNG_BGRX8, 4096, 200, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CTestPicture test(c.pixels, c.width, c.height, c.padding);
        // Keyword and text both NULL ask for a file without a text chunk, which the check for
        // empty texts below relies on.
        const std::vector<BYTE> png = EncodeOrFail(test.picture, NULL, NULL);
        PngImage image;
        std::string strError;
        ASSERT_TRUE(ReadPng(png, &image, &strError)) << strError;
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        // Grey or RGB without alpha, which was not asked for.
        EXPECT_EQ(c.pixels == PNG_GREY16 ? 0 : 2, image.colourType);
        EXPECT_EQ(c.pixels == PNG_GREY16 ? 16 : 8, image.bitDepth);
        EXPECT_TRUE(image.texts.empty());
        // The comparison asks a colour picture for channels 0 to 2, which a file of another colour
        // type need not have. A wrong type has already been recorded above, so skipping the pixels
        // hides no failure.
        if (image.colourType == (c.pixels == PNG_GREY16 ? 0 : 2))
        {
            EXPECT_EQ("", CompareWithPattern(image, c.pixels));
        }
    }
}

// A colour map goes to the encoder in the picture's own four bytes a pixel:
// the file must be the one its RGB rows made, byte for byte.
TEST(EncodePng, WritesFourByteColoursAsTheSameFileAsTheirRgb)
{
    const struct
    {
        UINT width;
        UINT height;
        size_t padding;
    } cases[] = {{1, 1, 0}, {257, 3, 5}, {4096, 200, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const CTestPicture rgb(PNG_RGB8, c.width, c.height);
        const CTestPicture bgrx(PNG_BGRX8, c.width, c.height, c.padding);
        // Keyword and text are the same on both sides and the RGB rows have no padding, so a
        // difference can come only from how the four-byte pixels, their unused byte or their
        // padding were handled.
        EXPECT_TRUE(EncodeOrFail(rgb.picture, KEYWORD, SETTINGS_LINE) ==
                    EncodeOrFail(bgrx.picture, KEYWORD, SETTINGS_LINE));
    }
}

TEST(EncodePng, PutsTheTextRightAfterTheHeader)
{
    // The longest keyword has 79 characters, the limit of the PNG format; the test of refusals
    // tries 80. The text with a line break has bytes above 0x7F, which must come back as they went
    // in, one byte a character.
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
        // Keeps the index 1 below inside the list. Place 0 is the header, so place 1 being tEXt is
        // what shows that the text comes before the pixels.
        ASSERT_GE(image.chunkTypes.size(), 3u);
        EXPECT_EQ("tEXt", image.chunkTypes[1]);
        ASSERT_EQ(1u, image.texts.size());
        EXPECT_EQ(c.keyword, image.texts[0].first);
        EXPECT_EQ(c.text, image.texts[0].second);
        EXPECT_EQ("", CompareWithPattern(image, PNG_RGB8));

        // The buffer starts with other content so that the empty text proves something: the reader
        // has to write the terminator itself for the buffer to compare equal to "".
        char strText[256] = "unchanged";
        EXPECT_EQ(S_OK, ReadPngText(png.data(), png.size(), c.keyword, strText, sizeof(strText)));
        EXPECT_STREQ(c.text, strText);
    }
}

TEST(EncodePng, RefusesPicturesAndTextsAPngCannotHold)
{
    // Each copy below differs from this valid picture in one field, so a refusal can be laid to
    // that field.
    const CTestPicture test(PNG_RGB8, 4, 4);
    PngPicture noRows = test.picture;
    noRows.pRows = NULL;
    PngPicture noWidth = test.picture;
    noWidth.width = 0;
    PngPicture noHeight = test.picture;
    noHeight.height = 0;
    PngPicture shortRows = test.picture;
    // Four RGB pixels need 12 bytes, so 11 is the largest row size that is too short.
    shortRows.rowBytes = 11;
    PngPicture unknownPixels = test.picture;
    unknownPixels.pixels = static_cast<PngPixels>(7);
    // Must live as long as cases, which keeps the pointer from c_str() and not a copy.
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
        // Starts with three bytes, so that finding it empty afterwards shows that a refused call
        // clears its output rather than leaving old bytes there.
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
    // Zero could not stand for "none", because COINIT_MULTITHREADED is itself 0.
    DWORD dwBefore; // COINIT_ flags, or ~0u for none
    HRESULT hrEncode;
    HRESULT hrAfterEncoding;
    HRESULT hrAfterTest;
};

// A multi-threaded CoInitializeEx and, when it worked, its balance.
HRESULT ProbeApartment()
{
    // The result tells the state of the calling thread: S_OK when it had no apartment, S_FALSE
    // when it was in the multi-threaded one already, RPC_E_CHANGED_MODE when it is
    // single-threaded. The first two count as an entry and must be balanced, or the probe would
    // change what the next probe sees. The last one fails and must not be.
    const HRESULT hr = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr))
    {
        CoUninitialize();
    }
    return hr;
}

// Runs on a new thread, since the apartment belongs to a thread and the one running the tests may
// have a history. Results go back through the ApartmentRun and are checked by the test after the
// thread has ended; the exit code says only whether COM could be set up.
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
        // Balances the CoInitializeEx at the top and nothing else. Had the encoder left an entry
        // of its own behind, the probe after this would not return S_OK.
        CoUninitialize();
    }
    pRun->hrAfterTest = ProbeApartment();
    return 0;
}

TEST(EncodePng, LeavesComAsItFoundIt)
{
    // In the single-threaded case an encoder that left once too often would end the test's
    // apartment, and the first probe would return S_OK instead of RPC_E_CHANGED_MODE. In the
    // multi-threaded case it would return S_OK instead of S_FALSE.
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
        // E_FAIL is none of the expected results, so a field the thread did not fill in fails its
        // check.
        ApartmentRun run = {c.dwBefore, E_FAIL, E_FAIL, E_FAIL};
        HANDLE hThread = CreateThread(NULL, 0, EncodeInApartment, &run, 0, NULL);
        ASSERT_NE(nullptr, hThread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread, 60000));
        // Starts as the thread's failure code, so that a GetExitCodeThread that fails is not taken
        // for success.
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
    // The 33 bytes are the signature (8) and the IHDR chunk: length 4, type 4, data 13, CRC 4.
    // Everything after them in the real file is dropped, its pixels and texts included, so the
    // result holds just the given chunks between header and IEND. The real file must have at least
    // 33 bytes.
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
    // The layout of a tEXt chunk's data: keyword, one NUL, text, no terminator at the end. Keyword
    // "k" with text "x" becomes the three bytes 'k', 0, 'x'. Both strings go in by their length,
    // so a NUL inside the text is kept, which one of the damaged files needs.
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
    // Copies the chunks between header and IEND one by one. A chunk has 12 bytes besides its data,
    // and IEND is just those 12, so the condition fails when offset reaches it. With one IDAT of
    // 20 data bytes the file has 77 bytes: offset 33 passes (45 <= 65) and offset 65 stops (77 >
    // 65).
    for (size_t offset = afterHeader; offset + 12 <= real.size() - 12;)
    {
        // The length is stored with its high byte first. The first byte is widened before the
        // shift, because a byte promoted to int could be shifted into the sign bit.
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
        // When no text matches, the buffer must be emptied, not left alone, so the S_FALSE cases
        // expect "" in place of this content.
        char strText[64] = "unchanged";
        EXPECT_EQ(c.hr, ReadPngText(c.png.data(), c.png.size(), c.keyword, strText, sizeof(strText)));
        EXPECT_STREQ(c.text, strText);
    }
}

TEST(ReadPngText, RefusesATextLongerThanTheBuffer)
{
    const CTestPicture test(PNG_RGB8, 2, 2);
    const std::vector<BYTE> png = EncodeOrFail(test.picture, KEYWORD, "12345");
    // Five characters and the terminator fit exactly. Told that there are 5 bytes, the reader must
    // refuse and leave "", not the first four characters. An empty keyword and a buffer of no size
    // are the caller's mistakes and get E_INVALIDARG.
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
    // Each length from nothing to the whole file is read twice. Our text is found once its chunk
    // is complete with its CRC, at 33 + 12 + 17 + 86 = 148 bytes, even if the rest is cut off.
    // Looking for "Comment" takes the reader through to IEND, so every shorter length is invalid
    // and just the whole file gives S_FALSE.
    for (size_t size = 0; size <= png.size(); size++)
    {
        SCOPED_TRACE(size);
        // Exactly the bytes there are, on the heap.
        std::vector<BYTE> cut(png.begin(), png.begin() + size);
        char strText[256] = "unchanged";
        // Length zero is passed with a null pointer and must be refused as a cut file, not as a
        // wrong argument.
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
    // Changes one byte in a copy and leaves the CRC as it was, so a change inside a chunk's type
    // or data also makes its CRC wrong.
    auto changed = [&](size_t offset, BYTE value) {
        std::vector<BYTE> damaged = png;
        damaged[offset] = value;
        return damaged;
    };
    const size_t textEnd = textStart + 12 + sizeof(KEYWORD) + strlen(SETTINGS_LINE);
    std::vector<BYTE> hugeLength = png;
    // Below the format's limit of 2^31, so it has to be refused by comparing it with the bytes
    // that are left. Added to the chunk's offset 33 and the 12 bytes of framing it gives
    // 0x8000001D, which is negative in a signed 32-bit sum.
    const BYTE huge[4] = {0x7F, 0xFF, 0xFF, 0xF0};
    memcpy(&hugeLength[textStart], huge, 4);
    std::vector<BYTE> beyondLimit = png;
    // Gives the length 0xFFFFFFFF. Adding the 12 bytes of framing in 32 bits would wrap to 11 and
    // look like a short chunk.
    memset(&beyondLimit[textStart], 0xFF, 4);
    const std::string strLongKeyword(100, 'k');
    // Damage behind our text is looked for with "Comment", because the reader stops at the first
    // match and would not get that far with KEYWORD. The byte at size - 13 is the last one before
    // the 12 bytes of IEND, so it ends the CRC of the chunk before. The cases built by
    // PngWithChunks take only the header from png, so our own text is not in them and cannot be
    // found first.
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

// A PNG file of the test's own folder, written and read back.
class PngFileOnDisk : public testing::Test
{
protected:
    std::vector<BYTE> ReadFileBytes(const std::string& strPath) const
    {
        const std::string strBytes = ReadWholeFile(strPath);
        return std::vector<BYTE>(strBytes.begin(), strBytes.end());
    }
    HRESULT Write(const std::string& strPath, const std::vector<BYTE>& bytes)
    {
        // Turns the helper's bool into an HRESULT, so that tests can compare with S_OK.
        return WriteWholeFile(strPath, std::string(bytes.begin(), bytes.end())) ? S_OK : E_FAIL;
    }

    CTemporaryFolder scratch{"png_file_test"};
    char strError[PNG_ERROR_SIZE] = "";
};

TEST_F(PngFileOnDisk, WritesAPngFileWhoseTextAndPixelsReadBack)
{
    const std::string strPath = scratch.Path("marble.png");
    // An older file stands at the path first, so the write has to replace one and not just create
    // one.
    ASSERT_EQ(S_OK, Write(strPath, {'o', 'l', 'd'}));
    const CTestPicture test(PNG_GREY16, 257, 3, 2);
    ASSERT_EQ(S_OK, WritePngFile(strPath.c_str(), test.picture, KEYWORD, SETTINGS_LINE, strError,
                                 sizeof(strError)));
    EXPECT_STREQ("", strError);
    PngImage image;
    std::string strReadError;
    ASSERT_TRUE(ReadPng(ReadFileBytes(strPath), &image, &strReadError)) << strReadError;
    EXPECT_EQ("", CompareWithPattern(image, PNG_GREY16));
    char strText[256] = "unchanged";
    EXPECT_EQ(S_OK, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
    EXPECT_STREQ(SETTINGS_LINE, strText);
    // Nothing but the picture may be in the folder afterwards, so a working file left behind by
    // the write would fail here.
    EXPECT_EQ(std::vector<std::string>{"marble.png"}, FolderNames(scratch.Path()));

    // A picture that cannot be encoded leaves the old file too.
    PngPicture broken = test.picture;
    broken.width = 0;
    EXPECT_EQ(E_INVALIDARG, WritePngFile(strPath.c_str(), broken, NULL, NULL, strError, sizeof(strError)));
    EXPECT_EQ("Could not write " + strPath + ": the picture or its text cannot go into a PNG file.",
              std::string(strError));
    // The text of the earlier write still reads back, which shows that the refused write did not
    // touch the file.
    EXPECT_EQ(S_OK, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
}

TEST_F(PngFileOnDisk, ReadsTheTextOfAFileAPieceAtATime)
{
    // Pixels that do not compress, so the text after them lies several of
    // the reader's pieces into the file.
    const UINT side = 256;
    std::vector<BYTE> rows(side * side * 3);
    DWORD dwSeed = 12345;
    for (BYTE& b : rows)
    {
        // A fixed seed makes the same noise on each run, and the unsigned product wraps at 2^32.
        // The byte is taken from bit 16 upwards because the low bits of such a generator repeat
        // after short periods.
        dwSeed = dwSeed * 1103515245u + 12345u;
        b = static_cast<BYTE>(dwSeed >> 16);
    }
    const PngPicture noise = {side, side, PNG_RGB8, rows.data(), side * 3};
    std::vector<BYTE> png = EncodeOrFail(noise, NULL, NULL);
    ASSERT_GE(png.size(), SMALLEST_PNG);
    // The pixels are 256 * 256 * 3 = 196608 bytes. Had they compressed well after all, the text
    // would lie near the start and the test would no longer cover a long way through the file.
    ASSERT_GT(png.size(), 150000u);
    const std::vector<BYTE> text = MakePngChunk("tEXt", TextData(KEYWORD, "at the end"));
    // IEND is the last 12 bytes, so this puts the text between the pixels and the end.
    png.insert(png.end() - 12, text.begin(), text.end());
    const std::string strPath = scratch.Path("noise.png");
    ASSERT_EQ(S_OK, Write(strPath, png));

    char strText[64] = "unchanged";
    EXPECT_EQ(S_OK, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
    EXPECT_STREQ("at the end", strText);
    EXPECT_EQ(S_FALSE, ReadPngFileText(strPath.c_str(), "Comment", strText, sizeof(strText)));
    EXPECT_STREQ("", strText);

    // The text chunk has 12 + 17 + 10 = 39 bytes and IEND 12. Cutting 30 removes IEND and the last
    // 18 bytes of the text chunk, so the reader meets the keyword's chunk but not all of it.
    const std::vector<BYTE> cut(png.begin(), png.end() - 30);
    ASSERT_EQ(S_OK, Write(strPath, cut));
    EXPECT_EQ(INVALID_DATA, ReadPngFileText(strPath.c_str(), KEYWORD, strText, sizeof(strText)));
    EXPECT_STREQ("", strText);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              ReadPngFileText(scratch.Path("none.png").c_str(), KEYWORD, strText, sizeof(strText)));
}

} // namespace
