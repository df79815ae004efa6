// Agreements: the registration Tfrmconvenio ("CONVÊNIOS | Ficha de
// Cadastro"), the collection Tfrmconvenio_receber ("CONTAS RECEBER |
// Convênio") and its payment Tfrmconvenio_pgto ("CONVÊNIO | Recebimento").
#pragma once

#include "financeiro/convenio.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace financeiro {

// ConexaoLocal is a reference, so an environment can be copied but not assigned, and each copy
// still points at the same local connection, which must outlive them all.
struct AmbienteConvenio {
    Conexoes conexoes;
    db::Conexao& ConexaoLocal;
    int idUC = 0;
    // An empty std::function throws std::bad_function_call when called, so a hand-built
    // environment needs this filled in before an operation asks for release.
    std::function<bool(const QString& operacao, int nivel)> autentica;
    // the desk identified for the operation; nothing when refused
    std::function<std::optional<QString>(const QString& funcao, int nivel)> autenticaCaixa;
    std::function<void(const platform::Documento&, const QString& titulo)> mostrar;  // report preview
    // Read once, when the environment is built, and carried along by copies: a window left open
    // past midnight keeps the earlier day.
    QDate hoje = QDate::currentDate();
    QString portaImpressora;  // the roll printer of the receipt
};

// The program's connections, its supervisor release and the preview window.
AmbienteConvenio ambienteConvenioDoPrograma(int idUC);

class Tfrmconvenio : public QDialog {
    Q_OBJECT
public:
    Tfrmconvenio(const AmbienteConvenio& amb, QWidget* pai = nullptr);
    void incluir();
    void alterar();
    void excluir();
    void localizar();
    void gravar();
    void cancelar();
    void mover(int linha);
    // True for both Incluindo and Alterando, since it tests only for leaving Navegando.
    bool editando() const { return modo_ != Modo::Navegando; }
    // Refers to the form's own vector, so the result must not outlive the form, and a change to
    // the list can invalidate references to its elements.
    const std::vector<Convenio>& convenios() const { return lista_; }
    QLineEdit *ecodigo, *enome, *edata, *eendereco, *ebairro, *ecidade, *ecep, *etelefone1, *etelefone2, *efax,
        *eemail, *eie, *ecnpj, *econtato, *ecelular, *edia_pagamento, *edesconto, *elimite, *edia_fechamento;
    QComboBox* cuf;
    QWidget* pficha;
    QPushButton *bincluir, *balterar, *bexcluir, *blocalizar, *bprimeiro, *banterior, *bproximo, *bultimo, *bfechar,
        *bgravar, *bcancelar;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Qt calls this only for objects that had the filter installed on them; returning true stops
    // the event before it reaches the field.
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    enum class Modo { Navegando, Incluindo, Alterando };
    void recarregar(const QString& codigo);
    void mostrar();
    void travar();
    Convenio lerCampos() const;
    void logar(const QString& texto, int nivel);
    AmbienteConvenio amb_;
    std::vector<Convenio> lista_;
    // Starts at -1, outside lista_, so it must be checked before it is used as an index.
    int atual_ = -1;
    Modo modo_ = Modo::Navegando;
    QString valorAoEntrar_;
};

class Tfrmconvenio_pgto : public QDialog {
    Q_OBJECT
public:
    // The environment is a non-const reference, so a temporary cannot be passed; the payment comes
    // by value, leaving the caller's object unchanged.
    Tfrmconvenio_pgto(AmbienteConvenio& amb, PagamentoConvenio pagamento, QWidget* pai = nullptr);
    void sairPercentual();
    void sairValor();
    void zerarJuros();
    void gravar();
    std::vector<Recibo> recibos;  // this payment's, once saved
    QLineEdit *rliquido, *rdesconto1, *rdesconto2, *rjuros, *rdias, *rtotal;
    QRadioButton *rcaixa, *rbanco;
    QComboBox* cforma;
    QWidget* pinferior;
    QPushButton *bzerar, *bgravar, *bcancelar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostrarValores();
    void imprimirRecibo();
    // Shared with the caller rather than copied as in the other two dialogs, so the caller's
    // environment has to outlive this one.
    AmbienteConvenio& amb_;
    PagamentoConvenio p_;
};

class Tfrmconvenio_receber : public QDialog {
    Q_OBJECT
public:
    Tfrmconvenio_receber(const AmbienteConvenio& amb, QWidget* pai = nullptr);
    void escolherConvenio();  // Enter in "CONVÊNIO:"
    void tomarConvenio(const Convenio& c);
    void filtrar();           // the summary and the lists for the base date
    void fechamento();
    void extrato();
    void resumo();
    const std::vector<ClienteConvenio>& clientes() const { return clientes_; }
    QLineEdit *locconvenio, *edata;
    QLabel* lcodigo;
    QTabWidget* paginas;
    QTableWidget *gclientes, *gparcelas, *gprodutos_cliente, *gprodutos;
    QPushButton *bfechamento, *bextrato, *bresumo, *bsair;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostrarCliente();
    QDate dataBase() const;
    AmbienteConvenio amb_;
    // Empty until an agreement is set, so test it before dereferencing.
    std::optional<Convenio> convenio_;
    std::vector<ClienteConvenio> clientes_;
    std::vector<ProdutoConvenio> produtos_;
};

}  // namespace financeiro
