// The two order screens: Tfrmos, "O.S. | Ordem de Serviço" (business line 1),
// and TfrmOS_Auto, "O.S. AUTO | Ordem de Serviço" (line 3, on a client's
// vehicle). Both edit one order held in memory; "F10 | Gravar" writes it whole
// in one posting, and leaving without saving writes nothing.
#pragma once

#include "os/apoio_tela.h"
#include "os/ordem_servico.h"
#include "os/ui/os_fechamento.h"
#include "os/ui/os_impressao.h"
#include "os/ui/os_menu.h"
#include "produtos/produto_venda.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;

namespace os {

// The code fields with a lookup; `TecnicoDoServico` is the services grid's "Cd.Técnico".
enum class Busca { Atendente, Cliente, Tecnico, Setor, Veiculo, Terceiro, TecnicoDoServico };

class TelaOrdem : public QDialog {
    Q_OBJECT
public:
    // `ordem` is a new order (from Ordem::incluir) or one read by Ordem::abrir;
    // a read-only showing hides "F10 | Gravar" and captions the cancel "Fechar".
    TelaOrdem(const AmbienteOS& ambiente, Ordem ordem, bool somenteLeitura, QWidget* pai);

    const Ordem& ordem() const { return o_; }
    // 1 once the order was saved.
    int salvo = 0;

    void gravar();
    void cancelar();
    void mostrarPagina(int pagina);
    void excluirServico();
    // "Localizar Técnico" for the services grid's current row: the chosen code
    // goes through the same check as a typed one.
    void localizarTecnico();

    QLineEdit *enumero, *edata, *eatendente, *ecliente, *esolicitante;
    QLabel *latendente, *lcliente;
    QPushButton *batendente, *bcliente;
    QComboBox *ctipo, *catendimento;
    QPlainTextEdit* edefeito;
    QTabWidget* paginas;
    // "Laudo"
    QComboBox* csituacao;
    QLineEdit *edetectado_data, *edetectado_hora, *etecnico, *esetor;
    QLabel *ltecnico, *lsetor;
    QPushButton *btecnico, *bsetor;
    QPlainTextEdit *edetectado, *eintervencoes;
    QGroupBox* gconclusao;
    QLineEdit *econclusao, *eentregue, *eretirado;
    // "Serviços"
    QTableWidget* gservicos;
    QLineEdit *eservico_subtotal, *eservico_desconto, *eservico_total;
    QPushButton* bexcluir_servico;
    // bottom
    QPushButton *bgravar, *bcancelar;
    QLineEdit* esubtotal;

    // Shows the closing modally; the tests drive it instead.
    std::function<void(Tfrmos_fechamento&)> mostrarFechamento;
    // Shows the print choice modally; the tests drive it instead.
    std::function<void(Tfrmos_impressao&)> mostrarImpressao;

    // A lookup's choice (the chosen code); the tests answer it.
    std::function<std::optional<QString>(Busca, QWidget*)> escolher;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // The screen's own pages and fields, read into and shown from the order.
    virtual void lerProprios() = 0;
    virtual void mostrarProprios() = 0;
    // Situation "FECHADA" at the save: the closing of this screen's kind on the
    // desk the login accepted.
    void abrirFechamento(const QString& caixa);
    // The print choice over the order as stored; `botaoFechar`: shown, not edited.
    void abrirImpressao(bool botaoFechar);
    // The order screen's periodic choice and days for the closing; false when
    // the days typed are no whole number (the message was shown).
    virtual bool periodicoEscolhido(ContextoFechamento&) { return true; }
    virtual void clienteMudou() {}
    virtual void aoMudarPagina(int) {}

