/*
 * Keeps the payables of c000046: lists and totals them by filter, marks them, and creates, alters
 * or deletes them. New payables start as an instalment plan, made by gerarPrestacoes and kept per
 * terminal in c000047 while it is worked on; gravarContasPagar then turns instalments into
 * payables with SITUACAO 1. SITUACAO 2 means paid, and both alteration and deletion carry the open
 * state in their where clause, so a paid payable is left as it is. Purchase invoices and suppliers
 * are read here as well, for lookup.
 */
#include "caixa/contas_pagar.h"

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "db/erro.h"

namespace caixa {

using core::Moeda;

namespace {

// Ends in the alias p and a space, ready for a where clause; the filter conditions rely on that
// alias. Supplier and account names are subselects limited to one row, so a payable without a
// match is still listed, and one with several matches appears once.
const QString kSelecao = QStringLiteral(
    "select p.CODIGO, p.CODFORNECEDOR, p.CODCONTA, p.NOTAFISCAL, p.DOCUMENTO, p.ESPECIE, p.HISTORICO, "
    "p.DATA_EMISSAO, p.DATA_VENCIMENTO, p.DATA_PAGAMENTO, p.VALOR, p.LIQUIDO, p.DESCONTO, p.ACRESCIMO, "
    "p.VALORPAGO, p.C, p.E, p.FILTRO, p.SITUACAO, p.MOVIMENTO, p.CODCAIXA, p.CODNOTA, "
    "(select first 1 f.NOME from c000009 f where f.CODIGO = p.CODFORNECEDOR) as NOMEFORNECEDOR, "
    "(select first 1 k.CONTA from c000035 k where k.CODIGO = p.CODCONTA) as NOMECONTA from c000046 p ");

// Expects a current row of kSelecao, read by column name; NOMEFORNECEDOR and NOMECONTA are the
// aliases of its subselects.
ContaPagar contaDe(const db::Consulta& q) {
    ContaPagar c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.codfornecedor = q.texto(QStringLiteral("CODFORNECEDOR"));
    c.fornecedor = q.texto(QStringLiteral("NOMEFORNECEDOR"));
    c.codconta = q.texto(QStringLiteral("CODCONTA"));
    c.conta = q.texto(QStringLiteral("NOMECONTA"));
    c.notafiscal = q.texto(QStringLiteral("NOTAFISCAL"));
    c.documento = q.texto(QStringLiteral("DOCUMENTO"));
    c.especie = q.texto(QStringLiteral("ESPECIE"));
    c.historico = q.texto(QStringLiteral("HISTORICO"));
    c.data_emissao = q.data(QStringLiteral("DATA_EMISSAO"));
    c.data_vencimento = q.data(QStringLiteral("DATA_VENCIMENTO"));
    c.data_pagamento = q.data(QStringLiteral("DATA_PAGAMENTO"));
    c.valor = q.moeda(QStringLiteral("VALOR"));
    c.liquido = q.moeda(QStringLiteral("LIQUIDO"));
    c.desconto = q.moeda(QStringLiteral("DESCONTO"));
    c.acrescimo = q.moeda(QStringLiteral("ACRESCIMO"));
    c.valorpago = q.moeda(QStringLiteral("VALORPAGO"));
    c.c = q.texto(QStringLiteral("C"));
    c.e = q.texto(QStringLiteral("E"));
    c.filtro = static_cast<int>(q.inteiro(QStringLiteral("FILTRO")));
    c.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    c.movimento = static_cast<int>(q.inteiro(QStringLiteral("MOVIMENTO")));
    c.codcaixa = q.texto(QStringLiteral("CODCAIXA"));
    c.codnota = q.texto(QStringLiteral("CODNOTA"));
    return c;
}

// The filter's conditions; the values are bound by bindFiltro.
QString condicoes(const FiltroPagar& f) {
    // A situation other than APagar or Pagas adds no condition, so open and paid payables both
    // come through. The column names and values written here are constants; what the user chose is
    // bound as parameters.
    QStringList c;
    if (f.situacao == FiltroPagar::APagar)
        c << QStringLiteral("p.SITUACAO = 1");
    else if (f.situacao == FiltroPagar::Pagas)
        c << QStringLiteral("p.SITUACAO = 2");
    if (!f.codfornecedor.isEmpty())
        c << QStringLiteral("p.CODFORNECEDOR = :FORNECEDOR");
    // Falls back to the due date for any other period. When filtering by payment date, rows with a
    // null DATA_PAGAMENTO drop out, because a comparison with null is not true.
    const QString coluna = f.periodo == FiltroPagar::Emissao     ? QStringLiteral("p.DATA_EMISSAO")
                           : f.periodo == FiltroPagar::Pagamento ? QStringLiteral("p.DATA_PAGAMENTO")
                                                                 : QStringLiteral("p.DATA_VENCIMENTO");
    // both dates inclusive, whatever time of day a row carries
    c << coluna + QStringLiteral(" >= :DE and ") + coluna + QStringLiteral(" < dateadd(1 day to cast(:ATE as date))");
    // The date range is added on every path, so the list is not empty and the where is not left
    // dangling.
    return QStringLiteral("where ") + c.join(QStringLiteral(" and "));
}

// Must mirror condicoes: FORNECEDOR is bound under the same test that puts it in the SQL. A
// condition added there needs its parameter here.
void bindFiltro(db::Consulta& q, const FiltroPagar& f) {
    if (!f.codfornecedor.isEmpty())
        q.param(QStringLiteral("FORNECEDOR"), f.codfornecedor);
    q.param(QStringLiteral("DE"), f.de);
    q.param(QStringLiteral("ATE"), f.ate);
}

// 0 when the payable is gone.
int situacaoAtual(db::Conexao& conexao, const QString& codigo) {
    // Asked after a guarded update or delete touched no row, to tell a paid payable (2) from one
    // that no longer exists.
    db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000046 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? static_cast<int>(q.inteiro(QStringLiteral("SITUACAO"))) : 0;
}

// An empty QVariant is bound as null, so a missing date reaches the database as no date.
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

}  // namespace

// Built on the first call and shared afterwards, which is why a reference can be returned.
const QStringList& especiesPagar() {
    static const QStringList l = {QStringLiteral("BOLETO"),      QStringLiteral("CARTÃO"),
                                  QStringLiteral("CHEQUE"),      QStringLiteral("CREDIÁRIO"),
                                  QStringLiteral("DÉBITO CONTA"), QStringLiteral("DUPLICATA"),
                                  QStringLiteral("NOTA AVULSA"), QStringLiteral("PROMISSÓRIA")};
    return l;
}

// Works out the state to show from the stored one and today's date: 2 paid, 4 due today, 3
// overdue, 1 not yet due. The paid test comes first, so a paid payable does not turn overdue. With
// today on the 10th, an open payable due on the 9th gives 3, on the 10th gives 4 and on the 11th
// gives 1.
int situacao2(const ContaPagar& c, const QDate& hoje) {
    if (c.situacao == 2)
        return 2;
    if (c.data_vencimento == hoje)
        return 4;
    return hoje > c.data_vencimento ? 3 : 1;
}

QList<ContaPagar> listarContasPagar(db::Conexao& conexao, const FiltroPagar& filtro, const QString& ordem) {
    static const QStringList colunas = {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("HISTORICO"),
                                        QStringLiteral("NOTAFISCAL"),      QStringLiteral("DOCUMENTO"),
                                        QStringLiteral("ESPECIE"),         QStringLiteral("VALOR"),
                                        QStringLiteral("CODFORNECEDOR")};
    // A column name cannot be bound as a parameter and is pasted into the SQL, so just the names
    // in this list get through. Anything else, including other letter case, sorts by due date.
    const QString coluna = colunas.contains(ordem) ? ordem : QStringLiteral("DATA_VENCIMENTO");
    // The code as second key gives rows with equal values a fixed order.
    db::Consulta q(conexao, kSelecao + condicoes(filtro) + QStringLiteral(" order by p.") + coluna +
                                QStringLiteral(", p.CODIGO"));
    bindFiltro(q, filtro);
    QList<ContaPagar> r;
    while (q.proxima())
        r << contaDe(q);
    return r;
}

std::optional<ContaPagar> lerContaPagar(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, kSelecao + QStringLiteral("where p.CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return contaDe(q);
}

// Takes the same filter as listarContasPagar, so the totals match the listed rows. Open payables
// add up VALOR, paid ones add up VALORPAGO, the amount actually paid. When the filter admits one
// situation, the other sum has no rows and comes back null.
TotaisPagar totaisPagar(db::Conexao& conexao, const FiltroPagar& filtro) {
    db::Consulta q(conexao,
                   QStringLiteral("select sum(case when p.SITUACAO = 1 then cast(p.VALOR as numeric(18,4)) end) as "
                                  "APAGAR, sum(case when p.SITUACAO = 2 then cast(p.VALORPAGO as numeric(18,4)) end) "
                                  "as PAGAS from c000046 p ") +
                       condicoes(filtro));
    bindFiltro(q, filtro);
    TotaisPagar t;
    if (q.proxima()) {
        t.aPagar = q.moeda(QStringLiteral("APAGAR"));
        t.pagas = q.moeda(QStringLiteral("PAGAS"));
    }
    return t;
}

// Clears the marks row by row instead of in one update, so that a payable locked by another
// terminal costs its own mark and not the whole cleaning.
void limparMarcas(db::Conexao& conexao) {
    // Drops whatever is pending on the connection, so a caller must commit beforehand anything it
    // wants to keep.
    conexao.desfazer();
    QStringList marcadas;
    {
        // The codes are collected first and the query is closed at the end of this block, before
        // the updates begin.
        db::Consulta q(conexao, QStringLiteral("select CODIGO from c000046 where FILTRO = 1"));
        while (q.proxima())
            marcadas << q.texto(QStringLiteral("CODIGO"));
    }
    if (marcadas.isEmpty())
        return;
    db::Transacao t(conexao);
    for (const QString& codigo : marcadas) {
        // Testing FILTRO again skips a row whose mark was removed after the list was read.
        db::Consulta u(t, QStringLiteral("update c000046 set FILTRO = 0 where CODIGO = :C and FILTRO = 1"));
        u.param(QStringLiteral("C"), codigo);
        try {
            u.executar();
        } catch (const db::Erro& e) {
            // A lock conflict is swallowed: the row is in use elsewhere and stays marked, and the
            // loop goes on. Any other error leaves the function before confirmar.
            if (!e.ehConflitoDeBloqueio())
                throw;
        }
    }
    t.confirmar();
}

// Runs the update directly on the connection, without core::postar and without a commit of its
// own. A code that matches no payable passes silently.
void marcarConta(db::Conexao& conexao, const QString& codigo, bool marcar) {
    db::Consulta q(conexao, QStringLiteral("update c000046 set FILTRO = :F where CODIGO = :C"));
    q.param(QStringLiteral("F"), marcar ? 1 : 0);
    q.param(QStringLiteral("C"), codigo);
    try {
        q.executar();
    } catch (const db::Erro& e) {
        // A lock held by another terminal becomes a message for the user; other database errors
        // are rethrown unchanged.
        if (e.ehConflitoDeBloqueio())
            throw Recusa(QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde..."));
        throw;
    }
}

// Proposes monthly instalments and writes nothing to the database. A quantity of zero gives an
// empty plan, while a negative one or an invalid issue date is refused. For 100.00 in 3
// instalments the values are 33.33, 33.33 and 33.34.
QList<Prestacao> gerarPrestacoes(const QDate& emissao, int quantidade, const QString& notafiscal,
                                 const QString& historico, Moeda valorNota) {
    if (!emissao.isValid() || quantidade < 0)
        throw Recusa(QStringLiteral("Houve erro ao tentar gerar as prestações! Verifique a quantidade informada ou o "
                                    "valor da nota fiscal!"));
    QList<Prestacao> r;
    // in cents, the remainder on the last: the instalments add up to the invoice
    const std::vector<Moeda> partes =
        quantidade > 0 ? core::repartir(valorNota, quantidade, 2) : std::vector<Moeda>();
    // Counts from 1 because i is both the months to add and the suffix of the document: invoice
    // 1234 gives "1234/1", "1234/2" and so on. The shares are indexed from 0.
    for (int i = 1; i <= quantidade; ++i) {
        Prestacao p;
        // Counted from the issue date and not from the previous instalment, so a short month does
        // not shift the later ones: issued on 31 January, the second instalment is still due on 31
        // March.
        p.vencimento = emissao.addMonths(i);  // the day clipped to the month's end
        p.historico = historico;
        p.documento = notafiscal + QStringLiteral("/") + QString::number(i);
        p.valor = partes[size_t(i - 1)];
        r << p;
    }
    return r;
}

// Replaces the terminal's whole plan. Delete and inserts share one transaction, so a failure
// midway does not leave a partial plan behind; other terminals' rows are untouched.
void gravarPlano(db::Conexao& econexao2, const QString& terminal, const QList<Prestacao>& plano) {
    db::Transacao t(econexao2);
    db::Consulta d(t, QStringLiteral("delete from c000047 where TERMINAL = :T"));
    d.param(QStringLiteral("T"), terminal);
    d.executar();
    int ordem = 0;
    for (const Prestacao& p : plano) {
        db::Consulta q(t, QStringLiteral("insert into c000047 (TERMINAL, ORDEM, VENCIMENTO, DOCUMENTO, ESPECIE, "
                                         "HISTORICO, VALOR, C, E) values (:T, :ORDEM, :VENCIMENTO, :DOCUMENTO, "
                                         ":ESPECIE, :HISTORICO, :VALOR, :C, :E)"));
        q.param(QStringLiteral("T"), terminal);
        // Numbers the rows from 1 in list order, which is the order lerPlano returns them in.
        q.param(QStringLiteral("ORDEM"), ++ordem);
        q.param(QStringLiteral("VENCIMENTO"), dataOuNulo(p.vencimento));
        q.param(QStringLiteral("DOCUMENTO"), p.documento);
        q.param(QStringLiteral("ESPECIE"), p.especie);
        q.param(QStringLiteral("HISTORICO"), p.historico);
        q.param(QStringLiteral("VALOR"), p.valor);
        q.param(QStringLiteral("C"), p.c);
        q.param(QStringLiteral("E"), p.e);
        q.executar();
    }
    t.confirmar();
}

// Gives back the plan in the order it was handed to gravarPlano, or an empty list when the
// terminal has none.
QList<Prestacao> lerPlano(db::Conexao& conexao, const QString& terminal) {
    db::Consulta q(conexao, QStringLiteral("select VENCIMENTO, DOCUMENTO, ESPECIE, HISTORICO, VALOR, C, E from c000047 "
                                           "where TERMINAL = :T order by ORDEM"));
    q.param(QStringLiteral("T"), terminal);
    QList<Prestacao> r;
    while (q.proxima()) {
        Prestacao p;
        p.vencimento = q.data(QStringLiteral("VENCIMENTO"));
        p.documento = q.texto(QStringLiteral("DOCUMENTO"));
        p.especie = q.texto(QStringLiteral("ESPECIE"));
        p.historico = q.texto(QStringLiteral("HISTORICO"));
        p.valor = q.moeda(QStringLiteral("VALOR"));
        p.c = q.texto(QStringLiteral("C"));
        p.e = q.texto(QStringLiteral("E"));
        r << p;
    }
    return r;
}

// With an empty plan, gravarPlano deletes the terminal's rows and inserts none.
void limparPlano(db::Conexao& econexao2, const QString& terminal) { gravarPlano(econexao2, terminal, {}); }

Moeda totalPrestacoes(const QList<Prestacao>& plano) {
    Moeda t;
    for (const Prestacao& p : plano)
        t += p.valor;
    return t;
}

// Allows a difference of up to five cents either way, for values edited by hand. Against an
// invoice of 100.00, a total of 100.05 passes, while 100.06 and 99.94 are refused.
void conferirTotalPrestacoes(const QList<Prestacao>& plano, Moeda valorNota) {
    const Moeda total = totalPrestacoes(plano);
    // Without an invoice value there is nothing to compare with, so the total stands as its own
    // reference and the check passes.
    const Moeda referencia = valorNota.ehZero() ? total : valorNota;
    const Moeda limite = Moeda::deCentavos(5);
    const Moeda diferenca = total - referencia;
    if (diferenca > limite || diferenca < -limite)
        throw Recusa(QStringLiteral("O valor total das prestação não confere com o valor da Nota Fiscal! Favor "
                                    "verificar!"));
}

// Looks for a payable with the same invoice, supplier and due date, whether open or paid. The cast
// drops any time of day stored with the due date.
bool existeContaIgual(db::Conexao& conexao, const QString& notafiscal, const QString& codfornecedor,
                      const QDate& vencimento) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000046 where NOTAFISCAL = :NF and "
                                           "CODFORNECEDOR = :F and cast(DATA_VENCIMENTO as date) = :V"));
    q.param(QStringLiteral("NF"), notafiscal);
    q.param(QStringLiteral("F"), codfornecedor);
    // An invalid date is bound as null, and equality with null matches no row, so the answer is
    // then false.
    q.param(QStringLiteral("V"), dataOuNulo(vencimento));
    return q.proxima();
}

