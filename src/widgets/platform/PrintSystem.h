#pragma once
// The print system behind QPrinter (CUPS on Linux).

namespace Platform {

// Whether the print system took the job that a printer has just been handed. QPrinter hands a
// job over without passing a refusal on: a queue that rejects jobs, a print server that went
// away. Ask right after the printer's painter has ended, in the same thread.
bool PrintJobTaken();

} // namespace Platform
