// Tfrmfornecedor, "FORNECEDORES | Ficha de Cadastro": the supplier card, its
// movement history, the purchase suggestion and the supplier's product codes.
#pragma once

#include "cadastros/fornecedor.h"
#include "cadastros/ui/ficha.h"

// Widgets appear here only as pointers, so forward declarations are enough; a source file that
// calls into them includes the full Qt headers. QPushButton is not in this list and reaches the
// class through the includes above.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace cadastros {

// The protected overrides are called through Ficha's virtual interface, so a signature changed in
// the base must change here too; override turns any mismatch into a compile error.
class Tfrmfornecedor : public Ficha {
    Q_OBJECT
public:
    explicit Tfrmfornecedor(QWidget* pai = nullptr);

    QTabWidget* paginas;  // card, movement, suggestion, product codes
    QLineEdit *ecodigo, *enome, *efantasia, *ecnpj, *eie, *eim, *ecnae, *eendereco, *enumero, *ecomplemento,
        *ebairro, *ecidade, *ecep, *ecod_municipio_ibge, *eibge;
    QLineEdit *etelefone1, *etelefone2, *efax, *econtato1, *econtato2, *ecelular1, *ecelular2, *eemail, *eemail2,
        *ehomepage, *ebanco, *eagencia, *econta, *edata;
    // Three note lines, indexed 0 to 2. Like the other widget pointers it has no initialiser here,
    // so it holds nothing usable until it is assigned.
    QLineEdit* eobs[3];
    QComboBox *cbtipo, *cbuf;
    QCheckBox* cassistencia;
    QLabel *lfantasia, *lie, *lcnpj;
    QPushButton *bcidade, *bcnae, *bcompras;
    // movement page
    QLabel *ltotal, *lprodutos;
    QTableWidget *gnotas, *gmensal, *gitens, *gapagar, *gpagas;
    QLabel *ltotal_apagar, *ltotal_pagas;
    // suggestion page
    QDateEdit *dinicio, *dfim;
    QLabel* ldias;
    QPushButton* bfiltrar;
    QTableWidget* gsugestao;
    // product codes page
    QTableWidget* greferencias;

protected:
    QStringList listarCodigos() override;
    void mostrarCodigo(const QString& codigo) override;
    bool aoIncluir() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoSairCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;

private:
    void mostrar(const Fornecedor& f);
    // Being const, it can read the widgets and lido_ but cannot reassign lido_; the caller gets a
    // separate record by value.
    Fornecedor lerCampos() const;
    void carregarPagina();
    void carregarMovimento();
    void carregarNota(int linha);
    void filtrarSugestao();
    void carregarReferencias();
    bool conferirDocumento();
    void conferirNome();
    void escolherCidade();

    // Held by value, which is why this header needs the full definition of Fornecedor and not just
    // a forward declaration.
    Fornecedor lido_;
};

}  // namespace cadastros
