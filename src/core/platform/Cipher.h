#pragma once
// The string cipher for the stored database login and password: authenticated encryption
// (libsodium secretbox) under a random key kept beside the machine-wide settings, readable
// by its owner and group only. No key is built into the program.

#include <QString>

#include <stdexcept>

namespace Platform {

// This machine's key cannot be read, or none can be made where it belongs.
class CipherKeyError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Enciphers a text into printable base64 without blanks. Creates the key on first use
// (readable by owner and group only); raises CipherKeyError when no key can be created, or
// when a key exists that cannot be read (it is never replaced).
QString Encipher(const QString &plain);
// Deciphers a token made by Encipher. Anything that is not a valid token under this
// machine's key (empty text, garbage, a token of another key) gives the empty text.
QString Decipher(const QString &token);
// Where the key lives.
QString CipherKeyFile();

} // namespace Platform
