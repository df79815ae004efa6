// The registry of banks, card administrators and finance companies (Tfrmbanco),
// its lookups (Tfrmxloc_banco, Tfrmxloc_cartao, Tfrmloc_banco) and the bank
// list report (Tfrmlista_banco2).
#pragma once

#include "caixa/bancos.h"
#include "core/ui/cadastro.h"
#include "platform/relatorio.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace caixa {

class Tfrmbanco : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmbanco(QWidget* pai = nullptr);
    QLineEdit *enumero, *enome, *ecomissao_debito, *ecomissao_credito;
    QLabel* llogo;
    QPushButton *bcarregar, *blimpar;
    QCheckBox *cfinanceira, *ccartao;
    QGroupBox *gressarcimento, *gcomissoes;
    QRadioButton *rdatabase, *rprazo;
    QSpinBox *eprazo, *erec_debito, *erec_credito;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    void ir(int linha);
    void irPara(const QString& numero);
    const Banco* atual() const;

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
    void recarregar(const QString& numero = {});
    void mostrar(const Banco& b);
    void classificacoesMudaram();
    QList<Banco> bancos_;
    int atual_ = -1;
    QByteArray logo_;
};

// "BANCOS | Localizar": a choice writes vretorno1 = NUMERO, vretorno2 = BANCO;
// Esc leaves the slots as they were.
std::optional<Banco> Tfrmxloc_banco(QWidget* pai);
// "CARTÃO | Localizar": only card administrators; slots 1 to 6 = NUMERO, BANCO,
// REC_DEBITO, REC_CREDITO, COMISSAO_DEBITO, COMISSAO_CREDITO as text.
std::optional<Banco> Tfrmxloc_cartao(QWidget* pai);
// "Localizar Banco": every bank by number, an incremental search on the name;
// the row it closed on.
std::optional<Banco> Tfrmloc_banco(QWidget* pai);

class Tfrmlista_banco2 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlista_banco2(QWidget* pai = nullptr);
    QComboBox *cbrelatorio, *cbordem;
    QPushButton *bvisualizar, *beditar, *bfechar;
    void visualizar();
    // Where "Visualizar" sends the document (the preview; tests read it).
    std::function<void(const platform::Documento&)> mostrar;
};

}  // namespace caixa
