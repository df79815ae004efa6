// Tfrmcompra_item, "NOTAS FISCAIS | Entrada - Item": one item of a purchase
// note typed with its values and taxes, the include loop, the item navigation
// and the save with the grid, serial, yield and price screens. What those
// screens hold goes into one compras::GravacaoItem; nothing is written until
// the save's one posting.
#pragma once

#include "compras/compra.h"
#include "compras/preco_compra.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace compras {

class Tfrmcompra_item : public QDialog {
    Q_OBJECT
public:
    // `incluindo`: a new item of the loop; otherwise `codigoItem` is altered.
    Tfrmcompra_item(Compra& compra, bool incluindo, const QString& codigoItem = {}, QWidget* pai = nullptr);

    QLineEdit* campo(const QString& nome) const { return campos_.value(nome); }
    QCheckBox *rpreco, *check_atualiza;
    QComboBox *combo_retido, *combo_ipi;
    QPushButton *bgravar, *bcancelar, *bserial, *bitbtn1, *bitbtn3, *bitbtn4, *bitbtn2;
    QWidget* painelLote;

    // The product's cost before this purchase (the price screen shows it).
    Moeda vcusto_anterior;
    const GravacaoItem& gravacao() const { return g_; }

    // "Gravar": true when the item was saved.
    bool Gravar();
    void Cancelar();
    // Enter in a field and leaving it.
    void enterCampo(const QString& nome);
    bool sairCampo(const QString& nome);
    void EditarSerial();
    // The first, previous, next or last item of the note.
    void navegar(int onde);

    void reject() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* novoCampo(const QString& nome, bool leitura = false);
    void mostrar();
    bool lerCampo(const QString& nome);
    bool lerTodos();
    void produtoEscolhido(const ProdutoCompra& p);
    void limparProduto();
    void novoItem();
    void carregar(const QString& codigoItem);
    void pintarObrigatorios(const QStringList& vazios);
    void mostrarRecusa(const Recusa& r, const QString& nomeCampo = {});
    void voltarAo(QLineEdit* e);
    bool gravarItem(bool continuar);

    Compra& c_;
    bool incluindo_;
    GravacaoItem g_;
    std::optional<ProdutoCompra> produto_;
    LojaCompra loja_;
    QString ufFornecedor_;
    QHash<QString, QLineEdit*> campos_;
    QLabel *lproduto_, *lnatureza_, *lcst_;
    bool fechando_ = false;
    bool mostrando_ = false;

    // kept from one item to the next, beyond the screen
    static int ipiEscolhido_;
    static double reducaoLembrada_;
    static bool precoLembrado_;
};

}  // namespace compras
