// PNG files through WIC, the text chunk added by hand and read back.
#include "files/png_file.h"

#include <windows.h>

#include <ctype.h>
#include <new>
#include <objbase.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wincodec.h>

#include "files/disk_files.h"

namespace
{

const BYTE PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t PNG_SIGNATURE_SIZE = sizeof(PNG_SIGNATURE);
// Length and type before a chunk's data, its CRC after.
const size_t CHUNK_HEAD_SIZE = 8;
const size_t CHUNK_CRC_SIZE = 4;
const DWORD IHDR_DATA_SIZE = 13;
// A PNG chunk's length is at most 2^31 - 1.
const DWORD CHUNK_LENGTH_MAX = 0x7FFFFFFF;

const HRESULT HR_INVALID_DATA = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT HR_TEXT_TOO_LONG = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

// The encoder gets the rows a band at a time, so a large picture needs no
// second copy of itself.
const size_t BAND_BYTES = 1 << 20;
// Pieces of a file that are read at once.
const size_t READ_PIECE_BYTES = 1 << 16;

// The CRC-32 of PNG (and zlib): polynomial 0xEDB88320, reflected.
struct CrcTable
{
    DWORD entries[256];
    CrcTable()
    {
        for (DWORD n = 0; n < 256; n++)
        {
            DWORD c = n;
            for (int k = 0; k < 8; k++)
            {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
    }
};

// Begins with 0xFFFFFFFF; the CRC is the last value with every bit flipped.
DWORD UpdateCrc(DWORD dwCrc, const BYTE* pBytes, size_t size)
{
    static const CrcTable table;
    for (size_t i = 0; i < size; i++)
    {
        dwCrc = table.entries[(dwCrc ^ pBytes[i]) & 0xFF] ^ (dwCrc >> 8);
    }
    return dwCrc;
}

DWORD ReadBigEndian(const BYTE* pBytes)
{
    return (static_cast<DWORD>(pBytes[0]) << 24) | (static_cast<DWORD>(pBytes[1]) << 16) |
           (static_cast<DWORD>(pBytes[2]) << 8) | pBytes[3];
}

void WriteBigEndian(DWORD dwValue, BYTE* pBytes)
{
    pBytes[0] = static_cast<BYTE>(dwValue >> 24);
    pBytes[1] = static_cast<BYTE>(dwValue >> 16);
    pBytes[2] = static_cast<BYTE>(dwValue >> 8);
    pBytes[3] = static_cast<BYTE>(dwValue);
}

bool IsLatin1Printable(BYTE c)
{
    return (c >= 32 && c <= 126) || c >= 161;
}

bool IsValidKeyword(const char* strKeyword)
{
    const size_t length = strlen(strKeyword);
    if (length == 0 || length > PNG_KEYWORD_MAX || strKeyword[0] == ' ' || strKeyword[length - 1] == ' ')
    {
        return false;
    }
    for (size_t i = 0; i < length; i++)
    {
        if (!IsLatin1Printable(static_cast<BYTE>(strKeyword[i])) ||
            (strKeyword[i] == ' ' && strKeyword[i + 1] == ' '))
        {
            return false;
        }
    }
    return true;
}

bool IsValidPicture(const PngPicture& picture)
{
    const size_t pixelBytes = PngPixelBytes(picture.pixels);
    // WIC takes a row's bytes as a UINT; PNG's sides are at most 2^31 - 1.
    return pixelBytes != 0 && picture.pRows != NULL && picture.width > 0 && picture.height > 0 &&
           picture.width <= CHUNK_LENGTH_MAX / pixelBytes && picture.height <= CHUNK_LENGTH_MAX &&
           picture.rowBytes >= picture.width * pixelBytes;
}

// COM on this thread for as long as the object lives. A thread already in
// another apartment keeps it (RPC_E_CHANGED_MODE): WIC works in either, and
// only a successful call, S_FALSE included, is balanced.
class CComApartment
{
public:
    CComApartment()
    {
        const HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        bBalance = SUCCEEDED(hr);
        hrResult = hr == RPC_E_CHANGED_MODE ? S_OK : hr;
    }
    ~CComApartment()
    {
        if (bBalance)
        {
            CoUninitialize();
        }
    }
    HRESULT Result() const { return SUCCEEDED(hrResult) ? S_OK : hrResult; }

private:
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

    bool bBalance;
    HRESULT hrResult;
};

// A COM object released when its holder goes, also on the way out of an
// allocation that failed.
template <class T> struct Held
{
    T* p = NULL;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p)
        {
            p->Release();
        }
    }
};

// What the rows need before the encoder takes them.
enum RowChange
{
    ROWS_AS_THEY_ARE,
    ROWS_RED_BLUE_SWAPPED, // the encoder takes BGR
    ROWS_BYTES_SWAPPED,    // the encoder takes 16-bit samples most significant byte first
    ROWS_BGRX_TO_RGB,      // the encoder takes no 32-bit colours, only RGB
    ROWS_BGRX_TO_BGR,      // or only BGR
};

// The frame formats a kind of pixels can go in, the best first, and what
// its rows need for each.
struct FrameFormat
{
    PngPixels pixels;
    const GUID* pFormat;
    RowChange change;
};
const FrameFormat FRAME_FORMATS[] = {
    {PNG_RGB8, &GUID_WICPixelFormat24bppRGB, ROWS_AS_THEY_ARE},
    {PNG_RGB8, &GUID_WICPixelFormat24bppBGR, ROWS_RED_BLUE_SWAPPED},
    {PNG_BGRX8, &GUID_WICPixelFormat32bppBGR, ROWS_AS_THEY_ARE},
    {PNG_BGRX8, &GUID_WICPixelFormat24bppRGB, ROWS_BGRX_TO_RGB},
    {PNG_BGRX8, &GUID_WICPixelFormat24bppBGR, ROWS_BGRX_TO_BGR},
    {PNG_GREY16, &GUID_WICPixelFormat16bppGray, ROWS_AS_THEY_ARE},
};

size_t ChangedPixelBytes(PngPixels pixels, RowChange change)
{
    return change == ROWS_BGRX_TO_RGB || change == ROWS_BGRX_TO_BGR ? 3 : PngPixelBytes(pixels);
}

// One row of width pixels of pixelBytes each into pTarget, changed.
void ChangeRow(const BYTE* pSource, UINT width, size_t pixelBytes, RowChange change, BYTE* pTarget)
{
    for (UINT x = 0; x < width; x++, pSource += pixelBytes)
    {
        switch (change)
        {
        case ROWS_AS_THEY_ARE:
            memcpy(pTarget, pSource, pixelBytes);
            pTarget += pixelBytes;
            break;
        case ROWS_RED_BLUE_SWAPPED:
        case ROWS_BGRX_TO_RGB:
            *pTarget++ = pSource[2];
            *pTarget++ = pSource[1];
            *pTarget++ = pSource[0];
            break;
        case ROWS_BYTES_SWAPPED:
            *pTarget++ = pSource[1];
            *pTarget++ = pSource[0];
            break;
        case ROWS_BGRX_TO_BGR:
            *pTarget++ = pSource[0];
            *pTarget++ = pSource[1];
            *pTarget++ = pSource[2];
            break;
        }
    }
}

// Hands the rows to the frame in bands: straight from the picture where
// the encoder takes them as they are and packed, else each band copied into
// a packed buffer and changed as the encoder needs.
HRESULT WriteRows(IWICBitmapFrameEncode* pFrame, const PngPicture& picture, RowChange change)
{
    const size_t pixelBytes = PngPixelBytes(picture.pixels);
    const size_t packedRowBytes = picture.width * ChangedPixelBytes(picture.pixels, change);
    const bool bDirect = change == ROWS_AS_THEY_ARE && picture.rowBytes == packedRowBytes;
    size_t bandRows = BAND_BYTES / packedRowBytes;
    if (bandRows == 0)
    {
        bandRows = 1;
    }
    if (bandRows > picture.height)
    {
        bandRows = picture.height;
    }
    std::vector<BYTE> band(bDirect ? 0 : bandRows * packedRowBytes);
    for (UINT uRow = 0; uRow < picture.height;)
    {
        const UINT uRows =
            static_cast<UINT>(bandRows < picture.height - uRow ? bandRows : picture.height - uRow);
        const BYTE* pFirst = picture.pRows + static_cast<size_t>(uRow) * picture.rowBytes;
        if (!bDirect)
        {
            for (UINT i = 0; i < uRows; i++)
            {
                ChangeRow(pFirst + i * picture.rowBytes, picture.width, pixelBytes, change,
                          &band[i * packedRowBytes]);
            }
            pFirst = &band[0];
        }
        const HRESULT hr =
            pFrame->WritePixels(uRows, static_cast<UINT>(packedRowBytes),
                                static_cast<UINT>(uRows * packedRowBytes), const_cast<BYTE*>(pFirst));
        if (FAILED(hr))
        {
            return hr;
        }
        uRow += uRows;
    }
    return S_OK;
}

// Sets the frame's pixel format to the first of FRAME_FORMATS for the
// picture's pixels that the encoder takes exactly, and says what the rows
// need for it.
HRESULT SetFramePixels(IWICBitmapFrameEncode* pFrame, PngPixels pixels, RowChange* pChange)
{
    *pChange = ROWS_AS_THEY_ARE;
    for (const FrameFormat& format : FRAME_FORMATS)
    {
        if (format.pixels != pixels)
        {
            continue;
        }
        WICPixelFormatGUID given = *format.pFormat;
        const HRESULT hr = pFrame->SetPixelFormat(&given);
        if (FAILED(hr) || IsEqualGUID(given, *format.pFormat))
        {
            *pChange = format.change;
            return hr;
        }
    }
    return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
}

// The picture as WIC encodes it; bGreyBigEndian for an encoder that takes
// 16-bit samples in the file's byte order rather than the processor's.
HRESULT EncodeWithWic(IWICImagingFactory* pFactory, const PngPicture& picture, bool bGreyBigEndian,
                      std::vector<BYTE>* pPng)
{
    Held<IStream> stream;
    Held<IWICBitmapEncoder> encoder;
    Held<IWICBitmapFrameEncode> frame;
    Held<IPropertyBag2> options;
    HRESULT hr = CreateStreamOnHGlobal(NULL, TRUE, &stream.p);
    if (SUCCEEDED(hr))
    {
        hr = pFactory->CreateEncoder(GUID_ContainerFormatPng, NULL, &encoder.p);
    }
    if (SUCCEEDED(hr))
    {
        hr = encoder.p->Initialize(stream.p, WICBitmapEncoderNoCache);
    }
    if (SUCCEEDED(hr))
    {
        hr = encoder.p->CreateNewFrame(&frame.p, &options.p);
    }
    if (SUCCEEDED(hr))
    {
        hr = frame.p->Initialize(options.p);
    }
    if (SUCCEEDED(hr))
    {
        hr = frame.p->SetSize(picture.width, picture.height);
    }
    // The encoder answers with the nearest format it writes, which need not
    // be the nearest without alpha (Wine's answers 24-bit RGB with 32-bit
    // BGRA); the Windows PNG encoder takes 24-bit pixels blue first.
    RowChange change = ROWS_AS_THEY_ARE;
    if (SUCCEEDED(hr))
    {
        hr = SetFramePixels(frame.p, picture.pixels, &change);
    }
    if (SUCCEEDED(hr))
    {
        if (picture.pixels == PNG_GREY16 && bGreyBigEndian)
        {
            change = ROWS_BYTES_SWAPPED;
        }
        hr = WriteRows(frame.p, picture, change);
    }
    if (SUCCEEDED(hr))
    {
        hr = frame.p->Commit();
    }
    if (SUCCEEDED(hr))
    {
        hr = encoder.p->Commit();
    }
    STATSTG status = {};
    if (SUCCEEDED(hr))
    {
        hr = stream.p->Stat(&status, STATFLAG_NONAME);
    }
    if (SUCCEEDED(hr) && status.cbSize.QuadPart > CHUNK_LENGTH_MAX)
    {
        hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr))
    {
        const LARGE_INTEGER start = {};
        hr = stream.p->Seek(start, STREAM_SEEK_SET, NULL);
    }
    if (SUCCEEDED(hr))
    {
        const ULONG cbSize = static_cast<ULONG>(status.cbSize.QuadPart);
        pPng->resize(cbSize);
        ULONG cbRead = 0;
        hr = cbSize > 0 ? stream.p->Read(&(*pPng)[0], cbSize, &cbRead) : E_FAIL;
        if (SUCCEEDED(hr) && cbRead != cbSize)
        {
            hr = E_FAIL;
        }
    }
    return hr;
}

