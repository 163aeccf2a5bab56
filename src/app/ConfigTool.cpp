// arvik-config: the administrator's command for the machine-wide settings that have no
// dialog. "arvik-config set-fallback-password" reads the fallback operator password from
// standard input (not echoed on a terminal) and stores it enciphered.

#include "core/platform/FallbackPassword.h"
#include "core/platform/Registry.h"

#include <QCoreApplication>

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace {

QString readSecretLine()
{
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::cerr << "Fallback operator password: " << std::flush;
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << std::endl;
    }
    return QString::fromLocal8Bit(line);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args.at(1) != QLatin1String("set-fallback-password")) {
        std::cerr << "usage: arvik-config set-fallback-password   (the password is read from standard input)\n";
        return 2;
    }
    const QString password = readSecretLine().trimmed();
    if (password.isEmpty()) {
        std::cerr << "an empty fallback password is not allowed\n";
        return 1;
    }
    try {
        Platform::StoreFallbackOperatorPassword(password);
        std::cerr << "stored in " << Platform::ArvikMachineKey().fileName().toStdString() << "\n";
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
