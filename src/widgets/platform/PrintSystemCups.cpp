#include "widgets/platform/PrintSystem.h"

#include <cups/cups.h>

namespace Platform {

bool PrintJobTaken()
{
    // The print plugin hands the job over through the same CUPS library, in this thread, and the
    // library keeps the outcome of its last request per thread.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

} // namespace Platform
