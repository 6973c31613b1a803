/*
 * Puts the words that copies and exports have in common on the status and message lines, with the
 * passing ones timed from clipboardSeams.tickCount().
 */
#include "export/picture_jobs.h"

#include <stdio.h>

#include "export/texture_clipboard.h"

namespace
{

const char* const BUSY_TEXT = "Busy: one copy or export at a time";

} // namespace

void RefuseSecondJob(const PictureJobParts& parts)
{
    parts.readout->SetPassingMessage(BUSY_TEXT, clipboardSeams.tickCount());
    SignalCopyFailed();
}

void ShowJobNote(const PictureJobParts& parts, const char* strNote)
{
    parts.note->Show(strNote, clipboardSeams.tickCount());
}

void ShowJobProgress(const PictureJobParts& parts, const char* strVerb)
{
    // The overlay's font has no multiplication sign.
    char strProgress[64];
    // Read from the job's plan, so the job must have begun: 1024 at 40 gives "Exporting 1024 x
    // 1024: 40 %".
    const int size = parts.job->Plan().size;
    snprintf(strProgress, sizeof(strProgress), "%s %d x %d: %d %%", strVerb, size, size,
             parts.job->Percent());
    parts.note->SetProgress(strProgress);
}
