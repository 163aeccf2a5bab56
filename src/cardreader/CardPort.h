#pragma once
// The open reader: its serial port and the numbers assembled from what it sent.

#include "LineAssembler.h"

#include <memory>

class QSerialPort;

namespace KvYkt {

class CardPort final
{
public:
    CardPort();
    ~CardPort();
    CardPort(const CardPort &) = delete;
    CardPort &operator=(const CardPort &) = delete;

    // A KVYKT_* result of kvInitCom.
    int open();
    void close();
    bool isOpen() const;

    // A KVYKT_* result of kvReadCardNo.
    int read(char *buffer, int bufferSize, bool beep);

private:
    void poll();
    void beep();
    void releaseLostPort();
    void reopenIfLost();

    std::unique_ptr<QSerialPort> m_port;
    LineAssembler m_lines;
    bool m_lost = false;
    bool m_reopen = false; // the device went away while open: look for it again
};

// The library's one reader.
CardPort &cardPort();

} // namespace KvYkt
