// The receivables manager Tfrmcontasreceber, its instalment alteration
// Tfrmcontasreceber_alterar and the interest settings Tfrmcontasreceber_juros.
#pragma once

#include "financeiro/boleto_receber.h"
#include "financeiro/contas_receber.h"
#include "financeiro/renegociacao.h"
#include "platform/relatorio.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace financeiro {

// What the program hands the manager: its connections, the workstation's
// settings, who acts and the checks of the main window.
struct AmbienteReceber {
    Conexoes conexoes;
    Operador operador;
    QString terminal;              // empty: the screen refuses to open
    int des_cli = 0;               // com.ini: unblock a client whose list comes back empty
    int nivelAlterar = 4;          // com.ini aju-usu: release level of "Alterar Prestação"
    std::function<bool(const QString& operacao, int nivel)> autentica;  // supervisor release
    std::function<QString(const QString& funcao)> direito;              // the user's right ("SIM", "NAO", "LIMITADO")
    // The cash-operator login (autentica_caixa): the accepted desk's code, or nullopt.
    std::function<std::optional<QString>(const QString& funcao, int nivel)> autenticaCaixa;
    db::Conexao* ConexaoLocal = nullptr;  // the report database (A4 receipt)
    QString btnRec;                       // com.ini btn-rec: the remainder question's default
    QString portaImpressora;              // the roll printer of the receipts
};

// The list the grid shows: the rows read so far of the screen's list.
class ModeloParcelas : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloParcelas(QObject* pai = nullptr);
    void definir(std::vector<ParcelaDaLista>* linhas);
    void cresceu(int antes);  // rows appended after `antes`
    void linhaMudou(int linha);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;

private:
    std::vector<ParcelaDaLista>* linhas_ = nullptr;
};

class Tfrmcontasreceber : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcontasreceber(const AmbienteReceber& ambiente, QWidget* pai = nullptr);
    ~Tfrmcontasreceber() override;

    // Enter in the client field; the lookup button.
    void escolherCliente();
    void localizarCliente();
    void filtrar();
    // Enter in "Carnê:" or "Boleto:".
    void pesquisar(Busca busca);
    void marcar();  // Space or a double click on the current row
    void receber();   // F2, Enter in the grid
    void liquidar();  // F3
    void alterar();
    void excluir();
    void estornar();
    void alterarNossoNumero();
    void legenda();
    void alterarJuros();
    void incluir(bool varias);  // "Única Parcela", "Várias Parcelas"
    void renegociar();
    void proximaSituacao();  // F10
    void extrato();          // F8
    void relatorios();       // "Relatórios"
    void gerarBoletos();     // F12: the chooser and its four choices
    void duplicatasIndividuais();
    void duplicatasRenegociar();
    // The drop-downs "Boletos" and "Remessa": slips and remittance files
    // through the slip engine.
    void boletosEngine(ModoBoleto modo);
    void configuracaoCobranca();
    // The slip choices of the chooser that go through the issuer dialog
    // (1 "Boleto - Individual") or the renegotiation into slips (2 "Boleto -
    // Renegociar").
    void rotaComponente(int escolha);
    // The issuer choice of the slip-engine route: the chosen configuration's
    // code once the user confirmed it on an issuer that is not the slip
    // component's, none otherwise (the component's issuer printed there).
    std::function<std::optional<QString>()> escolherCedente;
    // Shows a laid-out report (the preview by default).
    std::function<void(const platform::Documento&)> mostrarRelatorio;
    // Reads the rest of the list at once (operations and tests need it whole).
    void completarLista();

    ParcelaDaLista* linhaAtual();
    std::vector<ParcelaDaLista>& linhas();
    const TotaisLista& totais() const;
    const Selecao& selecao() const { return selecao_; }
    const ConfiguracaoJuros& configuracao() const { return cfg_; }

    QLineEdit *ecliente, *eboleto, *ecarne;
    QLabel *lcodigo, *lendereco, *lcpf, *llimite;
    QPushButton* bcliente;
    QComboBox *cordem, *csituacao, *cdatafiltro;
    QDateEdit *edata1, *edata2;
    QPushButton* bfiltrar;
    QTabWidget* paginas;
    QTableView* grade;
    ModeloParcelas* modelo;
    QLabel *lretirado, *ltipo, *lnossonumero, *lbanco, *lagencia, *lconta;
    QGroupBox* pboleto;
    QLabel *loriginal, *lpago, *lsubtotal, *ljuros, *ltotal;
    QGroupBox* pselecao;
    QLabel* lselecao;
    // "F7 | Recebimentos"
    QStackedWidget* precebimentos;
    QLabel* lcapa_recebimentos;
    QTableWidget* grecebimentos;
    QLabel *ldinheiro, *lchequeav, *lchequeap, *lcartao, *lboleto, *llancado;
    // "F9 | Produtos"
    QStackedWidget* pprodutos;
    QLabel* lcapa_produtos;
    QTableWidget *gprodutos, *gservicos;
    QPushButton *breceber, *bliquidar, *bincluir, *balterar, *bexcluir, *bextornar, *brelatorios, *AdvGlowButton2,
        *brenegociar, *bboletos, *bremessa, *bfechar;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void mostrarLista(std::unique_ptr<ListaParcelas> lista, bool buscaDeCliente);
    void lerMais();
    void mostrarTotais();
    void mostrarSelecao();
    void mostrarCliente(const std::optional<ClienteReceber>& c);
    void tomarCliente(const ClienteReceber& c);
    void linhaAtualMudou();
    void mostrarRecebimentos();
    void mostrarProdutos();
    void recusar(const std::exception& e);
    bool liberar(const QString& operacao, int nivel);
    void voltarDaGrade();
    std::vector<ParcelaDaLista> marcadas();
    // The renegotiation of the ticked rows as the two renegotiating choices
    // open it: the client, the current row's salesman, the four amounts.
    std::pair<Renegociacao, ValoresRenegociacao> pedidoRenegociacao();
    bool marcarSeNenhuma();

    AmbienteReceber amb_;
    ConfiguracaoJuros cfg_;
    std::unique_ptr<ListaParcelas> lista_;
    std::vector<ParcelaDaLista> vazia_;
    TotaisLista totaisVazios_;
    Selecao selecao_;
    QTimer* leitura_;
    bool nossoNumeroLiberado_ = false;
    bool aberta_ = false;
};

class Tfrmcontasreceber_alterar : public QDialog {
    Q_OBJECT
public:
    Tfrmcontasreceber_alterar(Conexoes c, const Operador& op, const ParcelaAlteravel& parcela, QWidget* pai = nullptr);
    void gravar();
    void sairCedente();

    QLineEdit *eemissao, *evencimento, *edocumento, *evalor, *enossonumero;
    QComboBox *ctipo, *ccedente;
    QLabel *lvenda, *lcliente, *lvendedor, *lbanco, *lagencia, *lconta;
    QPushButton *bgravar, *bcancelar;
    QString CODCEDENTE;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarCedente();
    Conexoes c_;
    Operador op_;
    ParcelaAlteravel parcela_;
    QList<Cedente> cedentes_;
};

class Tfrmcontasreceber_juros : public QDialog {
    Q_OBJECT
public:
    Tfrmcontasreceber_juros(db::Conexao& conexao, const ConfiguracaoJuros& atual, QWidget* pai = nullptr);
    void gravar();
    // The settings as saved, read back (valid once the dialog was accepted).
    ConfiguracaoJuros salva;

    QLineEdit *etaxa, *emulta, *ecarencia;
    QPushButton *bgravar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    db::Conexao& conexao_;
};

}  // namespace financeiro