// Returns the codes of the new payables in the order of the instalments. An empty plan returns
// early, before any code is drawn.
QStringList gravarContasPagar(db::Conexao& conexao, db::Conexao& econexao2, const LancamentoPagar& l) {
    if (l.prestacoes.isEmpty())
        return {};
    // Drawn as one block through econexao2, before the posting on conexao begins, so the posting
    // itself does nothing but insert.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000046"), l.prestacoes.size());
    core::postar(conexao, [&] { inserirContasPagar(conexao, codigos, l); });
    return codigos;
}

// Opens no posting, so it can take part in a larger one; the caller provides it. The code at
// position i goes to instalment i, so codigos needs at least as many items as there are
// instalments.
void inserirContasPagar(db::Conexao& conexao, const QStringList& codigos, const LancamentoPagar& l) {
    for (int i = 0; i < l.prestacoes.size(); ++i) {
        const Prestacao& p = l.prestacoes[i];
        // The statement text is the same on every pass, and all parameters are bound again before
        // it runs, so no value carries over from the previous instalment. VALOR is bound once but
        // fills LIQUIDO too: a new payable has both equal, with SITUACAO 1 and no mark.
        db::Consulta& q = conexao.preparada(
            QStringLiteral("insert into c000046 (CODIGO, DATA_EMISSAO, CODFORNECEDOR, CODCONTA, "
                           "NOTAFISCAL, SITUACAO, FILTRO, CODNOTA, VALOR, LIQUIDO, DOCUMENTO, "
                           "HISTORICO, ESPECIE, C, E, DATA_VENCIMENTO) values (:CODIGO, :EMISSAO, "
                           ":FORNECEDOR, :CONTA, :NF, 1, 0, :CODNOTA, :VALOR, :VALOR, :DOCUMENTO, "
                           ":HISTORICO, :ESPECIE, :C, :E, :VENCIMENTO)"));
        q.param(QStringLiteral("CODIGO"), codigos[i]);
        q.param(QStringLiteral("EMISSAO"), dataOuNulo(l.emissao));
        q.param(QStringLiteral("FORNECEDOR"), l.codfornecedor);
        q.param(QStringLiteral("CONTA"), l.codconta);
        q.param(QStringLiteral("NF"), l.notafiscal);
        // Stored as null when the payable does not come from a purchase invoice, so
        // listarContasDaNota does not find it under any.
        q.param(QStringLiteral("CODNOTA"), l.codnota.isEmpty() ? QVariant() : QVariant(l.codnota));
        q.param(QStringLiteral("VALOR"), p.valor);
        q.param(QStringLiteral("DOCUMENTO"), p.documento);
        q.param(QStringLiteral("HISTORICO"), p.historico);
        q.param(QStringLiteral("ESPECIE"), p.especie);
        q.param(QStringLiteral("C"), p.c);
        q.param(QStringLiteral("E"), p.e);
        q.param(QStringLiteral("VENCIMENTO"), dataOuNulo(p.vencimento));
        q.executar();
    }
}

