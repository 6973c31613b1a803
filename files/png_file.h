// Pictures as PNG files, encoded by the platform's own imaging component
// (WIC), with one line of text beside the pixels in a tEXt chunk that image
// viewers and editors show. A file is written beside its target first and
// only then takes the target's name, so a failed write never leaves a broken
// picture where a good one was; several files can take their names as one
// set. Knows nothing of what the picture shows.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <vector>

#include "files/file_names.h"

enum PngPixels
{
    PNG_RGB8,   // three bytes a pixel: red, green, blue
    PNG_GREY16, // one 16-bit value a pixel, in the processor's own byte order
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
const size_t PNG_ERROR_SIZE = FILE_PATH_SIZE + 256;

// Bytes a pixel of the kind takes in PngPicture's rows.
size_t PngPixelBytes(PngPixels pixels);

// The PNG file's bytes in *pPng: the pixels as WIC encodes them and, when
// strKeyword is not NULL, one tEXt chunk with strKeyword and strText right
// after the header, where a reader finds it before any pixel data.
// E_INVALIDARG for a picture or a text a PNG cannot hold.
HRESULT EncodePng(const PngPicture& picture, const char* strKeyword, const char* strText,
                  std::vector<BYTE>* pPng);

// Writes bytes to strPath through a new file beside it that replaces the
// target only once it is complete and on the disk. On failure strError holds
// one sentence naming the file and the reason, the new file is gone and a
// file that was at strPath is untouched. A path (UTF-8) of MAX_PATH units or
// more is refused, not cut; so is the name of a device.
HRESULT WriteFileSafely(const char* strPath, const BYTE* pBytes, size_t size, char* strError,
                        size_t errorSize);

// EncodePng and WriteFileSafely together; strError as for WriteFileSafely.
HRESULT WritePngFile(const char* strPath, const PngPicture& picture, const char* strKeyword,
                     const char* strText, char* strError, size_t errorSize);

// Whether a file can be written at strPath, asked before its bytes are
// made so that a mistake costs no work: the name is no device's, no folder
// and no read-only file has it, and its folder exists and takes a new file
// (one is made beside the target and is gone at once). S_OK, or the
// failure with one sentence as WriteFileSafely gives it.
HRESULT CheckFileTarget(const char* strPath, char* strError, size_t errorSize);

// A file written beside its target, complete and on the disk, that has not
// taken the target's name yet: the two halves of WriteFileSafely, for files
// that take their names as one set.
struct StagedFile
{
    char targetPath[FILE_PATH_SIZE];
    char stagedPath[FILE_PATH_SIZE]; // empty once it has its name or is gone
    char backupPath[FILE_PATH_SIZE]; // the old target's, while a commit runs
};

// The first half: the bytes in a new file beside strPath, the target left
// as it is. On failure nothing is left and strError says why, as
// WriteFileSafely does; *pStaged holds nothing to commit.
HRESULT StageFile(const char* strPath, const BYTE* pBytes, size_t size, StagedFile* pStaged, char* strError,
                  size_t errorSize);
// EncodePng and StageFile together.
HRESULT StagePngFile(const char* strPath, const PngPicture& picture, const char* strKeyword,
                     const char* strText, StagedFile* pStaged, char* strError, size_t errorSize);

// The second half: every staged file takes its target's name, one right
// after the other. One file replaces its target in one rename. In a set of
// more, each old target first moves aside to a name beside it; a failure at
// any step puts every old target back and removes the new files, and only
// after the last rename are the old ones deleted. With strSetPath, the
// commit holds "<strSetPath>.lock" (opened for this process alone and gone
// when it closes), so that the sets of two programs writing the same files
// never mix: the later waits for the earlier, for a few seconds at most,
// and is refused after that. On failure strError names the file and the
// reason and no target is replaced. Every staged file is committed or gone
// when it returns.
HRESULT CommitStagedFiles(StagedFile* pFiles, int count, const char* strSetPath, char* strError,
                          size_t errorSize);
// Removes the staged files that have not taken their names.
void AbandonStagedFiles(StagedFile* pFiles, int count);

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

// The file calls that a test makes fail (a full disk, a refused rename)
// and the clock of the wait for another program's set; the program keeps
// the platform's own (through files/file_names.h).
struct PngFileCalls
{
    HANDLE(*createFile)
    (const char* strPath, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags);
    BOOL(WINAPI* writeFile)
    (HANDLE hFile, LPCVOID pBuffer, DWORD dwBytes, LPDWORD pWritten, LPOVERLAPPED pOverlapped);
    BOOL(WINAPI* flushFileBuffers)(HANDLE hFile);
    BOOL (*moveFile)(const char* strFrom, const char* strTo, DWORD dwFlags);
    DWORD(WINAPI* tickCount)();
    VOID(WINAPI* sleep)(DWORD dwMilliseconds);
};
extern PngFileCalls pngFileCalls;
