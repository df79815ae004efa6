// Tfrmagenda "Agendamentos": the older free-form scheduler, a day view by
// employee and a timeline of the coming week over AGENDA_PERSONALIZADA, a
// date navigator of 2 × 2 months, reminders and recurring events; its texts
// come from the localizer file when there is one.
#pragma once

#include "cadastros/agenda_personalizada.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPointer>

class QCalendarWidget;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;

namespace cadastros {

class PlannerAgenda;

// Four months, two by two, from the month of `primeiroMes`; the arrows move them by one month.
class NavegadorMeses : public QWidget {
    Q_OBJECT
public:
    explicit NavegadorMeses(QWidget* pai = nullptr);
    QDate selectedDate() const { return data_; }
    // Selects the date; the months move so that it shows when it is outside them.
    void setSelectedDate(const QDate& d);
    QDate primeiroMes() const { return primeiro_; }
    void mostrarMeses(const QDate& primeiro);
    QCalendarWidget* mes(int i) const { return meses_[i]; }

signals:
    void selectionChanged();

private:
    QCalendarWidget* meses_[4];
    QDate primeiro_, data_;
};

class Tfrmagenda : public QDialog {
    Q_OBJECT
public:
    // `idUsuario`: the logged-in user's identifier, for "Minha Ag.".
    explicit Tfrmagenda(int idUsuario, QWidget* pai = nullptr);

    NavegadorMeses* navegador;
    QStackedWidget* vistas;
    PlannerAgenda* dia;
    QTableWidget* linhaTempo;
    QPushButton *bDia, *bTimeLine, *bMinha, *bTodos, *bAgendar, *bSair;

    void mostrarDia();
    void mostrarLinhaTempo();
    void minhaAgenda();
    void todos();
    void agendar();
    // The recurrence of the event with that ID, changed in a dialog.
    void editarRecorrencia(qint64 id);
    // Shows the reminders due now for the employees shown (a window that stays open beside the scheduler).
    void verificarLembretes();
    QListWidget* lembretes() const { return listaLembretes_; }
    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Recurso {
        QString codigo, nome;
    };
    void atualizar();
    QStringList codigosRecursos() const;
    QList<Recurso> todos_, recursos_;
    int idUsuario_;
    QHash<QString, QString> textos_;
    QList<qint64> idsDia_;  // the event of each item drawn in the day view
    QTimer* relogio_;
    QPointer<QDialog> janelaLembretes_;
    QListWidget* listaLembretes_ = nullptr;
};

}  // namespace cadastros
