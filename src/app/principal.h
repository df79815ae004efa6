// The main window. Its start-up, login, ribbon and shutdown come with their own work.
#pragma once

#include <QMainWindow>

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* pai = nullptr);
};
