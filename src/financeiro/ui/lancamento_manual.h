// Tfrmcontasreceber_ficha, "CONTAS A RECEBER | Inclusão": instalments entered
// by hand one at a time; Tfrmcontasreceber_ficha_varios, "Contas a Receber -
// Lançamento em Grupo": a total split into monthly instalments.
#pragma once

#include "financeiro/lancamento_manual.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace financeiro {

// The supervisor release the client checks ask for.
using Autentica = std::function<bool(const QString& operacao, int nivel)>;

// Asks each question of the client checks and its release; false when the
// user said No or the release was refused (the refusal already shown).
bool liberarCliente(const std::vector<Liberacao>& liberacoes, const Autentica& autentica);

class Tfrmcontasreceber_ficha : public QDialog {
    Q_OBJECT
public:
    // `codcaixa`: the desk identified for "Incluir Conta".
    Tfrmcontasreceber_ficha(Conexoes c, const QString& codcaixa, Autentica autentica, QWidget* pai = nullptr);
    void sairCliente();
    void localizarCliente();
    void sairVendedor();
    void gravar();
    // The client's credit left after the last entry (the sale start's shared value).
    core::Moeda disponivel;
    int gravadas = 0;
    QLineEdit *DBDateEdit1, *DBDateEdit2, *DBEdit3, *rvalor, *DBEdit2, *ecliente, *evendedor;
    QComboBox* COMBOTIPO;
    QLabel *ENOMECLIENTE, *ENOMEVENDEDOR, *LLIMITE, *LUTILIZADO, *LDISPONIVEL;
    QFrame* fdados_limite;
    QPushButton *BLOCCLIENTE, *BLOCVENDEDOR, *bgravar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void tomarCliente(const ClienteCredito& cli);
    Conexoes c_;
    QString codcaixa_;
    Autentica autentica_;
    std::optional<ClienteCredito> cliente_;
};

class Tfrmcontasreceber_ficha_varios : public QDialog {
    Q_OBJECT
public:
    Tfrmcontasreceber_ficha_varios(Conexoes c, Autentica autentica, QWidget* pai = nullptr);
    void sairCliente();
    void gerar();
    void gravar();
    // The planned rows as the grid holds them.
    std::vector<ParcelaGrupo> linhas() const;
    QLineEdit *DateEdit1, *ecliente, *Edit5, *RVALOR, *Edit7;
    QLabel *enomecliente, *RTOTAL;
    QComboBox* COMBOTIPO;
    QTableWidget* grade;
    QPushButton *bloccliente, *BitBtn2, *bgravar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarTotal();
    Conexoes c_;
    Autentica autentica_;
    std::optional<ClienteCredito> cliente_;
};

}  // namespace financeiro
