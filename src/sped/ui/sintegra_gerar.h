// Tfrmsintegra_gerar, "Sintegra": the company, period and register boxes of
// the Sintegra file, the run with its coloured log, and the state's validator.
#pragma once

#include "sped/geracao_sintegra.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace sped {

class GradeRevisao;
class PaginasRevisaoSintegra;

class Tfrmsintegra_gerar : public QDialog {
    Q_OBJECT
public:
    // `abrirEmpresa` opens the store registration (the fiscal-printer question answered No);
    // `arquivoEstacao` overrides the place of the workstation's settings file (tests).
    explicit Tfrmsintegra_gerar(std::function<void()> abrirEmpresa, QWidget* pai = nullptr,
                                const QString& arquivoEstacao = {});
    ~Tfrmsintegra_gerar() override;

    QTabWidget* paginas;
    QComboBox *COMBO_EMPRESA, *ComboBox2, *ComboBox3;
    QLineEdit *lcnpj, *lie, *DateEdit1, *DateEdit2, *edit1, *ed_validador;
    QCheckBox *cb10, *cb11, *cb50, *cb54, *cb60M, *cb60A, *cb60D, *cb60I, *cb60R, *cb70, *cb74, *cb75, *cb90,
        *cbVenda, *cbConsumo, *cbInsumo, *cbMateria;
    QTextEdit* log;
    PaginasRevisaoSintegra* revisao;  // "Registros"
    GradeRevisao* gCfop;              // "CFOP"
    QPushButton *btgerar, *btabrir, *btvalidar, *btsair, *btsair2, *btcaminho, *btvalidador_busca;

    void btgerarClick();
    void Exec_Validador(const QString& caminho);
    void btabrirClick();
    void Add_Log(const QString& texto, CorLog cor);
    GeracaoSintegra& geracao() { return run_; }
    FimGeracao ultimoFim() const { return fim_; }

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostrarEmpresa();
    void aplicarRegraDezembroJaneiro();
    OpcoesSintegra lerOpcoes() const;

    std::function<void()> abrirEmpresa_;
    QString arquivoEstacao_;
    std::vector<EmpresaSintegra> empresas_;
    GeracaoSintegra run_;
    FimGeracao fim_ = FimGeracao::Encerrada;
    bool fecharAoTerminar_ = false;
    bool ocupado_ = false;  // inside a run, its questions included
};

}  // namespace sped