// WIC's 16-bit grey is in the processor's byte order, and its PNG decoder
// hands samples back so. Wine's PNG encoder (8.0) takes them in the file's
// order instead and so writes them byte-swapped. One grey pixel encoded and
// decoded again tells which encoder this is: it comes back swapped only from
// an encoder that does not swap. Asked once a process.
bool EncoderTakesGreyBigEndian(IWICImagingFactory* pFactory)
{
    static LONG order = 0; // 0 not yet known, 1 the processor's, 2 most significant byte first
    const LONG known = InterlockedCompareExchange(&order, 0, 0);
    if (known != 0)
    {
        return known == 2;
    }
    const uint16_t PROBE_SAMPLE = 0x1234;
    const PngPicture probe = {1, 1, PNG_GREY16, reinterpret_cast<const BYTE*>(&PROBE_SAMPLE),
                              sizeof(PROBE_SAMPLE)};
    std::vector<BYTE> png;
    Held<IWICStream> stream;
    Held<IWICBitmapDecoder> decoder;
    Held<IWICBitmapFrameDecode> frame;
    HRESULT hr = EncodeWithWic(pFactory, probe, false, &png);
    if (SUCCEEDED(hr))
    {
        hr = pFactory->CreateStream(&stream.p);
    }
    if (SUCCEEDED(hr))
    {
        hr = stream.p->InitializeFromMemory(&png[0], static_cast<DWORD>(png.size()));
    }
    if (SUCCEEDED(hr))
    {
        hr = pFactory->CreateDecoderFromStream(stream.p, NULL, WICDecodeMetadataCacheOnDemand, &decoder.p);
    }
    if (SUCCEEDED(hr))
    {
        hr = decoder.p->GetFrame(0, &frame.p);
    }
    WICPixelFormatGUID format = GUID_WICPixelFormatUndefined;
    if (SUCCEEDED(hr))
    {
        hr = frame.p->GetPixelFormat(&format);
    }
    uint16_t decoded = PROBE_SAMPLE;
    if (SUCCEEDED(hr) && IsEqualGUID(format, GUID_WICPixelFormat16bppGray))
    {
        hr = frame.p->CopyPixels(NULL, sizeof(decoded), sizeof(decoded), reinterpret_cast<BYTE*>(&decoded));
    }
    // Without an answer the platform's own rule holds.
    const bool bBigEndian = SUCCEEDED(hr) && decoded == 0x3412;
    InterlockedExchange(&order, bBigEndian ? 2 : 1);
    return bBigEndian;
}