    // A money field edited: its value, or a message and the old value back.
    void campoMoeda(QLineEdit* campo, const QString& rotulo, Moeda OrdemServico::*coluna);
    void mostrarMoeda(QLineEdit* campo, const Moeda& valor);
    // A code field left (`enter`: by Enter, which also opens the lookup on an
    // empty field) with its lookup; `foco` takes the focus on "000000" instead.
    void ligarCodigo(QLineEdit* campo, QPushButton* botao, QLabel* nome, Busca busca, QString OrdemServico::*coluna,
                     QWidget* focoSeVazio = nullptr);
    void mostrarNomes();
    void totalizar();
    void linhaMudou();
    QLineEdit* campoMoedaSomenteLeitura();
    QLineEdit* campoMoedaEditavel();
    QPlainTextEdit* memo();

    AmbienteOS a_;
    Ordem o_;
    bool somenteLeitura_;
    bool novo_;
    QWidget* equipamento_;  // the screen's equipment block, under the header
    QGridLayout* gradeEquipamento_;
    bool dentro_ = false;  // a lookup or message of a field is open

private:
    void lerCampos();
    void mostrarCampos();
    void situacaoMudou();
    void servicoEditado(int linha, int coluna);
    void mostrarServicos();
    std::optional<Nomeado> procurarNome(Busca busca, const QString& codigo);
};

class Tfrmos : public TelaOrdem {
    Q_OBJECT
public:
    Tfrmos(const AmbienteOS& ambiente, Ordem ordem, bool somenteLeitura, QWidget* pai = nullptr);

    QComboBox *emarca, *cperiodica;
    QLineEdit *emodelo, *eserial, *edias;
    QPlainTextEdit* eobs;
    // "Produtos"
    QTableWidget* gprodutos;
    QLineEdit *eproduto_subtotal, *eproduto_desconto, *eproduto_total;
    QPushButton *bincluir_produto, *bexcluir_produto;
    QLineEdit *eproduto, *eproduto_qtde;
    // The size and serial pickers over the rows offered; the tests answer them.
    std::function<std::optional<produtos::LinhaGradeVenda>(const QList<produtos::LinhaGradeVenda>&, QWidget*)>
        escolherGrade;
    std::function<std::optional<produtos::SerialVenda>(const QList<produtos::SerialVenda>&, QWidget*)> escolherSerial;
    // "Deslocamento"
    QLineEdit *eveiculo, *ekm_inicial, *ekm_final, *edesloc_combustivel, *edesloc_refeicao, *edesloc_hospedagem,
        *edesloc_total;
    QLabel* lveiculo;
    QPushButton* bveiculo;
    // "Terceiros"
    QLineEdit *eterceiro, *eterceiro_contato, *eterceiro_valor, *eterceiro_comissao, *eterceiro_total;
    QLabel* lterceiro;
    QPushButton* bterceiro;
    QPlainTextEdit* eterceiro_obs;

    void incluirProduto();
    void excluirProduto();
    // Enter in "Produto:": the product found, its size or serial picked, the row added.
    void produtoDigitado();

protected:
    void lerProprios() override;
    void mostrarProprios() override;
    void clienteMudou() override;
    void aoMudarPagina(int pagina) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool periodicoEscolhido(ContextoFechamento& c) override;

private:
    void mostrarProdutos();
    void conferirPeriodico(bool comDias);
};

class TfrmOS_Auto : public TelaOrdem {
    Q_OBJECT
public:
    TfrmOS_Auto(const AmbienteOS& ambiente, Ordem ordem, bool somenteLeitura, QWidget* pai = nullptr);

    QComboBox *eveiculo, *ccombustivel;
    QPushButton* bnovo_veiculo;
    QLineEdit *eano, *eplaca, *echassi, *erenavan;
    QSlider* snivel;
    // "Produtos", shown only
    QTableWidget* gprodutos;
    QLineEdit *eproduto_subtotal, *eproduto_desconto, *eproduto_total;

    // "Incluir novo veículo": the client vehicles' registration; the tests replace it.
    std::function<void(QWidget*)> cadastrarVeiculo;
    void veiculoEscolhido();

protected:
    void lerProprios() override;
    void mostrarProprios() override;
    void clienteMudou() override;

private:
    void carregarVeiculos();
};

}  // namespace os
