// Tfrmexporta, "Exportação de Dados": the period and path prefix of the
// accounting export, the run with its coloured log and progress bar.
#pragma once

#include "sped/exportacao_contabil.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace sped {

class Tfrmexporta : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmexporta(QWidget* pai = nullptr);
    ~Tfrmexporta() override;

    QComboBox* COMBO_EMPRESA;
    QLineEdit *lcnpj, *lie, *ecaminho, *DateEdit1, *DateEdit2;
    QPushButton *BitBtn3, *btransfere, *bcancela, *bretorna;
    QTextEdit* RichEdit1;
    QProgressBar* ProgressBar1;

    void btransfereClick();
    void Add_Log(const QString& texto, CorLog cor);
    FimExportacao ultimoFim() const { return fim_; }
    bool exportando() const { return ocupado_; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void COMBO_EMPRESAExit();

    std::vector<EmpresaSintegra> empresas_;
    LogExportacao log_;
    FimExportacao fim_ = FimExportacao::Recusada;
    bool ocupado_ = false;
    bool fecharAoTerminar_ = false;
};

}  // namespace sped
