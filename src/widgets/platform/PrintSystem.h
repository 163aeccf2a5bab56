#pragma once
// The print system behind QPrinter (CUPS on Linux).

namespace Platform {

// Whether the print system took the job that a printer has just been handed. QPrinter hands a
// job over without passing a refusal on: a queue that rejects jobs, a print server that went
// away. Ask right after the printer's painter has ended, in the same thread.
bool PrintJobTaken();

// Whether the print server takes a connection and then does not answer within the time given
// (stopped, overloaded). The print system's own requests would wait minutes for it, holding the
// window. A server that is not there at all is not silent: the print system says so at once.
bool PrintServerSilent(int msec);

} // namespace Platform
