// Tfrmboleto, "BOLETO BANCÁRIO | Impressão": one bank slip typed on the face
// of a slip, with no receivable behind it, printed through the slip component
// or on the pre-printed form by the issuer's route.
#pragma once

#include "financeiro/componente_boleto.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariantMap>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace financeiro {

// An editable pick whose drop-down lists a table of columns, and its rows.
QComboBox* escolhaEmTabela(const QStringList& titulos);
void preencherEscolha(QComboBox* escolha, const QList<QStringList>& linhas);

// The issuer picks: the collection settings by description; the rows a pick
// lists (description, bank, branch, account); the one its text names, case
// aside (-1 when none).
QList<QVariantMap> cedentesPorDescricao(db::Conexao& conexao);
QList<QStringList> linhasCedentes(const QList<QVariantMap>& cedentes);
int cedenteNomeado(const QList<QVariantMap>& cedentes, const QString& texto);

class Tfrmboleto : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmboleto(QWidget* pai = nullptr);

    QComboBox *COMBOCONTA, *COMBOCLIENTE;
    QLabel *LBANCO, *LNBANCO, *LAGENCIA;
    QLineEdit *EVENCIMENTO, *EDATA_DOC, *ENUMERO_DOC, *EESPECIE_DOC, *EACEITE, *EESPECIE, *EQTDE, *EVALOR;
    QLineEdit *RVALOR_DOC, *RDESCONTO, *ROUTRAS, *RMORA, *ROUTROS, *RVALOR_COBRADO;
    QLineEdit *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12, *EDIT13;
    QPushButton *bimprimir, *blimpar, *bfechar, *cobrebem, *preimpresso;

    // How the slip component route prints (the tests send it to a PDF).
    OpcoesCobranca opcoes;

    void FormShow();
    void bimprimirClick();
    void blimparClick();
    // Leaving the issuer box and the payer box.
    void COMBOCONTAExit();
    void COMBOCLIENTEExit();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QFrame* caixa(const QString& rotulo, QWidget* campo);
    void pintar(QWidget* campo, bool foco);
    void imprimirComponente(const QVariantMap& cedente);
    void imprimirPreImpresso(const QVariantMap& cedente);
    const QVariantMap* cedenteDaImpressao() const;

    QList<QVariantMap> cedentes_;
    QList<SacadoCobranca> sacados_;
    int cedente_ = -1;
    std::optional<SacadoCobranca> sacado_;
    QHash<QWidget*, QList<QWidget*>> pintura_;  // a box and what is painted with it
    QFrame *quadroInstrucoes_ = nullptr, *quadroSacado_ = nullptr;
};

}  // namespace financeiro
