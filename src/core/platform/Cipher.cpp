/*
 * Enciphers and deciphers short texts with libsodium secretbox under a per-machine 32-byte key
 * kept in CipherKeyFile(). Encipher gets the key through loadOrCreateKey, which makes and stores
 * one on first use. Decipher only reads it through loadKey, so it never creates a key. A token is
 * the base64 of the 24-byte random nonce followed by the 16-byte MAC and the ciphertext; for a
 * 5-byte UTF-8 text that is 45 bytes, or 60 base64 characters. Each public function calls
 * initSodium first, and each key copy is zeroed once it has been used.
 */
#include "core/platform/Cipher.h"

#include "core/platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <stdexcept>

namespace Platform {

namespace {

void initSodium()
{
    // The static is set once per process; if that init fails, this call and every later one
    // throws.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

bool loadKey(QByteArray &key)
{
    QFile f(CipherKeyFile());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    key = f.readAll();
    // A file of the wrong length also reports false, although key then holds its bytes; the caller
    // finds the file present and refuses to replace it.
    return key.size() == crypto_secretbox_KEYBYTES;
}

QByteArray loadOrCreateKey()
{
    QByteArray key;
    if (loadKey(key))
        return key;
    const QString file = CipherKeyFile();
    // A key that exists but cannot be read is never replaced: that would make every stored
    // value unreadable for good.
    if (QFileInfo::exists(file))
        throw CipherKeyError("the cipher key cannot be read: " + file.toStdString());
    key.resize(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and renames it only at commit, so a failed write leaves
    // no partial key file behind.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw CipherKeyError("the cipher key cannot be created: " + file.toStdString());
    // Owner and group may read it (the kiosk's account is given the group), nobody else.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    out.write(key);
    if (!out.commit())
        throw CipherKeyError("the cipher key cannot be written: " + file.toStdString());
    sodium_memzero(key.data(), size_t(key.size()));
    key.clear();
    // Reading the file back makes the returned key the one that is actually on disk.
    if (!loadKey(key))
        throw CipherKeyError("the cipher key cannot be read back: " + file.toStdString());
    return key;
}

} // namespace

QString CipherKeyFile()
{
    return MachineSettingsFolder() + QStringLiteral("/Arvik.key");
}

QString Encipher(const QString &plain)
{
    initSodium();
    QByteArray key = loadOrCreateKey();
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return QString::fromLatin1(box.toBase64());
}

QString Decipher(const QString &token)
{
    initSodium();
    const QByteArray raw = token.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
    // Any text that is not valid base64 fails the decode here, as does the empty text.
    if (!decoded || token.isEmpty())
        return {};
    const QByteArray box = *decoded;
    if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return {};
    QByteArray key;
    if (!loadKey(key))
        return {};
    QByteArray message(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    // The MAC and ciphertext follow the nonce, so their length is the box less the nonce; a wrong
    // key or any altered byte makes rc nonzero.
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                              reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    if (rc != 0)
        return {};
    // An enciphered empty text also comes back empty, so callers cannot tell it apart from a
    // failed token.
    return QString::fromUtf8(message);
}

} // namespace Platform