// The tEXt chunk goes right after IHDR, which every PNG has first.
HRESULT InsertTextChunk(const char* strKeyword, const char* strText, std::vector<BYTE>* pPng)
{
    const size_t ihdrEnd = PNG_SIGNATURE_SIZE + CHUNK_HEAD_SIZE + IHDR_DATA_SIZE + CHUNK_CRC_SIZE;
    const std::vector<BYTE>& png = *pPng;
    if (png.size() < ihdrEnd || memcmp(&png[0], PNG_SIGNATURE, PNG_SIGNATURE_SIZE) != 0 ||
        ReadBigEndian(&png[PNG_SIGNATURE_SIZE]) != IHDR_DATA_SIZE ||
        memcmp(&png[PNG_SIGNATURE_SIZE + 4], "IHDR", 4) != 0)
    {
        return E_UNEXPECTED;
    }
    const size_t keywordLength = strlen(strKeyword);
    const size_t textLength = strlen(strText);
    const size_t dataLength = keywordLength + 1 + textLength;
    std::vector<BYTE> chunk(CHUNK_HEAD_SIZE + dataLength + CHUNK_CRC_SIZE);
    WriteBigEndian(static_cast<DWORD>(dataLength), &chunk[0]);
    memcpy(&chunk[4], "tEXt", 4);
    memcpy(&chunk[CHUNK_HEAD_SIZE], strKeyword, keywordLength + 1);
    memcpy(&chunk[CHUNK_HEAD_SIZE + keywordLength + 1], strText, textLength);
    const DWORD dwCrc = ~UpdateCrc(0xFFFFFFFFu, &chunk[4], 4 + dataLength);
    WriteBigEndian(dwCrc, &chunk[CHUNK_HEAD_SIZE + dataLength]);
    pPng->insert(pPng->begin() + static_cast<ptrdiff_t>(ihdrEnd), chunk.begin(), chunk.end());
    return S_OK;
}