// Lists the invoice's payables whatever their situation, by due date, with the code breaking ties.
QList<ContaPagar> listarContasDaNota(db::Conexao& conexao, const QString& codnota) {
    db::Consulta q(conexao, kSelecao + QStringLiteral("where p.CODNOTA = :N order by p.DATA_VENCIMENTO, p.CODIGO"));
    q.param(QStringLiteral("N"), codnota);
    QList<ContaPagar> r;
    while (q.proxima())
        r << contaDe(q);
    return r;
}

// The open state is tested in the update itself, so a payable paid after the screen read it is not
// overwritten. LIQUIDO is set to the new VALOR along with it.
void alterarContaPagar(db::Conexao& conexao, const ContaPagar& c) {
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("update c000046 set DATA_EMISSAO = :EMISSAO, CODFORNECEDOR = :FORNECEDOR, "
                                               "CODCONTA = :CONTA, NOTAFISCAL = :NF, VALOR = :VALOR, LIQUIDO = :VALOR, "
                                               "DOCUMENTO = :DOCUMENTO, HISTORICO = :HISTORICO, ESPECIE = :ESPECIE, "
                                               "C = :C, E = :E, DATA_VENCIMENTO = :VENCIMENTO "
                                               "where CODIGO = :CODIGO and SITUACAO = 1"));
        q.param(QStringLiteral("CODIGO"), c.codigo);
        q.param(QStringLiteral("EMISSAO"), dataOuNulo(c.data_emissao));
        q.param(QStringLiteral("FORNECEDOR"), c.codfornecedor);
        q.param(QStringLiteral("CONTA"), c.codconta);
        q.param(QStringLiteral("NF"), c.notafiscal);
        q.param(QStringLiteral("VALOR"), c.valor);
        q.param(QStringLiteral("DOCUMENTO"), c.documento);
        q.param(QStringLiteral("HISTORICO"), c.historico);
        q.param(QStringLiteral("ESPECIE"), c.especie);
        q.param(QStringLiteral("C"), c.c);
        q.param(QStringLiteral("E"), c.e);
        q.param(QStringLiteral("VENCIMENTO"), dataOuNulo(c.data_vencimento));
        // No row touched has two causes, and the current situation picks the message: 2 means it
        // has been paid, anything else is reported as no record selected.
        if (q.executar() == 0) {
            throw Recusa(situacaoAtual(conexao, c.codigo) == 2 ? QStringLiteral("Esta conta já foi paga! Impossível fazer alteração!")
                                       : QStringLiteral("Nenhum registro foi selecionado!"));
        }
    });
}

