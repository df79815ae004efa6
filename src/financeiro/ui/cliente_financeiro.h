// Tfrmcliente_financeiro ("CLIENTES - Resumo Financeiro") with its four pages
// and the reports dialog Tfrmlista_cliente_financeiro.
#pragma once

#include "financeiro/cliente_financeiro.h"
#include "platform/relatorio.h"

#include <QDialog>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace financeiro {

// One page's filter controls ("Filtro - Clientes", "Pesquisa", "Filtro - Contas a Receber").
struct ControlesFiltro {
    QRadioButton *rtodos, *rselecionar, *rregiao;
    QLineEdit* ecodigo;
    QPushButton* bcodigo;
    QLabel* lnome;
    QRadioButton *rdias, *rperiodo;
    QSpinBox* sdias;
    QDateEdit *edata1, *edata2;
    QWidget* pesquisa;
    FiltroFinanceiro filtro() const;
};

// Tfrmprocesso, "Processando...Aguarde...": the progress of the totals, one
// step per row. "Cancelar" only closes the window; the totalling goes on.
class Tfrmprocesso : public QDialog {
    Q_OBJECT
public:
    Tfrmprocesso(int passos, QWidget* pai = nullptr);
    void avancar(const QString& texto);
    QLabel* lprocesso;
    QProgressBar* barra;
    QPushButton* bcancelar;
};

class Tfrmcliente_financeiro : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcliente_financeiro(QWidget* pai = nullptr);

    QTabWidget *paginas, *subpaginas;
    ControlesFiltro f1, f2;
    QRadioButton *rordem_data, *rordem_cliente;
    QPushButton *bfiltrar1, *bfiltrar2, *bfiltrar3, *bfiltrar4;
    QLineEdit *elocalizar, *elocalizar2;
    QTableWidget *grade, *grade_resumo, *grade_geral, *grade_abc, *grade_inativo;
    QLineEdit *esaldo, *ejuros, *eliquido;
    QRadioButton *rabc_todos, *rabc_regiao;
    QLineEdit* eabc_regiao;
    QDateEdit *eabc1, *eabc2;
    QSpinBox* sinativo;
    QLabel *ltaxa, *lmulta, *lcarencia;
    QLabel *ltaxa2, *lmulta2, *lcarencia2;  // the second page's legend
    QPushButton *bliquidar, *bincluir, *bitbtn2, *bitbtn3, *brelatorioS, *bfechar, *balterar_juros, *balterar_juros2;
    QWidget* grafico;

    void filtrarDetalhada();
    void filtrarResumo();
    void entrarResumo();
    void filtrarABC();
    void filtrarInativos();
    void mostrarResumoGeral();
    void acaoClientes(AcaoCliente a);
    void relatorios();

    const ListaDetalhada& lista() const { return lista_; }
    ConfiguracaoJuros configuracao;
    // The lookups behind the code fields: code and name, or none.
    // `regiao`: the region lookup; otherwise the client lookup of that page (the first page's searching one).
    std::function<std::optional<std::pair<QString, QString>>(bool regiao, bool primeiraPagina, QWidget*)> localizar;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* montarFiltro(ControlesFiltro& c, QPushButton*& filtrar);
    void conferirCodigo(ControlesFiltro& c, QPushButton* filtrar);
    void mostrarLegenda();
    void alterarJuros();
    void mostrarDetalhada();
    ListaDetalhada lista_;
    QList<ResumoGeral> geral_;
    FiltroFinanceiro filtroDetalhada_;
    QString nomeFiltro_;
};

class Tfrmlista_cliente_financeiro : public QDialog {
    Q_OBJECT
public:
    Tfrmlista_cliente_financeiro(const PedidoRelatorioFinanceiro& base, const ConfiguracaoJuros& cfg,
                                 QWidget* pai = nullptr);
    QComboBox* cbrelatorio;
    QPushButton *bvisualizar, *beditar, *bfechar;
    void visualizar();
    void editar();
    std::function<void(const platform::Documento&)> mostrar;

private:
    PedidoRelatorioFinanceiro base_;
    ConfiguracaoJuros cfg_;
};

}  // namespace financeiro
