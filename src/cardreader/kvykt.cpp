// The exported C interface; everything behind it lives in namespace KvYkt.

#include "kvykt.h"

#include "CardPort.h"
#include "ParaForm.h"

#include <QWidget>

extern "C" {

// A fixed 0: being loadable at all is what says the card interface is installed.
KVYKT_API int kvYktExist(void)
{
    return 0;
}

KVYKT_API int kvInitCom(void)
{
    return KvYkt::cardPort().open();
}

KVYKT_API int kvReadCardNo(char *buffer, int bufferSize)
{
    // The same read as kvReadCardBeep, without the beep.
    return KvYkt::cardPort().read(buffer, bufferSize, false);
}

KVYKT_API int kvReadCardBeep(char *buffer, int bufferSize)
{
    return KvYkt::cardPort().read(buffer, bufferSize, true);
}

KVYKT_API int kvCloseCom(void)
{
    KvYkt::cardPort().close();
    // Closing has no failure to report, so the result is fixed.
    return 0;
}

KVYKT_API void kvShowParaForm(uintptr_t ownerWindow)
{
    // A handle that belongs to no widget of this process finds nothing, and the dialog then has no
    // owner.
    QWidget *owner = ownerWindow ? QWidget::find(static_cast<WId>(ownerWindow)) : nullptr;
    KvYkt::showParaForm(owner);
}

} // extern "C"
