#include "export/export_files.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "export/export_maps.h"
#include "files/png_file.h"

const char* const EXPORT_TEXT_KEYWORD = "Tessaly settings";

namespace
{

const char* const NOTHING_REPLACED = "; nothing was replaced.";

void NoteWritten(const char* strPath, char* strWritten, size_t writtenSize)
{
    const size_t used = strlen(strWritten);
    if (used + 1 < writtenSize)
    {
        snprintf(strWritten + used, writtenSize - used, "%s%s", used ? ", " : "", FileNameOf(strPath));
    }
}

// A write's sentence ("Could not write X: the reason.") in strError, said
// of the whole set.
void SayNothingReplaced(const char* strSentence, char* strError, size_t errorSize)
{
    size_t length = strlen(strSentence);
    if (length > 0 && strSentence[length - 1] == '.')
    {
        length--;
    }
    snprintf(strError, errorSize, "%.*s%s", static_cast<int>(length), strSentence, NOTHING_REPLACED);
}

// One map's file, written on a thread of its own.
struct MapWrite
{
    const ExportMap* pMap;
    const char* strPath;
    const ExportPictures* pPictures;
    const ExportRequest* pRequest;
    const char* strLine;
    HRESULT hr;
    StagedFile staged;
    char strError[PNG_ERROR_SIZE];
};

HRESULT WriteMap(MapWrite& write)
{
    CImage made;
    const CImage* pMap = NULL;
    // A maker fails only for want of memory.
    const HRESULT hr = write.pMap->make(*write.pPictures, *write.pRequest, &made, &pMap);
    if (FAILED(hr))
    {
        snprintf(write.strError, sizeof(write.strError), "There is not enough memory to write %s.",
                 FileNameOf(write.strPath));
        return hr;
    }
    // A picture of no kind a PNG holds stays empty, which the write refuses
    // with its sentence.
    PngPicture picture = {};
    PngPictureOfImage(*pMap, &picture);
    return StagePngFile(write.strPath, picture, EXPORT_TEXT_KEYWORD, write.strLine, &write.staged,
                        write.strError, sizeof(write.strError));
}

DWORD WINAPI WriteMapThread(LPVOID pParameter)
{
    MapWrite& write = *static_cast<MapWrite*>(pParameter);
    write.hr = WriteMap(write);
    return 0;
}

} // namespace

HRESULT CheckExportFiles(const ExportRequest& request, char* strError, size_t errorSize)
{
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        if (request.maps & EXPORT_MAPS[i].flag)
        {
            const HRESULT hr = CheckFileTarget(request.paths[i], strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
        }
    }
    return S_OK;
}

HRESULT WriteExportFiles(const ExportPictures& pictures, const ExportRequest& request, char* strWritten,
                         size_t writtenSize, char* strError, size_t errorSize)
{
    if (writtenSize > 0)
    {
        strWritten[0] = '\0';
    }
    char strLine[EXPORT_LINE_SIZE];
    FormatExportLine(request, strLine, sizeof(strLine));
    MapWrite writes[EXPORT_MAP_COUNT];
    HANDLE hThreads[EXPORT_MAP_COUNT] = {};
    int writeCount = 0;
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        if (request.maps & EXPORT_MAPS[i].flag)
        {
            MapWrite& write = writes[writeCount++];
            write.pMap = &EXPORT_MAPS[i];
            write.strPath = request.paths[i];
            write.pPictures = &pictures;
            write.pRequest = &request;
            write.strLine = strLine;
            write.hr = E_FAIL;
            write.staged = StagedFile{};
            write.strError[0] = '\0';
        }
    }
    // The maps share nothing but the job they read, and encoding them is
    // most of their time: each on a processor of its own, which holds the
    // bytes of two pictures beside the job's at most.
    for (int i = 0; i < writeCount; i++)
    {
        hThreads[i] = CreateThread(NULL, 0, WriteMapThread, &writes[i], 0, NULL);
        if (hThreads[i] == NULL)
        {
            writes[i].hr = WriteMap(writes[i]);
        }
    }
    for (int i = 0; i < writeCount; i++)
    {
        if (hThreads[i] != NULL)
        {
            WaitForSingleObject(hThreads[i], INFINITE);
            CloseHandle(hThreads[i]);
        }
    }
    StagedFile staged[EXPORT_MAP_COUNT];
    for (int i = 0; i < writeCount; i++)
    {
        staged[i] = writes[i].staged;
    }
    // The first map that failed says why, in the order of the maps, and
    // the others' new files go with it.
    for (int i = 0; i < writeCount; i++)
    {
        if (FAILED(writes[i].hr))
        {
            AbandonStagedFiles(staged, writeCount);
            SayNothingReplaced(writes[i].strError, strError, errorSize);
            return writes[i].hr;
        }
    }
    char strCommitError[PNG_ERROR_SIZE];
    const HRESULT hr = CommitStagedFiles(staged, writeCount, request.paths[EXPORT_MAP_SLOT_COLOUR],
                                         strCommitError, sizeof(strCommitError));
    if (FAILED(hr))
    {
        SayNothingReplaced(strCommitError, strError, errorSize);
        return hr;
    }
    for (int i = 0; i < writeCount; i++)
    {
        NoteWritten(writes[i].strPath, strWritten, writtenSize);
    }
    return S_OK;
}
