// Pictures as PNG files, encoded by the platform's own imaging component
// (WIC), with one line of text beside the pixels in a tEXt chunk that image
// viewers and editors show; a file of them is written as safe_files.h
// writes every file. Knows nothing of what the picture shows.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <vector>

#include "files/safe_files.h"
#include "picture/image.h"

enum PngPixels
{
    PNG_RGB8,   // three bytes a pixel: red, green, blue
    PNG_GREY16, // one 16-bit value a pixel, in the processor's own byte order
    PNG_BGRX8,  // four bytes a pixel: blue, green, red and one not written (a D3DCOLOR's)
};

// width x height pixels, the top row first, each row rowBytes after the one
// before (at least width times the pixel's size; more leaves a gap that is
// not read). The rows stay the caller's.
struct PngPicture
{
    UINT width;
    UINT height;
    PngPixels pixels;
    const BYTE* pRows;
    size_t rowBytes;
};

// A keyword of 1 to 79 Latin-1 characters, printable, without a leading,
// trailing or doubled space; the text any Latin-1 characters but NUL.
const size_t PNG_KEYWORD_MAX = 79;

// Enough for any sentence of the writes below, path included.
const size_t PNG_ERROR_SIZE = SAFE_WRITE_ERROR_SIZE;

// Bytes a pixel of the kind takes in PngPicture's rows.
size_t PngPixelBytes(PngPixels pixels);

// The picture of an image whose pixels a PNG file holds (colours, RGB and
// heights), its rows as they are: false, and *pPicture untouched, for an
// empty image or one of sums or texels.
bool PngPictureOfImage(const CImage& image, PngPicture* pPicture);

// The PNG file's bytes in *pPng: the pixels as WIC encodes them and, when
// strKeyword is not NULL, one tEXt chunk with strKeyword and strText right
// after the header, where a reader finds it before any pixel data.
// E_INVALIDARG for a picture or a text a PNG cannot hold.
HRESULT EncodePng(const PngPicture& picture, const char* strKeyword, const char* strText,
                  std::vector<BYTE>* pPng);

// EncodePng and WriteFileSafely together; strError as for WriteFileSafely.
HRESULT WritePngFile(const char* strPath, const PngPicture& picture, const char* strKeyword,
                     const char* strText, char* strError, size_t errorSize);

// EncodePng and StageFile together.
HRESULT StagePngFile(const char* strPath, const PngPicture& picture, const char* strKeyword,
                     const char* strText, StagedFile* pStaged, char* strError, size_t errorSize);

// The text of the first tEXt chunk named strKeyword in a PNG file's bytes,
// NUL-terminated in strText: S_OK when found, S_FALSE (and "") when the file
// has none. The chunks up to it are checked (signature, lengths, CRC) and
// nothing beyond size is read: a file that is not a PNG, is cut short or
// damaged gives HRESULT_FROM_WIN32(ERROR_INVALID_DATA), a text that does not
// fit in textSize HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER); strText is
// "" on every failure.
HRESULT ReadPngText(const BYTE* pPng, size_t size, const char* strKeyword, char* strText, size_t textSize);

// ReadPngText on a file, read a piece at a time: a file on a disk of at most
// sizeLimit bytes, refused unread otherwise by disk_files.h's OpenDiskFile,
// whose sentence goes to strReason (may be NULL); a file that cannot be
// opened gives the system's code, and strReason "". The text is found near
// the front, so the limit may be generous: the default is well above the
// largest picture the program writes (a 4096 x 4096 colour map, 48 MB of
// pixels before any compression).
const ULONGLONG PNG_FILE_READ_LIMIT = 64 * 1024 * 1024;
HRESULT ReadPngFileText(const char* strPath, const char* strKeyword, char* strText, size_t textSize,
                        ULONGLONG sizeLimit = PNG_FILE_READ_LIMIT, char* strReason = NULL,
                        size_t reasonSize = 0);
