// An export: the tiled job drawn with the export's settings and, for detail
// to the texel, the turns down to its own texels, keeping the heights when a
// height or normal map is asked for; its end writes the files. File >
// Export... runs it a step a frame as a larger copy runs, its files written
// on a thread of their own; the command line runs it at once.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "export/export_request.h"
#include "export/picture_jobs.h"
#include "files/file_names.h"

class CExport
{
public:
    explicit CExport(const PictureJobParts& parts);

    // The job of an export begun at the pace given; E_FAIL when its memory
    // or device objects cannot be had even for the smallest tile.
    HRESULT Begin(const ExportRequest& request, CopyPace pace);
    // The whole export drawn and written at once for the command line,
    // which answers no messages meanwhile.
    HRESULT RunNow(const ExportRequest& request, char* strWritten, size_t writtenSize, char* strError,
                   size_t errorSize);
    // Whether File > Export... may show its dialog: not while a job runs or
    // when the device cannot draw one, either of which it says.
    bool ReadyToChoose();
    // The export the dialog gave: its files checked, then its job begun; a
    // file that cannot be written is refused before any tile is drawn.
    void StartChosen(const ExportRequest& request);
    // File > Cancel export.
    void Cancel();
    void CancelForDevice();
    // Whether the tiled job under way is an export's.
    bool Running() const { return running; }
    // A frame's work: a step of the job, or a look at the files' writer.
    void Advance();
    // The export ended: its files, when they are being written, finished
    // first.
    void End();
    // What the writer said, once it is done, on the status line and the
    // message line; the export ends first.
    void EndWithWord(HRESULT hrWritten, const char* strWritten, const char* strError);
    // The files' writer while it runs; NULL otherwise.
    HANDLE Writer() const { return writer; }

private:
    void CancelWithNote(const char* strWhy);
    // Every tile in: the files written on a thread of their own while the
    // frames go on.
    void StartFiles();
    void Finish();
    static DWORD WINAPI WriteFilesThread(LPVOID pParameter);
    HRESULT WriteFiles(char* strWritten, size_t writtenSize, char* strError, size_t errorSize) const;

    PictureJobParts parts;
    bool running;
    ExportRequest request; // what the export writes, and where
    // The files being written off the frames once the last tile is in, and
    // what the writing said.
    HANDLE writer;
    HRESULT writeResult;
    char writtenText[3 * FILE_PATH_SIZE];
    char writeError[EXPORT_ERROR_SIZE + 256];
};

class CD3DApplication;

// The command line's export: the application started on a window never
// shown, the maps the request asks for drawn by exporter and written, the
// window closed; the exit code, with a line on the parent's standard error
// when it fails.
int RunExportCommand(const ExportRequest& request, CD3DApplication& application, CExport& exporter);
