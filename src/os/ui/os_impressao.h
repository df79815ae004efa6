// Tfrmos_impressao, "Aviso de Impressão" of a service order: the order screens
// open it after a save and from "Fechar", and after a vehicle order's closing.
// It prints the saved order in the chosen model and copies, or shows the page
// model's report, and writes nothing to the database.
#pragma once

#include "db/conexao.h"
#include "os/impressao_os.h"
#include "platform/relatorio.h"

#include <QDialog>
#include <QTime>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace os {

class Tfrmos_impressao : public QDialog {
    Q_OBJECT
public:
    // `botaoFechar`: the order screen's exit reads "Fechar", so the instalments
    // come from the order's receivables instead of this terminal's plan rows.
    Tfrmos_impressao(db::Conexao& conexao, db::Conexao& econexao2, const QString& terminal, int ramo,
                     const Ordem& ordem, bool botaoFechar, QWidget* pai = nullptr);

    // "Imprimir": the chosen model, then the screen closes (also when the model
    // printed nothing); a target that cannot be written, or a page template
    // that cannot be read, shows its error and the screen stays.
    void imprimir();

    QLabel* ltitulo;
    QComboBox* combo_modelo;
    QSpinBox* evias;
    QPushButton *bgravar, *bcancelar;

    // the data module's values by default
    QString porta;
    EmpresaImpressaoOS empresa;
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,###,##0.000");
    db::Conexao* ConexaoLocal = nullptr;  // the report work row the page models read
    // Shows a page model's report (the preview by default; tests replace it).
    std::function<void(const platform::Documento&)> mostrar;
    QTime hora;  // invalid: the clock's

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    QString terminal_;
    int ramo_;
    Ordem ordem_;
    bool botaoFechar_;
};

}  // namespace os