// Where the chunk walk takes its bytes from: exactly size bytes, or false.
class CPngSource
{
public:
    virtual bool Read(BYTE* pBytes, size_t size) = 0;

protected:
    ~CPngSource() {}
};

class CMemorySource final : public CPngSource
{
public:
    CMemorySource(const BYTE* pData, size_t dataSize) : pData(pData), dataSize(dataSize), offset(0) {}
    bool Read(BYTE* pBytes, size_t size) override
    {
        if (pData == NULL || size > dataSize - offset)
        {
            return false;
        }
        memcpy(pBytes, pData + offset, size);
        offset += size;
        return true;
    }

private:
    const BYTE* pData;
    size_t dataSize;
    size_t offset;
};

class CFileSource final : public CPngSource
{
public:
    explicit CFileSource(HANDLE hFile) : hFile(hFile), filled(0), used(0) {}
    bool Read(BYTE* pBytes, size_t size) override
    {
        while (size > 0)
        {
            if (used == filled)
            {
                DWORD dwRead = 0;
                if (!ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) || dwRead == 0)
                {
                    return false;
                }
                filled = dwRead;
                used = 0;
            }
            const size_t piece = size < filled - used ? size : filled - used;
            memcpy(pBytes, buffer + used, piece);
            used += piece;
            pBytes += piece;
            size -= piece;
        }
        return true;
    }

