// The data module: the connections every screen reaches the databases
// through, the settings and emitter values kept in memory, and the public
// values that screens hand to each other.
#pragma once

#include "core/configuracao_local.h"
#include "core/email.h"
#include "db/conexao.h"

#include <QString>
#include <QStringList>
#include <future>
#include <memory>
#include <stdexcept>

namespace core {

// The program must end: a message has already been shown.
class FimDoPrograma : public std::runtime_error {
public:
    explicit FimDoPrograma(const QString& motivo) : std::runtime_error(motivo.toStdString()) {}
};

// Something of a subsystem above this library that the data module carries for its whole life (the NF-e
// component, the distribution-sync worker); the owning library makes it and reaches it with its own type.
class ComponenteDoModulo {
public:
    virtual ~ComponenteDoModulo() = default;
};

class Tfrmmodulo {
public:
    Tfrmmodulo();
    ~Tfrmmodulo();
    Tfrmmodulo(const Tfrmmodulo&) = delete;
    Tfrmmodulo& operator=(const Tfrmmodulo&) = delete;

    // Connections and their roles.
    db::Conexao Conexao{db::Modo::Explicito};     // the main work; one commit or rollback per posting
    db::Conexao econexao2{db::Modo::AutoCommit};  // record codes, audit rows, contacts, scratch lists
    db::Conexao ConexaoLocal{db::Modo::Explicito};  // the report work database
    db::Conexao conn{db::Modo::Espera};           // user-control tables, the service-order dataset

    ConfigCom config;  // ini/com.ini
    // Set only while a 999-002 line was read; the main window shows it.
    std::optional<QString> legendaPrincipal;

    // Settings-derived values (refreshed by the settings screen's "Aplicar").
    QString vmascara_qtde;
    int vcasas_qtde = 0;
    QString vmascara_valor;
    int vcasas_valor = 0;
    int vexpoente_valor = 0;
    QString vporta_impressora;
    bool vestoque_negativo = false;
    QString vecf_modelo;
    QString vecf_porta;
    QString vimprime_duplicata;
    // the fiscal printer's print switches, as the texts "0" or "1"
    QString vimprime_cupom_vinculado, vimprime_produtos_vinculados, vimprime_comprovante_debito;
    int vramo_atividade = 0;

    // The emitting company.
    QString vemp_codigo, vemp_nome, vemp_fantasia, vemp_uf, vemp_cep, vemp_telefone, vemp_cnpj, vemp_ie;
    QString vemp_endereco, vemp_cidade;

    // Lookups and the screens that open them: the chosen row's values
    // (vretorno1 empty = nothing chosen), the search preset, and the flag
    // that makes a registration screen open on the code in vsql_localizar.
    QString vretorno1, vretorno2, vretorno3, vretorno4, vretorno5, vretorno6, vretorno7, vretorno8, vretorno9,
        vretorno10;
    QString vsql_localizar;
    bool vposicionar = false;
    QString vterminal;
    // The product screen's request: 1 opens on vproduto_codigo in alteration
    // and closes after saving or cancelling.
    int vproduto_modo = 0;
    QString vproduto_codigo;
    QString vproduto_localizado;  // the code the auto-parts lookup chose with Enter
    QString vproduto_escolhido;  // the product list's choice; empty: none
    int vproduto_cadastrado = 0;  // the product lookup opened a product screen

