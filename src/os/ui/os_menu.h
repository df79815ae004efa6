// TfrmOs_menu, "Ordem de Serviço - Relação": the service-order manager (list,
// filter, sort, delete with its reversals, the desk's supply and withdrawal).
#pragma once

#include "db/conexao.h"
#include "os/ordem_servico.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class ModeloTabela;
}

namespace os {

class TelaOrdem;

// What the program hands the manager.
struct AmbienteOS {
    db::Conexao& conexao;
    db::Conexao& econexao2;
    db::Conexao& conn;
    int idUC = 0;
    int ramo = 1;        // RAMO_ATIVIDADE of the settings row
    QString caixaAtual;  // the user's desk
    std::function<bool(const QString& operacao, int nivel)> autentica;  // supervisor release
    // The cash-operator login (autentica_caixa): the accepted desk's code, or nullopt.
    std::function<std::optional<QString>(const QString& funcao, int nivel)> autenticaCaixa;
    QString terminal;  // this workstation's number; the order screens need one
    db::Conexao* ConexaoLocal = nullptr;  // the report work database, for "F7 | Relatórios"
};

class TfrmOs_menu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOs_menu(AmbienteOS ambiente, QWidget* pai = nullptr);

    void filtrar();
    void ordenar(int coluna);
    void incluir();
    void alterar();
    void abrirAtual();
    void excluir();
    void suprimento(bool sangria);
    void relatorios();
    void lancarPeriodico();
    // The current row's code ("" without one).
    QString codigoAtual() const;

    QLineEdit *ecliente, *enumero, *eserial;
    QComboBox* cbsituacao;
    QDateEdit *edatai, *edataf;
    QPushButton *bfiltrar, *bincluir, *balterar, *bexcluir, *brelatorios, *bperiodico, *bsuprimento, *bsangria, *bsair;
    QTableView* grade;
    db::ModeloTabela* modelo;
    std::function<std::optional<QString>(QWidget*)> escolherCliente;  // "code name" from the client lookup
    // Shows an order screen modally; the tests drive the screen instead.
    std::function<void(TelaOrdem&)> mostrarTela;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void abrirTela(Ordem ordem, bool somenteLeitura);
    void linhaMudou();
    bool atualFechada() const;
    void procurar(OrdemLista coluna, const QString& texto);
    void clienteDigitado();
    AmbienteOS a_;
    OrdemLista ordem_ = OrdemLista::Codigo;
};

}  // namespace os
