// Tfrmcompra, "NOTAS FISCAIS | Entrada": the header, conference values, items,
// special items, carrier, remarks, payables and transport document of one
// purchase note; the rules are compras::Compra's.
#pragma once

#include "compras/compra.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace compras {

class Tfrmcompra : public QDialog {
    Q_OBJECT
public:
    Tfrmcompra(Compra& compra, QWidget* pai = nullptr);

    Compra& compra() { return c_; }
    QLineEdit* campo(const QString& coluna) const { return campos_.value(coluna); }
    QTabWidget* paginas;
    QComboBox *ctipo, *coperacao, *ctransp_nome, *ctransp_frete;
    QCheckBox *cdesconto_incidente, *cbaseicms_produtos;
    QTableWidget *gradeItens, *gradePagar;
    QSpinBox* eprestacoes;
    QPushButton *bincluir, *balterar, *bexcluir, *bgerar, *bexcluir_documento, *bgravar, *bcancelar;
    QHash<QString, QLabel*> painel;  // the totals panel by its caption
    QLabel *lempresa, *lfornecedor, *lespecie, *ltotal_liquido;
    // the current item's IPI and substitution, read-only under the items
    QLabel *lipi_aliquota, *lipi_valor, *lsub_base, *lsub_valor, *loutras_item;
    // "Total dos Itens Especiais:" and "Valor Incidente:"
    QLabel *litem_especial_valor, *litem_especial_total;

    // The fields into the note and the note into the fields.
    bool lerCampos();
    void mostrarNota();
    void mostrarItens();
    void mostrarPainel();
    void mostrarDuplicatas();

    void Gravar();
    void Cancelar();
    void ExcluirItem();
    // "Incluir" and "Alterar": the item screen on a new item or the chosen one.
    void abrirItem(bool incluindo);
    // "Alterar": the supplier's state must be known first.
    void alterarItem();
    void mostrarItemAtual();
    void Gerar();
    void ExcluirDocumento();

    void reject() override;

    // Enter in a field, and leaving it (Tab, a click elsewhere).
    void enterCampo(const QString& coluna);
    void sairCampo(const QString& coluna);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QLineEdit* novoCampo(const QString& coluna, int largura = 0);
    void mostrarRecusa(const Recusa& r);
    void fechar(int resultado);
    void abrirLocalizar(const QString& coluna);
    void voltarAo(QLineEdit* campo);
    void modeloEscolhido();
    static QString ufDe(const QLabel* rotulo);
    static void mostrarFornecedor(QLabel* rotulo, const std::optional<Fornecedor>& f);
    static void mostrarEmpresa(QLabel* rotulo, const std::optional<Empresa>& e);

    Compra& c_;
    QHash<QString, QLineEdit*> campos_;
    bool aberto_ = false;
    bool fechando_ = false;
    bool saindo_ = false;
};

}  // namespace compras
