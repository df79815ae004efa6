// The appointment agenda: Tfrmagendav2 "Agenda de Serviços" (month and day
// views per employee) and its booking form Tfrmagendav2_agendamento.
#pragma once

#include "cadastros/agenda_servicos.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace os {
class Tfrmos_fechamento;
}

namespace cadastros {

class PlannerAgenda;

// A cash-desk login for an operation: the desk's code when it was accepted.
using AutenticaCaixa = std::function<std::optional<QString>(const QString& FUNCAO, int nivel)>;

class Tfrmagendav2_agendamento : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Novo, Alterando, Vendo };
    Tfrmagendav2_agendamento(Modo modo, std::function<void()> recarregarAgenda, AutenticaCaixa autenticaCaixa,
                             QWidget* pai = nullptr);

    QLineEdit *eCodServico, *eServico, *eValor, *eCodCliente, *eCliente, *eCodFunc, *eFuncionario, *eData;
    QTimeEdit *tInicio, *tFim;
    QCheckBox* cAte;
    QPlainTextEdit* mObs;
    QPushButton *bServico, *bCliente, *bFuncionario, *bVerCliente, *bVerFuncionario;
    QPushButton *bCancelar, *bConcluir, *bFinalizar, *bAlterar, *bExcluir;

    Modo modo() const { return modo_; }
    void definirModo(Modo modo);
    // Fills the form with a stored booking (viewing mode).
    void mostrar(const Agendamento& a);
    const Agendamento& agendamento() const { return agendamento_; }

    void concluir();
    void alterar();
    void excluir();
    // "F2 | Finalizar": the desk login, then the service order of the booking in
    // memory and its closing, which writes order, closing and the booking's
    // conclusion in one posting.
    void finalizar();
    // Shows the closing modally; the tests drive it instead.
    std::function<void(os::Tfrmos_fechamento&)> mostrarFechamento;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void escolherServico();
    void escolherCliente();
    void escolherFuncionario();
    Modo modo_;
    Agendamento agendamento_;
    std::function<void()> recarregar_;
    AutenticaCaixa autenticaCaixa_;
};

class Tfrmagendav2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmagendav2(AutenticaCaixa autenticaCaixa = {}, QWidget* pai = nullptr);

    QCalendarWidget* DATA;
    QListWidget* FUNCIONARIOS;
    PlannerAgenda* planner;
    QPushButton *bModo, *bAgendar, *bAbrir, *bSair;

    // With no employee registered the window says so and does not open.
    int exec() override;

    void mostrarMes();
    // False when it drew nothing (no booking that day, no employee checked
    // or none of them with bookings).
    bool mostrarDia();
    // The view in use again; a day view that shows nothing gives the month.
    void recarregar();
    void alternarModo();
    void abrirItem(int indice);
    void abrirSelecionado();
    void abrirAgendamento(const QString& CODIGO);
    void novoAgendamento();
    // The booking codes of the day view's items, in drawing order.
    const QStringList& codigosDia() const { return codigos_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Funcionario {
        QString codigo, nome;
    };
    QList<Funcionario> marcados() const;
    void desmarcar(const QString& codigo);
    void atualizarBotaoModo();
    QList<Funcionario> funcionarios_;
    QStringList codigos_;
    QDate mesMostrado_;
    AutenticaCaixa autenticaCaixa_;
};

// The state colours: done green, late maroon, pending teal.
QColor corEstado(EstadoAgendamento estado);

}  // namespace cadastros
