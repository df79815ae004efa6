/*
 * Saves an output invoice in one posting: header, items, stock, receivables, duplicates,
 * referenced notes and payment. Input is checked first, then the settings are read and the missing
 * codes drawn, and only then does the posting start, since it may run more than once. Inside it
 * the stored header and items are read before they are overwritten, because grid stock and serial
 * numbers move by the difference between the old and new state. The invoice's code ties the tables
 * together, and the code sets from the draw choose between plain insert and rewrite. The caller's
 * invoice takes the stored form only after the posting returns.
 */
#include "fiscal/gravacao_nota.h"

#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/postagem.h"
#include "db/conexao.h"
#include "financeiro/receber.h"
#include "fiscal/numeracao_nota.h"
#include "produtos/movimento_estoque.h"

#include <QDateTime>
#include <map>
#include <set>

namespace fiscal {

using core::Moeda;

namespace {

// Stands in CODLANCAMENTO for an item that has no stock movement. It is not empty, so tirarCodigos
// draws no code for such an item, gravarMovimentosNota skips it, and gravarItens looks for no
// movement to delete when the item is removed.
const QString kSemMovimento = QStringLiteral("XXXXXX");

// An invalid date goes to the database as NULL, and a valid one as that day at midnight.
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }
// Empty text is stored as NULL. Text of blanks alone is not empty and passes unchanged, so callers
// that want it as NULL trim it first, as gravarReferenciadas does.
QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }

// A statement every save runs, prepared once for the connection; a cursor an
// earlier save left after its first row is closed first.
db::Consulta& comando(db::Conexao& conexao, const QString& sql) {
    // The reference belongs to the connection and is shared by whoever asks for the same text.
    // Finish with one use of a statement before calling comando again with that text, because the
    // call closes its cursor.
    db::Consulta& q = conexao.preparada(sql);
    q.fechar();
    return q;
}

// What the save reads of the store, the settings, the client, the carrier and
// the model before it writes.
struct Contexto {
    // These defaults also serve when the store, client or model has no row: no flag set, a zero
    // rate and empty texts. The save goes on with them instead of failing.
    bool substituto = false, simples = false;
    bool porCsosn = false;  // CRT 1: the items' CSOSN says how their ICMS goes
    double aliquotaCredito = 0;  // the store's ISS column
    QString nomeCliente, regiaoCliente;
    bool destinatario = false;
    QString especie;  // the model's SIGLA
};

// Reads one text column of the first row found, or empty text when there is none. The SQL must
// name its only parameter :C. The value is copied out before the cursor is closed.
QString textoDe(db::Conexao& conexao, const QString& sql, const QString& chave, const QString& coluna) {
    db::Consulta& q = comando(conexao, sql);
    q.param(QStringLiteral("C"), chave);
    const QString r = q.proxima() ? q.texto(coluna) : QString();
    q.fechar();
    return r;
}

// Runs before the posting, so a repeated posting works with the same settings. The flags are
// compared after trimming, so blanks around a stored "S" or "1" make no difference.
Contexto lerContexto(db::Conexao& conexao, const NotaSaida& nota) {
    Contexto c;
    {
        db::Consulta& q = comando(conexao, QStringLiteral("select SUBSTITUTO_TRIBUTARIO, OPTANTE_SIMPLES, CRT, ISS "
                                                          "from c000004 where CODIGO = :C"));
        q.param(QStringLiteral("C"), nota.codfilial);
        if (q.proxima()) {
            c.substituto = q.texto(QStringLiteral("SUBSTITUTO_TRIBUTARIO")).trimmed() == QLatin1String("S");
            c.simples = q.texto(QStringLiteral("OPTANTE_SIMPLES")).trimmed() == QLatin1String("S");
            c.porCsosn = q.texto(QStringLiteral("CRT")).trimmed() == QLatin1String("1");
            c.aliquotaCredito = q.real(QStringLiteral("ISS"));
        }
        q.fechar();
    }
    {
        db::Consulta& q = comando(conexao, QStringLiteral("select NOME, CODREGIAO from c000007 where CODIGO = :C"));
        q.param(QStringLiteral("C"), nota.codcliente);
        if (q.proxima()) {
            c.nomeCliente = q.texto(QStringLiteral("NOME"));
            c.regiaoCliente = q.texto(QStringLiteral("CODREGIAO"));
        }
        q.fechar();
    }
    // The carrier registered under the name DESTINATARIO is a marker: prepararCabecalho then
    // forces freteConta to 2. Without a carrier code the query is skipped and the flag stays
    // false.
    if (!nota.codtransportador.isEmpty())
        c.destinatario = textoDe(conexao, QStringLiteral("select NOME from c000010 where CODIGO = :C"),
                                 nota.codtransportador, QStringLiteral("NOME"))
                             .trimmed() == QLatin1String("DESTINATARIO");
    // Several rows may share the SINTEGRA value, so the lowest CODIGO decides. The result becomes
    // the TIPO of the down payment receivable in gravarPagamentoNota.
    c.especie = textoDe(conexao, QStringLiteral("select first 1 SIGLA from c000082 where SINTEGRA = :C order by CODIGO"),
                        nota.modelo, QStringLiteral("SIGLA"));
    return c;
}

// The codes one save drew for items and movements: no stored row bears them,
// so their rows are inserted without first looking for one to rewrite.
struct CodigosNovos {
    // Duplicates and referenced notes are not tracked here, because their rows are deleted and
    // inserted again on each save and need no choice between insert and rewrite.
    std::set<QString> itens, movimentos;
};

