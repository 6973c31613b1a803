// The tests' own PNG reader (tests/support/png_reader), which judges the
// program's PNG files: inflate on streams zlib made (fixed and dynamic
// Huffman blocks) and on stored ones, every filter at every depth and colour
// type it takes, built here by hand, and the faults it must refuse rather
// than read past.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"

namespace
{

// zlib.compressobj(9, DEFLATED, 15, 9, Z_FIXED) of FIXED_TEXT: one block of
// fixed Huffman codes with matches in it.
const char FIXED_TEXT[] = "abcabcabcabcabcabc hello hello hello";
// The terminator of FIXED_TEXT is not in the stream, so the test compares with sizeof(FIXED_TEXT)
// - 1 bytes.
const BYTE FIXED_STREAM[] = {0x78, 0x01, 0x4B, 0x4C, 0x4A, 0x4E, 0x44, 0x45, 0x0A, 0x19, 0xA9,
                             0x39, 0x39, 0xF9, 0xC8, 0x24, 0x00, 0xF9, 0xF3, 0x0D, 0x81};

// zlib.compress(DynamicText(400), 9): one block of dynamic Huffman codes.
const BYTE DYNAMIC_STREAM[] = {0x78, 0xDA, 0xED, 0x8B, 0xC1, 0x0D, 0x80, 0x00, 0x10, 0x83, 0x66, 0x85,
                               0xB6, 0xFB, 0xAF, 0xE0, 0x39, 0x84, 0x3F, 0x13, 0x7E, 0x00, 0x6E, 0x6C,
                               0x42, 0x53, 0xA9, 0xD6, 0x32, 0xDA, 0x97, 0x11, 0x03, 0x67, 0xA3, 0x2B,
                               0xB9, 0x26, 0x3B, 0xC1, 0xBF, 0x7D, 0xB3, 0x3D, 0xE0, 0x5B, 0x9A, 0x4C};

std::vector<BYTE> DynamicText(int nLength)
{
    // DYNAMIC_STREAM holds the first 400 bytes of this sequence, so the formula and the stream
    // have to change together. It yields the letters a to e: i = 0 gives 'a', and i = 3 gives 9 %
    // 11 % 5 = 4, which is 'e'.
    std::vector<BYTE> text;
    for (int i = 0; i < nLength; i++)
    {
        text.push_back(static_cast<BYTE>('a' + ((i * i + i / 5) % 11) % 5));
    }
    return text;
}

void PutBigEndian(DWORD dwValue, std::vector<BYTE>* pBytes)
{
    // The shift count must be signed: an unsigned one would wrap after 0 and the loop would not
    // end. 0x12345678 goes out as 12 34 56 78.
    for (int nShift = 24; nShift >= 0; nShift -= 8)
    {
        pBytes->push_back(static_cast<BYTE>(dwValue >> nShift));
    }
}

// data as a zlib stream of stored blocks, 65535 bytes at most each.
std::vector<BYTE> StoredZlib(const std::vector<BYTE>& data)
{
    std::vector<BYTE> stream = {0x78, 0x01};
    size_t offset = 0;
    // The body runs before the test, so empty data still gets its one empty last block, without
    // which the stream would have no end. 150000 bytes become blocks of 65535, 65535 and 18930.
    do
    {
        const size_t piece = data.size() - offset < 65535 ? data.size() - offset : 65535;
        const bool bLast = offset + piece == data.size();
        // Bit 0 marks the last block and the two bits above it, both zero, say stored. The rest of
        // the byte is filler, as a stored block's length starts on a byte boundary.
        stream.push_back(bLast ? 1 : 0);
        stream.push_back(static_cast<BYTE>(piece));
        stream.push_back(static_cast<BYTE>(piece >> 8));
        // The length is followed by its complement, both with the low byte first: 3 bytes of data
        // give 03 00 FC FF. The Adler-32 at the end of the stream goes the other way, high byte
        // first.
        stream.push_back(static_cast<BYTE>(~piece));
        stream.push_back(static_cast<BYTE>(~piece >> 8));
        stream.insert(stream.end(), data.begin() + offset, data.begin() + offset + piece);
        offset += piece;
    } while (offset < data.size());
    PutBigEndian(Adler32(data.data(), data.size()), &stream);
    return stream;
}

TEST(Inflate, ReadsStoredFixedAndDynamicBlocks)
{
    std::vector<BYTE> large(150000);
    for (size_t i = 0; i < large.size(); i++)
    {
        large[i] = static_cast<BYTE>(i * 7 + i / 256);
    }
    const std::vector<BYTE> largeStream = StoredZlib(large);
    const struct
    {
        const char* name;
        std::vector<BYTE> stream;
        std::vector<BYTE> expected;
        // The index into the counts that InflateZlib fills: 0 stored, 1 fixed, 2 dynamic.
        int nBlockKind;
        int nBlocks;
    } cases[] = {
        {"stored, three blocks", largeStream, large, 0, 3},
        {"stored, empty", StoredZlib({}), {}, 0, 1},
        {"fixed", std::vector<BYTE>(FIXED_STREAM, FIXED_STREAM + sizeof(FIXED_STREAM)),
         std::vector<BYTE>(FIXED_TEXT, FIXED_TEXT + sizeof(FIXED_TEXT) - 1), 1, 1},
        {"dynamic", std::vector<BYTE>(DYNAMIC_STREAM, DYNAMIC_STREAM + sizeof(DYNAMIC_STREAM)),
         DynamicText(400), 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> output;
        int blocks[3] = {};
        std::string strError;
        ASSERT_TRUE(InflateZlib(c.stream.data(), c.stream.size(), 1 << 20, &output, blocks, &strError))
            << strError;
        EXPECT_EQ(c.expected, output);
        EXPECT_EQ(c.nBlocks, blocks[c.nBlockKind]);
        // Together with the line before, this shows that no block of another kind was counted.
        EXPECT_EQ(c.nBlocks, blocks[0] + blocks[1] + blocks[2]);
    }
}

TEST(Inflate, RefusesDamagedStreams)
{
    const std::vector<BYTE> dynamic(DYNAMIC_STREAM, DYNAMIC_STREAM + sizeof(DYNAMIC_STREAM));
    std::vector<BYTE> badAdler = dynamic;
    badAdler.back() ^= 1;
    std::vector<BYTE> badCheckBits = dynamic;
    // The two header bytes read as one number must be divisible by 31. 0x78DA is 31 * 998; with
    // the last bit changed a remainder of 1 is left.
    badCheckBits[1] ^= 1;
    // 0x78BB is divisible by 31, so the check bits are right and it is the dictionary flag that
    // has to be refused.
    std::vector<BYTE> dictionary = {0x78, 0xBB};
    std::vector<BYTE> badStoredLength = StoredZlib({1, 2, 3});
    // Byte 5 is the low byte of the complement, after two bytes of zlib header, the block's first
    // byte and two bytes of length. It turns from FC to FD.
    badStoredLength[5] ^= 1;
    // The 7 sets the last-block bit and both type bits, which makes type 3, reserved by the
    // format.
    std::vector<BYTE> reservedType = {0x78, 0x01, 0x07};
    std::vector<BYTE> trailing = dynamic;
    trailing.push_back(0);
    const struct
    {
        const char* name;
        std::vector<BYTE> stream;
        // The dynamic stream unpacks to 400 bytes, so a limit of 399 is passed by the very last
        // one.
        size_t maxOutput;
    } cases[] = {
        {"Adler-32 wrong", badAdler, 1 << 20},
        {"header check bits wrong", badCheckBits, 1 << 20},
        {"preset dictionary", dictionary, 1 << 20},
        {"stored length and complement disagree", badStoredLength, 1 << 20},
        {"block type 3", reservedType, 1 << 20},
        {"a byte after the Adler-32", trailing, 1 << 20},
        {"more output than allowed", dynamic, 399},
        {"empty", {}, 1 << 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> output;
        std::string strError;
        EXPECT_FALSE(InflateZlib(c.stream.data(), c.stream.size(), c.maxOutput, &output, NULL, &strError));
        EXPECT_FALSE(strError.empty());
    }
    // Every cut of a stream ends inside it.
    for (size_t size = 0; size < dynamic.size(); size++)
    {
        std::vector<BYTE> cut(dynamic.begin(), dynamic.begin() + size);
        std::vector<BYTE> output;
        std::string strError;
        EXPECT_FALSE(InflateZlib(cut.data(), cut.size(), 1 << 20, &output, NULL, &strError)) << size;
    }
}

// The sample of a test picture: every channel and row different, both bytes
// of a 16-bit sample different.
unsigned TestSample(UINT x, UINT y, int nChannel, int nBitDepth)
{
    // Sample (0, 0) of channel 0 is 3 at 8 bits and 3 * 0x0107 = 0x0315 at 16, so swapped bytes
    // would show. Sample (1, 0) is 40, or 0x2918.
    const unsigned uValue = x * 37 + y * 101 + static_cast<unsigned>(nChannel) * 59 + 3;
    return nBitDepth == 16 ? (uValue * 0x0107) & 0xFFFF : uValue & 0xFF;
}

// The neighbour of a + b - c nearest; a first, then b, on a tie.
int Paeth(int a, int b, int c)
{
    // Computed in int, since a + b - c can lie below 0 or above 255. The order on a tie is part of
    // the format: with a 6, b 12 and c 10, p is 8 and both a and c are 2 away, and a must win.
    // Another order would filter rows that a correct reader cannot restore.
    const int p = a + b - c;
    const int pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// A PNG file of the test picture, every row filtered with nFilter and the
// whole in stored blocks.
std::vector<BYTE> HandMadePng(UINT width, UINT height, int nColourType, int nBitDepth, int nFilter)
{
    // Takes colour types 0, 2, 4 and 6 with 8 or 16 bits; another type would be treated as four
    // channels. RGB with alpha at 16 bits has pixels of 4 * 16 / 8 = 8 bytes, and that is also how
    // far back the filters look for the left neighbour.
    const int nChannels = nColourType == 0 ? 1 : nColourType == 2 ? 3 : nColourType == 4 ? 2 : 4;
    const size_t pixelBytes = static_cast<size_t>(nChannels) * nBitDepth / 8;
    const size_t rowBytes = width * pixelBytes;
    std::vector<BYTE> rows(rowBytes * height);
    for (UINT y = 0; y < height; y++)
    {
        for (UINT x = 0; x < width; x++)
        {
            for (int c = 0; c < nChannels; c++)
            {
                const unsigned uSample = TestSample(x, y, c, nBitDepth);
                BYTE* pSample = &rows[y * rowBytes + x * pixelBytes + c * (nBitDepth / 8)];
                if (nBitDepth == 16)
                {
                    pSample[0] = static_cast<BYTE>(uSample >> 8);
                    pSample[1] = static_cast<BYTE>(uSample);
                }
                else
                {
                    pSample[0] = static_cast<BYTE>(uSample);
                }
            }
        }
    }
    std::vector<BYTE> filtered;
    for (UINT y = 0; y < height; y++)
    {
        filtered.push_back(static_cast<BYTE>(nFilter));
        for (size_t i = 0; i < rowBytes; i++)
        {
            // Predictions use the unfiltered rows, because a reader has already restored those
            // neighbours when it gets to this byte. Neighbours outside the picture count as 0.
            // "Left" is the same byte of the pixel before, not the byte before.
            const int nHere = rows[y * rowBytes + i];
            const int nLeft = i >= pixelBytes ? rows[y * rowBytes + i - pixelBytes] : 0;
            const int nUp = y > 0 ? rows[(y - 1) * rowBytes + i] : 0;
            const int nUpLeft = y > 0 && i >= pixelBytes ? rows[(y - 1) * rowBytes + i - pixelBytes] : 0;
            const int predictions[5] = {0, nLeft, nUp, (nLeft + nUp) >> 1, Paeth(nLeft, nUp, nUpLeft)};
            // The difference is kept modulo 256: 5 with prediction 10 is stored as 251, and the
            // reader's 251 + 10 = 261 comes back to 5.
            filtered.push_back(static_cast<BYTE>(nHere - predictions[nFilter]));
        }
    }
    std::vector<BYTE> header;
    PutBigEndian(width, &header);
    PutBigEndian(height, &header);
    // After width and height come bit depth, colour type, compression, filter method and
    // interlace. The test of refusals below counts on this order for its offsets.
    header.insert(header.end(), {static_cast<BYTE>(nBitDepth), static_cast<BYTE>(nColourType), 0, 0, 0});
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const std::vector<BYTE>& chunk :
         {MakePngChunk("IHDR", header), MakePngChunk("tEXt", {'k', 'e', 'y', 0, 'v', 'a', 'l'}),
          MakePngChunk("IDAT", StoredZlib(filtered)), MakePngChunk("IEND", {})})
    {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    return png;
}

TEST(PngReader, UndoesEveryFilterAtEveryDepthAndColourType)
{
    // With five filters each these make 40 files. The palette type 3 is missing because the reader
    // refuses it, as tested below.
    const struct
    {
        int nColourType;
        int nBitDepth;
    } kinds[] = {{0, 8}, {0, 16}, {2, 8}, {2, 16}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    for (const auto& kind : kinds)
    {
        for (int nFilter = 0; nFilter <= 4; nFilter++)
        {
            SCOPED_TRACE("colour type " + std::to_string(kind.nColourType) + ", " +
                         std::to_string(kind.nBitDepth) + " bits, filter " + std::to_string(nFilter));
            // Small, yet it has a first row and first column, where neighbours are missing, as
            // well as inner pixels that have all three.
            const UINT width = 5, height = 4;
            PngImage image;
            std::string strError;
            ASSERT_TRUE(ReadPng(HandMadePng(width, height, kind.nColourType, kind.nBitDepth, nFilter), &image,
                                &strError))
                << strError;
            EXPECT_EQ(width, image.width);
            EXPECT_EQ(height, image.height);
            EXPECT_EQ(kind.nBitDepth, image.bitDepth);
            EXPECT_EQ(kind.nColourType, image.colourType);
            // HandMadePng filters all rows alike, so the count for this filter must be the full
            // height.
            EXPECT_EQ(static_cast<int>(height), image.filterRows[nFilter]);
            const std::vector<std::string> chunkTypes = {"IHDR", "tEXt", "IDAT", "IEND"};
            EXPECT_EQ(chunkTypes, image.chunkTypes);
            ASSERT_EQ(1u, image.texts.size());
            EXPECT_EQ("key", image.texts[0].first);
            EXPECT_EQ("val", image.texts[0].second);
            for (UINT y = 0; y < height; y++)
            {
                for (UINT x = 0; x < width; x++)
                {
                    for (int c = 0; c < image.channels; c++)
                    {
                        ASSERT_EQ(TestSample(x, y, c, kind.nBitDepth), image.Sample(x, y, c))
                            << "x " << x << ", y " << y << ", channel " << c;
                    }
                }
            }
        }
    }
}

TEST(PngReader, RefusesWhatItDoesNotTakeAndDamagedFiles)
{
    const std::vector<BYTE> good = HandMadePng(3, 2, 2, 8, 4);
    // Signature 8, length and type 8, then 13 bytes of data put the header's CRC at 29. In the
    // data the colour type is byte 9, after two 4-byte sizes and the bit depth, and interlace is
    // byte 12.
    const size_t ihdrCrc = 8 + 8 + 13;
    const size_t colourType = 8 + 8 + 9;
    const size_t interlace = 8 + 8 + 12;
    std::vector<BYTE> badCrc = good;
    badCrc[ihdrCrc] ^= 1;
    // Header changes with their CRC set again, so that the header itself is
    // what the reader refuses.
    auto withHeaderByte = [&](size_t offset, BYTE value) {
        std::vector<BYTE> png = good;
        png[offset] = value;
        // A chunk's CRC covers type and data but not the length: 4 + 13 = 17 bytes from offset 12.
        // With the old CRC left in place the reader could refuse the file for that and the case
        // would prove nothing about the header.
        const DWORD dwCrc = PngCrc32(&png[12], 17);
        for (int i = 0; i < 4; i++)
        {
            png[ihdrCrc + i] = static_cast<BYTE>(dwCrc >> (24 - 8 * i));
        }
        return png;
    };
    std::vector<BYTE> trailing = good;
    trailing.push_back(0);
    std::vector<BYTE> noEnd(good.begin(), good.end() - 12);
    std::vector<BYTE> unknownCritical(good.begin(), good.end() - 12);
    // A capital first letter marks a chunk as critical, so a reader that does not know it may not
    // skip it. It goes in ahead of IEND, which keeps the rest of the file in order.
    const std::vector<BYTE> critical = MakePngChunk("ABCD", {1});
    unknownCritical.insert(unknownCritical.end(), critical.begin(), critical.end());
    unknownCritical.insert(unknownCritical.end(), good.end() - 12, good.end());
    std::vector<BYTE> hugeLength = good;
    // Offset 33 is the high byte of the tEXt chunk's length, which goes from 7 to 0xFF000007.
    hugeLength[33] = 0xFF;
    const struct
    {
        const char* name;
        std::vector<BYTE> png;
    } cases[] = {
        {"IHDR's CRC wrong", badCrc},
        {"palette colour type", withHeaderByte(colourType, 3)},
        {"interlaced", withHeaderByte(interlace, 1)},
        {"a byte after IEND", trailing},
        {"no IEND", noEnd},
        {"an unknown critical chunk", unknownCritical},
        {"a chunk length past the end", hugeLength},
        {"no signature", std::vector<BYTE>(good.begin() + 1, good.end())},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngImage image;
        std::string strError;
        EXPECT_FALSE(ReadPng(c.png, &image, &strError));
        EXPECT_FALSE(strError.empty());
    }
    // Each shorter length must fail, even one that keeps all the pixels and lacks just the last
    // byte of IEND.
    for (size_t size = 0; size < good.size(); size++)
    {
        PngImage image;
        std::string strError;
        EXPECT_FALSE(ReadPng(good.data(), size, &image, &strError)) << size;
    }
}

} // namespace