// Deletes just an open payable, with the test in the statement as in alterarContaPagar.
void excluirContaPagar(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000046 where CODIGO = :C and SITUACAO = 1"));
        q.param(QStringLiteral("C"), codigo);
        // A payable that is already gone is accepted silently, since the wanted result is there; a
        // paid one is refused.
        if (q.executar() == 0) {
            if (situacaoAtual(conexao, codigo) == 2)
                throw Recusa(QStringLiteral("Esta conta já foi paga! Impossível excluir!"));
        }
    });
}

// Changes the payment date and no other column, with no condition on SITUACAO. An invalid date
// clears it to null, which takes the payable out of lists filtered by payment date.
void alterarDataPagamento(db::Conexao& conexao, const QString& codigo, const QDate& data) {
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("update c000046 set DATA_PAGAMENTO = :D where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        q.param(QStringLiteral("D"), dataOuNulo(data));
        q.executar();
    });
}

// Reads the invoice header first and its items second. A blank code or an unknown invoice gives
// nullopt, while an invoice without items is returned with an empty list.
std::optional<NotaCompra> lerNotaCompra(db::Conexao& conexao, const QString& codnota) {
    if (codnota.trimmed().isEmpty())
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select n.NUMERO, n.DATA_EMISSAO, n.BASE_ICMS, n.VALOR_ICMS, n.BASE_SUB, "
                                           "n.VALOR_SUB, n.TOTAL_PRODUTOS, n.FRETE, n.SEGURO, n.OUTRAS, n.IPI, "
                                           "n.DESCONTO, n.TOTAL_NOTA, (select first 1 f.NOME from c000009 f where "
                                           "f.CODIGO = n.CODFORNECEDOR) as NOMEFORNECEDOR from c000087 n "
                                           "where n.CODIGO = :C"));
    q.param(QStringLiteral("C"), codnota);
    if (!q.proxima())
        return std::nullopt;
    NotaCompra n;
    n.numero = q.texto(QStringLiteral("NUMERO"));
    n.data = q.data(QStringLiteral("DATA_EMISSAO"));
    n.fornecedor = q.texto(QStringLiteral("NOMEFORNECEDOR"));
    n.base_icms = q.moeda(QStringLiteral("BASE_ICMS"));
    n.valor_icms = q.moeda(QStringLiteral("VALOR_ICMS"));
    n.base_sub = q.moeda(QStringLiteral("BASE_SUB"));
    n.valor_sub = q.moeda(QStringLiteral("VALOR_SUB"));
    n.total_produtos = q.moeda(QStringLiteral("TOTAL_PRODUTOS"));
    n.frete = q.moeda(QStringLiteral("FRETE"));
    n.seguro = q.moeda(QStringLiteral("SEGURO"));
    n.outras = q.moeda(QStringLiteral("OUTRAS"));
    n.ipi = q.moeda(QStringLiteral("IPI"));
    n.desconto = q.moeda(QStringLiteral("DESCONTO"));
    n.total_nota = q.moeda(QStringLiteral("TOTAL_NOTA"));
    // ITEM is sorted as text, so it is padded to three digits: "2" becomes "002" and comes before
    // "010", whereas unpadded "10" would come before "2".
    db::Consulta i(conexao, QStringLiteral("select CODPRODUTO, PRODUTO, UN_COMPRA, CFOP, CST, QTDE, UNITARIO, SUBTOTAL, "
                                           "DESCONTO, TOTAL from c000088 where CODNOTA = :C order by lpad(trim(ITEM), 3, '0'), CODIGO"));
    i.param(QStringLiteral("C"), codnota);
    while (i.proxima()) {
        ItemNotaCompra it;
        it.codproduto = i.texto(QStringLiteral("CODPRODUTO"));
        it.produto = i.texto(QStringLiteral("PRODUTO"));
        it.unidade = i.texto(QStringLiteral("UN_COMPRA"));
        it.cfop = i.texto(QStringLiteral("CFOP"));
        it.cst = i.texto(QStringLiteral("CST"));
        // The quantity is read as a real number, unlike the amounts around it, which are Moeda.
        it.qtde = i.real(QStringLiteral("QTDE"));
        it.unitario = i.moeda(QStringLiteral("UNITARIO"));
        it.subtotal = i.moeda(QStringLiteral("SUBTOTAL"));
        it.desconto = i.moeda(QStringLiteral("DESCONTO"));
        it.total = i.moeda(QStringLiteral("TOTAL"));
        n.itens << it;
    }
    return n;
}

// Pairs hold the code first and the name second. Suppliers with the same name are ordered by code.
QList<QPair<QString, QString>> listarFornecedores(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from c000009 order by NOME, CODIGO"));
    QList<QPair<QString, QString>> r;
    while (q.proxima())
        r.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))});
    return r;
}

// An unknown code gives an empty string, so a caller cannot tell it from a supplier stored without
// a name.
QString nomeFornecedor(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000009 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

}  // namespace caixa