// Codes the invoice lacks, drawn in one block per counter before the posting
// (it may run again after a lock conflict and must not draw inside).
CodigosNovos tirarCodigos(db::Conexao& econexao2, NotaSaida& nota) {
    // Counts first and draws afterwards, so each counter is asked for the exact number of codes
    // the loops below take. With two items and three duplicates lacking a code, the block from
    // 000062 has five: the items take the first two and the duplicates the other three. A new kind
    // of row fed from that block must be added to both the count and the assignment, or takeFirst
    // runs on an empty list.
    int itens = 0, movimentos = 0;
    for (const ItemNota& i : nota.itens) {
        itens += i.codigo.isEmpty();
        movimentos += i.codLancamento.isEmpty();
    }
    for (const Duplicata& d : nota.duplicatas)
        itens += d.codigo.isEmpty();
    QStringList c62 = core::codificaBloco(econexao2, QStringLiteral("000062"), itens);
    QStringList c32 = core::codificaBloco(econexao2, QStringLiteral("000032"), movimentos);
    CodigosNovos novos;
    // The codes are written into the caller's invoice at once, so they stay there even if the
    // posting fails later. The next attempt finds them filled, draws none, and leaves them out of
    // the new sets; those rows then go through the rewriting path, which also inserts when no row
    // exists.
    for (ItemNota& i : nota.itens) {
        if (i.codigo.isEmpty())
            novos.itens.insert(i.codigo = c62.takeFirst());
        if (i.codLancamento.isEmpty())
            novos.movimentos.insert(i.codLancamento = c32.takeFirst());
    }
    for (Duplicata& d : nota.duplicatas)
        if (d.codigo.isEmpty())
            d.codigo = c62.takeFirst();
    int referenciadas = 0;
    for (const NotaReferenciada& r : nota.referenciadas)
        referenciadas += r.codigo.isEmpty();
    QStringList cr = core::codificaBloco(econexao2, QStringLiteral("NFEREF"), referenciadas);
    for (NotaReferenciada& r : nota.referenciadas)
        if (r.codigo.isEmpty())
            r.codigo = cr.takeFirst();
    return novos;
}

// The header's amounts and texts as the save stores them.
void prepararCabecalho(NotaSaida& n, const Contexto& c, bool nova) {
    // Without items the totals and texts stay as the caller gave them. With items, a new invoice
    // or one without a state gets nfeSituacao 3, while an edit keeps the state it has. The Simples
    // texts are made after fecharTotais, so they see the closed totals, and they replace the first
    // four inf lines; the fifth is left alone.
    if (!n.itens.empty()) {
        if (nova || !n.nfeSituacao)
            n.nfeSituacao = 3;
        fecharTotais(n, c.substituto, c.porCsosn);
        if (c.simples) {
            const auto t = textosSimples(n, c.aliquotaCredito);
            for (int k = 0; k < 4; ++k)
                n.inf[static_cast<size_t>(k)] = t[static_cast<size_t>(k)];
        }
    }
    // The column records what the box did, as the delete, the cancellation and the next save read it to give
    // back the grid stock (a header saying "S" for an invoice that took nothing would give back stock never taken).
    n.baixaEstoque = n.baixarEstoque ? QStringLiteral("S") : QStringLiteral("N");
    if (c.destinatario)
        n.freteConta = 2;
}

