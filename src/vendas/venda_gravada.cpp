/*
 * Rebuilds a stored sale as a DadosCupom, reading the header, company, client, stock movements and
 * receivables in turn. lerVendaGravada begins with lerCabecalhoGravado and gives up there if the
 * code is unknown. The client, movement and receivable queries bind d.codigo, which the header
 * read fills, and the movements also need the client code found just before them, so the order of
 * the blocks matters. Nothing is written to the database.
 */
#include "vendas/venda_gravada.h"

#include <cmath>

namespace vendas {

namespace {

const QString kClienteEspecial = QStringLiteral("S/CLIE");

// Returns are stored with either sign (the sale's posting keeps the work
// row's negative quantity, the zero-sale closing makes it positive); printed
// they read as the sale screen showed them, negative.
constexpr int kMovimentoDevolucao = 7;

}  // namespace

bool lerCabecalhoGravado(db::Conexao& conexao, const QString& codigoVenda, DadosCupom& dados) {
    // Left joins: a sale whose salesman was deleted still prints its code, date and totals.
    db::Consulta q(conexao, QStringLiteral(
        "select v.CODIGO, v.DATA, v.SUBTOTAL, v.DESCONTO, v.ACRESCIMO, v.TOTAL, v.MEIO_DINHEIRO, v.MEIO_CHEQUEAV, "
        "v.MEIO_CHEQUEAP, v.MEIO_CARTAOCRED, v.MEIO_CARTAODEB, v.MEIO_CREDIARIO, f.NOME as VENDEDOR "
        "from c000048 v left join c000008 f on f.CODIGO = v.CODVENDEDOR where v.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigoVenda);
    // Nothing may be assigned to dados above this return, or a false result would no longer leave
    // the record unchanged.
    if (!q.proxima())
        return false;
    dados.codigo = q.texto(QStringLiteral("CODIGO"));
    dados.data = q.data(QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy"));
    dados.vendedor = q.texto(QStringLiteral("VENDEDOR"));
    dados.subtotal = q.moeda(QStringLiteral("SUBTOTAL"));
    dados.desconto = q.moeda(QStringLiteral("DESCONTO"));
    dados.acrescimo = q.moeda(QStringLiteral("ACRESCIMO"));
    dados.total = q.moeda(QStringLiteral("TOTAL"));
    // The position in this list is the index in dados.meios, so MEIO_CARTAOCRED lands in meios[3].
    // Reordering it would silently move amounts to another means.
    const char* const meios[] = {"MEIO_DINHEIRO", "MEIO_CHEQUEAV", "MEIO_CHEQUEAP",
                                 "MEIO_CARTAOCRED", "MEIO_CARTAODEB", "MEIO_CREDIARIO"};
    for (int i = 0; i < 6; ++i)
        dados.meios[i] = q.moeda(QString::fromLatin1(meios[i]));
    return true;
}

// Only a missing sale row gives nullopt; a missing company, client, item or receivable just leaves
// its part of the record empty.
std::optional<DadosCupom> lerVendaGravada(db::Conexao& conexao, const QString& codigoVenda) {
    DadosCupom d;
    d.reimpressao = true;
    if (!lerCabecalhoGravado(conexao, codigoVenda, d))
        return std::nullopt;

    {
        // No order is given because one company row is expected; with none, emitente keeps its
        // defaults.
        db::Consulta e(conexao, QStringLiteral(
            "select first 1 FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, CEP, TELEFONE from c999999"));
        if (e.proxima()) {
            auto t = [&](const char* c) { return e.texto(QString::fromLatin1(c)); };
            // Filled by position with values that are all strings, so the compiler would not
            // notice two swapped fields.
            d.emitente = {t("FANTASIA"), t("ENDERECO"), t("BAIRRO"), t("CIDADE"), t("UF"), t("CEP"), t("TELEFONE")};
        }
    }

    // Declared outside the block because the movement query below filters on it.
    QString codCliente;
    {
        // Starts from the sale rather than the client table, so CODCLIENTE is still read when the
        // client's own row is gone.
        db::Consulta c(conexao, QStringLiteral(
            "select v.CODCLIENTE, c.NOME, c.ENDERECO, c.BAIRRO, c.CIDADE, c.UF, c.CEP, c.TELEFONE1, c.CELULAR, "
            "c.TELEFONE2, c.CPF, c.RG from c000048 v left join c000007 c on c.CODIGO = v.CODCLIENTE "
            "where v.CODIGO = :codigo"));
        c.param(QStringLiteral("codigo"), d.codigo);
        if (c.proxima()) {
            codCliente = c.texto(QStringLiteral("CODCLIENTE"));
            // Taken before any joined column is looked at, so whatever c000007 holds under this
            // code stays off the print.
            if (codCliente == kClienteEspecial) {
                d.cliente.codigo = kClienteEspecial;
                d.cliente.nome = QStringLiteral("CLIENTE ESPECIAL");
            } else {
                auto t = [&](const char* n) { return c.texto(QString::fromLatin1(n)); };
                d.cliente = {codCliente, t("NOME"), t("ENDERECO"), t("BAIRRO"), t("CIDADE"), t("UF"), t("CEP"),
                             t("TELEFONE1"), t("CELULAR"), t("TELEFONE2"), t("CPF"), t("RG")};
            }
        }
    }

    {
        // A movement must match both the sale code and its client. The left join keeps the line of
        // a deleted product, with its name empty.
        db::Consulta m(conexao, QStringLiteral(
            "select m.CODPRODUTO, p.PRODUTO, m.SERIAL, m.QTDE, m.UNIDADE, m.UNITARIO, m.TOTAL, m.MOVIMENTO "
            "from c000032 m left join c000025 p on p.CODIGO = m.CODPRODUTO "
            "where m.CODNOTA = :codigo and m.CODCLIENTE = :cliente order by m.CODIGO"));
        m.param(QStringLiteral("codigo"), d.codigo);
        m.param(QStringLiteral("cliente"), codCliente);
        while (m.proxima()) {
            ItemCupom i;
            i.codproduto = m.texto(QStringLiteral("CODPRODUTO"));
            i.produto = m.texto(QStringLiteral("PRODUTO")).left(44);
            i.serial = m.texto(QStringLiteral("SERIAL"));
            i.qtde = m.real(QStringLiteral("QTDE"));
            i.numeracao = m.texto(QStringLiteral("UNIDADE"));
            i.unitario = m.moeda(QStringLiteral("UNITARIO"));
            i.total = m.moeda(QStringLiteral("TOTAL"));
            // The null test comes first, so a movement without a kind is treated as an ordinary
            // item.
            if (!m.ehNulo(QStringLiteral("MOVIMENTO")) && m.inteiro(QStringLiteral("MOVIMENTO")) == kMovimentoDevolucao) {
                // Taking the absolute value first gives one sign for both ways of storing: 2 and
                // -2 both become -2. The total is flipped only when positive, so 30.00 becomes
                // -30.00 and -30.00 stays.
                i.qtde = -std::fabs(i.qtde);
                if (i.total.dm > 0)
                    i.total = -i.total;
            }
            d.itens.append(i);
        }
    }

    {
        db::Consulta r(conexao, QStringLiteral(
            "select DATA_VENCIMENTO, DOCUMENTO, TIPO, VALOR_ORIGINAL, VALOR_ATUAL from c000049 "
            "where CODVENDA = :codigo order by CODIGO"));
        r.param(QStringLiteral("codigo"), d.codigo);
        while (r.proxima()) {
            PrestacaoCupom p;
            // The size is taken before the append, so the first row gets 1. Numbers follow the
            // order of CODIGO, not the due dates.
            p.numero = int(d.prestacoes.size()) + 1;
            p.vencimento = r.data(QStringLiteral("DATA_VENCIMENTO"));
            p.documento = r.texto(QStringLiteral("DOCUMENTO"));
            p.tipo = r.texto(QStringLiteral("TIPO"));
            p.valor = r.moeda(QStringLiteral("VALOR_ORIGINAL"));
            // Runs parallel to prestacoes: entry i is the current value of instalment i, whose
            // valor holds the original one. Both lists must grow in the same pass.
            d.valoresAtuais.append(r.moeda(QStringLiteral("VALOR_ATUAL")));
            d.prestacoes.append(p);
        }
    }
    return d;
}

}  // namespace vendas
