// Tfrmnotafiscal_menu ("NFe- NOTAS FISCAIS DE SAÍDA | Relação"): the output invoices of a period with their count,
// total and NF-e state, the NF-e buttons that state enables, the list's own NF-e component and its settings tab;
// and TfrmNFE_legenda, the states' legend.
#pragma once

#include "fiscal/nfe_configuracao.h"
#include "fiscal/relacao_nota.h"

#include <QDialog>
#include <QIcon>
#include <QSet>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace fiscal {

class PainelConfiguracaoNFe;
class PainelRespostaNFe;
class ComandosEmissaoNFe;

// One picture per NF-e state (3 to 8) and per invoice state (1 active, 2 cancelled).
QIcon iconeSituacaoNFe(int situacao);
QIcon iconeSituacaoNota(int situacao);

class TfrmNFE_legenda : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNFE_legenda(QWidget* pai = nullptr);
    QPushButton* bfechar;
};

class Tfrmnotafiscal_menu : public QDialog {
    Q_OBJECT
public:
    // `arquivoIni`: the NF-e settings file, the program's INI by default.
    explicit Tfrmnotafiscal_menu(QWidget* pai = nullptr, const QString& arquivoIni = {});
    ~Tfrmnotafiscal_menu() override;

    // 100: opened for a sale's cancellation; the row of the data module's NUMERO_CUPOM_FISCAL is made current.
    int Tag = 0;

    QTabWidget* paginas;
    QLineEdit *ecliente, *ENUMERO;
    QPushButton* bcliente;
    QDateEdit *DateEdit1, *DateEdit2;
    QPushButton* bfiltrar;
    QWidget* pn_nfe;
    QPushButton *btransmitir, *binfo;
    QTableWidget* grid;
    QLabel *lempresa, *rqde, *rtotal;
    QWidget* plegenda;
    QPushButton *bincluir, *bitbtn6, *bexcluir, *brelatorio, *bimprimir, *bcancelar, *btabela, *bintegracao, *bsair;
    QMenu* menuFuncoes;
    QAction *aExportar, *aInutilizarNota, *aZerar, *aModelos, *aCfop, *aCst, *aMemorando;
    // the NF-e button bar
    QPushButton *benviar, *bdanfe, *bconsultar, *bemail, *bstatus, *bconfiguracoes, *bcancelar_nfe, *bcce,
        *bimprimir_cce, *binutilizar;
    QMenu* pop;
    QAction *Incluir2, *Cancelar1, *Localizar1, *Imprimir1, *Relatrios2, *Confirmar1, *Sair1;
    PainelConfiguracaoNFe* painelConfiguracao;
    ComponentesNFe componentes;
    // the answer panel, a tab shown by the NF-e commands, and those commands
    PainelRespostaNFe* pn_nfe_log;
    ComandosEmissaoNFe* emissao;

    const RelacaoNotasSaida& relacao() const { return relacao_; }
    // The invoice of the current row; nothing without one.
    const NotaSaidaListada* notaAtual() const;

    void Filtrar();
    // "F2 | Incluir", "F3 | Alterar" and Enter on a row open the invoice screen; the list is read again after.
    void Incluir();
    void Alterar();
    void Abrir();
    // "F7 | Imprimir": the invoice screen in print mode; "F8 | Relatórios": the list report.
    void Imprimir();
    void Relatorios();
    // "Del | Excluir" and "Zerar Nota Fiscal Cancelada": their checks and releases, then one posting each.
    void Excluir();
    void Zerar();
    void mostrarLegenda();

    // Not while an NF-e command talks to the authority.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar(const QString& codigoAtual);
    void preencherLinhas(int de);
    // the next block of rows, when the grid reaches the end of those read
    bool lerMais();
    void linhaMudou();
    void aplicarBotoes(const BotoesNFe& b);
    void habilitar(QWidget* w, bool ligado);
    void enterCliente();
    void escolherCliente();
    bool usaNFe() const;

    RelacaoNotasSaida relacao_;
    FiltroNotaSaida filtro_;
    QSet<QString> negados_;  // controls the user's rights turned off: no state turns them on
    bool mostrada_ = false;
};

}  // namespace fiscal