// Writes the whole header row, inserting it or replacing the one with the same CODIGO. The markers
// carry the column names but are bound by position, so the sequence of v and m calls must follow
// the column list exactly. A new column needs its value at the same place in both; otherwise the
// later values shift into their neighbours' columns.
void gravarCabecalho(db::Conexao& conexao, const NotaSaida& n) {
    static const char* const kColunas[] = {
        "CODIGO", "NUMERO", "CFOP", "NATUREZA", "DATA", "DATA_SAIDA", "HORA", "CODCLIENTE", "CODFILIAL",
        "CODVENDEDOR", "MOVIMENTO", "MODELO_NF", "SERIE_NF", "SITUACAO", "NFE_SITUACAO", "TIPO_FINALIDADE", "INDPRES",
        "OPERACAO", "FAT_TIPO", "INTEGRACAO", "BAIXA_ESTOQUE", "SIT", "CUSTO_VENDA", "VALOR_PRODUTOS", "DESCONTO",
        "DESCONTO_ITEM", "FRETE", "SEGURO", "OUTRAS_DESPESAS", "BASE_CALCULO", "VALOR_ICMS", "BASE_SUB", "ICMS_SUB",
        "VALOR_TOTAL_IPI", "VALOR_TOTAL_IPI_DEV", "VALOR_ISENTO_ICMS", "PIS", "COFINS", "TOTAL_NOTA", "ITENS",
        "CODTRANSPORTADOR", "FRETE_CONTA", "PLACA", "PLACA_UF", "VOL_QTDE", "VOL_ESPECIE", "VOL_MARCA", "VOL_NUMERO",
        "PESO_BRUTO", "PESO_LIQUIDO", "FAT_FORMA_PGTO", "FAT_QTDE_PRESTACAO", "FAT_GERAR_RECEBER",
        "FAT_GERAR_DUPLICATA", "OS_TOTAL_GERAL", "OS_ISS", "OS_TOTAL_ISS"};
    QStringList colunas, valores;
    for (const char* c : kColunas)
        colunas << QLatin1String(c);
    // Each of these loops has a matching binding loop further down that must keep the same
    // nesting: OBS1, INF1, OBS2, INF2 and so on, then date, number and value for each duplicate,
    // then the six columns of each service line.
    for (int k = 1; k <= 5; ++k)
        colunas << QStringLiteral("OBS%1").arg(k) << QStringLiteral("INF%1").arg(k);
    for (int k = 1; k <= 4; ++k)
        colunas << QStringLiteral("FATURAMENTO_DATA%1").arg(k) << QStringLiteral("FATURAMENTO_NUMERO%1").arg(k)
                << QStringLiteral("FATURAMENTO_VALOR%1").arg(k);
    for (int k = 1; k <= 6; ++k)
        for (const char* c : {"OS_COD", "OS_SERV", "OS_COMP", "OS_QTDE", "OS_UNIT", "OS_TOTAL"})
            colunas << QLatin1String(c) + QString::number(k);
    for (const QString& c : colunas)
        valores << QLatin1Char(':') + c;
    db::Consulta& q = conexao.preparada(QStringLiteral("update or insert into c000061 (%1) values (%2) matching (CODIGO)")
                                            .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // Positions start at 0 and advance with each call. The calls are chained with the comma
    // operator, which evaluates from left to right, so the order written is the order bound;
    // function arguments would not guarantee that.
    int p = 0;
    const auto v = [&](const QVariant& x) { q.param(p++, x); };
    const auto m = [&](Moeda x) { v(QVariant::fromValue(x)); };
    v(n.codigo), v(n.numero), v(n.cfop), v(textoOuNulo(n.natureza)), v(dataOuNulo(n.data)), v(dataOuNulo(n.dataSaida));
    v(n.hora), v(n.codcliente), v(n.codfilial), v(n.codvendedor.isEmpty() ? QStringLiteral("S/VEND") : n.codvendedor);
    v(n.movimento), v(n.modelo), v(n.serie), v(1), v(n.nfeSituacao ? QVariant(*n.nfeSituacao) : QVariant());
    // Operation "P" stores FAT_TIPO as 0 and any other as 1.
    v(n.tipoFinalidade), v(n.indpres), v(n.operacao), v(n.operacao == QLatin1String("P") ? 0 : 1), v(n.integracao);
    v(n.baixaEstoque), v(n.descontoPorItem ? QStringLiteral("S") : QStringLiteral("N")), v(n.custoVenda);
    m(n.valorProdutos), m(n.desconto), m(n.descontoItem), m(n.frete), m(n.seguro), m(n.outrasDespesas);
    m(n.baseCalculo), m(n.valorIcms), m(n.baseSub), m(n.icmsSub), m(n.valorTotalIpi), m(n.valorTotalIpiDev);
    m(n.valorIsentoIcms), m(n.pis), m(n.cofins), m(n.totalNota), v(n.itensQtde);
    v(textoOuNulo(n.codtransportador)), v(n.freteConta), v(n.placa), v(n.placaUf), v(n.volQtde), v(n.volEspecie);
    v(n.volMarca), v(n.volNumero), v(n.pesoBruto), v(n.pesoLiquido), v(n.fatFormaPgto);
    // The count covers all duplicates, although only four reach the FATURAMENTO columns below. An
    // invoice with six stores 6 here and shows the first four.
    v(static_cast<int>(n.duplicatas.size())), v(n.gerarReceber ? 1 : 0), v(n.gerarDuplicata ? 1 : 0);
    m(n.servicosTotal), v(n.aliquotaIss), m(n.servicosIss);
    for (size_t k = 0; k < 5; ++k)
        v(n.obs[k]), v(n.inf[k]);
    // The first four duplicates in NUMERO order; the rest never reach the header.
    std::vector<const Duplicata*> ordem;
    for (const Duplicata& d : n.duplicatas)
        ordem.push_back(&d);
    // Numbers are compared as text, and the stable sort leaves equal numbers in the invoice's
    // order. Pointers are sorted, so the invoice's own list is not rearranged.
    std::stable_sort(ordem.begin(), ordem.end(), [](auto a, auto b) { return a->numero < b->numero; });
    // Always fills four groups. With two duplicates, groups three and four get a null date, a null
    // number and an empty amount, which clears what an earlier save with more duplicates left in
    // the row.
    for (size_t k = 0; k < 4; ++k) {
        if (k < ordem.size())
            v(dataOuNulo(ordem[k]->vencimento)), v(ordem[k]->documento), m(ordem[k]->valor);
        else
            v(QVariant()), v(QVariant()), m(Moeda());
    }
    // The column list reserves six service lines, so n.servicos must supply six entries, blank
    // ones included. Fewer would leave markers without a new value, and more would pass the end of
    // the statement.
    for (const LinhaServico& s : n.servicos)
        v(s.codigo), v(s.servico), v(s.complemento), v(s.qtde), m(s.unitario), m(s.total);
    q.executar();
}

// The receivables of the invoice: recreated from the duplicates unless one
// was paid. True when they were kept.
bool gravarReceber(db::Conexao& conexao, const NotaSaida& n) {
    // The invoice's receivables carry its code behind "NF": invoice 000123 is found under CODVENDA
    // "NF000123". Movements use the reverse form, "000123NF" in CODNOTA, so the two keys are not
    // interchangeable.
    const QString codvenda = QStringLiteral("NF") + n.codigo;
    // the down payment shares CODVENDA, born paid: the payment step's own
    const QString entrada =
        financeiro::codigosParcela(financeiro::OrigemParcela::EntradaNotaFiscal, n.codigo, 0, n.codigo).CODIGO;
    {
        // One paid receivable is enough to keep the whole set as stored, even if the duplicates
        // were changed in this save. The down payment is left out of the test, since it is born
        // paid and would otherwise block the rebuild each time.
        db::Consulta& q = comando(conexao, QStringLiteral("select first 1 CODIGO from c000049 where CODVENDA = :V "
                                                          "and VALOR_PAGO > 0 and CODIGO <> :E"));
        q.param(QStringLiteral("V"), codvenda).param(QStringLiteral("E"), entrada);
        const bool pago = q.proxima();
        q.fechar();
        if (pago)
            return true;
    }
    comando(conexao, QStringLiteral("delete from c000049 where CODVENDA = :V and CODIGO <> :E"))
        .param(QStringLiteral("V"), codvenda)
        .param(QStringLiteral("E"), entrada)
        .executar();
    // The old rows are gone by now, so the new ones are built from the duplicates alone, in number
    // order. Without duplicates the list is empty and the invoice is left with no receivable
    // except its down payment.
    std::vector<const Duplicata*> ordem;
    for (const Duplicata& d : n.duplicatas)
        ordem.push_back(&d);
    std::stable_sort(ordem.begin(), ordem.end(), [](auto a, auto b) { return a->numero < b->numero; });
    std::vector<financeiro::NovaParcela> parcelas;
    for (const Duplicata* d : ordem) {
        financeiro::NovaParcela p;
        p.origem = financeiro::OrigemParcela::NotaFiscal;
        p.documento = n.numero;
        // The duplicate's number is text; toInt gives 0 when it is not a whole number.
        p.numero = d->numero.toInt();
        p.codigoNota = n.codigo;
        p.CODCLIENTE = n.codcliente;
        p.CODVENDEDOR = n.codvendedor.isEmpty() ? QStringLiteral("S/VEND") : n.codvendedor;
        p.CODCAIXA = QStringLiteral("000099");
        p.DATA_EMISSAO = QDateTime(n.data, QTime(0, 0));
        p.DATA_VENCIMENTO = QDateTime(d->vencimento, QTime(0, 0));
        p.VALOR = d->valor;
        p.DOCUMENTO = d->documento;
        p.TIPO = d->tipo;
        parcelas.push_back(p);
    }
    financeiro::gravarParcelas(conexao, parcelas);
    return false;
}

// An item as the last save left it, with just the fields needed to undo it: what it took from grid
// stock, its serial number and the movement it points to.
struct ItemGuardado {
    QString codigo, codproduto, codgrade, serial, codlancamento;
    double qtde = 0;
};

// Must run before gravarItens, which overwrites these rows. An invoice saved for the first time
// gives an empty list, so the later steps see everything as added and nothing as removed.
std::vector<ItemGuardado> lerItensGuardados(db::Conexao& conexao, const QString& codNota) {
    db::Consulta& q = comando(conexao, QStringLiteral("select CODIGO, CODPRODUTO, CODGRADE, SERIAL, CODLANCAMENTO, "
                                                      "QTDE from c000062 where CODNOTA = :N"));
    q.param(QStringLiteral("N"), codNota);
    std::vector<ItemGuardado> r;
    while (q.proxima())
        r.push_back({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODPRODUTO")),
                     q.texto(QStringLiteral("CODGRADE")), q.texto(QStringLiteral("SERIAL")),
                     q.texto(QStringLiteral("CODLANCAMENTO")), q.real(QStringLiteral("QTDE"))});
    return r;
}

// Grid stock and serial numbers by difference from what the stored items
// took, so a second save moves nothing twice and a removed item gives back.
// The grid follows "Baixar Produto do Estoque" as the balance follows the movements: what the stored items took
// (when the stored header had it ticked) against what the items take now (when it is ticked now).
void acertarGradeESeriais(db::Conexao& conexao, const NotaSaida& n, const std::vector<ItemGuardado>& guardados,
                          const Contexto& c, bool seriaisVendidos, bool baixouAntes) {
    // Any movement other than "E" counts as going out and lowers stock. The same direction applies
    // to the old and new quantities, as only their difference is posted.
    const bool saida = n.movimento != QLatin1String("E");
    {
        // Sums per grid code, so several items of one grid make a single update. If the stored
        // item took 5 and the item now has 8, the delta is 3 and an outgoing invoice posts -3.
        // With the item removed, the delta is -5 and 5 returns to stock. If the box was ticked
        // before and is not now, only the negative part remains and the whole quantity goes back.
        std::map<QString, double> delta;
        if (baixouAntes)
            for (const ItemGuardado& g : guardados)
                if (!g.codgrade.isEmpty())
                    delta[g.codgrade] -= g.qtde;
        if (n.baixarEstoque)
            for (const ItemNota& i : n.itens)
                if (!i.codGrade.isEmpty())
                    delta[i.codGrade] += i.qtde;
        db::Consulta* q = nullptr;
        // The map is walked in code order, so two saves that touch the same grids update them in
        // the same sequence. A zero delta is skipped, and the statement is prepared only when
        // something really changes.
        for (const auto& [grade, qtde] : delta) {
            if (qtde == 0)
                continue;
            if (!q)
                q = &conexao.preparada(QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :Q "
                                                      "where CODIGO = :G"));
            q->param(QStringLiteral("Q"), saida ? -qtde : qtde).param(QStringLiteral("G"), grade).executar();
        }
    }
    // Entries do not touch serial numbers here, nor does a save that carries a coupon number,
    // which is what the caller passes as seriaisVendidos.
    if (!saida || seriaisVendidos)
        return;
    using Chave = std::pair<QString, QString>;  // serial, product
    // Serials are compared together with their product, because the same serial may exist for two
    // products. The current serial is cut to 25 characters, the length gravarItens stores, so that
    // a long one still equals its stored form on the next save.
    std::set<Chave> antes, depois;
    for (const ItemGuardado& g : guardados)
        if (!g.serial.isEmpty())
            antes.insert({g.serial, g.codproduto});
    for (const ItemNota& i : n.itens)
        if (!i.serial.isEmpty())
            depois.insert({i.serial.left(25), i.codProduto});
    // A serial that left the invoice becomes available again, but only while its row still says it
    // was sold by this invoice. One that has since passed to another document matches no row and
    // is left as it is.
    for (const Chave& k : antes) {
        if (depois.count(k))
            continue;
        comando(conexao, QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, CODCLIENTE = null, "
                                        "CODVENDA = null, DATAVENDA = null, PRECOVENDA = 0 where SERIAL = :S "
                                        "and CODPRODUTO = :P and SITUACAO = 2 and CODVENDA = :N"))
            .param(QStringLiteral("S"), k.first)
            .param(QStringLiteral("P"), k.second)
            .param(QStringLiteral("N"), n.codigo)
            .executar();
    }
    // Only serials this invoice did not hold before are taken. The update demands SITUACAO 1, so
    // the check and the sale are one statement, and zero rows changed means the serial was not
    // there to sell. The error then abandons the posting. The same serial and product on two new
    // items also ends here, as the first update has already moved it to 2.
    for (const ItemNota& i : n.itens) {
        const Chave k{i.serial.left(25), i.codProduto};
        if (i.serial.isEmpty() || antes.count(k))
            continue;
        db::Consulta& q = comando(conexao, QStringLiteral("update c000022 set SITUACAO = 2, CLIENTE = :NOME, "
                                                          "CODCLIENTE = :C, DATAVENDA = :D, CODVENDA = :N, "
                                                          "PRECOVENDA = :PRECO where SERIAL = :S and CODPRODUTO = :P "
                                                          "and SITUACAO = 1"));
        q.param(QStringLiteral("NOME"), textoOuNulo(c.nomeCliente.left(80)))
            .param(QStringLiteral("C"), n.codcliente)
            .param(QStringLiteral("D"), dataOuNulo(n.data))
            .param(QStringLiteral("N"), n.codigo)
            .param(QStringLiteral("PRECO"), QVariant::fromValue(i.unitario))
            .param(QStringLiteral("S"), k.first)
            .param(QStringLiteral("P"), k.second);
        // Sold meanwhile by another invoice or sale (the lock-conflict retry
        // reads it again once that one commits).
        if (q.executar() == 0)
            throw core::Erro(QStringLiteral("O número de série %1 não está mais disponível em estoque! Nada foi "
                                            "gravado.")
                                 .arg(k.first));
    }
}

