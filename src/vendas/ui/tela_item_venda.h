// The item dialog the sale opens to add a product and to take one back: the
// same fields, keys, price arithmetic and product search, with the steps where
// a sale and a return part ways left to each screen.
#pragma once

#include "vendas/contexto.h"
#include "vendas/itens_venda.h"
#include "produtos/produto_venda.h"

#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vendas {

class Tfrmvenda;

class TelaItemVenda : public QDialog {
    Q_OBJECT
public:
    QLineEdit *eproduto, *restoque, *ecst, *ealiquota, *rqtde, *runitario, *rsubtotal, *rdesconto1, *rdesconto2, *rtotal;
    QLabel *lserial, *lfornecedor;
    QPushButton *bgravar, *bcancelar;

    void localizarProduto();
    virtual void bgravarClick() = 0;
    virtual void limparCampos();

protected:
    // the captions of the nine value fields, in grid order
    using RotulosGrade = std::array<const char*, 9>;

    // `pai`: the window the dialog belongs to when it is not the sale's
    TelaItemVenda(ContextoVenda& contexto, Tfrmvenda* venda, QWidget* pai = nullptr);

    // the layout is built by the screen in its own order, so the Tab order
    // follows the order the fields are laid out
    void montarTopo();
    void montarGrade(const RotulosGrade& rotulos);
    void montarBotoes();
    void lerConfig();

    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // the steps where the item entry and the return differ
    virtual produtos::BuscaProduto buscar(const QString& texto) = 0;
    // false drops the product (the screen has told why)
    virtual bool aceitarGradeSemEstoque() = 0;
    virtual core::Moeda precoInicial(const produtos::ProdutoVenda& p) = 0;
    // the stock the dialog shows and checks
    virtual double estoqueDoProduto(const QString& codigo);
    virtual bool aceitarEstoque(double disponivel) { return (void)disponivel, true; }
    virtual void produtoAceito(const produtos::ProdutoVenda& p) { (void)p; }
    virtual QList<produtos::SerialVenda> seriaisParaEscolher(const QString& codigo) = 0;
    // the pickers, shown over the rows found; nothing when none was chosen
    virtual std::optional<produtos::LinhaGradeVenda> escolherGrade(const QList<produtos::LinhaGradeVenda>& linhas);
    virtual std::optional<produtos::SerialVenda> escolherSerial(const QList<produtos::SerialVenda>& linhas);
    virtual bool aceitarListaSemSeriais() { return true; }
    virtual void depoisDaListaDeSeriais() {}
    virtual std::optional<produtos::SerialVenda> serialDoCodigo(const QString& serial) = 0;
    virtual QWidget* campoDepoisDoSerial() = 0;
    // false keeps the cursor in the quantity
    virtual bool aceitarQuantidadeAoSair() { return true; }
    // true when the screen handled Enter in a field of its own
    virtual bool enterProprio(QObject* alvo) { return (void)alvo, false; }
    virtual QColor corDoFoco(QObject* alvo) const;

    // the checks both confirmations make in this order; each tells the user
    // and puts the cursor back when it refuses
    bool conferirProduto();
    std::optional<core::Moeda> precoConferido();
    // runs a write; a refusal or a failure is shown and false returned
    bool gravar(const std::function<void()>& escrita);

    std::optional<double> quantidade() const;
    std::optional<core::Moeda> unitario() const;
    double percentual() const;
    core::Moeda desconto() const;
    void mostrarValor(QLineEdit* campo, core::Moeda v);
    void esvaziarProduto();

    ContextoVenda& contexto_;
    Tfrmvenda* venda_;
    produtos::ConfigItem config_;
    std::optional<produtos::ProdutoVenda> produto_;
    NovoItem::Tipo tipo_ = NovoItem::Tipo::Simples;
    QString codigoEscolhido_;
    bool ocupado_ = false;
    QVBoxLayout* corpo_ = nullptr;

private:
    void tomarProduto(const produtos::ProdutoVenda& p, const QString& serialPreset, const QString& gradePreset);
    void sair(QObject* campo);
    void calcular();
};

}  // namespace vendas
