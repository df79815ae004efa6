// The product screen's page "Seriais" (the serial numbers of the units, their
// write-off and return held until the product's save) and the inclusion
// sheet TfrmProduto_serial_ficha, "Inclusão de Serial".
#pragma once

#include "produtos/serial.h"
#include "produtos/ui/pagina_produto.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace produtos {

class PaginaSerial : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaSerial(QWidget* pai = nullptr);

    QCheckBox* cusa_serial;
    QPushButton *bincluir_serial, *bexcluir_serial, *bbaixar_serial;
    QLineEdit* elocalizar;
    QTableWidget* lista;

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void lerColunas(Produto& p) const override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    // USA_SERIAL as the user set it on this page for that product; nullopt
    // while the row's value holds.
    std::optional<bool> usaSerialPendente(const QString& codproduto) const;
    const QList<Serial>& seriais() const { return seriais_; }

    void incluirSerial();
    void excluirSerial();
    void baixarRetornarSerial();
    void localizar(const QString& texto);

private:
    void reler();
    void mostrar();
    void marcar(bool marcado);
    bool pendente() const { return !operacoes_.isEmpty() || marca_.has_value(); }
    bool usaSerial() const { return marca_.value_or(usaSerialLida_); }

    QString codigo_;
    QList<Serial> seriais_;
    QList<OperacaoSerial> operacoes_;
    std::optional<bool> marca_;
    bool usaSerialLida_ = false;
    bool editando_ = false;
};

class TfrmProduto_serial_ficha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProduto_serial_ficha(const QString& codproduto, QWidget* pai = nullptr);

    QLineEdit *edata, *enota, *efornecedor, *epreco;
    QLabel* lfornecedor;
    QTableWidget* lista;
    QPushButton *bgravar, *bcancelar, *bincluir_linha, *bexcluir_linha;

    // Enter in the supplier code.
    void buscarFornecedor();
    void abrirLocalizarFornecedor();
    void gravar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void garantirLinhaVazia();

    QString codproduto_;
};

}  // namespace produtos
