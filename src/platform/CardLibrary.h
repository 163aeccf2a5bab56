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

    bool load(const QString &fileName = {});
    void unload();
    bool isLoaded() const;
    QString fileName() const;

    int yktExist();
    int initCom();
    int readCardNo(QString &cardNo);
    int readCardBeep(QString &cardNo);
    int closeCom();
    void showParaForm(QWidget *owner);

private:
    CardLibrary() = default;
    QString m_fileName;
};

} // namespace Platform

int kvYktExist();
int kvInitCom();
int kvReadCardNo(QString &cardNo);
int kvReadCardBeep(QString &cardNo);
int kvCloseCom();
void kvShowParaForm(QWidget *owner);