// Removes the stored items that are no longer on the invoice, each with its movement, then writes
// the current ones. The deletion comes before the test for an empty list, so an invoice whose
// items were all removed is still cleared.
void gravarItens(db::Conexao& conexao, const NotaSaida& n, const std::vector<ItemGuardado>& guardados,
                 const std::set<QString>& novos) {
    std::set<QString> atuais;
    for (const ItemNota& i : n.itens)
        atuais.insert(i.codigo);
    for (const ItemGuardado& g : guardados) {
        if (atuais.count(g.codigo))
            continue;
        if (!g.codlancamento.isEmpty() && g.codlancamento != kSemMovimento)
            comando(conexao, QStringLiteral("delete from c000032 where CODIGO = :C"))
                .param(QStringLiteral("C"), g.codlancamento)
                .executar();
        comando(conexao, QStringLiteral("delete from c000062 where CODIGO = :C"))
            .param(QStringLiteral("C"), g.codigo)
            .executar();
    }
    if (n.itens.empty())
        return;
    static const char* const kColunas[] = {
        "CODIGO", "CODNOTA", "ITEM", "CODPRODUTO", "CODBARRA", "QTDE", "UNITARIO", "SUBTOTAL", "DESCONTO", "TOTAL",
        "CFOP", "CST", "CSOSN", "CLASSIFICACAO_FISCAL", "ICMS", "ICMS_REDUZIDO", "BASE_CALCULO", "VALOR_ICMS",
        "MARGEM_AGREGADA", "BASE_SUB", "ICMS_SUB", "ISENTO", "OUTRAS", "IPI", "VALOR_IPI", "IPI_CST", "IPI_CENQ",
        "IPI_DEV_QTD", "IPI_DEV_VLR", "PIS_ALIQUOTA", "PIS_BASE", "PIS_VALOR", "COFINS_ALIQUOTA", "COFINS_BASE",
        "COFINS_VALOR", "PESO_BRUTO", "PESO_LIQUIDO", "CODGRADE", "GRADE", "SERIAL", "CODLANCAMENTO", "COMPLEMENTO",
        "ORIGEM", "CEST", "PRODUTO", "UNIDADE", "NCM"};
    QStringList colunas, valores;
    for (const char* c : kColunas)
        colunas << QLatin1String(c), valores << QLatin1Char(':') + QLatin1String(c);
    const QString lista = colunas.join(QStringLiteral(", ")), marcas = valores.join(QStringLiteral(", "));
    // Both statements use the same column list and markers, so one sequence of bindings serves
    // either. A code drawn in this save cannot have a row yet and takes the plain insert; any
    // other code may or may not have one and takes the form that looks first.
    db::Consulta& regravar = conexao.preparada(
        QStringLiteral("update or insert into c000062 (%1) values (%2) matching (CODIGO)").arg(lista, marcas));
    db::Consulta& inserir =
        conexao.preparada(QStringLiteral("insert into c000062 (%1) values (%2)").arg(lista, marcas));
    int numero = 0;
    for (const ItemNota& i : n.itens) {
        ++numero;
        db::Consulta& q = novos.count(i.codigo) ? inserir : regravar;
        int p = 0;
        const auto v = [&](const QVariant& x) { q.param(p++, x); };
        const auto m = [&](Moeda x) { v(QVariant::fromValue(x)); };
        // An item without a number of its own gets its position, counting from 1: the third item
        // is stored as 3 even if the first two brought their own numbers. As in the header, the
        // values are bound by position and must follow the column list.
        v(i.codigo), v(n.codigo), v(i.item > 0 ? i.item : numero), v(i.codProduto), v(textoOuNulo(i.codBarra));
        v(i.qtde), m(i.unitario), m(i.subtotal), m(i.desconto), m(i.total), v(i.cfop), v(i.cst), v(i.csosn);
        v(i.classificacao), v(i.aliquotaIcms), v(i.icmsReduzido), m(i.baseCalculo), m(i.valorIcms);
        v(i.margemAgregada), m(i.baseSub), m(i.icmsSub), m(i.isento), m(i.outras), v(i.aliquotaIpi), m(i.valorIpi);
        v(i.ipiCst), v(i.ipiCenq), v(i.ipiDevQtd), m(i.ipiDevolvido), v(i.pisAliquota), m(i.pisBase), m(i.pisValor);
        v(i.cofinsAliquota), m(i.cofinsBase), m(i.cofinsValor), v(i.pesoBruto), v(i.pesoLiquido);
        v(textoOuNulo(i.codGrade)), v(textoOuNulo(i.grade)), v(textoOuNulo(i.serial.left(25))), v(i.codLancamento);
        v(i.complemento), v(i.origem), v(textoOuNulo(i.cest)), v(i.produto.left(50)), v(i.unidade), v(i.ncm);
        q.executar();
    }
}