    // Public values that screens set and read.
    int ecf_impressao = 0;
    int tipo_msg = 0;
    QString oslibera;
    bool usou_produto = false;
    QString cod_orcamento, cod_cli_orc, orc_cliente, vnossonumero;
    int top_forms = 0, pgpdf = 0, importando_orcamento = 0, autentica_estoque_negativo = 0, gera_nf = 0,
        gera_venda = 0, imprimir_orcamento_auto = 0;
    QString VersaoBD, cod_usuario;
    // What the start's structure check could not do because of the data (a
    // unique key over repeated rows), shown once the user is in.
    QStringList avisosEstrutura;
    bool bSupervisor_autenticado = false, cancelou_venda_nf = false, bcontinua_venda = false,
         finalizar_fechamento = false;
    QString natoperacao;
    QString NUMERO_CUPOM_FISCAL, codvenda_agenda;
    bool finalizou_venda = false, lanca_mov_cartao_aut = false;
    QString tipo_conexao, codconteiner, cod_produto, tipo_preco;
    bool erro_gerarCte = false;
    bool EMSincronizacaoMani = false;
    QString sCNPJEmpresa;
    // The NF-e component shared by the screens that talk to the tax authorities (nfe_servicos/modulo_nfe.h
    // makes it with its design values and gives it typed).
    std::unique_ptr<ComponenteDoModulo> DUVoNFe1;
    // Its DANFE component, linked both ways with DUVoNFe1 (nfe_servicos/modulo_nfe.h).
    std::unique_ptr<ComponenteDoModulo> DUVoNFeDANFEFR1;
    // The distribution-sync worker last started.
    std::unique_ptr<ComponenteDoModulo> SincronizaMani;

    // Re-reads the settings row into the values above.
    void carregarConfiguracoes();
    // The settings screen's "Aplicar": the same copies but the automatic
    // print of simple sales, which waits for the next start.
    void aplicarConfiguracoes();
    void carregarEmitente();

    void fecharConexoes();
    // What the start leaves for the login, done once: econexao2, conn and
    // ConexaoLocal attach on threads of their own behind the login window
    // (db::Conexao::abrirEmSegundoPlano) and are waited for here, then the
    // settings and the emitter are read. A failure is shown as a failed
    // start is, every connection is closed and FimDoPrograma raised.
    void concluirAbertura();

    // One automatic e-mail through the installation's account (email.h),
    // read from the program's INI file at each call.
    ResultadoEmail EnviarFEmail(const QString& Dest, const QString& Titulo, const QString& Corpo,
                                const QString& Anexo);

private:
    bool aberturaConcluida_ = false;
};

// Display mask for a number of decimals: "###,###,##0" for 0 (quantities
// only), "###,###,##0." and that many zeros for 2 to 7; nullopt otherwise.
std::optional<QString> mascaraDecimais(int casas, bool quantidade);

// What the connection is given: with no host the file is this machine's,
// so the Windows path is mapped; with a host it is the server's name for it.
db::Parametros parametrosBanco(const QString& host, const QString& arquivo, const ConfigCom& config);

struct OpcoesModulo {
    QString arquivoComIni;  // empty: ini/com.ini under the program folder
    QString versao;         // empty: the program's own version
};

// Creates the data module: com.ini, the main connection, the structure
// checks, the other connections and the settings (concluirAbertura
// included). A main connection that cannot be opened shows "Não foi possível
// conectar no banco de dados." and raises FimDoPrograma; so does a bad
// com.ini, and so does another connection that cannot be opened, with the
// engine's text.
std::unique_ptr<Tfrmmodulo> criarModulo(const OpcoesModulo& opcoes = {});

// The same in two steps, so that the program builds its window meanwhile:
// the databases are opened and checked on a thread of their own; criarModulo
// then waits for the main connection and the structure checks on this
// thread and shows a failure as above. The other connections may still be
// attaching and the settings are not read yet: the program shows its login
// window meanwhile and calls concluirAbertura at the login.
std::future<std::unique_ptr<Tfrmmodulo>> iniciarModulo(const OpcoesModulo& opcoes = {});
std::unique_ptr<Tfrmmodulo> criarModulo(std::future<std::unique_ptr<Tfrmmodulo>>& preparo);

// Re-points econexao2 and conn at the current host and file of Conexao;
// ConexaoLocal stays. Connection errors reach the caller.
void Recomunicar(Tfrmmodulo& modulo);

// The one data module of the program.
Tfrmmodulo& frmmodulo();
bool temModulo();
void definirModulo(std::unique_ptr<Tfrmmodulo> modulo);

}  // namespace core
