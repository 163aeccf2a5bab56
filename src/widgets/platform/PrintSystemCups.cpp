#include "widgets/platform/PrintSystem.h"

#include <cups/cups.h>

#include <cerrno>

namespace Platform {

bool PrintJobTaken()
{
    // The print plugin hands the job over through the same CUPS library, in this thread, and the
    // library keeps the outcome of its last request per thread.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

bool PrintServerSilent(int msec)
{
    // Asked for its default queue on a connection of its own, which gives up when the time is out.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
    if (!http)
        return false;
    httpSetTimeout(
        http, msec / 1000.0, [](http_t *, void *) { return 0; }, nullptr);
    ipp_t *response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    // Any other failure is the print system's to report, as it does at once.
    const bool silent = !response && httpError(http) == ETIMEDOUT;
    ippDelete(response);
    httpClose(http);
    return silent;
}

} // namespace Platform