// One movement per item: the one its CODLANCAMENTO names (the sale's own,
// when the invoice came from a sale) rewritten, else inserted with that code.
void gravarMovimentosNota(db::Conexao& conexao, db::Conexao& econexao2, const NotaSaida& n, const GravacaoNota& g,
                          const std::set<QString>& novos) {
    // With the stock box off the movement is still written, but as type 99; otherwise an entry is
    // 1 and an outgoing invoice 2. The row exists in each case, so ticking the box later rewrites
    // it instead of adding another.
    const int tipo = !n.baixarEstoque ? 99 : n.movimento == QLatin1String("E") ? 1 : 2;
    std::vector<produtos::Movimento> linhas;
    for (const ItemNota& i : n.itens) {
        if (i.codLancamento == kSemMovimento)
            continue;
        produtos::Movimento m;
        m.codigo = i.codLancamento;
        m.codnota = n.codigo + QStringLiteral("NF");
        m.serial = i.serial.left(25);
        m.numeronota = n.numero;
        m.codproduto = i.codProduto;
        m.qtde = i.qtde;
        m.unitario = i.unitario;
        m.total = i.total;
        m.unidade = i.unidade;
        m.aliquota = i.aliquotaIcms;
        // an inserted movement only: a later save of the invoice keeps the coupon it was made from
        m.cupomNumero = g.cupomNumero;
        m.ecfSerie = g.ecfSerie;
        m.cupomModelo = n.modelo;
        m.codcliente = n.codcliente;
        m.codvendedor = n.codvendedor.isEmpty() ? QStringLiteral("S/VEND") : n.codvendedor;
        m.data = QDateTime(n.data, QTime(0, 0));
        m.movimento = tipo;
        m.outros[QStringLiteral("CODBARRA")] = textoOuNulo(i.codBarra);
        m.outros[QStringLiteral("DESCONTO")] = QVariant::fromValue(i.desconto);
        m.outros[QStringLiteral("CFOP")] = i.cfop;
        linhas.push_back(std::move(m));
    }
    // Only a code the invoice already had may name a movement to rewrite; the
    // rest are inserted, all in the items' order.
    std::vector<produtos::Movimento> antigas;
    for (const produtos::Movimento& m : linhas)
        if (!novos.count(m.codigo))
            antigas.push_back(m);
    // When all codes were drawn in this save there is nothing to rewrite, and the lines go
    // straight to the insert.
    if (antigas.empty()) {
        produtos::gravarMovimentos(conexao, econexao2, linhas);
        return;
    }
    // atualizarMovimentos hands back the movements it found no row for. Those are inserted with
    // the codes they already have, together with the new ones, so an item whose movement had
    // disappeared gets it back. The lines can be moved out of the list here because antigas holds
    // copies.
    std::set<QString> faltam;
    for (const produtos::Movimento& m : produtos::atualizarMovimentos(conexao, antigas))
        faltam.insert(m.codigo);
    std::vector<produtos::Movimento> inserir;
    for (produtos::Movimento& m : linhas)
        if (novos.count(m.codigo) || faltam.count(m.codigo))
            inserir.push_back(std::move(m));
    produtos::gravarMovimentos(conexao, econexao2, inserir);
}

