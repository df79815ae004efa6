// Serial and batch queries over c000022, c000032 and c000131.
#include "produtos/consulta_serial.h"

#include "core/logs.h"
#include "db/erro.h"

namespace produtos {

// Only the first row of the ordered result is read, so a partial text settles on the lowest match:
// with "AB10" and "AB12" stored, "AB1" returns "AB10". An empty text is a prefix of every serial
// and therefore returns the first one in the table. The join on c000025 is an inner one, so a
// serial whose product row is gone is not found, while a product without a brand still is.
std::optional<ConsultaSerial> consultarSerial(db::Conexao& conexao, const QString& texto) {
    try {
        db::Consulta q(conexao, QStringLiteral(
            "select first 1 s.SERIAL, s.CODPRODUTO, p.PRODUTO, p.UNIDADE, m.NOME as MARCA, s.DATACOMPRA, "
            "s.NUMERONOTA, s.CODFORNECEDOR, s.PRECOCUSTO, s.SITUACAO, p.PRECOVENDA as PRECO_PRODUTO, "
            "s.PRECOVENDA as PRECO_SERIAL, s.DATAVENDA, s.CODVENDA, s.CLIENTE "
            "from c000022 s join c000025 p on p.CODIGO = s.CODPRODUTO "
            "left join c000019 m on m.CODIGO = p.CODMARCA "
            "where s.SERIAL starting with :S order by s.SERIAL, s.CODIGO"));
        q.param(QStringLiteral("S"), texto);
        if (!q.proxima())
            return std::nullopt;
        ConsultaSerial r;
        r.serial = q.texto(QStringLiteral("SERIAL"));
        r.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
        r.produto = q.texto(QStringLiteral("PRODUTO"));
        r.unidade = q.texto(QStringLiteral("UNIDADE"));
        r.marca = q.texto(QStringLiteral("MARCA"));
        r.datacompra = q.dataHora(QStringLiteral("DATACOMPRA"));
        r.numeronota = q.texto(QStringLiteral("NUMERONOTA"));
        r.codfornecedor = q.texto(QStringLiteral("CODFORNECEDOR"));
        r.precocusto = q.moeda(QStringLiteral("PRECOCUSTO"));
        r.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
        // Both tables have a PRECOVENDA column, so the statement gives each an alias and the two
        // prices are read apart by those names.
        r.precoProduto = q.moeda(QStringLiteral("PRECO_PRODUTO"));
        r.precoSerial = q.moeda(QStringLiteral("PRECO_SERIAL"));
        r.datavenda = q.dataHora(QStringLiteral("DATAVENDA"));
        r.codvenda = q.texto(QStringLiteral("CODVENDA"));
        r.cliente = q.texto(QStringLiteral("CLIENTE"));
        return r;
    } catch (const db::Erro& e) {
        core::Logtxt(QStringLiteral("Consulta Serial: ") + e.texto() + QStringLiteral(" - ") + e.detalhe());
    }
    // Reached only after a caught db::Erro. The caller gets the same nullopt as for a serial that
    // does not exist, and only the log tells the two apart.
    return std::nullopt;
}

// Unlike the serial search, the batch must match in full. The inner join on c000007 is what drops
// movements whose client code has no row there.
ConsultaLote consultarLote(db::Conexao& conexao, const QString& lote) {
    ConsultaLote r;
    try {
        db::Consulta q(conexao, QStringLiteral(
            "select m.CODCLIENTE, c.NOME, m.CODPRODUTO, m.LOTE_FABRICACAO, m.UNITARIO, m.QTDE, m.TOTAL, m.DATA, "
            "m.CUPOM_NUMERO, m.CODNOTA from c000032 m join c000007 c on c.CODIGO = m.CODCLIENTE "
            "where m.LOTE_FABRICACAO = :L order by m.DATA, m.CODIGO"));
        q.param(QStringLiteral("L"), lote);
        while (q.proxima()) {
            VendaLote v;
            v.codcliente = q.texto(QStringLiteral("CODCLIENTE"));
            v.nome = q.texto(QStringLiteral("NOME"));
            v.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
            v.lote = q.texto(QStringLiteral("LOTE_FABRICACAO"));
            v.unitario = q.moeda(QStringLiteral("UNITARIO"));
            v.qtde = q.real(QStringLiteral("QTDE"));
            v.total = q.moeda(QStringLiteral("TOTAL"));
            v.data = q.dataHora(QStringLiteral("DATA"));
            v.cupom = q.texto(QStringLiteral("CUPOM_NUMERO"));
            v.codnota = q.texto(QStringLiteral("CODNOTA"));
            r.vendas << v;
        }
        // The stock is looked up only for a batch with at least one listed sale. Without any,
        // estoque stays nullopt even if c000131 has a row for the batch.
        if (r.vendas.isEmpty())
            return r;
        db::Consulta e(conexao, QStringLiteral("select first 1 ESTOQUE from c000131 where LOTE = :L order by CODIGO"));
        e.param(QStringLiteral("L"), lote);
        // Assigned only when a row exists, so a stock of 0 stays distinct from a batch that has no
        // stock row.
        if (e.proxima())
            r.estoque = e.real(QStringLiteral("ESTOQUE"));
    } catch (const db::Erro& e) {
        core::Logtxt(QStringLiteral("Consulta de Lote: ") + e.texto() + QStringLiteral(" - ") + e.detalhe());
        // Drops the sales already collected, so a failure halfway through the reading, or in the
        // stock query, never shows a partial list as if it were complete.
        r = {};
    }
    return r;
}

}  // namespace produtos
