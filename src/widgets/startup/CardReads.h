#pragma once
// Campus-card reads: what the card library delivers, turned into the reader code to sign in with.

#include <QString>

// The raw number tested against the configured length and cut by the card-number layout; ''
// when it is empty or of the wrong length. With showMsg a wrong length is told in a box.
QString CheckCardNoLen(const QString &s, bool showMsg);

// Reads a card through the library (the silent read of the poll, or the read asked for with F1
// or F12, which beeps and tells a wrong length). cardNo receives the reader code, or ''. The
// result is the library's: 0 or less means that a card was read. A database error in the
// mapping of a card number to a reader id passes to the caller.
int ReadYktCardNo(QString &cardNo);
int ReadYktCardNoBeep(QString &cardNo);
