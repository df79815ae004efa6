/*
 * Writes paper invoices to the database and prints them from there. For an exchange sale, the
 * numbers are asked and both invoices are built in memory, then one posting takes the numbers and
 * inserts the rows, and printing comes last. Printing gets just the invoice's code: it reads the
 * stored rows back, lays them out as form lines in the local connection's table and sends the
 * finished document to the port. An invoice must therefore be stored before it is printed, and a
 * failed print can be repeated without touching what was posted.
 */
#include "vendas/nota_papel.h"

#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/dialogos.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "fiscal/numeracao_nota.h"
#include "platform/impressora_bruta.h"
#include "platform/mascara.h"
#include "vendas/itens_venda.h"


namespace vendas {

using core::Moeda;

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");

}  // namespace

// Turns each item into a row of ready text and leaves the split into forms to
// fiscal::paginarLinhasNota. Amounts are formatted here, so the paging step gets the item and
// discount rows in their printed form.
std::vector<LinhaNotaPapel> montarLinhasNota(const std::vector<ItemNotaImpresso>& itens, Moeda desconto,
                                             const ConfigNotaPapel& c) {
    auto linhaItem = [](const ItemNotaImpresso& i) {
        LinhaNotaPapel l;
        l.CODPRODUTO = i.codproduto;
        l.PRODUTO = i.produto;
        // A quantity, price or total that is zero or below prints as a blank cell, not as a zero
        // amount.
        l.QTDE = i.qtde > 0 ? platform::formatarMascara(i.qtde, QStringLiteral("###,###,##0.000")) : QString();
        l.UNITARIO = i.unitario > Moeda() ? platform::formatarMascara(i.unitario.toDouble(), kMascaraValor) : QString();
        l.TOTAL = i.total > Moeda() ? platform::formatarMascara(i.total.toDouble(), kMascaraValor) : QString();
        l.CF = i.classificacao;
        l.STR = i.cst;
        l.UN = i.unidade;
        l.ICMS = fiscal::numeroSimplesNota(i.icms);
        l.IPI = fiscal::numeroSimplesNota(i.ipi);
        return l;
    };
    std::vector<fiscal::ItemPaginado> paginados;
    for (const ItemNotaImpresso& i : itens)
        paginados.push_back({linhaItem(i), {}});
    // the discount row takes no place of the counter: the last form has one row more
    std::optional<LinhaNotaPapel> descontoLinha;
    // Without a discount the optional stays empty and no discount row is handed to the paging. A
    // negative discount counts as none.
    if (desconto > Moeda()) {
        LinhaNotaPapel l;
        l.PRODUTO = QStringLiteral("D E S C O N T O ");
        l.TOTAL = platform::formatarMascara(desconto.toDouble(), kMascaraValor);
        descontoLinha = l;
    }
    return fiscal::paginarLinhasNota(paginados, c, descontoLinha);
}

