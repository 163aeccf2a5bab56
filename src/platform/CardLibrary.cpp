/*
 * Provides the card library with no loader behind it: load() always fails and isLoaded() is always
 * false. yktExist, initCom and both reads answer 1 without touching cardNo, closeCom answers 0,
 * and showParaForm does nothing. The kv functions hand each call on to the single instance.
 */
#include "platform/CardLibrary.h"

// No card library yet: no card interface.
namespace Platform {

CardLibrary &CardLibrary::instance()
{
    // Created on first use and kept until the program exits.
    static CardLibrary lib;
    return lib;
}

bool CardLibrary::load(const QString &) { return false; }
void CardLibrary::unload() {}
bool CardLibrary::isLoaded() const { return false; }
QString CardLibrary::fileName() const { return m_fileName; }
int CardLibrary::yktExist() { return 1; }
int CardLibrary::initCom() { return 1; }
int CardLibrary::readCardNo(QString &) { return 1; }
int CardLibrary::readCardBeep(QString &) { return 1; }
int CardLibrary::closeCom() { return 0; }
void CardLibrary::showParaForm(QWidget *) {}

} // namespace Platform

int kvYktExist() { return Platform::CardLibrary::instance().yktExist(); }
int kvInitCom() { return Platform::CardLibrary::instance().initCom(); }
int kvReadCardNo(QString &cardNo) { return Platform::CardLibrary::instance().readCardNo(cardNo); }
int kvReadCardBeep(QString &cardNo) { return Platform::CardLibrary::instance().readCardBeep(cardNo); }
int kvCloseCom() { return Platform::CardLibrary::instance().closeCom(); }
void kvShowParaForm(QWidget *owner) { Platform::CardLibrary::instance().showParaForm(owner); }
