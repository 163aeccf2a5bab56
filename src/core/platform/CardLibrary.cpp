/*
 * Loads the campus-card library at run time and routes the six kv operations to it. load()
 * resolves the six symbols into an Api table and keeps the library only when all of them are
 * found; each operation then calls through that table, or answers NotLoaded while nothing is
 * loaded. The global kv functions go to an installed CardReaderApi when one is set, else to the
 * CardLibrary singleton.
 */
#include "core/platform/CardLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <cstdint>
#include <type_traits>

namespace Platform {

namespace {

// Larger than any number the library hands out (64 characters), so a read never fails
// for want of room.
constexpr int CardBufferSize = 256;

} // namespace

struct CardLibrary::Api
{
    QLibrary library;
    int (*yktExist)() = nullptr;
    int (*initCom)() = nullptr;
    int (*readCardNo)(char *, int) = nullptr;
    int (*readCardBeep)(char *, int) = nullptr;
    int (*closeCom)() = nullptr;
    void (*showParaForm)(std::uintptr_t) = nullptr;
};

CardLibrary &CardLibrary::instance()
{
    // A function-local static, built on first use; its destructor runs at exit.
    static CardLibrary lib;
    return lib;
}

CardLibrary::~CardLibrary()
{
    // At exit the library stays mapped: its own static clean-up closes the port, and
    // unmapping code that may still be referenced by Qt during shutdown gains nothing.
    delete m_api;
}

bool CardLibrary::load(const QString &fileName)
{
    // The earlier library is dropped before the new attempt, so a failed load leaves nothing
    // loaded.
    unload();

    QString path = fileName;
    if (path.isEmpty())
        path = qEnvironmentVariable("ARVIK_CARD_LIBRARY");
    if (path.isEmpty())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkvykt.so"));
    // Recorded before loading, so fileName() names the file even when the load fails.
    m_fileName = path;

    auto *api = new Api;
    api->library.setFileName(path);
    if (!api->library.load()) {
        m_error = api->library.errorString();
        delete api;
        return false;
    }

    QStringList missing;
    // Every symbol is tried before giving up, so the error names each missing one, as in "<path>
    // lacks kvCloseCom, kvShowParaForm".
    const auto resolve = [&](auto &function, const char *symbol) {
        // Each address is cast to the type of its own member, so the table's signatures decide how
        // the symbols are called.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(api->library.resolve(symbol));
        if (!function)
            missing << QLatin1String(symbol);
    };
    resolve(api->yktExist, "kvYktExist");
    resolve(api->initCom, "kvInitCom");
    resolve(api->readCardNo, "kvReadCardNo");
    resolve(api->readCardBeep, "kvReadCardBeep");
    resolve(api->closeCom, "kvCloseCom");
    resolve(api->showParaForm, "kvShowParaForm");
    if (!missing.isEmpty()) {
        // Half an interface is worse than none: the terminal would call into the gap.
        m_error = QStringLiteral("%1 lacks %2").arg(path, missing.join(QStringLiteral(", ")));
        api->library.unload();
        delete api;
        return false;
    }

    m_api = api;
    m_error.clear();
    return true;
}

void CardLibrary::unload()
{
    if (!m_api)
        return;
    m_api->library.unload();
    delete m_api;
    m_api = nullptr;
}

bool CardLibrary::isLoaded() const
{
    return m_api != nullptr;
}

QString CardLibrary::fileName() const
{
    return m_fileName;
}

QString CardLibrary::errorString() const
{
    return m_error;
}

int CardLibrary::yktExist()
{
    if (!m_api)
        return NotLoaded;
    return m_api->yktExist();
}

int CardLibrary::initCom()
{
    if (!m_api)
        return NotLoaded;
    return m_api->initCom();
}

int CardLibrary::readInto(int (*read)(char *, int), QString &cardNo)
{
    // The buffer starts zeroed and its last byte is set to '\0' after the call, so the text read
    // stops inside the buffer even when the library fills it without a terminator.
    char buffer[CardBufferSize] = {};
    const int result = read(buffer, CardBufferSize);
    buffer[CardBufferSize - 1] = '\0';
    // Only a result of 0 fills cardNo; both callers empty it first, so any other result leaves it
    // empty.
    if (result == 0)
        cardNo = QString::fromLatin1(buffer);
    return result;
}

int CardLibrary::readCardNo(QString &cardNo)
{
    cardNo.clear();
    if (!m_api)
        return NotLoaded;
    return readInto(m_api->readCardNo, cardNo);
}

int CardLibrary::readCardBeep(QString &cardNo)
{
    cardNo.clear();
    if (!m_api)
        return NotLoaded;
    return readInto(m_api->readCardBeep, cardNo);
}

int CardLibrary::closeCom()
{
    if (!m_api)
        return NotLoaded;
    return m_api->closeCom();
}

void CardLibrary::showParaForm(quintptr ownerWindow)
{
    // With no library loaded, no dialog is shown and nothing is reported.
    if (!m_api)
        return;
    m_api->showParaForm(std::uintptr_t(ownerWindow));
}

namespace {
// Not owned; set and cleared by InstallCardReaderApi.
CardReaderApi *g_installed = nullptr;
} // namespace

void InstallCardReaderApi(CardReaderApi *api)
{
    g_installed = api;
}

} // namespace Platform

namespace {
Platform::CardReaderApi &api()
{
    // The target is chosen at each call, so installing or removing an api takes effect from the
    // next operation.
    return Platform::g_installed ? *Platform::g_installed : Platform::CardLibrary::instance();
}
} // namespace

int kvYktExist()
{
    return api().yktExist();
}
int kvInitCom()
{
    return api().initCom();
}
int kvReadCardNo(QString &cardNo)
{
    return api().readCardNo(cardNo);
}
int kvReadCardBeep(QString &cardNo)
{
    return api().readCardBeep(cardNo);
}
int kvCloseCom()
{
    return api().closeCom();
}
void kvShowParaForm(quintptr ownerWindow)
{
    api().showParaForm(ownerWindow);
}
