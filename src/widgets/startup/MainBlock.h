#pragma once
class QApplication;
class QWidget;

// Creates the data module and the main window: the terminal when the database opened,
// else the connection-parameter dialog. Never raises.
QWidget *CreateMainWindow();

// The program: start-up, then the event loop until the main window closes.
int MainBlock(QApplication &app);