void BAPOIOClick(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                 const ConfigNotaPapel& config) {
    // Checked before the first query, so a refused layout leaves the rows already in the local
    // table as they were.
    if (const auto recusa = conferirConfigNotaPapel(config))
        throw core::Erro(*recusa);
    std::vector<ItemNotaImpresso> itens;
    Moeda desconto;
    {
        db::Consulta q(conexao, QStringLiteral("select DESCONTO from c000061 where CODIGO = :codigo"));
        q.param(QStringLiteral("codigo"), codigoNota);
        // An invoice code that is not found leaves the discount at zero, and the item query below
        // then decides what is printed.
        if (q.proxima())
            desconto = q.moeda(QStringLiteral("DESCONTO"));
    }
    {
        // The left join keeps an item whose product row is gone, so the form does not lose a line.
        // The order by CODIGO makes the form follow the order of the item codes.
        db::Consulta q(conexao, QStringLiteral("select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, i.CLASSIFICACAO_FISCAL, "
                                               "i.CST, i.QTDE, i.UNITARIO, i.TOTAL, i.ICMS, i.IPI from c000062 i "
                                               "left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                               "where i.CODNOTA = :codigo order by i.CODIGO"));
        q.param(QStringLiteral("codigo"), codigoNota);
        while (q.proxima())
            itens.push_back({q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("PRODUTO")),
                             q.texto(QStringLiteral("UNIDADE")), q.texto(QStringLiteral("CLASSIFICACAO_FISCAL")),
                             q.texto(QStringLiteral("CST")), q.real(QStringLiteral("QTDE")),
                             q.moeda(QStringLiteral("UNITARIO")), q.moeda(QStringLiteral("TOTAL")),
                             q.real(QStringLiteral("ICMS")), q.real(QStringLiteral("IPI"))});
    }
    fiscal::gravarLinhasNota(conexaoLocal, montarLinhasNota(itens, desconto, config));
}

QByteArray montarDocumentoNota(db::Conexao& conexao, const QString& codigoNota, const std::vector<LinhaNotaPapel>& linhas,
                               int colunaMarca, bool superSimples, const QTime& hora) {
    // Maps this module's arguments to the fiscal options: superSimples becomes semValoresIcms, and
    // the time is passed as text with seconds, such as "14:05:09".
    fiscal::OpcoesDocumentoNota o;
    o.colunaMarca = colunaMarca;
    o.semValoresIcms = superSimples;
    o.hora = hora.toString(QStringLiteral("hh:mm:ss"));
    return fiscal::montarDocumentoNota(conexao, codigoNota, linhas, o);
}

void imprimirNotaPapel(db::Conexao& conexao, db::Conexao& conexaoLocal, const QString& codigoNota,
                       const ConfigNotaPapel& config, int colunaMarca, bool superSimples, const QString& porta,
                       const QTime& hora) {
    // Must come first: the document below is built from the rows that lerLinhasNota reads back
    // from the local table. That table holds one invoice at a time, so each invoice has to be
    // built and sent before the next one is started.
    BAPOIOClick(conexao, conexaoLocal, codigoNota, config);
    core::TextoImpressora t;
    t.controle(montarDocumentoNota(conexao, codigoNota, lerLinhasNota(conexaoLocal), colunaMarca, superSimples, hora));
    t.enviar(porta);
}

void gravarNotaPapel(db::Conexao& conexao, const NotaPapel& n) {
    // One :data value serves both DATA and DATA_SAIDA, so the issue date and the exit date are the
    // same. The branch, situation, model and the texts INF1 and INF3 are fixed in the statement.
    db::Consulta cab(conexao, QStringLiteral(
        "insert into c000061 (CODIGO, CODFILIAL, NUMERO, CFOP, DATA, DATA_SAIDA, HORA, CODCLIENTE, DESCONTO, "
        "SITUACAO, INF1, INF2, INF3, SITUACAO_A, MODELO_NF, SERIE_NF, SIT, MOVIMENTO, VALOR_PRODUTOS, TOTAL_NOTA, "
        "BASE_CALCULO, VALOR_ICMS) values (:codigo, '000001', :numero, :cfop, :data, :data, :hora, :cliente, "
        ":desconto, 1, 'DOCUMENTO EMITIDO POR ME OU EPP', :inf2, "
        "'NAO GERA DIREITO A CREDITO FISCAL DE ICMS E DE ISS', 'A', '01', '', 'N', :movimento, :produtos, :total, "
        ":base, :icms)"));
    // An empty inf2 is bound as null, which leaves the column unset instead of storing an empty
    // text.
    cab.param(QStringLiteral("codigo"), n.codigo)
        .param(QStringLiteral("numero"), n.numero)
        .param(QStringLiteral("cfop"), n.cfop)
        .param(QStringLiteral("data"), n.data)
        .param(QStringLiteral("hora"), n.hora)
        .param(QStringLiteral("cliente"), n.codcliente)
        .param(QStringLiteral("desconto"), n.desconto)
        .param(QStringLiteral("inf2"), n.inf2.isEmpty() ? QVariant() : QVariant(n.inf2))
        .param(QStringLiteral("movimento"), n.movimento)
        .param(QStringLiteral("produtos"), n.valorProdutos)
        .param(QStringLiteral("total"), n.totalNota)
        .param(QStringLiteral("base"), n.baseCalculo)
        .param(QStringLiteral("icms"), n.valorIcms);
    cab.executar();
    // One prepared statement serves all the items. Its parameters are bound by position, counted
    // from 0 in the order of the values list (:codigo is 0, :icms is 8), so a column added in the
    // middle shifts the numbers below.
    db::Consulta& it = conexao.preparada(QStringLiteral(
        "insert into c000062 (CODIGO, CODNOTA, CODPRODUTO, QTDE, TOTAL, UNITARIO, CFOP, CST, ICMS, CODLANCAMENTO) "
        "values (:codigo, :nota, :produto, :qtde, :total, :unitario, :cfop, :cst, :icms, 'XXXXXX')"));
    for (const ItemNotaPapel& i : n.itens) {
        // The unit price is worked back from the total: 30.00 for a quantity of 4 is stored as
        // 7.50. A quantity of zero stores a zero price and avoids the division.
        it.param(0, i.codigo)
            .param(1, n.codigo)
            .param(2, i.codproduto)
            .param(3, i.qtde)
            .param(4, i.total)
            .param(5, i.qtde != 0 ? i.total / i.qtde : Moeda())
            .param(6, i.cfop)
            .param(7, i.cst)
            .param(8, i.icms);
        it.executar();
    }
}

namespace {
// Used both when the prompt checks a number and when the posting takes it, so the two look at the
// same model.
const QString kModeloPapel = QStringLiteral("01");
}  // namespace

// The super simples flag is tested first and wins when both are "S". A value other than a capital
// "S" counts as no.
QString textoSimplesNota(const QString& vfil_simples, const QString& vfil_ssimples) {
    return vfil_ssimples == QLatin1String("S")  ? QStringLiteral("OPTANTE PELO SUPER SIMPLES")
           : vfil_simples == QLatin1String("S") ? QStringLiteral("OPTANTE PELO SIMPLES NACIONAL")
                                                 : QString();
}

// Leaves the loop in two ways: a cancelled prompt gives nullopt, and an accepted number is
// returned zero-filled. The check here takes no hold of the number; gravarNotasPapel does that
// later, inside the posting.
std::optional<QString> pedirNumeroNotaPapel(db::Conexao& conexao, const PedirNumeroNota& pedirNumero,
                                            QString proposto, const QString& jaEscolhido) {
    for (;;) {
        const std::optional<QString> digitado = pedirNumero(proposto);
        if (!digitado)
            return std::nullopt;
        std::optional<QString> recusa = fiscal::conferirNumeroNota(conexao, *digitado, kModeloPapel, QString());
        // Compared in its zero-filled form, since jaEscolhido was returned by this same method:
        // with "000125" already chosen for the entry invoice, typing "125" is refused as well.
        const QString numero = core::zerarcodigo(digitado->trimmed(), 6);
        if (!recusa && numero == jaEscolhido)
            recusa = QStringLiteral("A nota fiscal de entrada já usa o número %1! Informe outro número.").arg(numero);
        if (!recusa)
            return numero;
        core::dialogos().aviso(QStringLiteral("Atenção"), *recusa);
        // The next prompt starts from the refused text, so the user can correct it instead of
        // typing it anew.
        proposto = *digitado;
    }
}

std::optional<ParNotas> prepararParNotas(db::Conexao& conexao, db::Conexao& econexao2, const VendaTroca& venda,
                                         const PedirNumeroNota& pedirNumero, const QTime& agora) {
    // Read for the proposals. With the counter at 124 the prompts offer "000124" and "000125"; the
    // user may type others, and the numbers are taken in gravarNotasPapel.
    const qint64 contador = fiscal::numeroNotaAtual(conexao);
    const std::optional<QString> numEntrada =
        pedirNumeroNotaPapel(conexao, pedirNumero, core::zerarcodigo(QString::number(contador), 6), QString());
    if (!numEntrada)
        return std::nullopt;
    // the entry invoice will have raised the counter by one
    const std::optional<QString> numSaida =
        pedirNumeroNotaPapel(conexao, pedirNumero, core::zerarcodigo(QString::number(contador + 1), 6), *numEntrada);
    if (!numSaida)
        return std::nullopt;

    ParNotas par;
    par.codigoVenda = venda.codigo;
    const QString inf2 = textoSimplesNota(venda.vfil_simples, venda.vfil_ssimples);
    // These tests must match the ones in montar below, as they decide how many item codes are
    // drawn. An item with quantity 0 is in neither invoice and gets no code.
    int itensEntrada = 0, itensSaida = 0;
    for (const ItemTroca& i : venda.itens) {
        itensEntrada += i.QTDE < 0;
        itensSaida += i.QTDE > 0;
    }
    // Codes are drawn after both prompts were answered, so a cancelled prompt uses up none of
    // them.
    const QStringList cabecalhos = core::codificaBloco(econexao2, QStringLiteral("000061"), 2);
    const QStringList codItens = core::codificaBloco(econexao2, QStringLiteral("000062"), itensEntrada + itensSaida);
    // Shared by both calls of montar: with 2 items given back and 3 sold, the entry invoice takes
    // codes 0 and 1 and the exit invoice 2 to 4.
    int proximo = 0;
    auto montar = [&](NotaPapel& n, bool entrada) {
        n.codigo = cabecalhos[entrada ? 0 : 1];
        n.numero = entrada ? *numEntrada : *numSaida;
        n.cfop = entrada ? QStringLiteral("1202") : QStringLiteral("5102");
        n.movimento = entrada ? QStringLiteral("E") : QStringLiteral("S");
        n.data = venda.data;
        n.hora = agora.toString(QStringLiteral("hh:mm"));
        n.codcliente = venda.codcliente;
        // The sale's discount goes whole to the exit invoice; the goods given back carry none.
        n.desconto = entrada ? Moeda() : venda.desconto;
        n.inf2 = inf2;
        for (const ItemTroca& i : venda.itens) {
            if (entrada ? !(i.QTDE < 0) : !(i.QTDE > 0))
                continue;
            ItemNotaPapel it;
            it.codigo = codItens[proximo++];
            it.codproduto = i.CODPRODUTO;
            it.cst = i.CST;
            it.cfop = n.cfop;
            // Goods given back are negative in the sale but positive on their invoice: quantity -2
            // with total -30.00 becomes 2 and 30.00.
            it.qtde = entrada ? -i.QTDE : i.QTDE;
            it.total = entrada ? -i.TOTAL : i.TOTAL;
            it.icms = entrada ? 0 : i.ALIQUOTA;
            n.totalNota += it.total;
            // An item sold for 200.00 at 18 adds 200.00 to the base and 36.00 to the ICMS. One
            // with a zero rate counts in the invoice total but not in the base, and the entry
            // invoice leaves both at zero.
            if (!entrada && i.ALIQUOTA > 0) {
                n.baseCalculo += it.total;
                n.valorIcms += it.total * i.ALIQUOTA / 100.0;
            }
            n.itens.push_back(it);
        }
        n.valorProdutos = n.totalNota;
    };
    montar(par.entrada, true);
    montar(par.saida, false);
    return par;
}

// Runs inside the caller's transaction and opens none of its own. The order of the list matters:
// numbers are taken in that order, and the last invoice gives the sale its number.
void gravarNotasPapel(db::Conexao& conexao, const QString& codigoVenda, const std::vector<NotaPapel>& notas) {
    for (const NotaPapel& n : notas) {
        // The number typed is checked under the counter's row lock, so one
        // another workstation took meanwhile is refused; the counter moves
        // past it.
        fiscal::PedidoNumeroNota pedido;
        pedido.digitado = n.numero;
        pedido.modelo = kModeloPapel;
        try {
            fiscal::tomarNumeroNota(conexao, pedido);
        } catch (const core::Erro& e) {
            // a refusal the user answers with another number, not a failed posting
            throw RecusaVenda(QStringLiteral("Atenção"), e.texto());
        }
        gravarNotaPapel(conexao, n);
    }
    // With no invoices the sale keeps the number it had; back() below needs at least one element.
    if (notas.empty())
        return;
    db::Consulta q(conexao, QStringLiteral("update c000048 set NUMERO_CUPOM_FISCAL = :numero where CODIGO = :codigo"));
    q.param(QStringLiteral("numero"), notas.back().numero).param(QStringLiteral("codigo"), codigoVenda);
    q.executar();
}

void gravarParNotas(db::Conexao& conexao, const ParNotas& par) {
    // The exit invoice stands last so that its number is the one stored in the sale.
    gravarNotasPapel(conexao, par.codigoVenda, {par.entrada, par.saida});
}

// Goes through the invoices one by one and stays on the current one until it prints or the user
// gives up. Giving up also leaves the invoices after it unprinted.
bool imprimirNotasPapel(db::Conexao& conexao, db::Conexao& conexaoLocal, const std::vector<NotaPapel>& notas,
                        const ImpressaoParNotas& imp) {
    for (size_t k = 0; k < notas.size(); ++k) {
        const NotaPapel& n = notas[k];
        if (k > 0 && imp.avisoEntreNotas)
            imp.avisoEntreNotas();
        // A new attempt repeats the current invoice alone, from building its rows onwards; the
        // ones before it are not printed again and the box between invoices is not shown again.
        for (;;) {
            // Holds the error text beyond the catch blocks, so the user is asked after the
            // exception has been dealt with.
            QString falha;
            try {
                imprimirNotaPapel(conexao, conexaoLocal, n.codigo, imp.config,
                                  n.movimento == QLatin1String("E") ? kColunaMarcaEntrada : kColunaMarcaSaida,
                                  imp.superSimples, imp.porta, imp.hora);
                break;
            } catch (const platform::ErroImpressora& e) {
                falha = e.texto();
            } catch (const core::Erro& e) {
                falha = e.texto();
            } catch (const db::Erro& e) {
                falha = e.texto();
            }
            // Without a tentarDeNovo callback the first failure ends the printing with false.
            if (!imp.tentarDeNovo || !imp.tentarDeNovo(falha))
                return false;
        }
    }
    return true;
}

bool imprimirParNotas(db::Conexao& conexao, db::Conexao& conexaoLocal, const ParNotas& par,
                      const ImpressaoParNotas& imp) {
    return imprimirNotasPapel(conexao, conexaoLocal, {par.entrada, par.saida}, imp);
}

std::optional<ParNotas> emitirParNotas(db::Conexao& conexao, db::Conexao& econexao2, db::Conexao& conexaoLocal,
                                       const VendaTroca& venda, const PedirNumeroNota& pedirNumero,
                                       const ImpressaoParNotas& impressao) {
    // BAPOIOClick makes the same check, but by then the invoices would be posted and their numbers
    // used. Here a bad layout stops everything before the first prompt.
    if (const auto recusa = conferirConfigNotaPapel(impressao.config))
        throw core::Erro(*recusa);
    std::optional<ParNotas> par = prepararParNotas(conexao, econexao2, venda, pedirNumero, impressao.hora);
    if (!par)
        return std::nullopt;
    // The prompts and the drawing of codes are done by now, so the posting holds no locks while a
    // user is typing.
    core::postar(conexao, [&] { gravarParNotas(conexao, *par); });
    // A print given up does not change what is returned: the pair is posted by this point, and the
    // caller gets it either way.
    imprimirParNotas(conexao, conexaoLocal, *par, impressao);
    return par;
}

}  // namespace vendas
