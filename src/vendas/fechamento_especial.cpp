// The zero-or-negative closing's posting and its return voucher.
#include "vendas/fechamento_especial.h"

#include "caixa/movimento_caixa.h"
#include "core/codigo_pagina.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/numeros.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "financeiro/receber.h"
#include "platform/impressora_bruta.h"
#include "produtos/movimento_estoque.h"

#include <cmath>

namespace vendas {

using core::Moeda;

// The result goes unchanged into the movement's kind, so a type with no case still gets its
// movement written, only without a kind. TIPO 7 falls to the default here, while the regular
// closing's own switch gives it kind 7: a change to one table does not reach the other.
std::optional<int> movimentoDoItem(int tipo) {
    switch (tipo) {
    case 0: case 1: case 2: case 20: case 21: case 22: return 2;
    case 10: case 11: case 12: return 7;
    default: return std::nullopt;
    }
}

// Both bounds are accepted. With a proposal of 50.00, a credit of 50.00 or 0.00 gives false, while
// 50.01 or -0.01 gives true. The posting below only tests that the credit fits its column, so the
// caller has to ask this question before it posts.
bool creditoForaDoProposto(Moeda credito, Moeda proposto) {
    return credito > proposto || credito < Moeda();
}

namespace {

// Writes the same amount to TOTAL and SUBTOTAL, with the sign the caller chose. For a credit of
// 30.00 the Credito option stores 30.00 and Devolucao stores -30.00; Zerar writes no sale row at
// all.
void inserirVenda(db::Conexao& conexao, const FechamentoEspecial& f, Moeda total, const QString& obs) {
    db::Consulta q(conexao, QStringLiteral("insert into c000048 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, CODCAIXA, "
                                           "TOTAL, SUBTOTAL, OBS) values (:CODIGO, :DATA, :CODCLIENTE, :CODVENDEDOR, "
                                           ":CODCAIXA, :TOTAL, :SUBTOTAL, :OBS)"));
    q.param(QStringLiteral("CODIGO"), f.codvenda)
        .param(QStringLiteral("DATA"), f.data.startOfDay())
        .param(QStringLiteral("CODCLIENTE"), f.codcliente)
        .param(QStringLiteral("CODVENDEDOR"), f.codvendedor)
        .param(QStringLiteral("CODCAIXA"), f.codcaixa)
        .param(QStringLiteral("TOTAL"), total)
        .param(QStringLiteral("SUBTOTAL"), total)
        .param(QStringLiteral("OBS"), obs);
    q.executar();
}

}  // namespace

// Reads, checks and draws codes first, then writes. The lambda given to core::postar takes its
// codes, desk and account from values fixed beforehand, so a second run writes the same rows again
// instead of new ones.
void postarFechamentoEspecial(db::Conexao& conexao, db::Conexao& econexao2, const FechamentoEspecial& f) {
    // The credit ends up in the sale row, the instalment and the cash row, in either sign, so it
    // is tested once here before the first database access.
    if (!cabeNaColuna(f.credito))
        throw RecusaVenda(QStringLiteral("Atenção"), QStringLiteral("O valor do crédito está fora do limite aceito!"));
    exigirCodigo(conexao, "c000007", f.codcliente, "Cliente");
    conferirItensDaPostagem(conexao, f.itens);
    // Zerar touches neither desk nor account, so desk stays empty and conta blank. The lambda
    // dereferences desk only in the Credito and Devolucao branches, where this flag is true; a new
    // option that writes a cash row must keep that link.
    const bool dinheiro = f.opcao != OpcaoFechamento::Zerar;
    std::optional<caixa::Caixa> desk;
    QString conta;
    if (dinheiro) {
        // A missing desk stops the closing here, before a code is drawn from any counter.
        desk = caixa::lerCaixa(conexao, f.codcaixa);
        if (!desk)
            throw core::Erro(QStringLiteral("Caixa %1 não encontrado!").arg(f.codcaixa));
        conta = caixa::contaConfigurada(conexao, caixa::ContaConfig::OutrasEntradas);
    }
    // drawn before the posting, which may run again on a lock conflict
    const QStringList codigosMovimento =
        f.itens.isEmpty() ? QStringList() : core::codificaBloco(econexao2, QStringLiteral("000032"), int(f.itens.size()));
    // One code is enough because Credito and Devolucao are alternatives and each writes a single
    // cash row.
    const QString codigoCaixa = dinheiro ? core::codificaBloco(econexao2, QStringLiteral("000044"), 1).front() : QString();

    core::postar(conexao, [&] {
        // Item n takes code n: the block was drawn with exactly one code per item, in the same
        // order.
        for (qsizetype n = 0; n < f.itens.size(); ++n) {
            const ItemVenda& i = f.itens[n];
            produtos::Movimento m;
            m.codigo = codigosMovimento[n];
            m.codnota = m.numeronota = f.codvenda;
            m.codproduto = i.CODPRODUTO;
            m.unitario = i.UNITARIO;
            // quantities and totals are stored positive here; the kind gives the direction
            m.qtde = std::fabs(i.QTDE);
            // An item with QTDE -2 and TOTAL -30.00 is stored as 2 and 30.00; one with 2 and 30.00
            // stays as it is.
            m.total = i.TOTAL < Moeda() ? -i.TOTAL : i.TOTAL;
            m.codcliente = f.codcliente;
            m.codvendedor = f.codvendedor;
            m.data = f.data.startOfDay();
            m.movimento = movimentoDoItem(i.TIPO);
            m.outros[QStringLiteral("DESCONTO")] = QVariant::fromValue(i.DESCONTO);
            m.outros[QStringLiteral("ACRESCIMO")] = QVariant::fromValue(i.ACRESCIMO);
            produtos::gravarMovimento(conexao, econexao2, m);
        }
        // For a credit of 30.00 this branch writes a sale of 30.00, an instalment of -30.00 and a
        // cash row whose value is -30.00 with both other amounts at zero, since no cash changes
        // hands.
        if (f.opcao == OpcaoFechamento::Credito) {
            inserirVenda(conexao, f, f.credito, QStringLiteral("TROCA DE MERCAD.- CREDIT.VALOR"));
            // an open instalment of negative value is the client's credit
            financeiro::NovaParcela p;
            p.origem = financeiro::OrigemParcela::Venda;
            p.documento = f.codvenda;
            p.numero = 1;
            p.CODCLIENTE = f.codcliente;
            p.CODVENDEDOR = f.codvendedor;
            p.CODCAIXA = f.codcaixa;
            p.DATA_EMISSAO = p.DATA_VENCIMENTO = f.data.startOfDay();
            p.VALOR = -f.credito;
            p.DOCUMENTO = QStringLiteral("CRED.TROCA");
            p.TIPO = QStringLiteral("CREDIARIO");
            p.CODREGIAO = f.codregiao;
            financeiro::gravarParcelas(conexao, {p});
            // The instalment's code is not kept in p, so montarParcela builds it again from the
            // same fields. The update therefore has to follow gravarParcelas, and p must not
            // change between the two calls.
            db::Consulta filtro(conexao, QStringLiteral("update c000049 set FILTRO = 0 where CODIGO = :codigo"));
            filtro.param(QStringLiteral("codigo"), financeiro::montarParcela(p).CODIGO);
            filtro.executar();
            caixa::Lancamento l = caixa::lancamentoNoCaixa(
                *desk, 4, Moeda(), Moeda(), -f.credito, conta,
                QStringLiteral("Crédito Troca - Venda No. ") + f.codvenda + QStringLiteral(" - ") + f.nomecliente);
            l.codigo = codigoCaixa;
            l.codcaixa = desk->codigo;
            caixa::inserirLancamento(conexao, l);
        } else if (f.opcao == OpcaoFechamento::Devolucao) {
            inserirVenda(conexao, f, -f.credito, QStringLiteral("TROCA DE MERCAD.- DEVOL. VALOR"));
            // Kind 3 is the one the regular closing uses for cash. There the money received goes
            // in the first amount; here the 30.00 handed back goes in the second, and the row's
            // value is -30.00.
            caixa::Lancamento l = caixa::lancamentoNoCaixa(
                *desk, 3, Moeda(), f.credito, -f.credito, conta,
                QStringLiteral("Devol. Valor Troca - Venda No. ") + f.codvenda + QStringLiteral(" - ") + f.nomecliente);
            l.codigo = codigoCaixa;
            l.codcaixa = desk->codigo;
            caixa::inserirLancamento(conexao, l);
        }
        // This runs for all three options and inside the posting, so a failure that rolls back the
        // movements also leaves the terminal's items in place for another attempt.
        apagarItensDaVenda(conexao, f.terminal);
    });
}

// An unknown code is not an error: the result then carries only the code, with name, address and
// region left empty.
ClienteFechamentoEspecial lerClienteFechamento(db::Conexao& conexao, const QString& codcliente) {
    ClienteFechamentoEspecial c;
    c.cliente.codigo = codcliente;
    db::Consulta q(conexao, QStringLiteral("select NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, CODREGIAO from c000007 "
                                           "where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codcliente);
    if (q.proxima()) {
        c.cliente.nome = q.texto(QStringLiteral("NOME"));
        c.cliente.endereco = q.texto(QStringLiteral("ENDERECO"));
        c.cliente.bairro = q.texto(QStringLiteral("BAIRRO"));
        c.cliente.cidade = q.texto(QStringLiteral("CIDADE"));
        c.cliente.uf = q.texto(QStringLiteral("UF"));
        c.cliente.cep = q.texto(QStringLiteral("CEP"));
        c.codregiao = q.texto(QStringLiteral("CODREGIAO"));
    }
    return c;
}

namespace {

// ESC/P: condensed (SI, ESC H, DC4) and large (DC2, ESC G, DC4) lines.
const QByteArray kCondensado("\x0F\x1B\x48\x14", 4);
const QByteArray kGrande("\x12\x1B\x47\x14", 4);
const QString kMascara = QStringLiteral("###,##0.00");

// These four fix a text to n columns and differ only in the mode letter and the fill character.
// The voucher's columns line up only because each variable field goes through one of them.
QString E(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("E")); }
QString D(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("D")); }
QString C(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral(" "), QStringLiteral("C")); }
QString E0(const QString& t, int n) { return core::texto_justifica(t, n, QStringLiteral("0"), QStringLiteral("E")); }

// The fitted fields hold the printer's codes of their accented letters as
// Windows-1252 characters, so they go out byte for byte.
void linha(core::TextoImpressora& s, const QString& t, const QByteArray& prefixo = kCondensado) {
    // The mode prefix is sent again with every line, even an empty one, so a large line does not
    // leave the next ones large.
    s.controle(prefixo).controle(core::paraWindows1252(t)).linha();
}

// Lays out one voucher on a ruler of 52 columns. Lines in the large mode are centred in 30 columns
// instead, because their characters are wider.
void comprovante(core::TextoImpressora& s, const DadosComprovanteTroca& d, const QString& hora) {
    const QString regua(52, QLatin1Char('-'));
    const EmitenteCupom& e = d.emitente;
    linha(s, C(e.fantasia, 30), kGrande);
    linha(s, C(e.endereco, 52));
    linha(s, C(e.cidade + QStringLiteral(" - CEP ") + e.cep, 52));
    linha(s, C(QStringLiteral("Telefone: ") + e.telefone, 52));
    linha(s, regua);
    linha(s, QStringLiteral("No. ") + E0(d.codigo, 6) + QStringLiteral("  Emis: ") + E(d.data, 10) + QLatin1Char(' ') +
                 hora + QStringLiteral("  Vd: ") + D(d.vendedor, 13));
    linha(s, regua);
    const ClienteCupom& k = d.cliente;
    const QString nome = k.codigo == QLatin1String("999999") ? d.retirado : k.nome;
    linha(s, QStringLiteral("Cliente...: ") + E0(k.codigo, 6) + QLatin1Char(' ') + D(nome, 32));
    linha(s, QStringLiteral("Endereco..: ") + D(k.endereco + QLatin1Char(' ') + k.bairro, 39));
    linha(s, QStringLiteral("Cid/UF/CEP: ") + D(k.cidade + QLatin1Char('/') + k.uf + QStringLiteral("  ") + k.cep, 39));
    linha(s, regua);
    linha(s, QStringLiteral("   DEVOLUCAO DE MERCADORIA"), kGrande);
    linha(s, regua);
    linha(s, QStringLiteral("CODIGO PRODUTO                  QUANTIDADE     TOTAL"));
    linha(s, regua);
    // An item line fills the ruler exactly: 6 for the code, 1 blank, 21 for the name, 1 blank, 10
    // for the quantity, 1 blank, 2 for numeracao and 10 for the total, 52 in all. The quantity is
    // turned into a Moeda only to share the two-decimal mask of the totals.
    for (const ItemCupom& i : d.itens)
        // The name is laid left in blanks: padding it on the left with zeros
        // made it unreadable.
        linha(s, E0(i.codproduto, 6) + QLatin1Char(' ') + D(i.produto, 21) + QLatin1Char(' ') +
                     E(core::textoMascara(Moeda::deDouble(i.qtde), kMascara), 10) + QLatin1Char(' ') +
                     D(i.numeracao, 2) + E(core::textoMascara(i.total, kMascara), 10));
    linha(s, regua);
    linha(s, QStringLiteral("                             | SUBTOTAL  |") + E(core::textoMascara(d.subtotal, kMascara), 10));
    linha(s, QStringLiteral("                             | CREDITO   |") + E(core::textoMascara(d.credito, kMascara), 10));
    linha(s, regua);
    // These empty lines leave room to sign above the rule that follows.
    for (int n = 0; n < 3; ++n)
        linha(s, {});
    linha(s, QStringLiteral("         ------------------------------------       "));
    linha(s, QStringLiteral("                      Assinatura"));
}

}  // namespace

QByteArray montarComprovanteTroca(const DadosComprovanteTroca& d, int subirPapel, int copias, const QTime& hora) {
    core::TextoImpressora s;
    // Cuts the seconds off, so 14:05:09 prints as 14:05. An invalid time gives an empty text. The
    // hour is fixed once, so all copies show the same one.
    const QString h = hora.toString(QStringLiteral("hh:mm:ss")).left(5);
    for (int c = 0; c < copias; ++c) {
        comprovante(s, d, h);
        // With subirPapel 5 and three copies the feeds are 5, 14 and 14 lines. A feed of zero or
        // less adds no line.
        const int avanco = c == 0 ? subirPapel : 14;
        for (int n = 0; n < avanco; ++n)
            linha(s, {});
    }
    return s.bytes();
}

void imprimirComprovanteTroca(const QString& porta, bool bobina, int copias, const DadosComprovanteTroca& d,
                              int subirPapel, const QTime& hora) {
    if (!bobina || copias < 1)
        return;
    // All copies in one write: a file target opened afresh for each copy
    // would keep only the last one.
    platform::imprimirBruto(porta, montarComprovanteTroca(d, subirPapel, copias, hora));
}

}  // namespace vendas
