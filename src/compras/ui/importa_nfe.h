// The supplier's NF-e import screen and its margin dialog.
#pragma once

#include "compras/importa_nfe.h"

#include <QDialog>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace compras {

// "Margem Lucro": one margin for every item; Esc leaves the items as they are.
class TFMargemLucro : public QDialog {
    Q_OBJECT
public:
    explicit TFMargemLucro(QWidget* pai = nullptr);
    QDoubleSpinBox* eMargem;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class Tfrmimporta_nfe : public QDialog {
    Q_OBJECT
public:
    // `arquivo`: a file preset by the caller, imported when the screen shows.
    explicit Tfrmimporta_nfe(QWidget* pai = nullptr, const QString& arquivo = {});

    QLineEdit *eid, *enatureza, *enota, *eserie, *emodelo, *enota_uf, *edata_emissao, *edata_saida,
        *ecod_municipio, *edv, *eemitente, *ecnpj_emitente, *euf_emitente, *emunicipio_emitente, *edestinatario,
        *ecnpj_destinatario, *euf_destinatario, *emunicipio_destinatario, *etipo_nota, *etipo_venda, *ecod_fornecedor,
        *ecod_destinatario, *ecfop, *eitems;
    QLineEdit *ebase_calculo, *evalor_icms, *ebase_substituicao, *evalor_substituicao, *evalor_produtos, *efrete,
        *eseguro, *eoutras_despesas, *evalor_ipi, *edesconto, *evalor_isento, *evalor_pis, *evalor_cofins,
        *ecredito_icms, *eicms_retido, *evalor_itemespecial, *evalor_nota;
    QProgressBar* progresso;
    QLabel* status;
    QTabWidget* paginas;
    QTableWidget* grade;  // the items
    QTableWidget* gradePagar;
    QPlainTextEdit* memoLog;
    QLineEdit *econta, *ehistorico;
    QSpinBox* ecount;
    QLineEdit *transp_nome, *transp_frete, *transp_placa, *transp_cnpj, *transp_ie, *transp_endereco, *transp_cidade,
        *transp_uf, *transp_qtde, *transp_especie, *transp_marca, *transp_peso;
    QPushButton *bimporta, *bimporta_online, *bgravar, *bcancelar, *bexcluir, *bimprime, *bprodutos, *bsair, *bmargem, *bgerar,
        *bexcluir_documento;

    void importar();
    // "Importar XML On-Line": the download screen, then the file it wrote.
    void importarOnline();
    // The import of a downloaded file; a missing one is said so.
    void importaXML(const QString& arquivo);
    void gravar();
    void cancelar();
    void limpar();
    void excluirItem();
    void aplicarMargemLucro();
    void gerar();
    void excluirDocumento();
    void escolherProduto();
    void imprimir();
    void produtos();

    const std::optional<Importacao>& importacao() const { return imp_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void lerArquivo(const QString& arquivo, OrigemArquivo origem);
    void mostrarNota();
    void mostrarItem(int linha);
    void mostrarDuplicatas();
    void itemEditado(int linha, int coluna);

    QString arquivo_;
    bool rodando_ = false;
    bool mostrando_ = false;
    std::optional<Importacao> imp_;
};

}  // namespace compras
