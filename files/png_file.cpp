// PNG files through WIC, the text chunk added by hand and the writes through
// files beside their targets, one at a time or as a set.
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

PngFileCalls pngFileCalls = {CreateFileUtf8, WriteFile, FlushFileBuffers, MoveFileUtf8, GetTickCount, Sleep};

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
// Pieces of a file that are written or read at once.
const DWORD FILE_PIECE_BYTES = 1 << 20;
const size_t READ_PIECE_BYTES = 1 << 16;
// Names tried for a file beside the target before giving up.
const int TEMPORARY_NAME_TRIES = 100;
// How long a set's commit waits for another program's commit of the same
// set, which takes a moment, and how often it looks.
const DWORD SET_LOCK_WAIT_MS = 10000;
const DWORD SET_LOCK_POLL_MS = 50;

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
};

// Hands the rows to the frame in bands, each copied into a packed buffer
// and changed as the encoder needs.
HRESULT WriteRows(IWICBitmapFrameEncode* pFrame, const PngPicture& picture, RowChange change)
{
    const size_t pixelBytes = PngPixelBytes(picture.pixels);
    const size_t packedRowBytes = picture.width * pixelBytes;
    size_t bandRows = BAND_BYTES / packedRowBytes;
    if (bandRows == 0)
    {
        bandRows = 1;
    }
    if (bandRows > picture.height)
    {
        bandRows = picture.height;
    }
    std::vector<BYTE> band(bandRows * packedRowBytes);
    for (UINT uRow = 0; uRow < picture.height;)
    {
        const UINT uRows =
            static_cast<UINT>(bandRows < picture.height - uRow ? bandRows : picture.height - uRow);
        for (UINT i = 0; i < uRows; i++)
        {
            const BYTE* pSource = picture.pRows + (static_cast<size_t>(uRow) + i) * picture.rowBytes;
            BYTE* pTarget = &band[i * packedRowBytes];
            memcpy(pTarget, pSource, packedRowBytes);
            const size_t step = change == ROWS_RED_BLUE_SWAPPED ? 2 : 1;
            if (change != ROWS_AS_THEY_ARE)
            {
                for (size_t x = 0; x < packedRowBytes; x += pixelBytes)
                {
                    const BYTE first = pTarget[x];
                    pTarget[x] = pTarget[x + step];
                    pTarget[x + step] = first;
                }
            }
        }
        const HRESULT hr = pFrame->WritePixels(uRows, static_cast<UINT>(packedRowBytes),
                                               static_cast<UINT>(uRows * packedRowBytes), &band[0]);
        if (FAILED(hr))
        {
            return hr;
        }
        uRow += uRows;
    }
    return S_OK;
}

