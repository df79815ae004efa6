// The client record c000007, the persons authorised to buy on a client's
// account (c000070), and the rules the client screens keep.
#pragma once

#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace cadastros {

// The birth date of a client registered without one.
inline const QString kNascimentoVazio = QStringLiteral("  /  /    ");

// One row of c000007; a NULL text reads as a null QString and is written back
// as NULL, an empty date as an invalid QDateTime.
struct Cliente {
    QString CODIGO, NOME, APELIDO, ENDERECO, BAIRRO, CIDADE, UF, CEP, COMPLEMENTO;
    int MORADIA = 0;
    int TIPO = 1;      // 1 natural person, 2 legal person
    int SITUACAO = 1;  // 1 to 5, see situacaoTela
    QString TELEFONE1, TELEFONE2, TELEFONE3, CELULAR, EMAIL, RG, CPF, FILIACAO, ESTADOCIVIL, CONJUGE, PROFISSAO,
        EMPRESA;
    core::Moeda RENDA, LIMITE;
    QString REF1, REF2, CODVENDEDOR;
    QDateTime DATA_CADASTRO, DATA_ULTIMACOMPRA;
    QString OBS1, OBS2, OBS3, OBS4, OBS5, OBS6;
    QString NASCIMENTO = kNascimentoVazio;
    QString CODREGIAO, CODCONVENIO, CODUSUARIO, NUMERO, RG_ORGAO, RG_ESTADO;
    QDateTime RG_EMISSAO;
    QString SEXO, HISTORICO;
    QDateTime PREVISAO;
    QString CNAE, COD_MUNICIPIO_IBGE, IBGE, TAMANHO_CALCA, TAMANHO_BLUSA, TAMANHO_SAPATO;
    QString CORRESP_ENDERECO, CORRESP_BAIRRO, CORRESP_CIDADE, CORRESP_UF, CORRESP_CEP, CORRESP_COMPLEMENTO;
    QString RG_PRODUTOR;
    QString RESP1_NOME, RESP1_CPF, RESP1_RG, RESP1_PROFISSAO, RESP1_ESTADO_CIVIL, RESP1_ENDERECO, RESP1_BAIRRO,
        RESP1_CIDADE, RESP1_UF, RESP1_CEP;
    QString RESP2_NOME, RESP2_CPF, RESP2_RG, RESP2_PROFISSAO, RESP2_ESTADO_CIVIL, RESP2_ENDERECO, RESP2_BAIRRO,
        RESP2_CIDADE, RESP2_UF, RESP2_CEP;
    QString FOTO, CONDPGTO;
    core::Moeda TAXA_ENTREGA;
    QString EMAIL2;
};

// The 85 columns of c000007 in table order.
const QStringList& colunasCliente();

// Situation texts: the screen's ("CADASTRO APROVADO" …) and the reports'
// ("APROVADO" …); empty outside 1 to 5.
QString situacaoTela(int SITUACAO);
QString situacaoRelatorio(int SITUACAO);

// Fixed value lists of the registration screen, in the screen's order.
const QStringList& listaUF();              // 27 states and "EX"
const QStringList& listaRgEstado();        // 27 states and "FN"
const QStringList& listaUFResponsavel();   // 27 states, "FN" and "EX"
const QStringList& listaRgOrgao();         // 45 entries, two repeated
const QStringList& listaEstadoCivil();
const QStringList& listaParentesco();

// Who acts: the user's c000003 code (CODUSUARIO, audit rows) and login id
// (the user-control log).
struct Operador {
    QString codigo;
    int idUC = 0;
};
// The logged-in user of the running program; empty outside it.
Operador operadorAtual();

// The connections a client posting uses: the main one (the client row, one
// commit), the auto-commit one (code, contact, audit row) and the
// user-control one (UCLog).
struct ConexoesCliente {
    db::Conexao& Conexao;
    db::Conexao& econexao2;
    db::Conexao& conn;
};

std::optional<Cliente> lerCliente(db::Conexao& conexao, const QString& CODIGO);
// A client field's typed code: the first six characters padded with "0"; the field's new text (code, a blank,
// the name), or nullopt when there is no such client.
std::optional<QString> textoCliente(db::Conexao& conexao, const QString& digitado);

// A new client as "Incluir" starts it: code drawn from "000007", the user,
// situation 1, today's registration date, the document accepted at the start
// dialog. Nothing is written but the code's counter.
Cliente novoCliente(db::Conexao& econexao2, const Operador& operador, const QString& documento = {});


