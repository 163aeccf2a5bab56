#pragma once
// The terminal's texts are GBK bytes wherever a length, a cut, a digest or a datagram is
// concerned: a Chinese character counts as two bytes.

#include <QByteArray>
#include <QString>

namespace Platform {

QByteArray ToGbk(QStringView text);
QString FromGbk(const QByteArray &bytes);
// Whether GBK holds every character of the text.
bool GbkHolds(QStringView text);
// Length of the text in GBK bytes.
int GbkLength(QStringView text);
// The longest head (or tail) of the text that fits in the given number of GBK bytes;
// a character is never split, so the result may be one byte shorter than asked.
QString GbkLeft(QStringView text, int bytes);
QString GbkRight(QStringView text, int bytes);
// Decodes a file's contents: as UTF-8 when they are valid UTF-8, else as GBK.
QString DecodeUtf8OrGbk(const QByteArray &bytes);
// Removes every character with a code of 32 or below from both ends.
QString TrimControl(QStringView text);

} // namespace Platform