// Sets the frame's pixel format to exactly the picture's, or for RGB to
// BGR, whose rows then need red and blue swapped.
HRESULT SetFramePixels(IWICBitmapFrameEncode* pFrame, PngPixels pixels, bool* pSwapRedBlue)
{
    *pSwapRedBlue = false;
    const GUID wanted = pixels == PNG_RGB8 ? GUID_WICPixelFormat24bppRGB : GUID_WICPixelFormat16bppGray;
    WICPixelFormatGUID given = wanted;
    HRESULT hr = pFrame->SetPixelFormat(&given);
    if (FAILED(hr) || IsEqualGUID(given, wanted))
    {
        return hr;
    }
    if (pixels == PNG_RGB8)
    {
        given = GUID_WICPixelFormat24bppBGR;
        hr = pFrame->SetPixelFormat(&given);
        if (FAILED(hr) || IsEqualGUID(given, GUID_WICPixelFormat24bppBGR))
        {
            *pSwapRedBlue = SUCCEEDED(hr);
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
    bool bSwapRedBlue = false;
    if (SUCCEEDED(hr))
    {
        hr = SetFramePixels(frame.p, picture.pixels, &bSwapRedBlue);
    }
    if (SUCCEEDED(hr))
    {
        const RowChange change = bSwapRedBlue                                     ? ROWS_RED_BLUE_SWAPPED
                                 : picture.pixels == PNG_GREY16 && bGreyBigEndian ? ROWS_BYTES_SWAPPED
                                                                                  : ROWS_AS_THEY_ARE;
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

// The reasons a file is most often not written, in plain words; others in
// the system's own.
struct ErrorWords
{
    DWORD dwError;
    const char* strWords;
};
const ErrorWords ERROR_WORDS[] = {
    {ERROR_PATH_NOT_FOUND, "the folder does not exist"},
    {ERROR_INVALID_DRIVE, "the drive does not exist"},
    {ERROR_ACCESS_DENIED, "access was denied (the file or its folder may be read-only, or the file open in "
                          "another program)"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_HANDLE_DISK_FULL, "the disk is full"},
    {ERROR_INVALID_NAME, "Windows does not allow that name (a file name cannot contain \\ / : * ? \" < > |)"},
    {ERROR_FILENAME_EXCED_RANGE, "the path is too long"},
    {ERROR_SHARING_VIOLATION, "the file is open in another program"},
    {ERROR_LOCK_VIOLATION, "the file is open in another program"},
    {ERROR_WRITE_PROTECT, "the disk is write-protected"},
};

void FormatReason(DWORD dwError, char* strReason, size_t reasonSize)
{
    for (const ErrorWords& words : ERROR_WORDS)
    {
        if (words.dwError == dwError)
        {
            snprintf(strReason, reasonSize, "%s", words.strWords);
            return;
        }
    }
    // The system's words in UTF-8, as the path beside them is: in the code
    // page they would garble the sentence on a localised Windows.
    wchar_t strSystemWide[256] = L"";
    const DWORD dwLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                          dwError, 0, strSystemWide, ARRAYSIZE(strSystemWide), NULL);
    char strSystem[3 * ARRAYSIZE(strSystemWide)] = "";
    if (dwLength == 0 || dwLength >= ARRAYSIZE(strSystemWide) ||
        !WideToUtf8(strSystemWide, strSystem, sizeof(strSystem)))
    {
        strSystem[0] = '\0';
    }
    size_t length = strlen(strSystem);
    // The sentence has its own full stop.
    while (length > 0 &&
           (isspace(static_cast<unsigned char>(strSystem[length - 1])) || strSystem[length - 1] == '.'))
    {
        length--;
    }
    strSystem[length] = '\0';
    if (length == 0)
    {
        snprintf(strReason, reasonSize, "Windows error %lu", dwError);
        return;
    }
    // "The system cannot ..." reads on after the colon in lower case; a word
    // in capitals stays as it is.
    if (length > 1 && isupper(static_cast<unsigned char>(strSystem[0])) &&
        islower(static_cast<unsigned char>(strSystem[1])))
    {
        strSystem[0] = static_cast<char>(tolower(static_cast<unsigned char>(strSystem[0])));
    }
    snprintf(strReason, reasonSize, "%s", strSystem);
}

void FormatWriteError(const char* strPath, const char* strReason, char* strError, size_t errorSize)
{
    if (strError != NULL && errorSize > 0)
    {
        snprintf(strError, errorSize, "Could not write %s: %s.", strPath, strReason);
    }
}

void FormatSystemWriteError(const char* strPath, DWORD dwError, char* strError, size_t errorSize)
{
    char strReason[PNG_ERROR_SIZE];
    FormatReason(dwError, strReason, sizeof(strReason));
    FormatWriteError(strPath, strReason, strError, errorSize);
}

HRESULT FailureOf(DWORD dwError)
{
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}

// ERROR_SUCCESS when the platform's file calls take the path, else the
// error they give: a name too long, or one that is no UTF-8 text.
DWORD PathFault(const char* strPath)
{
    wchar_t strWide[MAX_PATH];
    if (Utf8ToWide(strPath, strWide, MAX_PATH))
    {
        return ERROR_SUCCESS;
    }
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath, -1, NULL, 0) > 0
               ? ERROR_FILENAME_EXCED_RANGE
               : ERROR_INVALID_NAME;
}

// "<target><suffix>" beside the target or, when that is too long, strShort
// in the target's folder; false when neither fits.
bool FormatBesideName(const char* strPath, const char* strSuffix, const char* strShort, char* strName,
                      size_t nameSize)
{
    int nLength = snprintf(strName, nameSize, "%s%s", strPath, strSuffix);
    if (nLength >= 0 && static_cast<size_t>(nLength) < nameSize && PathFault(strName) == ERROR_SUCCESS)
    {
        return true;
    }
    const char* pName = strPath;
    for (const char* p = strPath; *p != '\0'; p++)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            pName = p + 1;
        }
    }
    nLength = snprintf(strName, nameSize, "%.*s%s", static_cast<int>(pName - strPath), strPath, strShort);
    return nLength >= 0 && static_cast<size_t>(nLength) < nameSize && PathFault(strName) == ERROR_SUCCESS;
}

