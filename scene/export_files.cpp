#include "scene/export_files.h"

#include <new>
#include <stdio.h>
#include <string.h>
#include <vector>

#include "scene/export_maps.h"
#include "scene/png_file.h"

const char* const EXPORT_TEXT_KEYWORD = "Tessaly settings";

namespace
{

const char* FileNameOf(const char* strPath)
{
    const char* strName = strPath;
    for (const char* p = strPath; *p; ++p)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            strName = p + 1;
        }
    }
    return strName;
}

void NoteWritten(const char* strPath, char* strWritten, size_t writtenSize)
{
    const size_t used = strlen(strWritten);
    if (used + 1 < writtenSize)
    {
        snprintf(strWritten + used, writtenSize - used, "%s%s", used ? ", " : "", FileNameOf(strPath));
    }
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
    const UINT size = static_cast<UINT>(job.plan.size);
    // One map's bytes at a time, so that a 4096 export holds at most one
    // more picture than its job does.
    std::vector<BYTE> pixels;
    try
    {
        if (request.maps & EXPORT_MAP_COLOUR)
        {
            pixels.resize(static_cast<size_t>(size) * size * 3);
            ImageToRgb(job.image, pixels.data());
            const PngPicture picture = {size, size, PNG_RGB8, pixels.data(), static_cast<size_t>(size) * 3};
            const HRESULT hr =
                WritePngFile(request.colourPath, picture, EXPORT_TEXT_KEYWORD, strLine, strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
            NoteWritten(request.colourPath, strWritten, writtenSize);
        }
        if (request.maps & EXPORT_MAP_HEIGHT)
        {
            const PngPicture picture = {size, size, PNG_GREY16,
                                        reinterpret_cast<const BYTE*>(job.heights.data()),
                                        static_cast<size_t>(size) * sizeof(WORD)};
            const HRESULT hr =
                WritePngFile(request.heightPath, picture, EXPORT_TEXT_KEYWORD, strLine, strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
            NoteWritten(request.heightPath, strWritten, writtenSize);
        }
        if (request.maps & EXPORT_MAP_NORMAL)
        {
            pixels.resize(static_cast<size_t>(size) * size * 3);
            NormalMapOptions options;
            options.strength = request.normalStrength;
            options.yUp = request.normalGreen == NORMAL_MAP_GREEN_UP;
            // A seamless texture's normals are taken across its edges too.
            options.wrap = request.settings.seamless;
            MakeNormalMap(job.heights.data(), static_cast<int>(size), options, pixels.data());
            const PngPicture picture = {size, size, PNG_RGB8, pixels.data(), static_cast<size_t>(size) * 3};
            const HRESULT hr =
                WritePngFile(request.normalPath, picture, EXPORT_TEXT_KEYWORD, strLine, strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
            NoteWritten(request.normalPath, strWritten, writtenSize);
        }
    }
    catch (const std::bad_alloc&)
    {
        snprintf(strError, errorSize, "There is not enough memory to write %s.",
                 FileNameOf(request.colourPath));
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
