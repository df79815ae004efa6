// Tfrmcontasreceber_cedente, "CONTAS A RECEBER | Gerar Boleto": the issuer
// of the slips of the ticked instalments; an issuer of the slip component
// prints them here, any other lets the caller go on (`continua`).
#pragma once

#include "financeiro/componente_boleto.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace financeiro {

// The issuer box "Cedente:" with its bank, branch, account and the three
// instruction lines, shared by the slip screens of the receivables list.
class PainelCedente : public QWidget {
    Q_OBJECT
public:
    explicit PainelCedente(QWidget* pai = nullptr);

    QComboBox* COMBOCEDENTE;
    QLineEdit *ebanco, *eagencia, *econta;
    QLineEdit *einstrucao1, *einstrucao2, *einstrucao3;

    // Leaving the issuer box: "Cedente/Conta não localizado!" when its text
    // names no configuration.
    void sair();
    const QVariantMap* escolhido() const;
    QStringList instrucoes() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QList<QVariantMap> cedentes_;
    int atual_ = -1;
};

class Tfrmcontasreceber_cedente : public QDialog {
    Q_OBJECT
public:
    // The ticked instalments of client `codcliente`, in list order.
    Tfrmcontasreceber_cedente(const QString& codcliente, const QStringList& marcadas, QWidget* pai = nullptr);

    PainelCedente* painel;
    QPushButton *bgravar, *bcancelar;
    // 1: the chosen issuer is not the slip component's, the caller's own
    // slip route goes on; 0: cancelled, or printed here.
    int continua = 0;
    OpcoesCobranca opcoes;

    void gravar();

private:
    QString codcliente_;
    QStringList marcadas_;
};

}  // namespace financeiro
