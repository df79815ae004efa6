// The supplier table c000009 and what the supplier screen shows of its
// purchases (c000031, c000087, c000088, c000046, c000032, FORNECEDOR_CODIGO).
#pragma once

#include "cadastros/cliente.h"
#include "moeda/moeda.h"
#include "db/conexao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace cadastros {

// One row of c000009. The representative columns are printed by other
// subsystems' reports; the screen neither shows nor edits them.
struct Fornecedor {
    QString CODIGO, NOME, FANTASIA;
    int TIPO = 2;  // 1 FÍSICA, 2 JURÍDICA, 3 PRODUTOR RURAL, 4 OUTROS
    QString CNPJ, IE, IM, CNAE, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP, COD_MUNICIPIO_IBGE, IBGE;
    QString TELEFONE1, TELEFONE2, FAX, CONTATO1, CONTATO2, CELULAR1, CELULAR2, EMAIL, EMAIL2, HOMEPAGE;
    QString BANCO, AGENCIA, CONTA, OBS1, OBS2, OBS3;
    QDateTime DATA;
    int ASSISTENCIA_TECNICA = 0;
    QString REP_NOME, REP_ENDERECO, REP_BAIRRO, REP_COMPLEMENTO, REP_CIDADE, REP_UF, REP_CEP, REP_TELEFONE,
        REP_TELEFONE1, REP_TELEFONE2, REP_TELEFONE3, REP_FAX, REP_CNPJ, REP_IE, REP_HOME_PAGE, REP_EMAIL;
};

// The connections a registration save uses: the row on the main one, the
// code and contact on the auto-commit one, UCLog on the user-control one.
using ConexoesCadastro = ConexoesCliente;

// The kind list in the screen's order; TIPO is the position plus one.
const QStringList& listaTipoFornecedor();

// The captions of the trade-name, registration and document labels.
struct RotulosFornecedor {
    QString fantasia, ie, documento;
};
// While editing, for the kind as chosen; a text that is no entry of the list
// raises "Favor escolher uma opção válida!".
RotulosFornecedor rotulosTipoFornecedor(const QString& tipo);
// While browsing, for the stored kind.
RotulosFornecedor rotulosFornecedorGravado(int TIPO);

std::optional<Fornecedor> lerFornecedor(db::Conexao& conexao, const QString& CODIGO);
QStringList codigosFornecedores(db::Conexao& conexao);  // ordered by code

// "Incluir": the code drawn from "000009" (a cancelled one stays spent),
// kind "JURÍDICA", no technical assistance, today's registration date.
Fornecedor novoFornecedor(db::Conexao& econexao2);

// "Gravar": refuses an empty name ("Favor informar um nome válido para este
// fornecedor!") and then an empty state ("Favor informar um Estado válido
// para este fornecedor!"), titled "Atenção"; an empty state registration is
// stored as "ISENTO". Writes and commits the row alone on the main
// connection; only then the UCLog line ("Incluiu Fornecedor - " level 1 /
// "Alterou Fornecedor - " level 2) and, for a new supplier, its contact
// (type "FORNECEDOR", kind 3). `lido`: the row as the screen read it (see
// linha::gravar for a row changed or deleted since).
void gravarFornecedor(const ConexoesCadastro& conexoes, Fornecedor& fornecedor, bool novo, const Operador& operador,
                      const Fornecedor* lido);

// "Excluir": the release "Excluir FORNECEDOR" at level 4, then no payable
// (c000046) and then no purchase (c000087, c000031) of the supplier; the
// delete and its commit, then "Excluiu Fornecedor - " at level 3.
void excluirFornecedor(const ConexoesCadastro& conexoes, const QString& CODIGO, const Operador& operador,
                       const Autentica& autentica);

// The document as stored: kind 2 a CNPJ ("CNPJ Inválido!"), laid into
// "99.999.999/9999-99" unless typed with "-"; the other kinds a CPF ("CPF
// Inválido!") into "999.999.999-99" unless typed with "-".
QString documentoFornecedor(int TIPO, const QString& documento);

// Duplicate checks: the exact stored document; the name in upper case among
// the other suppliers, and the question asked about it.
std::optional<Fornecedor> fornecedorPorDocumento(db::Conexao& conexao, const QString& CNPJ);
std::optional<Fornecedor> fornecedorComMesmoNome(db::Conexao& conexao, const QString& NOME, const QString& CODIGO);
QString perguntaNomeFornecedor(const Fornecedor& outro);

// The movement page.
struct NotaCompra {
    QString CODIGO, NUMERO;
    QDateTime DATA_LANCAMENTO;
    core::Moeda TOTAL_NOTA;
};
struct MovimentoFornecedor {
    core::Moeda total;           // c000031 and c000087 together
    QList<NotaCompra> notas;     // by DATA_LANCAMENTO, NUMERO
    QStringList meses;           // "MM/yyyy", oldest first, the current month last
    QList<core::Moeda> mensal;   // purchases (c000032 kind 1) of each month
};
MovimentoFornecedor movimentoFornecedor(db::Conexao& conexao, const QString& CODFORNECEDOR,
                                        const QDate& hoje = QDate::currentDate());

struct ItemCompra {
    QString CODPRODUTO, PRODUTO, UN_COMPRA;
    double QTDE = 0;
    core::Moeda UNITARIO, TOTAL;
};
QList<ItemCompra> itensNotaCompra(db::Conexao& conexao, const QString& CODNOTA);

// An instalment of an invoice; situacao2 is 4 due today, 3 overdue, 1 later
// (open ones only).
struct ParcelaPagar {
    QString CODIGO, CODCONTA, DOCUMENTO, HISTORICO, NOTAFISCAL;
    QDate DATA_VENCIMENTO, DATA_PAGAMENTO;
    core::Moeda VALOR, VALORPAGO;
    int situacao2 = 0;
};
// SITUACAO 1 (open, by due date) or 2 (paid, by payment date).
QList<ParcelaPagar> parcelasNotaCompra(db::Conexao& conexao, const QString& CODNOTA, const QString& CODFORNECEDOR,
                                       int SITUACAO, const QDate& hoje = QDate::currentDate());

// The product codes page: the supplier's references (FORNECEDOR_CODIGO).
struct ReferenciaFornecedor {
    QString CODIGO, CODPRODUTO, PRODUTO;
    core::Moeda PMC;
};
QList<ReferenciaFornecedor> referenciasFornecedor(db::Conexao& conexao, const QString& CODFORNECEDOR);

// The purchases screen: items of the supplier's invoices dated from inicio
// to fim (both days whole), of one invoice NUMERO unless it is empty or
// "000000", by item date and product name.
struct CompraFornecedor {
    QString CODPRODUTO, PRODUTO, UNIDADE, NOTAFISCAL;
    QDateTime DATA_LANCAMENTO;
    double QTDE = 0, estoque = 0;
    core::Moeda UNITARIO, PRECOCUSTO, PRECOVENDA;
};
QList<CompraFornecedor> comprasFornecedor(db::Conexao& conexao, const QString& CODFORNECEDOR, const QDate& inicio,
                                          const QDate& fim, const QString& NUMERO);

}  // namespace cadastros
