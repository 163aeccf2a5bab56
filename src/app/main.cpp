/*
 * Builds the QApplication and returns MainBlock's result as the exit status.
 */
#include "widgets/startup/MainBlock.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return MainBlock(app);
}
