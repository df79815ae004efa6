// The slip component behind the issuer configurations of route "1" (Normal):
// an account object that takes the issuer's settings and the documents by
// member name, computes each slip, prints the slips and writes the remittance
// file; and the three runs that drive it (renegotiated plan, ticked
// instalments, one slip typed on the issuing screen).
#pragma once

#include "core/erro.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace financeiro {

// The account object ("ContaCorrente"). Members are set by their published
// names, objects joined by a point: "CodigoAgencia", "ArquivoRemessa.Layout",
// "PadroesBoleto.PadroesBoletoImpresso.MargemSuperior"; a document's members
// ("NomeSacado", "PadroesBoleto.Demonstrativo") go through definirDocumento.
// An unknown member or a value the component cannot take raises core::Erro.
class ContaCorrenteCobranca {
public:
    virtual ~ContaCorrenteCobranca() = default;
    virtual void definir(const QString& membro, const QVariant& valor) = 0;
    // DocumentosCobranca.Add: the new document's index.
    virtual int adicionarDocumento() = 0;
    virtual void definirDocumento(int documento, const QString& membro, const QVariant& valor) = 0;
    virtual void CalcularDadosBoletos() = 0;
    // The bank reference number CalcularDadosBoletos gave the document.
    virtual QString NossoNumero(int documento) const = 0;
    virtual void ImprimeBoletos() = 0;
    virtual void GravaArquivoRemessa() = 0;
    // Not a member of the component: the full name of the file the last
    // GravaArquivoRemessa wrote, so a run can take it back.
    virtual QString arquivoRemessaGravado() const { return {}; }
};

// What the account object knows of the issuer besides its members: the bank
// account behind the configuration (c000041) and the issuer's identity.
struct CedenteCobranca {
    QString codigoBanco;  // c000041.CODBANCO
    QString agenciaDigito, contaDigito;
    QString nome, cnpj, convenio;
};

// Where the slips of ImprimeBoletos go.
struct SaidaCobranca {
    bool pdf = false;     // false: the preview window, from which they print
    QString arquivoPdf;   // the PDF's full name
    QString modelo = QStringLiteral("rel\\Boleto de Cobrança.fr3");
};

// The account object over our slip engine: the bank by CODBANCO, the our
// number and its digit by that bank's layout, slips through the report
// engine's slip printer, remittance layouts "FEBRABAN240" (CNAB 240) and
// "CNAB400" (CNAB 400); any other layout is refused when it is set.
// A remittance file never replaces another: a name already in the folder
// gets "_2", "_3", ... before ".txt".
std::unique_ptr<ContaCorrenteCobranca> contaCorrenteMotor(const CedenteCobranca& cedente, const SaidaCobranca& saida);

using FabricaContaCorrente = std::function<std::unique_ptr<ContaCorrenteCobranca>(const CedenteCobranca&)>;

// The payer as the client registration holds it (c000007).
struct SacadoCobranca {
    QString nome, cpf, endereco, bairro, cidade, uf, cep;
    QString codigo;
};
// "Cliente/Sacado não localizado!" when the client does not exist.
SacadoCobranca lerSacado(db::Conexao& conexao, const QString& codigoCliente);
// The settings' payment form of instalments issued as slips (c000001.BOLETO_FORMAPGTO).
QString formaPagamentoBoleto(db::Conexao& conexao);
// Every client by name, for the payer pick of the issuing screen.
QList<SacadoCobranca> listarSacados(db::Conexao& conexao);

// One document of a run, as the account object receives it.
struct DocumentoCobranca {
    QString codigoParcela;  // the instalment written back to; empty on the issuing screen
    QString NumeroDocumento, DataDocumento, DataVencimento;
    core::Moeda ValorDocumento;
};

// The statement text and the cashier instructions of a run's documents.
QString textoDemonstrativo(const QStringList& seisLinhas);
QString textoInstrucoesCaixa(const QStringList& tresLinhas);

// "R_" + ddMMyyyy + "_" + hhmm + ".txt".
QString nomeArquivoRemessa(const QDateTime& agora);

struct OpcoesCobranca {
    FabricaContaCorrente fabrica;  // empty: the engine with the preview window
    std::function<QDateTime()> relogio;  // empty: the current time
};

struct ResultadoCobranca {
    QStringList nossosNumeros;  // per document, in order
    QString remessa;            // the remittance file written, if any
};

// The whole run for a configuration of c000064: settings, documents, the
// slips computed, then one posting with every write-back and the issuer's
// next number (refused if another workstation moved that number meanwhile),
// then the print, then "Deseja gerar remessa?" and the file with its sequence
// in a posting of their own. `parcelas` selects the write-back: none, the
// our number and issuer code, or those and TIPO = `tipoParcela`.
// Raises core::Erro (the texts the user sees) or db::Erro; nothing of the run
// is left pending on the connection.
enum class EscritaParcela { Nenhuma, NossoNumero, NossoNumeroETipo };
ResultadoCobranca emitirCobranca(db::Conexao& conexao, const QString& codigoCedente, const SacadoCobranca& sacado,
                                 const QList<DocumentoCobranca>& documentos, const QStringList& demonstrativo,
                                 const QStringList& instrucoes, EscritaParcela parcelas,
                                 const QString& tipoParcela, const OpcoesCobranca& opcoes = {});

// Slips of the renegotiated plan: the instalments of the new sales code
// `codigoVenda` in due-date order, each for its balance as of today;
// statement lines are the three instructions, a blank line and the two
// "Nº Notas:" lines.
ResultadoCobranca boletosRenegociacao(db::Conexao& conexao, const QString& codigoCedente,
                                      const QString& codigoCliente, const QString& codigoVenda,
                                      const QStringList& instrucoes, const QStringList& notas,
                                      const OpcoesCobranca& opcoes = {});

// The same plan on the issuer's pre-printed form, one page per instalment,
// sent to the printer port `porta`; nothing is written.
void preImpressoRenegociacao(db::Conexao& conexao, const QString& codigoCedente, const QString& codigoCliente,
                             const QString& codigoVenda, const QStringList& instrucoes, const QStringList& notas,
                             const QString& porta);

// Slips of the ticked instalments `codigos` (list order), each for its
// VALOR_ATUAL; the instalments get the settings' BOLETO_FORMAPGTO as TIPO.
ResultadoCobranca boletosParcelas(db::Conexao& conexao, const QString& codigoCedente,
                                  const QString& codigoCliente, const QStringList& codigos,
                                  const QStringList& instrucoes, const OpcoesCobranca& opcoes = {});

// The slip typed on the issuing screen: nothing of the receivables changes.
ResultadoCobranca boletoAvulso(db::Conexao& conexao, const QString& codigoCedente, const SacadoCobranca& sacado,
                               const DocumentoCobranca& documento, const QStringList& seisInstrucoes,
                               const OpcoesCobranca& opcoes = {});

}  // namespace financeiro
