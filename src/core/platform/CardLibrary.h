#pragma once
// The program's loader of the campus-card reader library (libkvykt), loaded at start.
// When the library file is absent, kvYktExist answers "not installed" and the other
// operations are never called.

#include <QString>

namespace Platform {

// The six operations of a campus-card reader library, as the terminal calls them.
class CardReaderApi
{
public:
    virtual ~CardReaderApi() = default;
    virtual int yktExist() = 0;
    virtual int initCom() = 0;
    // cardNo receives the number (ASCII) when the result is 0, else it is emptied.
    virtual int readCardNo(QString &cardNo) = 0;
    virtual int readCardBeep(QString &cardNo) = 0;
    virtual int closeCom() = 0;
    // Shows the library's modal parameter dialog over the window with this native handle.
    virtual void showParaForm(quintptr ownerWindow) = 0;
};

// The library file, loaded at start.
class CardLibrary final : public CardReaderApi
{
public:
    static CardLibrary &instance();

    // What every operation but showParaForm answers while no library is loaded: for
    // yktExist "not installed", for the reads "no card".
    static constexpr int NotLoaded = 1;

    // Loads the library: fileName when given, else $ARVIK_CARD_LIBRARY when set, else
    // libkvykt.so beside the executable. A library that lacks any of the six operations
    // is refused whole. Returns whether it was found. Loading again first unloads.
    bool load(const QString &fileName = {});
    void unload();
    bool isLoaded() const;
    // The file the last load() tried, loaded or not.
    QString fileName() const;
    // Why the last load() failed; empty after a successful one.
    QString errorString() const;

    int yktExist() override;
    int initCom() override;
    int readCardNo(QString &cardNo) override;
    int readCardBeep(QString &cardNo) override;
    int closeCom() override;
    void showParaForm(quintptr ownerWindow) override;

private:
    CardLibrary() = default;
    ~CardLibrary() override;
    CardLibrary(const CardLibrary &) = delete;
    CardLibrary &operator=(const CardLibrary &) = delete;

    int readInto(int (*read)(char *, int), QString &cardNo);

    struct Api;
    Api *m_api = nullptr;
    QString m_fileName;
    QString m_error;
};

// The operations below go to this api (nullptr: CardLibrary::instance() again). Not owned.
void InstallCardReaderApi(CardReaderApi *api);

} // namespace Platform

// The six operations as the terminal calls them.
int kvYktExist();
int kvInitCom();
int kvReadCardNo(QString &cardNo);
int kvReadCardBeep(QString &cardNo);
int kvCloseCom();
void kvShowParaForm(quintptr ownerWindow);
