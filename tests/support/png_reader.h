// A PNG reader of the tests' own, written apart from the program's writer so
// that a file is judged by what another program would find in it: the
// chunks with their CRCs, the header, the zlib stream with its Adler-32, the
// whole of inflate (stored, fixed and dynamic Huffman blocks), the five
// filters, grey, grey with alpha, RGB and RGBA at 8 and 16 bits. Anything it
// does not take (palettes, other depths, interlacing, an unknown critical
// chunk) is refused with a reason rather than guessed at.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <string>
#include <utility>
#include <vector>

struct PngImage
{
    UINT width = 0;
    UINT height = 0;
    int bitDepth = 0;
    int colourType = 0; // 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
    int channels = 0;
    std::vector<std::string> chunkTypes;                    // in the file's order
    std::vector<std::pair<std::string, std::string>> texts; // keyword and text of each tEXt chunk
    int filterRows[5] = {};                                 // rows that used None, Sub, Up, Average, Paeth
    int deflateBlocks[3] = {};                              // stored, fixed and dynamic Huffman blocks
    std::vector<unsigned> samples;                          // channels a pixel, the top row first

    unsigned Sample(UINT x, UINT y, int channel) const
    {
        return samples[(static_cast<size_t>(y) * width + x) * channels + channel];
    }
};

// Reads a whole PNG file's bytes; false with the reason in *pError.
bool ReadPng(const BYTE* pBytes, size_t size, PngImage* pImage, std::string* pError);
bool ReadPng(const std::vector<BYTE>& bytes, PngImage* pImage, std::string* pError);

// A zlib stream (RFC 1950) inflated (RFC 1951) into *pOutput, at most
// maxOutput bytes; pBlocks, when given, counts the blocks of each kind.
bool InflateZlib(const BYTE* pBytes, size_t size, size_t maxOutput, std::vector<BYTE>* pOutput, int* pBlocks,
                 std::string* pError);

// PNG's CRC-32 and zlib's Adler-32, for tests that build files by hand.
DWORD PngCrc32(const BYTE* pBytes, size_t size);
DWORD Adler32(const BYTE* pBytes, size_t size);

// A chunk as it stands in a file: length, type, data and CRC.
std::vector<BYTE> MakePngChunk(const char* strType, const std::vector<BYTE>& data);
