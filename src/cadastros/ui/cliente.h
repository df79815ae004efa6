// Tfrmcliente, "CLIENTES | Ficha de Cadastro": clients browsed, created,
// altered and deleted.
#pragma once

#include "cadastros/cliente.h"
#include "core/ui/cadastro.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace cadastros {

class PaginaCliente;

// The lookups the screen opens; each answers the chosen row's values, none
// when closed without a choice.
std::optional<QString> localizarCliente(QWidget* pai);  // the client's code
struct CidadeEscolhida {
    QString cidade, uf, ibge, cod_municipio_ibge;
};
std::optional<CidadeEscolhida> localizarCidade(QWidget* pai);
std::optional<QString> localizarCnae(QWidget* pai);
std::optional<QString> localizarRegiao(QWidget* pai);
std::optional<QString> localizarVendedor(QWidget* pai);
std::optional<QString> localizarConvenio(QWidget* pai);

class Tfrmcliente : public core::TelaCadastro {
    Q_OBJECT
public:
    explicit Tfrmcliente(QWidget* pai = nullptr);

    // Shows the client with this code (the open-on-a-record protocol); false
    // when there is none.
    bool posicionar(const QString& codigo);
    QString codigoAtual() const;

    // Header
    QLineEdit *ecodigo, *enome;
    QComboBox* cbpessoa;
    // Pages
    QTabWidget *pcprincipal, *pcinferior;
    QLabel *lapelido, *ltelefone1, *ltelefone2, *lrg, *lcpf, *lnascimento, *lprofissao, *lempresa;
    QLineEdit *eapelido, *eendereco, *enumero, *ebairro, *ecomplemento, *ecidade, *euf, *ecep;
    QLineEdit *ecodregiao, *eregiao;
    QLineEdit *etelefone1, *etelefone2, *ecelular, *eemail, *eemail2;
    QLineEdit *erg, *ecpf, *enascimento, *erg_emissao;
    QComboBox *cbrg_orgao, *cbrg_estado;
    QWidget* prg;  // issuer, state and issue date of the identity card
    QLineEdit *eprofissao, *eempresa, *erenda;
    QGroupBox* gbcredito;
    QLineEdit *elimite, *eultimacompra;
    QComboBox* cbsituacao;
    QPushButton* bliberar;
    QLineEdit *edata_cadastro, *ecodusuario, *eusuario;
    QLineEdit *efiliacao, *econjuge, *eref1, *eref2;
    QComboBox *cbestadocivil, *cbsexo;
    QCheckBox* cmoradia;
    QGroupBox* gbconvenio;
    QLineEdit *ecodconvenio, *econvenio;
    QLineEdit *eibge, *ecod_municipio_ibge, *ecnae;
    QPushButton *bcidade, *bcnae, *bregiao, *bvendedor, *bconvenio;
    QLineEdit* eobs[4];
    QLineEdit* eresp[2][10];  // NOME, CPF, RG, PROFISSAO, ESTADO_CIVIL, ENDERECO, BAIRRO, CIDADE, UF, CEP
    QTableWidget* gautorizados;
    QPushButton* bexcluir_autorizados;
    QTableWidget* gperiodicos;
    PaginaCliente* phistorico;
    QLineEdit *ecodvendedor, *evendedor, *eprevisao;
    QComboBox* cbcondpgto;
    QWidget* pcompra;
    QPlainTextEdit* ehistorico;
    QLabel* lfoto;
    QPushButton *bcarregar_foto, *bremover_foto;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo, *brelatorios, *bmenu;

    // The new-client start results.
    bool vinicio_aceito = false;
    QString vinicio_pessoa = QStringLiteral("FÍSICA");
    QString vinicio_documento;

protected:
    bool aoIncluir() override;
    bool aoAlterar() override;
    bool aoGravar() override;
    void aoCancelar() override;
    void aoExcluir() override;
    void aoLocalizar() override;
    void aoRecarregar() override;
    void aplicarEstado(core::EstadoCadastro estado) override;
    void aoEntrarCampo(QWidget* campo) override;
    void aoSairCampo(QWidget* campo) override;
    bool teclaPropria(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QList<cadastros::Autorizado> autorizadosLidos_;  // the grid's rows as read
    void recarregar(const QString& manter = {});
    void irPara(int indice);
    void mostrar(const Cliente& c);
    Cliente lerCampos() const;
    void aplicarPessoa(bool juridica);
    void mostrarSituacao();
    void travarCredito(bool travado);
    void atualizarNavegacao();
    void carregarPagina();
    void carregarAutorizados();
    void carregarPeriodicos();
    void postarAutorizado(int linha);
    void apagarAutorizado();
    bool conferirDocumento();
    void conferirNome();
    void sairCodigo(QLineEdit* codigo);
    void escolherCidade();
    void escolherCnae();
    void carregarFoto();

    QStringList codigos_;  // every client, ordered by name
    int atual_ = -1;
    Cliente registro_;     // the row as read, under the fields not on the screen
    Cliente lido_;         // the row exactly as read, to refuse a save over another's change
    bool carregando_ = false;
    bool mostrado_ = false;
};

}  // namespace cadastros