private:
    HANDLE hFile;
    BYTE buffer[READ_PIECE_BYTES];
    size_t filled;
    size_t used;
};

// Reads size bytes into pTarget (or, when it is NULL, past them), adding
// them to *pCrc.
bool ReadIntoCrc(CPngSource& source, BYTE* pTarget, size_t size, DWORD* pCrc)
{
    BYTE scratch[4096];
    while (size > 0)
    {
        const size_t piece = size < sizeof(scratch) ? size : sizeof(scratch);
        BYTE* pPiece = pTarget != NULL ? pTarget : scratch;
        if (!source.Read(pPiece, piece))
        {
            return false;
        }
        *pCrc = UpdateCrc(*pCrc, pPiece, piece);
        if (pTarget != NULL)
        {
            pTarget += piece;
        }
        size -= piece;
    }
    return true;
}

bool IsChunkTypeLetter(BYTE c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

HRESULT FindText(CPngSource& source, const char* strKeyword, char* strText, size_t textSize)
{
    BYTE signature[PNG_SIGNATURE_SIZE];
    if (!source.Read(signature, sizeof(signature)) ||
        memcmp(signature, PNG_SIGNATURE, sizeof(signature)) != 0)
    {
        return HR_INVALID_DATA;
    }
    const size_t keywordLength = strlen(strKeyword);
    for (bool bFirst = true;; bFirst = false)
    {
        BYTE head[CHUNK_HEAD_SIZE];
        if (!source.Read(head, sizeof(head)))
        {
            return HR_INVALID_DATA;
        }
        const DWORD dwLength = ReadBigEndian(head);
        const BYTE* pType = head + 4;
        if (dwLength > CHUNK_LENGTH_MAX || !IsChunkTypeLetter(pType[0]) || !IsChunkTypeLetter(pType[1]) ||
            !IsChunkTypeLetter(pType[2]) || !IsChunkTypeLetter(pType[3]) ||
            (bFirst && (memcmp(pType, "IHDR", 4) != 0 || dwLength != IHDR_DATA_SIZE)))
        {
            return HR_INVALID_DATA;
        }
        DWORD dwCrc = UpdateCrc(0xFFFFFFFFu, pType, 4);
        bool bFound = false;
        bool bTooLong = false;
        if (memcmp(pType, "tEXt", 4) == 0)
        {
            // The keyword and its NUL, then the text up to the chunk's end.
            BYTE keyword[PNG_KEYWORD_MAX + 1];
            size_t length = 0;
            for (;; length++)
            {
                if (length == dwLength || length == sizeof(keyword) ||
                    !ReadIntoCrc(source, &keyword[length], 1, &dwCrc))
                {
                    return HR_INVALID_DATA;
                }
                if (keyword[length] == 0)
                {
                    break;
                }
            }
            const size_t textLength = dwLength - length - 1;
            bFound = length == keywordLength && memcmp(keyword, strKeyword, length) == 0;
            bTooLong = bFound && textLength >= textSize;
            BYTE* pTarget = bFound && !bTooLong ? reinterpret_cast<BYTE*>(strText) : NULL;
            if (!ReadIntoCrc(source, pTarget, textLength, &dwCrc))
            {
                return HR_INVALID_DATA;
            }
            if (pTarget != NULL)
            {
                pTarget[textLength] = 0;
                // A NUL inside would cut the text short unseen.
                if (strlen(strText) != textLength)
                {
                    return HR_INVALID_DATA;
                }
            }
        }
        else if (!ReadIntoCrc(source, NULL, dwLength, &dwCrc))
        {
            return HR_INVALID_DATA;
        }
        BYTE crc[CHUNK_CRC_SIZE];
        if (!source.Read(crc, sizeof(crc)) || ReadBigEndian(crc) != ~dwCrc)
        {
            return HR_INVALID_DATA;
        }
        if (bFound)
        {
            if (bTooLong)
            {
                return HR_TEXT_TOO_LONG;
            }
            return S_OK;
        }
        if (memcmp(pType, "IEND", 4) == 0)
        {
            return S_FALSE;
        }
    }
}

// A walk that stopped half-way may have copied part of a text.
HRESULT TextOrNothing(HRESULT hr, char* strText)
{
    if (hr != S_OK)
    {
        strText[0] = '\0';
    }
    return hr;
}

// The arguments both readers check before they read.
HRESULT CheckTextArguments(const char* strKeyword, char* strText, size_t textSize)
{
    if (strText == NULL || textSize == 0)
    {
        return E_INVALIDARG;
    }
    strText[0] = '\0';
    return strKeyword != NULL && IsValidKeyword(strKeyword) ? S_OK : E_INVALIDARG;
}

void ClearError(char* strError, size_t errorSize)
{
    if (strError != NULL && errorSize > 0)
    {
        strError[0] = '\0';
    }
}

} // namespace

