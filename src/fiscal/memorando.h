// Export memoranda (c000094) and the sender's invoices that go with each one
// (c000095): the list's filter, the entry screen's look-ups, the save and the
// delete.
#pragma once

#include "db/conexao.h"
#include "moeda/moeda.h"
#include "platform/relatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fiscal {

// One c000094 row; `cliente` is the sender's name (c000007.NOME), not stored.
struct Memorando {
    QString CODIGO;
    QDate DATA;
    QString MEMORANDO;
    QString NOTAFISCAL, NOTAFISCAL_MODELO, NOTAFISCAL_SERIE;
    QDate NOTAFISCAL_DATA;
    QString DESPACHO;
    QDate DESPACHO_DATA;
    QString REGISTRO;
    QDate REGISTRO_DATA;
    QString CONHECIMENTO_EMBARQUE;
    QDate CONHECIMENTO_EMBARQUE_DATA;
    QString ESTADO_FABRICANTE, PAIS_DESTINO;
    QString CODFORNECEDOR;
    QString CONHECIMENTO, CONHECIMENTO_MODELO, CONHECIMENTO_SERIE;
    QDate CONHECIMENTO_DATA;
    QString TRANSPORTADOR_CODIGO, TRANSPORTADOR_NOME, TRANSPORTADOR_ENDERECO, TRANSPORTADOR_BAIRRO,
        TRANSPORTADOR_CIDADE, TRANSPORTADOR_UF, TRANSPORTADOR_PAIS, TRANSPORTADOR_CNPJCPF, TRANSPORTADOR_INSCRG;
    QString SITUACAO;
    QString cliente;
};

// A row of "Documentos Fiscais": one invoice of the sender (c000095).
struct NotaRemetente {
    QString notafiscal, fornecedor, modelo;
    double quantidade = 0;
    QString unidade;
    QDate data;
    QString codfornecedor;
};

// A row of "Produtos Exportados": one item of the export invoice.
struct ProdutoExportado {
    double quantidade = 0;
    QString unidade, produto;
    core::Moeda unitario, total;
    QString notafiscal, codproduto;
};

// The export invoice as the entry screen shows it.
struct NotaExportacao {
    QString CODIGO, NUMERO, MODELO_NF, SERIE_NF, MOVIMENTO;
    QDate DATA;
};

inline const QStringList& estadosProdutores() {
    static const QStringList l{QStringLiteral("BAHIA"), QStringLiteral("ESPIRITO SANTO"),
                               QStringLiteral("RIO DE JANEIRO"), QStringLiteral("SÃO PAULO")};
    return l;
}
const QStringList& paisesMemorando();

// The list: memoranda dated from `de` to `ate` (both included), in date order;
// only the memorandum `memorando` when it is neither empty nor "000000".
std::vector<Memorando> listarMemorandos(db::Conexao& conexao, const QDate& de, const QDate& ate,
                                        const QString& memorando);
std::optional<Memorando> lerMemorando(db::Conexao& conexao, const QString& CODIGO);
// "fsmemorando": the memorandum's row, every column and the sender's name as `cliente`.
platform::Dataset datasetMemorando(db::Conexao& conexao, const QString& CODIGO);

// The number a new memorandum is offered: the table's largest plus one,
// "000001" for an empty table. The save draws it again.
QString proximoMemorando(db::Conexao& conexao);

// The invoice of that number (zero-filled to 6), an output one first when an
// entry invoice shares the number.
std::optional<NotaExportacao> lerNotaExportacao(db::Conexao& conexao, const QString& numero);
std::vector<ProdutoExportado> produtosDaNota(db::Conexao& conexao, const QString& codigoNota);

// The sender's incoming invoice of that number (zero-filled to 6) with the sum
// of its items' quantities; an output invoice or another client's is not found.
std::optional<NotaRemetente> lerNotaRemetente(db::Conexao& conexao, const QString& numero,
                                              const QString& codfornecedor);
// The stored sender's invoices of a memorandum, in the order written.
std::vector<NotaRemetente> notasDoMemorando(db::Conexao& conexao, const Memorando& memorando);

// The sender's name, or nothing when the code is no client.
std::optional<QString> nomeRemetente(db::Conexao& conexao, const QString& codigo);

// One posting: a new memorandum takes the table's largest code plus one inside
// it (a code another workstation stored meanwhile is refused by the key and
// drawn again); an alteration rewrites its row. Either way the memorandum's
// sender's invoices become exactly `notas`, in order. The carrier's address and
// documents come from its c000010 row, cut to the memorandum's widths; its
// country is always "BRASIL". Returns the code written.
QString gravarMemorando(db::Conexao& conexao, Memorando memorando, const std::vector<NotaRemetente>& notas,
                        bool novo);

// One posting: the memorandum and its sender's invoices.
void excluirMemorando(db::Conexao& conexao, const Memorando& memorando);

}  // namespace fiscal
