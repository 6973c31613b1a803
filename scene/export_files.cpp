/*
 * Writes the maps an export asks for as PNG files, one thread to a map. WriteExportFiles puts the
 * chosen maps into MapWrite records, starts a thread on each and waits for them all; WriteMap
 * turns the finished job's picture or heights into rows and hands them to the PNG writer with the
 * settings line. Each thread writes only to its own record, and the results are read after the
 * wait, so no lock is needed.
 */
#include "scene/export_files.h"

#include <windows.h>

#include <new>
#include <stdio.h>
#include <string.h>
#include <vector>

#include "scene/export_maps.h"
#include "scene/png_file.h"

const char* const EXPORT_TEXT_KEYWORD = "Tessaly settings";

namespace
{

// Appends to the text already there, after ", " unless that text is empty. Nothing is added
// without a free character besides the terminating NUL, and a name that does not fit is cut short.
void NoteWritten(const char* strPath, char* strWritten, size_t writtenSize)
{
    const size_t used = strlen(strWritten);
    if (used + 1 < writtenSize)
    {
        snprintf(strWritten + used, writtenSize - used, "%s%s", used ? ", " : "", FileNameOf(strPath));
    }
}

} // namespace

namespace
{

const int MAP_KINDS = 3;

// One map's file, written on a thread of its own.
struct MapWrite
{
    DWORD map; // an EXPORT_MAP_ value
    const char* strPath;
    const LargeCopyJob* pJob;
    const ExportRequest* pRequest;
    // WriteExportFiles's local buffer, shared by all records; it stays valid because that function
    // waits for its threads.
    const char* strLine;
    HRESULT hr;
    char strError[EXPORT_ERROR_SIZE + 64];
};

// bad_alloc is caught inside because an exception that left a thread's routine would end the
// process.
HRESULT WriteMap(MapWrite& write)
{
    const LargeCopyJob& job = *write.pJob;
    const ExportRequest& request = *write.pRequest;
    const UINT size = static_cast<UINT>(job.plan.size);
    try
    {
        std::vector<BYTE> pixels;
        PngPicture picture = {size, size, PNG_RGB8, NULL, static_cast<size_t>(size) * 3};
        if (write.map == EXPORT_MAP_COLOUR)
        {
            pixels.resize(static_cast<size_t>(size) * size * 3);
            ImageToRgb(job.image, pixels.data());
            picture.pRows = pixels.data();
        }
        else if (write.map == EXPORT_MAP_HEIGHT)
        {
            // The heights are written straight from the job without a copy; a row is size * 2
            // bytes, 8192 for 4096 texels.
            picture = {size, size, PNG_GREY16, reinterpret_cast<const BYTE*>(job.heights.data()),
                       static_cast<size_t>(size) * sizeof(WORD)};
        }
        else
        {
            pixels.resize(static_cast<size_t>(size) * size * 3);
            NormalMapOptions options;
            options.strength = request.normalStrength;
            options.yUp = request.normalGreen == NORMAL_MAP_GREEN_UP;
            // A seamless texture's normals are taken across its edges too.
            options.wrap = request.settings.seamless;
            MakeNormalMap(job.heights.data(), static_cast<int>(size), options, pixels.data());
            picture.pRows = pixels.data();
        }
        return WritePngFile(write.strPath, picture, EXPORT_TEXT_KEYWORD, write.strLine, write.strError,
                            sizeof(write.strError));
    }
    catch (const std::bad_alloc&)
    {
        snprintf(write.strError, sizeof(write.strError), "There is not enough memory to write %s.",
                 FileNameOf(write.strPath));
        return E_OUTOFMEMORY;
    }
}

DWORD WINAPI WriteMapThread(LPVOID pParameter)
{
    MapWrite& write = *static_cast<MapWrite*>(pParameter);
    write.hr = WriteMap(write);
    return 0;
}

} // namespace

HRESULT WriteExportFiles(const LargeCopyJob& job, const ExportRequest& request, char* strWritten,
                         size_t writtenSize, char* strError, size_t errorSize)
{
    if (writtenSize > 0)
    {
        strWritten[0] = '\0';
    }
    char strLine[EXPORT_LINE_SIZE];
    FormatExportLine(request, strLine, sizeof(strLine));
    const DWORD maps[] = {EXPORT_MAP_COLOUR, EXPORT_MAP_HEIGHT, EXPORT_MAP_NORMAL};
    const char* const paths[] = {request.colourPath, request.heightPath, request.normalPath};
    MapWrite writes[MAP_KINDS];
    HANDLE hThreads[MAP_KINDS] = {};
    int writeCount = 0;
    for (int i = 0; i < MAP_KINDS; i++)
    {
        // Chosen maps are packed to the front: colour and normal alone fill writes[0] and
        // writes[1], and writeCount is 2.
        if (request.maps & maps[i])
        {
            MapWrite& write = writes[writeCount++];
            write = MapWrite{maps[i], paths[i], &job, &request, strLine, E_FAIL, ""};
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
            // Without a thread the map is written here, before the next one is started.
            writes[i].hr = WriteMap(writes[i]);
        }
    }
    for (int i = 0; i < writeCount; i++)
    {
        if (hThreads[i] != NULL)
        {
            // Every started thread is waited for, even if a map has failed, since the threads use
            // this function's writes and strLine.
            WaitForSingleObject(hThreads[i], INFINITE);
            CloseHandle(hThreads[i]);
        }
    }
    // The first map that failed says why, in the order of the maps.
    for (int i = 0; i < writeCount; i++)
    {
        // If the height map fails, strWritten names a colour map written before it but not the
        // normal map, even if that file was written too.
        if (FAILED(writes[i].hr))
        {
            snprintf(strError, errorSize, "%s", writes[i].strError);
            return writes[i].hr;
        }
        NoteWritten(writes[i].strPath, strWritten, writtenSize);
    }
    return S_OK;
}
