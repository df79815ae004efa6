// Registration screens of this folder: the desks (TfrmCaixa_operador, with the
// desk lookup Tfrmloc_caixa) and the chart of accounts (Tfrmplano).
#pragma once

#include "caixa/movimento_caixa.h"
#include "caixa/plano_contas.h"
#include "core/ui/cadastro.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace caixa {

class TfrmCaixa_operador : public core::TelaCadastro {
    Q_OBJECT
public:
    TfrmCaixa_operador(db::Conexao& conexao, QWidget* pai = nullptr);
    ~TfrmCaixa_operador() override;
    QLineEdit *ecodigo, *edescricao, *efuncionario, *esenha;
    QLabel* lfuncionario;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    void ir(int linha);

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;

private:
    void recarregar(const QString& codigo = {});
    void mostrarFuncionario();
    db::Conexao& conexao_;
    QList<Caixa> caixas_;
    int atual_ = -1;
};

// Tfrmloc_caixa ("Localizar Operador de Caixa"): a double click chooses and writes
// vretorno1 = code, vretorno2 = operator name; Enter or Esc closes without a choice.
std::optional<Caixa> Tfrmloc_caixa(db::Conexao& conexao, QWidget* pai);

class Tfrmplano : public core::TelaCadastro {
    Q_OBJECT
public:
    Tfrmplano(db::Conexao& conexao, QWidget* pai = nullptr);
    QLineEdit *CODIGO, *CODGRUPO, *grupo, *CLASSIFICACAO, *CONTA;
    QComboBox* COMBOGRUPO;
    QPushButton *bloc, *bprimeiro, *banterior, *bproximo, *bultimo, *bficha, *barvore;
    QStackedWidget* paginas;
    QTreeWidget* arvore;
    void blocClick();
    void mostrarArvore();
    void ir(int linha);

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void recarregar(const QString& codigo = {});
    db::Conexao& conexao_;
    QList<Conta> contas_;
    int atual_ = -1;
};

}  // namespace caixa