// Replaces the whole set: the old rows go first, then the current duplicates are inserted with the
// codes they carry. A duplicate taken off the invoice therefore needs no step of its own. Codes
// must have been assigned before, as tirarCodigos does.
void gravarDuplicatas(db::Conexao& conexao, const NotaSaida& n) {
    comando(conexao, QStringLiteral("delete from c000117 where COD_NOTA = :N"))
        .param(QStringLiteral("N"), n.codigo)
        .executar();
    if (n.duplicatas.empty())
        return;
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "insert into c000117 (CODIGO, COD_NOTA, NUMERO, VENCIMENTO, DOCUMENTO, VALOR, TIPO) values (:C, :N, :NUM, :V, "
        ":D, :VALOR, :T)"));
    for (const Duplicata& d : n.duplicatas)
        q.param(0, d.codigo)
            .param(1, n.codigo)
            .param(2, d.numero)
            .param(3, dataOuNulo(d.vencimento))
            .param(4, d.documento)
            .param(5, QVariant::fromValue(d.valor))
            .param(6, d.tipo)
            .executar();
}

// Replaced as a whole, like the duplicates. NUMNOTA takes the invoice's number as it stands now,
// so it must run after the number is taken. Number and key are trimmed as conferirReferenciada
// measures them, and a blank one is stored as NULL.
void gravarReferenciadas(db::Conexao& conexao, const NotaSaida& n) {
    comando(conexao, QStringLiteral("delete from NFE_COMPLEMENTAR where CODNOTA = :N"))
        .param(QStringLiteral("N"), n.codigo)
        .executar();
    if (n.referenciadas.empty())
        return;
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "insert into NFE_COMPLEMENTAR (CODIGO, CODNOTA, NUMNOTA, NUMNOTAREF, CHAVE) values (:C, :N, :NUM, :REF, :K)"));
    for (const NotaReferenciada& r : n.referenciadas)
        q.param(0, r.codigo)
            .param(1, n.codigo)
            .param(2, n.numero)
            .param(3, textoOuNulo(r.numero.trimmed()))
            .param(4, textoOuNulo(r.chave.trimmed()))
            .executar();
}

// Expects a request that went through the payment step. The old down payment is removed before the
// outcome is looked at, so the early return for an invoice without payment also leaves none
// behind.
void gravarPagamentoNota(db::Conexao& conexao, const NotaSaida& n, const PagamentoGravado& p, const Contexto& c) {
    // "/00" goes first whatever the payment is now, so a confirm made twice
    // never leaves two, and one that no longer has a down payment leaves none;
    // one stored the old way ("code/00") goes too, never a sale's row of the
    // same code.
    const auto codigos = financeiro::codigosParcela(financeiro::OrigemParcela::EntradaNotaFiscal, n.codigo, 0, n.codigo);
    comando(conexao, QStringLiteral("delete from c000049 where CODIGO = :C or (CODIGO = :ANTIGO and %1)")
                         .arg(QLatin1String(financeiro::kEntradaNotaAntiga)))
        .param(QStringLiteral("C"), codigos.CODIGO)
        .param(QStringLiteral("ANTIGO"), n.codigo + QStringLiteral("/00"))
        .executar();
    if (p.desfecho == DesfechoPagamento::SemPagamento) {
        excluirPagamento(conexao, n.codigo);
        return;
    }
    // The down payment becomes a receivable issued and due on the invoice's date, for the cash
    // amount. Its code comes from the same origin and invoice code as the row deleted above, which
    // is how the next save finds it again.
    if (temEntrada(p.valores)) {
        financeiro::NovaParcela e;
        e.origem = financeiro::OrigemParcela::EntradaNotaFiscal;
        e.documento = n.codigo;
        e.codigoNota = n.codigo;
        e.CODCLIENTE = n.codcliente;
        e.CODREGIAO = c.regiaoCliente;
        e.DATA_EMISSAO = e.DATA_VENCIMENTO = QDateTime(n.data, QTime(0, 0));
        e.VALOR = p.valores.dinheiro;
        e.TIPO = c.especie;
        e.NUMERO_CUPOM = n.codigo;
        financeiro::gravarParcelas(conexao, {e});
    }
    gravarPagamento(conexao, n.codigo, p.valores, p.somaGravada);
}

