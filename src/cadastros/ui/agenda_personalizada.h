// Tfrmagenda "Agendamentos": the older free-form scheduler, a day view by
// employee and a timeline of the coming week over AGENDA_PERSONALIZADA.
#pragma once

#include "cadastros/agenda_personalizada.h"

#include <QDialog>

class QCalendarWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace cadastros {

class PlannerAgenda;

class Tfrmagenda : public QDialog {
    Q_OBJECT
public:
    // `idUsuario`: the logged-in user's identifier, for "Minha Ag.".
    explicit Tfrmagenda(int idUsuario, QWidget* pai = nullptr);

    QCalendarWidget* navegador;
    QStackedWidget* vistas;
    PlannerAgenda* dia;
    QTableWidget* linhaTempo;
    QPushButton *bDia, *bTimeLine, *bMinha, *bTodos, *bAgendar, *bSair;

    void mostrarDia();
    void mostrarLinhaTempo();
    void minhaAgenda();
    void todos();
    void agendar();
    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Recurso {
        QString codigo, nome;
    };
    void atualizar();
    QList<Recurso> todos_, recursos_;
    int idUsuario_;
};

}  // namespace cadastros
