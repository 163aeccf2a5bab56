#pragma once
class QApplication;
class QWidget;

// Creates the data module and the main window: the terminal when the database opened,
// else the connection-parameter dialog. Never raises.
QWidget *CreateMainWindow();

// Shows the main window and gives it the keyboard: without a window manager nothing gives a
// new window the keyboard, and a kiosk started after another program took it would take no key.
void ShowMainWindow(QWidget *mainWindow);

// What the start-up sets on the application before any window: its names, the fonts the forms
// name, and Qt's own texts (standard buttons) in Chinese.
void InitApplication();

// The program: start-up, then the event loop until the main window closes.
int MainBlock(QApplication &app);