// The cheques and deliveries an earlier save of this invoice wrote, deleted
// before the payment step's own are written, so a save replaces them instead
// of adding a second set. They are keyed by the invoice's code, which a sale's
// code may equal: rows of a sale of that code and client are never taken, and
// a cheque no longer in the portfolio (deposited, passed on) stays.
void excluirChequesEEntregas(db::Conexao& conexao, const QString& codigo) {
    // SITUACAO 1 limits the deletion to cheques still in the portfolio. The test against c000048
    // asks for both the code and the client, so an invoice that merely shares its code with
    // another client's sale can still replace its own cheques.
    comando(conexao, QStringLiteral("delete from c000040 ch where ch.CODVENDA = :N and ch.SITUACAO = 1 and "
                                    "not exists (select 1 from c000048 v where v.CODIGO = ch.CODVENDA and "
                                    "v.CODCLIENTE = ch.CODCLIENTE)"))
        .param(QStringLiteral("N"), codigo)
        .executar();
    comando(conexao, QStringLiteral("delete from c000115 e where e.CODVENDA = :N and not exists (select 1 from "
                                    "c000048 v where v.CODIGO = e.CODVENDA and v.CODCLIENTE = e.CODCLIENTE)"))
        .param(QStringLiteral("N"), codigo)
        .executar();
}

// A duplicate's document names the invoice number; when the save took
// another number than the one shown, the documents follow it.
void renumerarDocumentos(NotaSaida& n, const QString& anterior) {
    // The slash is part of the comparison, so only the whole number matches. If 000123 became
    // 000124, "000123/01" turns into "000124/01", while a document typed by hand in another form
    // stays. With no earlier number nothing is changed.
    const QString prefixo = anterior + QLatin1Char('/');
    for (Duplicata& d : n.duplicatas)
        if (!anterior.isEmpty() && d.documento.startsWith(prefixo))
            d.documento = n.numero + d.documento.mid(anterior.size());
}

}  // namespace

// Writes the header exactly as given: no checks, no totals, no number taken and no posting opened.
// The caller must have filled the code and must own the transaction.
void gravarCabecalhoNota(db::Conexao& conexao, const NotaSaida& nota) { gravarCabecalho(conexao, nota); }

// Stored items missing from the given invoice are deleted together with their movements, but grid
// stock and serial numbers are not adjusted here. The empty set sends each item through the
// rewriting statement, and the items must already have codes, as none are drawn.
void gravarItensNota(db::Conexao& conexao, const NotaSaida& nota) {
    gravarItens(conexao, nota, lerItensGuardados(conexao, nota.codigo), {});
}

// Starts an invoice in memory; nothing is written to its tables. The code is drawn for good at
// this point, while the number is only a preview of the store's next one, which another invoice
// may take first. gravarNotaSaida takes the real number.
NotaSaida iniciarNotaSaida(db::Conexao& conexao, db::Conexao& econexao2, const QString& loja, const QDate& hoje) {
    NotaSaida n;
    n.codigo = core::codifica(econexao2, QStringLiteral("000061"));
    n.codfilial = loja;
    n.data = n.dataSaida = hoje;
    db::Consulta q(conexao, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), loja);
    if (q.proxima()) {
        bool ok = false;
        const qint64 proximo = q.texto(QStringLiteral("NOTAFISCAL")).trimmed().toLongLong(&ok);
        // A NOTAFISCAL that is empty, not numeric, zero or negative leaves the number blank, and
        // conferirCabecalhoNota refuses the invoice if it is still blank when saved.
        if (ok && proximo > 0)
            n.numero = core::zerarcodigo(QString::number(proximo), 6);
    }
    return n;
}

// Ordered by CODIGO so that repeated reads list the notes in the same sequence. The codes come
// back with them, so the next save draws none for these rows.
std::vector<NotaReferenciada> lerReferenciadas(db::Conexao& conexao, const QString& codNota) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMNOTAREF, CHAVE from NFE_COMPLEMENTAR where CODNOTA = :N "
                                           "order by CODIGO"));
    q.param(QStringLiteral("N"), codNota);
    std::vector<NotaReferenciada> r;
    while (q.proxima())
        r.push_back({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMNOTAREF")),
                     q.texto(QStringLiteral("CHAVE"))});
    return r;
}

// Returns the refusal text, or nothing when the note fits. Lengths are measured after trimming, as
// the save stores them, so a six-character number with blanks around it passes. Blank fields pass
// too.
std::optional<QString> conferirReferenciada(const NotaReferenciada& r) {
    if (r.numero.trimmed().size() > 6)
        return QStringLiteral("O número da nota referenciada \"%1\" tem mais de 6 caracteres.").arg(r.numero.trimmed());
    if (r.chave.trimmed().size() > 50)
        return QStringLiteral("A chave da nota referenciada \"%1\" tem mais de 50 caracteres.").arg(r.chave.trimmed());
    return std::nullopt;
}

