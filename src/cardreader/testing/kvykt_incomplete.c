/*
 * Test support: a card library that lacks one of the six operations, as an older or
 * broken build would. Built once per operation with KVYKT_STUB_OMIT_<name> defined.
 * The program must refuse such a library whole; any of these being called at all is a
 * fault, so each one ends the process.
 */
#include <stdint.h>
#include <stdlib.h>

#ifndef KVYKT_STUB_OMIT_kvYktExist
int kvYktExist(void) { abort(); }
#endif
#ifndef KVYKT_STUB_OMIT_kvInitCom
int kvInitCom(void) { abort(); }
#endif
#ifndef KVYKT_STUB_OMIT_kvReadCardNo
int kvReadCardNo(char *buffer, int bufferSize) { (void)buffer; (void)bufferSize; abort(); }
#endif
#ifndef KVYKT_STUB_OMIT_kvReadCardBeep
int kvReadCardBeep(char *buffer, int bufferSize) { (void)buffer; (void)bufferSize; abort(); }
#endif
#ifndef KVYKT_STUB_OMIT_kvCloseCom
int kvCloseCom(void) { abort(); }
#endif
#ifndef KVYKT_STUB_OMIT_kvShowParaForm
void kvShowParaForm(uintptr_t ownerWindow) { (void)ownerWindow; abort(); }
#endif