size_t PngPixelBytes(PngPixels pixels)
{
    switch (pixels)
    {
    case PNG_RGB8:
        return 3;
    case PNG_BGRX8:
        return 4;
    case PNG_GREY16:
        return 2;
    }
    return 0;
}

bool PngPictureOfImage(const CImage& image, PngPicture* pPicture)
{
    const struct
    {
        ImagePixels image;
        PngPixels png;
    } KINDS[] = {{IMAGE_BGRA8, PNG_BGRX8}, {IMAGE_RGB8, PNG_RGB8}, {IMAGE_GREY16, PNG_GREY16}};
    for (const auto& kind : KINDS)
    {
        if (kind.image == image.Pixels() && !image.Empty())
        {
            *pPicture = {static_cast<UINT>(image.Width()), static_cast<UINT>(image.Height()), kind.png,
                         image.Bytes(), image.Stride()};
            return true;
        }
    }
    return false;
}

HRESULT EncodePng(const PngPicture& picture, const char* strKeyword, const char* strText,
                  std::vector<BYTE>* pPng)
{
    if (pPng == NULL)
    {
        return E_POINTER;
    }
    pPng->clear();
    if (!IsValidPicture(picture) ||
        (strKeyword != NULL && (!IsValidKeyword(strKeyword) || strText == NULL ||
                                strlen(strText) > CHUNK_LENGTH_MAX - PNG_KEYWORD_MAX - 1)))
    {
        return E_INVALIDARG;
    }
    const CComApartment apartment;
    HRESULT hr = apartment.Result();
    try
    {
        Held<IWICImagingFactory> factory;
        if (SUCCEEDED(hr))
        {
            hr = CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory.p));
        }
        if (SUCCEEDED(hr))
        {
            const bool bGreyBigEndian = picture.pixels == PNG_GREY16 && EncoderTakesGreyBigEndian(factory.p);
            hr = EncodeWithWic(factory.p, picture, bGreyBigEndian, pPng);
        }
        if (SUCCEEDED(hr) && strKeyword != NULL)
        {
            hr = InsertTextChunk(strKeyword, strText, pPng);
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr))
    {
        std::vector<BYTE>().swap(*pPng);
    }
    return hr;
}