// Reports the first missing field only, with the field itself so that the caller can point to it.
// For client, number and store a code of six zeros counts as blank, so "000000" is refused just
// like empty text.
std::optional<RecusaNota> conferirCabecalhoNota(const NotaSaida& nota) {
    const auto vazio = [](const QString& t) { return t.trimmed().isEmpty() || t.trimmed() == QLatin1String("000000"); };
    if (vazio(nota.codcliente))
        return RecusaNota(QStringLiteral("Favor informar o cliente!"), CampoNota::Cliente);
    if (nota.cfop.trimmed().isEmpty())
        return RecusaNota(QStringLiteral("Favor informar o CFOP!"), CampoNota::Cfop);
    if (vazio(nota.numero))
        return RecusaNota(QStringLiteral("Favor informar o numero!"), CampoNota::Numero);
    if (nota.modelo.trimmed().isEmpty())
        return RecusaNota(QStringLiteral("Favor informar o modelo!"), CampoNota::Modelo);
    if (!nota.data.isValid())
        return RecusaNota(QStringLiteral("Favor informar a data de Emissão!"), CampoNota::Data);
    if (vazio(nota.codfilial))
        return RecusaNota(QStringLiteral("Favor informar a filial!"), CampoNota::Filial);
    return std::nullopt;
}

// Checks, prepares and posts the invoice. All refusals of the input come before tirarCodigos, so
// an invoice refused there uses up no codes. Returns whether the number differs from the one shown
// and whether paid receivables were kept.
NotaGravada gravarNotaSaida(db::Conexao& conexao, db::Conexao& econexao2, NotaSaida& nota, const GravacaoNota& g) {
    if (auto recusa = conferirCabecalhoNota(nota))
        throw *recusa;
    for (const NotaReferenciada& r : nota.referenciadas)
        if (auto recusa = conferirReferenciada(r))
            throw core::Erro(*recusa);
    // the posting's shared checks: quantities and figures the stock and the columns keep
    for (const ItemNota& i : nota.itens) {
        // Names the product in the message, so that the user can tell which item was refused.
        const QString onde = QStringLiteral("do produto %1").arg(i.codProduto);
        core::conferirQuantidade(i.qtde, onde);
        core::conferirValores({{QStringLiteral("unitário ") + onde, i.unitario},
                               {QStringLiteral("subtotal ") + onde, i.subtotal},
                               {QStringLiteral("desconto ") + onde, i.desconto},
                               {QStringLiteral("total ") + onde, i.total}});
    }
    core::conferirValores({{QStringLiteral("total da nota"), nota.totalNota}});
    const Contexto contexto = lerContexto(conexao, nota);
    const CodigosNovos novos = tirarCodigos(econexao2, nota);
    // The posting works from this copy. The caller's invoice already has the drawn codes, but it
    // receives the closed totals and the final number only if the posting succeeds.
    NotaSaida n = nota;
    prepararCabecalho(n, contexto, g.nova);
    NotaGravada r = core::postarComResultado(conexao, [&] {
        NotaGravada feito;
        // Each run of the posting starts from its own copy, so a run that breaks off halfway
        // leaves no new number or renumbered document behind for the next one.
        NotaSaida escrita = n;
        // A header already stored is an edit whatever the caller says, so a
        // second save of a new invoice never takes a second number.
        db::Consulta& existe = comando(conexao, QStringLiteral("select BAIXA_ESTOQUE from c000061 where CODIGO = :C"));
        existe.param(QStringLiteral("C"), escrita.codigo);
        const bool guardada = existe.proxima();
        // what the stored items took, before the header is written over
        const bool baixouAntes =
            guardada && existe.texto(QStringLiteral("BAIXA_ESTOQUE")).trimmed() == QLatin1String("S");
        existe.fechar();
        // The number is taken inside the posting, and before the header, receivables, movements
        // and referenced notes, all of which store it. The documents of the duplicates are renamed
        // here for the same reason.
        if (g.nova && !guardada) {
            PedidoNumeroNota pedido;
            pedido.loja = escrita.codfilial;
            pedido.digitado = g.numeroDigitado;
            pedido.mostrado = g.numeroMostrado;
            pedido.modelo = escrita.modelo;
            pedido.serie = escrita.serie;
            const NumeroNota numero = tomarNumeroNota(conexao, pedido);
            escrita.numero = numero.numero;
            if (escrita.numero != n.numero)
                renumerarDocumentos(escrita, n.numero);
            feito.numeroDiferente = numero.diferenteDoMostrado;
        }
        gravarCabecalho(conexao, escrita);
        // With the receivables box off, those already stored are left alone; they are neither
        // rebuilt nor deleted.
        if (escrita.gerarReceber)
            feito.receberMantido = gravarReceber(conexao, escrita);
        // The order matters: the stored items are read, then stock and serials are settled against
        // them, and only then are the rows rewritten. Read after gravarItens, old and new would be
        // equal and no stock would move.
        const auto guardados = lerItensGuardados(conexao, escrita.codigo);
        acertarGradeESeriais(conexao, escrita, guardados, contexto, !g.cupomNumero.isEmpty(), baixouAntes);
        gravarItens(conexao, escrita, guardados, novos.itens);
        gravarMovimentosNota(conexao, econexao2, escrita, g, novos.movimentos);
        gravarDuplicatas(conexao, escrita);
        gravarReferenciadas(conexao, escrita);
        if (g.pagamento && !escrita.itens.empty())
            gravarPagamentoNota(conexao, escrita, *g.pagamento, contexto);
        // Runs ahead of the two inserts below, or it would delete the cheques and deliveries of
        // this very save. A save that brings no payment step leaves the stored ones in place.
        if (g.pagamento)
            excluirChequesEEntregas(conexao, escrita.codigo);
        caixa::inserirCheques(conexao, g.cheques);
        produtos::gravarEntregas(conexao, escrita.codigo, escrita.codcliente, escrita.data, g.entregas);
        feito.numero = escrita.numero;
        n = escrita;
        return feito;
    });
    // Reached only when the posting did not throw. The caller now holds the invoice as stored, so
    // saving it again works as an edit.
    nota = n;
    return r;
}

}  // namespace fiscal
