// Tfrmnotafiscal, "Nota Fiscal de Saída": one output invoice typed or changed
// in memory (header, items, billing, carrier, texts, services, referenced
// invoices) and saved through the payment step in one posting; a cancel
// drops what was typed and writes nothing.
#pragma once

#include "fiscal/nota_saida.h"
#include "fiscal/regras_notafiscal.h"

#include <QDialog>
#include <QHash>
#include <array>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace fiscal {

// How the list opens the screen (its vopcao_nfs).
enum ModoNotaFiscal { kNotaAberta = 0, kNotaNova = 1, kNotaAlterada = 2, kNotaImpressao = 3 };

class Tfrmnotafiscal : public QDialog {
    Q_OBJECT
public:
    // `nota` new (kNotaNova) or read back from the database.
    Tfrmnotafiscal(NotaSaida nota, int vopcao_nfs, QWidget* pai = nullptr);

    int vopcao_nfs;
    const NotaSaida& nota() const { return nota_; }
    bool gravou() const { return gravou_; }

    QLineEdit *efilial, *ecfop, *ecliente, *edata_cadastro, *EDATA_SAIDA, *ehora, *ENUMERO, *ecodmodelo, *eespecie,
        *eserie, *rintegracao, *Edit3, *Edit4;
    QLabel *lfilial, *lnatureza, *lcliente, *lcpf, *lrg, *lendereco, *lsit;
    QComboBox *COMBOMOVIMENTO, *rtipo, *cb_Finalidade, *cb_presenca;
    QCheckBox *check_estoque, *check_desconto, *check_custovenda;
    QLineEdit *rprodutos, *rdesconto, *rtotal_nota, *rbase, *ricms, *rbase_sub, *ricms_sub, *rfrete, *rseguro, *routras,
        *ripi, *ripi_dev, *rpis, *rcofins, *ritens;
    QTabWidget* tab_principal;
    QTableWidget* grid1;
    QLabel* lcodigo_item;
    // "Faturamento"
    QComboBox* combocondpgto;
    QSpinBox* rqtde;
    QCheckBox *check_prestacao, *check_gerar, *check_avista;
    QTableWidget* grid_duplicatas;
    QLineEdit *rsomatorio, *rdiferenca;
    // "Transportador/Volumes Transportados"
    QLineEdit *ETRANSPORTADOR, *etransportador_nome, *etransportador_uf, *efrete_conta, *eplaca, *eplaca_uf,
        *evol_qtde, *evol_especie, *evol_marca, *evol_numero, *epeso_bruto, *epeso_liquido;
    QPushButton* btransportador;
    // "Informações Complementares"
    std::array<QLineEdit*, 3> eobs;
    QPlainTextEdit* dbmmoINF5;
    // "Serviços"
    std::array<QLineEdit*, 6> eos_cod, eos_serv, eos_comp, eos_qtde, eos_unit, eos_total;
    QLineEdit *ros_total, *ros_iss, *ros_total_iss;
    // "NF Complementar"
    QTableWidget* grid_ref;
    QPushButton *bref_incluir, *bref_excluir;
    QPushButton *bgravar, *bcancelar, *bincluir_item, *balterar_item, *bexcluir_item, *bimportar_cupom;

    void Gravar();
    void incluirItem();
    void alterarItem();
    void excluirItem();
    void importarCupom();
    void reject() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    NotaSaida nota_;
    bool novo_;
    bool gravou_ = false;
    bool ocupado_ = false;
    bool mostrada_ = false;
    bool travada_ = false;  // the invoice has an access key: number, series, store and date stay
    bool somenteLeitura_ = false;
    QString proposto_;  // the store's number a new invoice proposed
    // The coupon this invoice was imported from and its printer: only this
    // invoice's movements carry them.
    QString cupom_, ecfSerie_;
    QHash<QLineEdit*, QString> mostrado_;
    std::map<QObject*, std::function<bool()>> aoSair_;
    std::map<QObject*, std::function<bool()>> aoEnter_;

    void montar();
    void ligar();
    void mostrarNota();  // every page from nota_
    void mostrarCabecalho();
    void mostrarTotais();
    void mostrarItens(int atual);
    void mostrarDuplicatas();
    void mostrarServicos();
    void mostrarReferenciadas();
    void mostrarCliente(const QString& codigo);
    void lerCampos();
    void lerDuplicatas();
    void lerReferenciadas();
    core::Moeda valorDigitado(QLineEdit* campo, core::Moeda atual) const;
    void mostrarValor(QLineEdit* campo, core::Moeda v);
    bool editando() const { return !somenteLeitura_; }
    void focar(QWidget* w);

    bool sairFilial();
    void escolherFilial();
    bool enterCliente();
    bool sairCliente();
    void escolherCliente();
    bool sairCfop();
    void escolherCfop();
    bool sairNumero();
    bool enterModelo();
    bool sairModelo();
    void escolherModelo();
    bool sairSerie();
    bool sairData(QLineEdit* campo);
    bool sairTransportador();
    void escolherTransportador();
    bool sairTotais();
    bool enterServico(int linha);
    bool sairServicos();
    bool sairCondicao();
    bool sairParcelas();
};

// "F2 | Incluir" of the list: a new invoice with the list's defaults; true when it was saved.
bool incluirNotaFiscal(QWidget* pai);
// "F3 | Alterar" and Enter of the list: the stored invoice `codigo`; true when it was saved.
bool abrirNotaFiscal(QWidget* pai, const QString& codigo, int vopcao_nfs);
// The invoice with this number opened by itself (the Sintegra review finds one
// inconsistent); a number no invoice has is told. True when it was saved.
bool abrirNotaFiscalPorNumero(QWidget* pai, const QString& numero);

}  // namespace fiscal