// "<target>.<kind><process>-<number>" beside the target or, when that is too
// long, "~<process>-<number>.<kind>" in the target's folder: a name that no
// other write of this or another process uses at the same time.
bool FormatUniqueName(const char* strPath, const char* strKind, char* strName, size_t nameSize)
{
    static LONG nextNumber = 0;
    const unsigned long uProcess = GetCurrentProcessId();
    const long nNumber = InterlockedIncrement(&nextNumber);
    char strSuffix[64];
    char strShort[64];
    snprintf(strSuffix, sizeof(strSuffix), ".%s%lu-%ld", strKind, uProcess, nNumber);
    snprintf(strShort, sizeof(strShort), "~%lu-%ld.%s", uProcess, nNumber, strKind);
    return FormatBesideName(strPath, strSuffix, strShort, strName, nameSize);
}

// Whether the process of that id has ended, or never was: a process that
// cannot be asked about but exists (another user's) counts as running.
bool ProcessHasEnded(DWORD dwProcess)
{
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcess);
    if (hProcess == NULL)
    {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD dwExitCode = 0;
    const bool bEnded = GetExitCodeProcess(hProcess, &dwExitCode) && dwExitCode != STILL_ACTIVE;
    CloseHandle(hProcess);
    return bEnded;
}

// A program killed while it wrote leaves its new file beside the target,
// "<target>.tmp<process>-<number>", which no one would ever finish or
// remove: the next write of that target removes those of programs that have
// ended. A running program's are its own business.
void RemoveLeftFilesBeside(const char* strPath)
{
    char strPattern[FILE_PATH_SIZE];
    const int nLength = snprintf(strPattern, sizeof(strPattern), "%s.tmp*", strPath);
    wchar_t strWidePattern[MAX_PATH];
    if (nLength < 0 || static_cast<size_t>(nLength) >= sizeof(strPattern) ||
        !Utf8ToWide(strPattern, strWidePattern, MAX_PATH))
    {
        return;
    }
    const char* pName = strPath;
    for (const char* p = strPath; *p != '\0'; p++)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            pName = p + 1;
        }
    }
    const size_t folderLength = static_cast<size_t>(pName - strPath);
    const size_t nameLength = strlen(pName);
    WIN32_FIND_DATAW found;
    HANDLE hFind = FindFirstFileW(strWidePattern, &found);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return;
    }
    do
    {
        char strFound[FILE_PATH_SIZE];
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !WideToUtf8(found.cFileName, strFound, sizeof(strFound)))
        {
            continue;
        }
        // Exactly ".tmp<digits>-<digits>" after the target's own name, so a
        // file of the user's that merely begins so is never touched.
        if (_strnicmp(strFound, pName, nameLength) != 0 || strncmp(strFound + nameLength, ".tmp", 4) != 0)
        {
            continue;
        }
        const char* pDigits = strFound + nameLength + 4;
        char* pEnd = NULL;
        const unsigned long uProcess = strtoul(pDigits, &pEnd, 10);
        if (pEnd == pDigits || *pEnd != '-' || !isdigit(static_cast<unsigned char>(pEnd[1])))
        {
            continue;
        }
        const char* pNumber = pEnd + 1;
        strtoul(pNumber, &pEnd, 10);
        if (*pEnd != '\0' || !ProcessHasEnded(static_cast<DWORD>(uProcess)))
        {
            continue;
        }
        char strLeft[FILE_PATH_SIZE];
        const int nLeft =
            snprintf(strLeft, sizeof(strLeft), "%.*s%s", static_cast<int>(folderLength), strPath, strFound);
        if (nLeft > 0 && static_cast<size_t>(nLeft) < sizeof(strLeft))
        {
            DeleteFileUtf8(strLeft);
        }
    } while (FindNextFileW(hFind, &found));
    FindClose(hFind);
}

