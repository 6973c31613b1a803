// An export is a larger copy whose end writes files: the same tiles, drawn
// with the export's settings and, for detail to the texel, the turns down to
// its own texels, keeping the heights when a height or normal map is asked
// for.
#include <stdio.h>

#include "scene/export_files.h"
#include "scene/my_application.h"

HRESULT CMyD3DApplication::BeginExportJob(const ExportRequest& request)
{
    const bool bHeights = (request.maps & (EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL)) != 0;
    const HRESULT hr = BeginCopyJob(request.size, request.settings, bHeights);
    if (FAILED(hr))
    {
        return hr;
    }
    largeCopy.toFiles = true;
    largeCopy.texelDetail = request.detail == EXPORT_DETAIL_TEXEL;
    largeCopy.request = request;
    return S_OK;
}

HRESULT CMyD3DApplication::RunExportNow(const ExportRequest& request, char* strWritten, size_t writtenSize,
                                        char* strError, size_t errorSize)
{
    if (!LargeCopyAvailable())
    {
        snprintf(strError, errorSize, "The graphics device cannot draw the export's tiles.");
        return E_FAIL;
    }
    if (FAILED(BeginExportJob(request)))
    {
        snprintf(strError, errorSize, "There is not enough memory or video memory for a %d x %d export.",
                 request.size, request.size);
        return E_OUTOFMEMORY;
    }
    const int stepCount = LargeCopyStepCount(largeCopy.plan);
    while (largeCopy.stepsDone < stepCount)
    {
        if (!RunLargeCopyStep())
        {
            EndLargeCopy();
            snprintf(strError, errorSize, "The graphics device could not draw the export.");
            return E_FAIL;
        }
    }
    const HRESULT hr = WriteExportFiles(largeCopy, request, strWritten, writtenSize, strError, errorSize);
    EndLargeCopy();
    return hr;
}
