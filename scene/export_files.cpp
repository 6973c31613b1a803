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

void NoteWritten(const char* strPath, char* strWritten, size_t writtenSize)
{
    const size_t used = strlen(strWritten);
    if (used + 1 < writtenSize)
    {
        snprintf(strWritten + used, writtenSize - used, "%s%s", used ? ", " : "", FileNameOf(strPath));
    }
}

// One map's picture into its file; on success its name joins strWritten.
HRESULT WriteMap(const char* strPath, const PngPicture& picture, const char* strLine, char* strWritten,
                 size_t writtenSize, char* strError, size_t errorSize)
{
    const HRESULT hr = WritePngFile(strPath, picture, EXPORT_TEXT_KEYWORD, strLine, strError, errorSize);
    if (SUCCEEDED(hr))
    {
        NoteWritten(strPath, strWritten, writtenSize);
    }
    return hr;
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
                WriteMap(request.colourPath, picture, strLine, strWritten, writtenSize, strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
        }
        if (request.maps & EXPORT_MAP_HEIGHT)
        {
            const PngPicture picture = {size, size, PNG_GREY16,
                                        reinterpret_cast<const BYTE*>(job.heights.data()),
                                        static_cast<size_t>(size) * sizeof(WORD)};
            const HRESULT hr =
                WriteMap(request.heightPath, picture, strLine, strWritten, writtenSize, strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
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
                WriteMap(request.normalPath, picture, strLine, strWritten, writtenSize, strError, errorSize);
            if (FAILED(hr))
            {
                return hr;
            }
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