// "Gravar": refuses an empty UF ("Favor informar um Estado válido para este
// cliente!") and then an empty name, titled "Atenção"; otherwise writes the
// row and commits it alone on the main connection, then the UCLog line
// ("Incluiu Cliente - " level 1 / "Alterou Cliente - " level 2), the contact
// of a new client accepted by the start dialog (`contato`) and the audit row
// ("INCLUIU" / "ALTEROU"). A failed write leaves no client, contact, log or
// audit row and reaches the caller. An update given the row as the screen
// read it (`lido`) raises core::RegistroAlterado when the stored row differs
// or is gone. The name is stored in upper case, the e-mails in lower case, an
// empty birth date as kNascimentoVazio.
void gravarCliente(const ConexoesCliente& conexoes, Cliente& cliente, bool novo, bool contato,
                   const Operador& operador, const Cliente* lido);

// "Excluir": the supervisor release "Excluir cliente" at level 4 (refused:
// "Acesso não permitido!", titled "Erro!"), no receivable (c000049) and no
// sale (c000048) of the client; then the delete and the commit, and once it
// is committed the audit row "EXCLUIU" and the UCLog line "Excluiu Cliente - "
// at level 3.
using Autentica = std::function<bool(const QString& FUNCAO, int nivel)>;
void excluirCliente(const ConexoesCliente& conexoes, const QString& CODIGO, const Operador& operador,
                    const Autentica& autentica);

// The document as stored: a legal person's CNPJ (alphanumeric accepted)
// through "99.999.999/9999-99" unless typed with "/", a natural person's CPF
// through "999.999.999-99" unless typed with "-". A failing check raises
// "CNPJ Inválido!" or "CPF Inválido!". An empty text stays empty.
QString documentoCliente(int TIPO, const QString& documento);


// Duplicate checks, by the exact stored document, and by the name in upper
// case among the other clients.
std::optional<Cliente> clientePorDocumento(db::Conexao& conexao, const QString& CPF);
std::optional<Cliente> clienteComMesmoNome(db::Conexao& conexao, const QString& NOME, const QString& CODIGO);
// The question asked about a client of the same name.
QString perguntaNomeDuplicado(const Cliente& outro);

// What the client screen shows beside a client and offers in its boxes.
QStringList codigosClientes(db::Conexao& conexao);  // every client, ordered by NOME
struct NomesCliente {
    QString vendedor, convenio, usuario, regiao;
};
NomesCliente nomesCliente(db::Conexao& conexao, const Cliente& cliente);
// A typed region, salesman (an employee whose job is "VENDEDOR") or agreement
// code: the name when the code is one, nullopt otherwise.
enum class CodigoCliente { Regiao, Vendedor, Convenio };
std::optional<QString> nomePorCodigo(db::Conexao& conexao, CodigoCliente tipo, const QString& codigo);
QStringList condicoesPagamento(db::Conexao& conexao);  // CONDPGTO of c000015, by code

// The settings the client screens read (c000001): the start dialog is shown
// unless CLIENTE_PEDE_CPF is 0, and the receivable interest settings.
struct ConfiguracaoCliente {
    bool pedeCpf = true;
    int carencia = 0;
    double taxaJuros = 0, multa = 0;
};
ConfiguracaoCliente configuracaoCliente(db::Conexao& conexao);

// The client's periodic services; the next maintenance falls PERIODO days
// after the last one.
struct ServicoPeriodico {
    QString status, codigoServico, servico, marca, modelo, serie, tecnico;
    QDate ultima, proxima;
};
QList<ServicoPeriodico> servicosPeriodicos(db::Conexao& conexao, const QString& CODCLIENTE);

// Persons authorised to buy on a client's account.
struct Autorizado {
    int ID = 0;  // 0 for a row not yet stored
    QString CODCLIENTE, NOME, PARENTESCO, TELEFONE;
};
QList<Autorizado> lerAutorizados(db::Conexao& conexao, const QString& CODCLIENTE);  // ordered by NOME
// Stores the row under the client's code with the name in upper case and commits.
// Given the row as the grid read it, a change over a row changed or deleted
// elsewhere since raises core::RegistroAlterado and writes nothing.
void gravarAutorizado(db::Conexao& conexao, const QString& CODCLIENTE, Autorizado& autorizado,
                      const Autorizado* lido);
void excluirAutorizado(db::Conexao& conexao, int ID);

}  // namespace cadastros
