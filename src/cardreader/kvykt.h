#pragma once
/*
 * libkvykt: the campus-card reader interface of the reading-room kiosk.
 *
 * A plain C interface so that the program can load it at run time (QLibrary / dlopen)
 * and run without it. All functions are meant to be called from one thread, the one
 * that called kvInitCom (the terminal's GUI thread); none of the reads ever waits for
 * the device.
 *
 * The host must be a Qt 6 application (a QApplication for kvShowParaForm).
 */

#include <stdint.h>

#if defined(KVYKT_BUILDING)
#define KVYKT_API __attribute__((visibility("default")))
#else
#define KVYKT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Longest card number the reader hands out; a read buffer of KVYKT_MAX_CARDNO + 1 bytes
 * always suffices. */
#define KVYKT_MAX_CARDNO 64

/* Results of kvInitCom. */
#define KVYKT_OK 0
#define KVYKT_DEVICE_MISSING 1 /* the device file does not exist */
#define KVYKT_DEVICE_BUSY 2    /* in use by another program, or access denied */
#define KVYKT_BAD_SETTINGS 3   /* YKT_PORT / YKT_RATE is not a number or out of range */
#define KVYKT_DEVICE_FAILED 4  /* the device refused to open or to take the line settings */

/* Results of kvReadCardNo / kvReadCardBeep. */
#define KVYKT_CARD 0             /* a number is in the buffer */
#define KVYKT_NO_CARD 1          /* no number (also: port not open, device gone) */
#define KVYKT_BUFFER_TOO_SMALL 2 /* buffer null or too small; the number stays for the next read */

/* 0: the card interface is installed. */
KVYKT_API int kvYktExist(void);

/* Opens the reader's serial port with the stored settings (see docs/cardreader.md).
 * Calling it while open closes and reopens, so changed settings take effect.
 * Returns KVYKT_OK or one of the failures above. */
KVYKT_API int kvInitCom(void);

/* Takes the latest complete card number received since the previous read. Never blocks.
 * buffer receives the number as zero-terminated ASCII, or "" when there is none;
 * bufferSize is the buffer's size in bytes, terminator included.
 * Returns KVYKT_CARD, KVYKT_NO_CARD or KVYKT_BUFFER_TOO_SMALL. */
KVYKT_API int kvReadCardNo(char *buffer, int bufferSize);

/* As kvReadCardNo, and it also makes the open reader beep once, card or not. */
KVYKT_API int kvReadCardBeep(char *buffer, int bufferSize);

/* Closes the port; pending input is dropped. Always returns 0. */
KVYKT_API int kvCloseCom(void);

/* Shows the settings dialog, modal, owned by the window whose native handle (WId) is
 * ownerWindow (0: no owner). Returns when it is closed; OK stores the values. */
KVYKT_API void kvShowParaForm(uintptr_t ownerWindow);

#ifdef __cplusplus
}
#endif