// A new file beside strPath, its name in strName. A name that a file has
// already (one a killed program left, say) is passed over for the next.
// INVALID_HANDLE_VALUE, with the reason in *pdwError, when none can be made.
HANDLE CreateFileBeside(const char* strPath, DWORD dwFlags, char* strName, size_t nameSize, DWORD* pdwError)
{
    *pdwError = ERROR_SUCCESS;
    for (int nTry = 0; nTry < TEMPORARY_NAME_TRIES; nTry++)
    {
        if (!FormatUniqueName(strPath, "tmp", strName, nameSize))
        {
            *pdwError = ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        HANDLE hFile = pngFileCalls.createFile(strName, GENERIC_WRITE, 0, CREATE_NEW, dwFlags);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            return hFile;
        }
        *pdwError = GetLastError();
        if (*pdwError != ERROR_FILE_EXISTS && *pdwError != ERROR_ALREADY_EXISTS)
        {
            break;
        }
    }
    strName[0] = '\0';
    return INVALID_HANDLE_VALUE;
}

void ClearError(char* strError, size_t errorSize)
{
    if (strError != NULL && errorSize > 0)
    {
        strError[0] = '\0';
    }
}

// What is wrong with a target before anything is written: no name, one the
// platform does not take, a device's, or a folder or a read-only file in
// its place. S_OK, or the failure with its sentence.
HRESULT CheckTargetName(const char* strPath, char* strError, size_t errorSize)
{
    if (strPath == NULL || strPath[0] == '\0')
    {
        FormatWriteError("the file", "no file name was given", strError, errorSize);
        return E_INVALIDARG;
    }
    const DWORD dwFault = PathFault(strPath);
    if (dwFault != ERROR_SUCCESS)
    {
        FormatSystemWriteError(strPath, dwFault, strError, errorSize);
        return HRESULT_FROM_WIN32(dwFault);
    }
    // The new file beside a device's name would open the device too ("CON"
    // names the console in every folder, whatever follows its dot).
    char strDevice[FILE_PATH_SIZE];
    if (IsDevicePath(strPath, strDevice, sizeof(strDevice)))
    {
        char strReason[PNG_ERROR_SIZE];
        snprintf(strReason, sizeof(strReason), "%s is a device name, not a file", strDevice);
        FormatWriteError(strPath, strReason, strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    }
    // Windows would refuse to replace either only after the whole new file
    // is written (and Wine replaces a read-only file all the same).
    const DWORD dwAttributes = GetFileAttributesUtf8(strPath);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        FormatWriteError(strPath, "a folder has that name", strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY))
    {
        FormatWriteError(strPath, "the file is read-only", strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    return S_OK;
}

// The set's lock beside it, for this process alone and gone once its handle
// closes, also when the process is killed. Another program's commit holds
// it for a moment: wait for it, but not for ever.
HRESULT LockSet(const char* strSetPath, HANDLE* phLock, char* strError, size_t errorSize)
{
    *phLock = INVALID_HANDLE_VALUE;
    char strLock[FILE_PATH_SIZE];
    if (!FormatBesideName(strSetPath, ".lock", "~set.lock", strLock, sizeof(strLock)))
    {
        FormatSystemWriteError(strSetPath, ERROR_FILENAME_EXCED_RANGE, strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    const DWORD dwStart = pngFileCalls.tickCount();
    for (;;)
    {
        *phLock = pngFileCalls.createFile(strLock, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                                          FILE_FLAG_DELETE_ON_CLOSE);
        if (*phLock != INVALID_HANDLE_VALUE)
        {
            return S_OK;
        }
        // Held, or on its way out after its holder closed it.
        const DWORD dwError = GetLastError();
        if (dwError != ERROR_SHARING_VIOLATION && dwError != ERROR_ACCESS_DENIED)
        {
            FormatSystemWriteError(strSetPath, dwError, strError, errorSize);
            return FailureOf(dwError);
        }
        if (pngFileCalls.tickCount() - dwStart >= SET_LOCK_WAIT_MS)
        {
            FormatWriteError(strSetPath, "another program is writing the same files", strError, errorSize);
            return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
        }
        pngFileCalls.sleep(SET_LOCK_POLL_MS);
    }
}

// Moves a set's old target aside to a name beside it that no file has; true
// with backupPath empty when there was no old target.
bool MoveTargetAside(StagedFile& file, DWORD* pdwError)
{
    file.backupPath[0] = '\0';
    for (int nTry = 0; nTry < TEMPORARY_NAME_TRIES; nTry++)
    {
        char strBackup[FILE_PATH_SIZE];
        if (!FormatUniqueName(file.targetPath, "old", strBackup, sizeof(strBackup)))
        {
            *pdwError = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        if (pngFileCalls.moveFile(file.targetPath, strBackup, MOVEFILE_WRITE_THROUGH))
        {
            snprintf(file.backupPath, sizeof(file.backupPath), "%s", strBackup);
            return true;
        }
        *pdwError = GetLastError();
        if (*pdwError == ERROR_FILE_NOT_FOUND)
        {
            return true;
        }
        if (*pdwError != ERROR_FILE_EXISTS && *pdwError != ERROR_ALREADY_EXISTS)
        {
            return false;
        }
    }
    return false;
}

// Undoes a set's commit as far as it went: each old target that was moved
// aside is back under its name, in place of its new file, and each new file
// that took a name where there was none is gone. An old target that cannot
// be put back keeps the name it was moved to: it is never deleted.
void PutOldTargetsBack(StagedFile* pFiles, int count)
{
    for (int i = count - 1; i >= 0; i--)
    {
        StagedFile& file = pFiles[i];
        if (file.backupPath[0] != '\0')
        {
            if (pngFileCalls.moveFile(file.backupPath, file.targetPath,
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            {
                file.backupPath[0] = '\0';
            }
        }
        else if (file.stagedPath[0] == '\0')
        {
            DeleteFileUtf8(file.targetPath);
        }
    }
}

HRESULT CommitOneFile(StagedFile& file, char* strError, size_t errorSize)
{
    if (!pngFileCalls.moveFile(file.stagedPath, file.targetPath,
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        const DWORD dwError = GetLastError();
        AbandonStagedFiles(&file, 1);
        FormatSystemWriteError(file.targetPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    file.stagedPath[0] = '\0';
    return S_OK;
}

HRESULT CommitFileSet(StagedFile* pFiles, int count, char* strError, size_t errorSize)
{
    for (int i = 0; i < count; i++)
    {
        StagedFile& file = pFiles[i];
        DWORD dwError = ERROR_SUCCESS;
        const bool bAside = MoveTargetAside(file, &dwError);
        if (bAside && pngFileCalls.moveFile(file.stagedPath, file.targetPath,
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        {
            file.stagedPath[0] = '\0';
            continue;
        }
        if (bAside)
        {
            dwError = GetLastError();
        }
        PutOldTargetsBack(pFiles, i + 1);
        AbandonStagedFiles(pFiles, count);
        FormatSystemWriteError(file.targetPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    // Every new file has its name: the old ones are not wanted any more.
    for (int i = 0; i < count; i++)
    {
        if (pFiles[i].backupPath[0] != '\0')
        {
            DeleteFileUtf8(pFiles[i].backupPath);
            pFiles[i].backupPath[0] = '\0';
        }
    }
    return S_OK;
}

// Every byte or false, with the system's reason left in GetLastError. A
// write that takes fewer bytes without a reason has run out of room.
bool WriteAll(HANDLE hFile, const BYTE* pBytes, size_t size)
{
    while (size > 0)
    {
        const DWORD dwPiece = size < FILE_PIECE_BYTES ? static_cast<DWORD>(size) : FILE_PIECE_BYTES;
        DWORD dwWritten = 0;
        if (!pngFileCalls.writeFile(hFile, pBytes, dwPiece, &dwWritten, NULL))
        {
            return false;
        }
        if (dwWritten != dwPiece)
        {
            SetLastError(ERROR_HANDLE_DISK_FULL);
            return false;
        }
        pBytes += dwPiece;
        size -= dwPiece;
    }
    return true;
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

} // namespace

size_t PngPixelBytes(PngPixels pixels)
{
    switch (pixels)
    {
    case PNG_RGB8:
        return 3;
    case PNG_GREY16:
        return 2;
    }
    return 0;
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

HRESULT CheckFileTarget(const char* strPath, char* strError, size_t errorSize)
{
    ClearError(strError, errorSize);
    const HRESULT hr = CheckTargetName(strPath, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    char strProbe[FILE_PATH_SIZE];
    DWORD dwError = ERROR_SUCCESS;
    HANDLE hProbe =
        CreateFileBeside(strPath, FILE_FLAG_DELETE_ON_CLOSE, strProbe, sizeof(strProbe), &dwError);
    if (hProbe == INVALID_HANDLE_VALUE)
    {
        FormatSystemWriteError(strPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    CloseHandle(hProbe);
    return S_OK;
}

HRESULT StageFile(const char* strPath, const BYTE* pBytes, size_t size, StagedFile* pStaged, char* strError,
                  size_t errorSize)
{
    ClearError(strError, errorSize);
    if (pStaged == NULL)
    {
        return E_POINTER;
    }
    *pStaged = StagedFile();
    if (pBytes == NULL && size > 0)
    {
        return E_POINTER;
    }
    const HRESULT hr = CheckTargetName(strPath, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    snprintf(pStaged->targetPath, sizeof(pStaged->targetPath), "%s", strPath);
    RemoveLeftFilesBeside(strPath);
    DWORD dwError = ERROR_SUCCESS;
    HANDLE hFile = CreateFileBeside(strPath, FILE_ATTRIBUTE_NORMAL, pStaged->stagedPath,
                                    sizeof(pStaged->stagedPath), &dwError);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        FormatSystemWriteError(strPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    // The new bytes reach the disk before they take the target's name, so a
    // crash leaves either the old file or the whole new one.
    bool bWritten = WriteAll(hFile, pBytes, size) && pngFileCalls.flushFileBuffers(hFile);
    dwError = bWritten ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(hFile) && bWritten)
    {
        bWritten = false;
        dwError = GetLastError();
    }
    if (!bWritten)
    {
        AbandonStagedFiles(pStaged, 1);
        FormatSystemWriteError(strPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    return S_OK;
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

HRESULT CommitStagedFiles(StagedFile* pFiles, int count, const char* strSetPath, char* strError,
                          size_t errorSize)
{
    ClearError(strError, errorSize);
    if (count == 0)
    {
        return S_OK;
    }
    if (pFiles == NULL || count < 0)
    {
        return E_INVALIDARG;
    }
    for (int i = 0; i < count; i++)
    {
        if (pFiles[i].stagedPath[0] == '\0' || pFiles[i].targetPath[0] == '\0')
        {
            AbandonStagedFiles(pFiles, count);
            return E_INVALIDARG;
        }
    }
    HANDLE hLock = INVALID_HANDLE_VALUE;
    if (strSetPath != NULL)
    {
        const HRESULT hrLock = LockSet(strSetPath, &hLock, strError, errorSize);
        if (FAILED(hrLock))
        {
            AbandonStagedFiles(pFiles, count);
            return hrLock;
        }
    }
    const HRESULT hr = count == 1 ? CommitOneFile(pFiles[0], strError, errorSize)
                                  : CommitFileSet(pFiles, count, strError, errorSize);
    if (hLock != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hLock);
    }
    return hr;
}

void AbandonStagedFiles(StagedFile* pFiles, int count)
{
    for (int i = 0; pFiles != NULL && i < count; i++)
    {
        if (pFiles[i].stagedPath[0] != '\0')
        {
            DeleteFileUtf8(pFiles[i].stagedPath);
            pFiles[i].stagedPath[0] = '\0';
        }
    }
}

HRESULT WriteFileSafely(const char* strPath, const BYTE* pBytes, size_t size, char* strError,
                        size_t errorSize)
{
    StagedFile staged;
    const HRESULT hr = StageFile(strPath, pBytes, size, &staged, strError, errorSize);
    return FAILED(hr) ? hr : CommitStagedFiles(&staged, 1, NULL, strError, errorSize);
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
