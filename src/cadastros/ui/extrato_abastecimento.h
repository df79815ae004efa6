// Tfrmextratoabastecimento "Extrato de Abastecimento": fills and previews the
// water-supply statement of a tanker truck.
#pragma once

#include "cadastros/extrato_abastecimento.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cadastros {

class Tfrmextratoabastecimento : public QDialog {
    Q_OBJECT
public:
    // `loja`: the current store's name as the main window shows it.
    explicit Tfrmextratoabastecimento(const QString& loja, QWidget* pai = nullptr);

    QLineEdit *eLogo, *eInsc, *ePlaca, *eAno, *eQtd, *eTelefone;
    QPlainTextEdit *mSubTexto, *mEndereco, *mLocal, *mRodape;
    QComboBox* cCarro;
    QPushButton *bLogo, *bVisualizar, *bFechar;

    // What "Visualizar" prints, with the moment given.
    ExtratoAbastecimento extrato(const QDateTime& agora) const;
    void escolherCarro(const QString& nome);
    void visualizar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void lembrar();
    QString loja_;
    QString inscricaoGravada_;
};

}  // namespace cadastros