HRESULT StagePngFile(const char* strPath, const PngPicture& picture, const char* strKeyword,
                     const char* strText, StagedFile* pStaged, char* strError, size_t errorSize)
{
    ClearError(strError, errorSize);
    if (pStaged == NULL)
    {
        return E_POINTER;
    }
    *pStaged = StagedFile();
    std::vector<BYTE> png;
    const HRESULT hr = EncodePng(picture, strKeyword, strText, &png);
    if (FAILED(hr))
    {
        char strReason[128];
        if (hr == E_INVALIDARG)
        {
            snprintf(strReason, sizeof(strReason), "the picture or its text cannot go into a PNG file");
        }
        else if (hr == E_OUTOFMEMORY)
        {
            snprintf(strReason, sizeof(strReason), "there is not enough memory");
        }
        else
        {
            snprintf(strReason, sizeof(strReason), "the PNG encoder failed (error 0x%08lX)",
                     static_cast<unsigned long>(hr));
        }
        FormatWriteError(strPath != NULL ? strPath : "the file", strReason, strError, errorSize);
        return hr;
    }
    return StageFile(strPath, png.data(), png.size(), pStaged, strError, errorSize);
}

HRESULT WritePngFile(const char* strPath, const PngPicture& picture, const char* strKeyword,
                     const char* strText, char* strError, size_t errorSize)
{
    StagedFile staged;
    const HRESULT hr = StagePngFile(strPath, picture, strKeyword, strText, &staged, strError, errorSize);
    return FAILED(hr) ? hr : CommitStagedFiles(&staged, 1, NULL, strError, errorSize);
}

HRESULT ReadPngText(const BYTE* pPng, size_t size, const char* strKeyword, char* strText, size_t textSize)
{
    const HRESULT hr = CheckTextArguments(strKeyword, strText, textSize);
    if (FAILED(hr))
    {
        return hr;
    }
    CMemorySource source(pPng, pPng != NULL ? size : 0);
    return TextOrNothing(FindText(source, strKeyword, strText, textSize), strText);
}

HRESULT ReadPngFileText(const char* strPath, const char* strKeyword, char* strText, size_t textSize,
                        ULONGLONG sizeLimit, char* strReason, size_t reasonSize)
{
    if (reasonSize > 0)
    {
        strReason[0] = '\0';
    }
    HRESULT hr = CheckTextArguments(strKeyword, strText, textSize);
    if (FAILED(hr))
    {
        return hr;
    }
    if (strPath == NULL)
    {
        return E_INVALIDARG;
    }
    HANDLE hFile = INVALID_HANDLE_VALUE;
    hr = OpenDiskFile(strPath, sizeLimit, &hFile, NULL, strReason, reasonSize);
    if (FAILED(hr))
    {
        return hr;
    }
    CFileSource* pSource = new (std::nothrow) CFileSource(hFile);
    hr = pSource != NULL ? TextOrNothing(FindText(*pSource, strKeyword, strText, textSize), strText)
                         : E_OUTOFMEMORY;
    delete pSource;
    CloseHandle(hFile);
    return hr;
}
