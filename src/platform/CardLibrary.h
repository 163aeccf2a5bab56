#pragma once
// The program's loader of the campus-card reader library (libkvykt), loaded at start.
// When the library file is absent, kvYktExist answers "not installed" and the other
// operations are never called.

#include <QString>

class QWidget;

namespace Platform {

class CardLibrary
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

    int yktExist();
    int initCom();
    // cardNo receives the number (ASCII) when the result is 0, else it is emptied.
    int readCardNo(QString &cardNo);
    int readCardBeep(QString &cardNo);
    int closeCom();
    void showParaForm(QWidget *owner);

    // Test hook: how often each operation was handed on to a loaded library.
    struct CallCounts
    {
        int yktExist = 0;
        int initCom = 0;
        int readCardNo = 0;
        int readCardBeep = 0;
        int closeCom = 0;
        int showParaForm = 0;
        int total() const { return yktExist + initCom + readCardNo + readCardBeep + closeCom + showParaForm; }
    };
    CallCounts callCounts() const { return m_calls; }
    void resetCallCounts() { m_calls = {}; }

private:
    CardLibrary() = default;
    ~CardLibrary();
    CardLibrary(const CardLibrary &) = delete;
    CardLibrary &operator=(const CardLibrary &) = delete;

    int readInto(int (*read)(char *, int), QString &cardNo);

    struct Api;
    Api *m_api = nullptr;
    QString m_fileName;
    QString m_error;
    CallCounts m_calls;
};

} // namespace Platform

// The six operations as the terminal calls them.
int kvYktExist();
int kvInitCom();
int kvReadCardNo(QString &cardNo);
int kvReadCardBeep(QString &cardNo);
int kvCloseCom();
void kvShowParaForm(QWidget *owner);
