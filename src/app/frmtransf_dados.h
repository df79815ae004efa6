// Tfrmtransf_dados, "Exportação de Dados Tirquel/Nubravia+": the transfer of
// the earlier system's tables into a target database, and the maintenance
// tools of the live and the target database.
#pragma once

#include "db/conexao.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace core {

class Tfrmtransf_dados : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmtransf_dados(QWidget* pai = nullptr);
    ~Tfrmtransf_dados() override;

    QTabWidget* paginas;
    QHash<QString, QPushButton*> transferencias;  // by caption
    QPushButton *bitensCompra, *bitensNota, *bestoque, *bfechar;
    QPushButton *bzerarBanco, *bzerarMovimento, *bprodutosBranco, *bcodificar, *bunificar;
    QLineEdit *edata, *etabela, *ecampo, *etabela2, *ecampo2, *ecampo1, *ecampo22;
    QCheckBox *ccaixa, *creceber, *cvendas, *cprodutos;
    QPlainTextEdit* memo;
    QProgressBar* progresso;

    void transferir(const QString& botao);
    void ajustarItens(QPushButton* botao, const QString& tabela);
    void ajustarEstoque();
    void zerarBanco();
    void zerarMovimento();
    void criarProdutosEmBranco();
    void codificarCampos();
    void unificarCampos();

    // "Fechar": the target's changes committed or rolled back as the user
    // says; a commit that fails is shown and the screen stays open.
    void done(int resultado) override;

private:
    // The target database, opened at its first use; null when it cannot be
    // opened (the reason was shown).
    db::Conexao* destino();
    std::unique_ptr<db::Conexao> destino_;
};

}  // namespace core
