/*
 * Lists, reads, saves, deletes and writes off the cheques of c000040, and prints their report. The
 * list and the single record share kSelecao and lerLinha, so both carry the same fields. A
 * write-off goes in steps: opcoesBloqueadas tells which options do not fit the state that was
 * read, lancamentosDaBaixa proposes bank entries for the option chosen, and baixarCheque takes
 * both back, checks the state again under a row lock and writes cheque and entries in one commit.
 * New codes come from the second connection, before that commit begins.
 */
#include "financeiro/cheques_carteira.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "financeiro/cartoes.h"
#include "financeiro/contas_receber.h"

namespace financeiro {

using core::Moeda;

namespace {

// A null column becomes an invalid QDate, which is how the record says that a step, such as a
// deposit, has no date yet. dataOuNulo is the way back.
QDate dataDe(const db::Consulta& q, const char* coluna) {
    const QString n = QString::fromLatin1(coluna);
    return q.ehNulo(n) ? QDate() : q.data(n);
}

QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Left joins keep a cheque whose client or bank number has no match. The aliases hold the joined
// names apart from the columns of ch.*, and lerLinha reads them by these names; callers append
// their own where clause.
const QString kSelecao = QStringLiteral(
    "select ch.*, cli.NOME as NOME_CLIENTE, b.BANCO as NOME_BANCO from c000040 ch "
    "left join c000007 cli on cli.CODIGO = ch.CODCLIENTE left join c000013 b on b.NUMERO = ch.CODBANCO");

ChequeCarteira lerLinha(const db::Consulta& q) {
    ChequeCarteira c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.codcliente = q.texto(QStringLiteral("CODCLIENTE"));
    c.cliente = q.texto(QStringLiteral("NOME_CLIENTE"));
    c.codvenda = q.texto(QStringLiteral("CODVENDA"));
    c.situacao = int(q.inteiro(QStringLiteral("SITUACAO")));
    c.emissao = dataDe(q, "EMISSAO");
    c.vencimento = dataDe(q, "VENCIMENTO");
    c.codbanco = q.texto(QStringLiteral("CODBANCO"));
    c.banco = q.texto(QStringLiteral("NOME_BANCO"));
    c.agencia = q.texto(QStringLiteral("AGENCIA"));
    c.conta = q.texto(QStringLiteral("CONTA"));
    c.data_conta = dataDe(q, "DATA_CONTA");
    c.numero = q.texto(QStringLiteral("NUMERO"));
    c.titular = q.texto(QStringLiteral("TITULAR"));
    c.valor = q.moeda(QStringLiteral("VALOR"));
    c.obs1 = q.texto(QStringLiteral("OBS1"));
    c.obs2 = q.texto(QStringLiteral("OBS2"));
    c.data_deposito1 = dataDe(q, "DATA_DEPOSITO1");
    c.data_deposito2 = dataDe(q, "DATA_DEPOSITO2");
    c.data_devolucao1 = dataDe(q, "DATA_DEVOLUCAO1");
    c.data_devolucao2 = dataDe(q, "DATA_DEVOLUCAO2");
    c.data_baixa = dataDe(q, "DATA_BAIXA");
    c.desconto = q.moeda(QStringLiteral("DESCONTO"));
    c.liquido = q.moeda(QStringLiteral("LIQUIDO"));
    c.destino = q.texto(QStringLiteral("DESTINO"));
    c.codconta_corrente = q.texto(QStringLiteral("CODCONTA_CORRENTE"));
    c.codconta = q.texto(QStringLiteral("CODCONTA"));
    return c;
}

// The state condition of the list's combo, as a comparison with :sit.
QString condicaoSituacao(SituacaoCheques s, int* valor) {
    switch (s) {
    case SituacaoCheques::Todos:
        return {};
    case SituacaoCheques::Ativos:
        *valor = 1;
        return QStringLiteral(" and ch.SITUACAO = :sit");
    case SituacaoCheques::Baixados:
        *valor = 1;
        return QStringLiteral(" and ch.SITUACAO > :sit");
    default:
        *valor = int(s);  // Deposito1 is 2 ... Outros is 9
        return QStringLiteral(" and ch.SITUACAO = :sit");
    }
}

const QString kEmUso = QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde...");

// The state's label beside each cheque, as the templates print it.
void ajustarDatasetCheques(platform::Dataset& d) {
    // The column name and one value per row are added together, or names and values would fall out
    // of step. A missing SITUACAO column or a null state counts as 0, for which rotuloCheque gives
    // an empty label.
    const int i = d.indice(QStringLiteral("SITUACAO"));
    d.definicoes.clear();
    d.campos << QStringLiteral("SIT");
    for (auto& linha : d.linhas)
        linha.push_back(rotuloCheque(i < 0 || linha[i].isNull() ? 0 : linha[i].toInt()));
}

}  // namespace


QString rotuloCheque(int situacao) {
    // Labels sit at state minus one: state 2 reads index 1, "Dep.1a.vez". The range test comes
    // before the lookup, so 0 or 10 never reaches the array.
    static const char* const r[] = {"ATIVO",      "Dep.1a.vez", "Dep.2a.vez", "Descontado", "Dev.1a.vez",
                                    "Dev.2a.vez", "Repassado",  "Sustado",    "Outros"};
    return situacao >= 1 && situacao <= 9 ? QString::fromLatin1(r[situacao - 1]) : QString();
}

ListaCheques listarCheques(db::Conexao& conexao, const FiltroCheques& f) {
    // The end is exclusive and bound as the midnight after `ate`, so a cheque due on the last day
    // counts whatever its time: up to the 31st means before the 1st at 00:00.
    QString sql = kSelecao + QStringLiteral(" where ch.VENCIMENTO >= :de and ch.VENCIMENTO < :ate");
    const QString cliente = f.cliente.left(6).trimmed();
    const QString numero = f.numero.trimmed();
    if (!cliente.isEmpty())
        sql += QStringLiteral(" and ch.CODCLIENTE = :cliente");
    // The same test guards the binding of :numero further down and the two must stay alike, since
    // a parameter is bound only if its condition went into the SQL. The client and the state work
    // the same way.
    if (!numero.isEmpty() && numero != QStringLiteral("000000"))
        sql += QStringLiteral(" and ch.NUMERO = :numero");
    int sit = 0;
    sql += condicaoSituacao(f.situacao, &sit);
    sql += QStringLiteral(" order by ch.VENCIMENTO, ch.CODIGO");
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("de"), QDateTime(f.de, QTime(0, 0)))
        .param(QStringLiteral("ate"), QDateTime(f.ate.addDays(1), QTime(0, 0)));
    if (!cliente.isEmpty())
        q.param(QStringLiteral("cliente"), cliente);
    if (!numero.isEmpty() && numero != QStringLiteral("000000"))
        q.param(QStringLiteral("numero"), numero);
    if (f.situacao != SituacaoCheques::Todos)
        q.param(QStringLiteral("sit"), sit);
    ListaCheques l;
    while (q.proxima()) {
        l.linhas << lerLinha(q);
        // Summed from the rows just read, so the total covers exactly the cheques listed.
        l.total += l.linhas.back().valor;
    }
    return l;
}

std::optional<ChequeCarteira> lerChequeCarteira(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, kSelecao + QStringLiteral(" where ch.CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

QString gravarChequeCarteira(db::Conexao& conexao, db::Conexao& econexao2, ChequeCarteira c, bool inserindo) {
    // Runs first, so that a cheque failing the checks uses up no new code.
    caixa::conferirCheque(c);
    // Bank number 1 becomes 001, the form in which it is then compared with c000013.NUMERO in the
    // joins. A blank one stays blank and does not turn into 000.
    if (!c.codbanco.trimmed().isEmpty())
        c.codbanco = core::zerarcodigo(c.codbanco.trimmed(), 3);
    // A code already set by the caller is kept.
    if (inserindo && c.codigo.isEmpty())
        c.codigo = core::codifica(econexao2, QStringLiteral("000040"));
    core::postar(conexao, [&] {
        // A new cheque starts in state 1, written as a constant. The update leaves out SITUACAO
        // and the deposit, return and discount columns; those change through baixarCheque, which
        // checks the state under a lock. Both statements use the same parameter names, so one
        // chain of bindings serves them.
        db::Consulta q(conexao,
                       inserindo ? QStringLiteral("insert into c000040 (CODIGO, SITUACAO, CODCLIENTE, CODVENDA, TITULAR, "
                                                  "EMISSAO, VENCIMENTO, CODBANCO, AGENCIA, CONTA, DATA_CONTA, NUMERO, "
                                                  "VALOR, OBS1, OBS2) values (:CODIGO, 1, :CODCLIENTE, :CODVENDA, "
                                                  ":TITULAR, :EMISSAO, :VENCIMENTO, :CODBANCO, :AGENCIA, :CONTA, "
                                                  ":DATA_CONTA, :NUMERO, :VALOR, :OBS1, :OBS2)")
                                 : QStringLiteral("update c000040 set CODCLIENTE = :CODCLIENTE, CODVENDA = :CODVENDA, "
                                                  "TITULAR = :TITULAR, EMISSAO = :EMISSAO, VENCIMENTO = :VENCIMENTO, "
                                                  "CODBANCO = :CODBANCO, AGENCIA = :AGENCIA, CONTA = :CONTA, "
                                                  "DATA_CONTA = :DATA_CONTA, NUMERO = :NUMERO, VALOR = :VALOR, "
                                                  "OBS1 = :OBS1, OBS2 = :OBS2 where CODIGO = :CODIGO"));
        // Texts are cut to fixed lengths, so a holder's name of 90 characters is saved as its
        // first 80.
        q.param(QStringLiteral("CODIGO"), c.codigo)
            .param(QStringLiteral("CODCLIENTE"), c.codcliente)
            .param(QStringLiteral("CODVENDA"), c.codvenda.left(6))
            .param(QStringLiteral("TITULAR"), c.titular.left(80))
            .param(QStringLiteral("EMISSAO"), dataOuNulo(c.emissao))
            .param(QStringLiteral("VENCIMENTO"), c.vencimento)
            .param(QStringLiteral("CODBANCO"), c.codbanco.left(6))
            .param(QStringLiteral("AGENCIA"), c.agencia.left(8))
            .param(QStringLiteral("CONTA"), c.conta.left(15))
            .param(QStringLiteral("DATA_CONTA"), dataOuNulo(c.data_conta))
            .param(QStringLiteral("NUMERO"), c.numero.left(15))
            .param(QStringLiteral("VALOR"), c.valor)
            .param(QStringLiteral("OBS1"), c.obs1.left(80))
            .param(QStringLiteral("OBS2"), c.obs2.left(80));
        // No row written means that the update found no cheque with this code. Without this test
        // the save would pass as done.
        if (q.executar() == 0)
            throw Recusa(QStringLiteral("Este cheque foi excluído em outro terminal!"), true);
    });
    return c.codigo;
}

void excluirChequeCarteira(db::Conexao& conexao, const QString& codigo) {
    // The number of deleted rows is not looked at, so a cheque that is already gone counts as
    // deleted.
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000040 where CODIGO = :c"));
        q.param(QStringLiteral("c"), codigo);
        q.executar();
    });
}

QSet<int> opcoesBloqueadas(int situacao) {
    // Option n leads to state n + 1 and option 0 back to 1, and each state blocks at least the
    // option that would bring it about again. A cheque deposited once (state 2) cannot be
    // deposited again (1, 2) or returned a second time (5), but it can be returned a first time
    // (4); the resulting state 5 then allows the second deposit (2).
    switch (situacao) {
    case 1: return {0};
    case 2: return {1, 2, 5};
    case 3: return {1, 2, 4};
    case 4: return {3};
    case 5: return {1, 4, 5};
    case 6: return {1, 2, 3, 4, 5, 6};
    case 7: return {6};
    case 8: return {7};
    case 9: return {8};
    default: return {};
    }
}

QList<LancamentoOferecido> lancamentosDaBaixa(const ChequeCarteira& c, const Baixa& b) {
    // Both carry a positive value; baixarCheque applies the sign of a debit, and also fills in a
    // date or document left empty here.
    auto credito = [&](const char* h) { return LancamentoOferecido{QString::fromUtf8(h), QStringLiteral("C"), c.valor, {}, {}, {}}; };
    auto debito = [&](const char* h, Moeda v) { return LancamentoOferecido{QString::fromUtf8(h), QStringLiteral("D"), v, {}, {}, {}}; };
    switch (b.opcao) {
    case 1: return {credito("DEPOSITO EM CHEQUE")};
    case 2: return {credito("DEPOSITO EM CHEQUE 2X")};
    case 3:
        // The cheque enters at full value and the discount leaves as a second entry: 500.00 with a
        // discount of 20.00 gives a credit of 500.00 and a debit of 20.00, net 480.00, the figure
        // baixarCheque stores as LIQUIDO.
        if (b.desconto > Moeda())
            return {credito("DEPOSITO EM CHEQUE"), debito("DESCONTO DE CHEQUE", b.desconto)};
        return {credito("DEPOSITO EM CHEQUE")};
    case 4: return {debito("CHEQUE DEVOLVIDO", c.valor)};
    case 5: return {debito("CHEQUE DEVOLVIDO 2a.X", c.valor)};
    case 7: return {debito("CHEQUE SUSTADO", c.valor)};
    default: return {};
    }
}

void baixarCheque(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, int situacaoLida,
                  const Baixa& b, const QList<LancamentoOferecido>& lancamentos) {
    if (b.opcao < 0 || b.opcao > 8)
        throw Recusa(QStringLiteral("Selecione uma opção!"));
    // Judged by the state the user saw. The locked read further down refuses the write-off if that
    // state has changed since, so the verdict still holds when writing.
    if (opcoesBloqueadas(situacaoLida).contains(b.opcao))
        throw Recusa(QStringLiteral("Esta opção não se aplica à situação do cheque!"));
    // Undo clears the dates, so it needs none.
    if (b.opcao != 0 && !b.data.isValid())
        throw Recusa(QStringLiteral("Data Inválida"), true);
    const auto cheque = lerChequeCarteira(conexao, codigo);
    if (!cheque)
        throw Recusa(QStringLiteral("Este cheque foi excluído em outro terminal!"), true);
    // comConta covers the options for which lancamentosDaBaixa can offer entries, comDesconto
    // those that store a discount and a net value. Both flags steer the SET clause here and the
    // bindings inside the transaction, so the two places must keep using them alike.
    const bool comConta = QSet<int>{1, 2, 3, 4, 5, 7}.contains(b.opcao);
    const bool comDesconto = QSet<int>{3, 6, 8}.contains(b.opcao);
    // An equal discount is allowed and gives a net value of zero; a larger one would make LIQUIDO
    // negative.
    if (comDesconto && b.desconto > cheque->valor)
        throw Recusa(QStringLiteral("O desconto não pode ser maior que o valor do cheque!"));

    QList<caixa::LancamentoBanco> entradas;
    if (!lancamentos.isEmpty()) {
        if (!comConta || b.codconta_corrente.isEmpty())
            throw Recusa(QStringLiteral("Conta Corrente não encontrada no sistema!"), true);
        // One code per entry, drawn as a block after the checks: codigos[i] belongs to
        // lancamentos[i].
        const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000042"), int(lancamentos.size()));
        for (int i = 0; i < lancamentos.size(); ++i) {
            const LancamentoOferecido& o = lancamentos[i];
            caixa::LancamentoBanco l;
            l.codigo = codigos[i];
            l.codcontacorrente = b.codconta_corrente;
            l.data = o.data.isValid() ? o.data : b.data;
            l.documento = o.documento.isEmpty() ? cheque->numero : o.documento;
            l.historico = o.historico;
            l.tipo = o.tipo;
            // Entries are stored signed: a returned cheque of 500.00 arrives as "D" with 500.00
            // and is written as -500.00.
            l.valor = o.tipo == QStringLiteral("D") ? -o.valor : o.valor;
            l.codconta = o.codconta;
            entradas << l;
        }
    }

    QString sets = QStringLiteral("SITUACAO = :SITUACAO");
    // DESTINO, the notes and CODCONTA_CORRENTE keep their values on undo. No bank entry goes with
    // it either: comConta is false for option 0, so a list with entries was refused above.
    if (b.opcao == 0) {
        sets += QStringLiteral(", DESCONTO = 0, LIQUIDO = 0, DATA_BAIXA = null, DATA_DEPOSITO1 = null, "
                               "DATA_DEPOSITO2 = null, DATA_DEVOLUCAO1 = null, DATA_DEVOLUCAO2 = null, CODCONTA = null");
    } else {
        sets += QStringLiteral(", DATA_BAIXA = :DATA, DESTINO = :DESTINO, OBS1 = :OBS1, OBS2 = :OBS2");
        if (comConta)
            sets += QStringLiteral(", CODCONTA_CORRENTE = :CCORRENTE, CODCONTA = :CODCONTA");
        if (comDesconto)
            sets += QStringLiteral(", DESCONTO = :DESCONTO, LIQUIDO = :LIQUIDO");
    }
    // Each option sets the dates its own step concerns. Option 1 starts over and clears the later
    // ones; option 2 keeps the first deposit and first return but clears the second return. :DATA
    // may stand several times in the text and is bound once.
    switch (b.opcao) {
    case 1:
        sets += QStringLiteral(", DESCONTO = 0, LIQUIDO = :VALOR, DATA_DEPOSITO1 = :DATA, DATA_DEPOSITO2 = null, "
                               "DATA_DEVOLUCAO1 = null, DATA_DEVOLUCAO2 = null");
        break;
    case 2: sets += QStringLiteral(", DATA_DEPOSITO2 = :DATA, DATA_DEVOLUCAO2 = null"); break;
    case 4: sets += QStringLiteral(", DATA_DEVOLUCAO1 = :DATA"); break;
    case 5: sets += QStringLiteral(", DATA_DEVOLUCAO2 = :DATA"); break;
    case 7:
        sets += QStringLiteral(", DATA_DEPOSITO1 = :DATA, DATA_DEPOSITO2 = :DATA, DATA_DEVOLUCAO1 = :DATA, "
                               "DATA_DEVOLUCAO2 = :DATA");
        break;
    default: break;
    }
    // Option 4 thus ends in state 5, "Dev.1a.vez". rotuloCheque and opcoesBloqueadas count on this
    // numbering.
    const int novaSituacao = b.opcao == 0 ? 1 : b.opcao + 1;

    try {
        core::postar(conexao, [&] {
            // In Firebird, "with lock" holds the row until the transaction ends, so no other
            // workstation can change the state between this read and the update. It must stay
            // inside the posted block and ahead of the writes.
            db::Consulta t(conexao, QStringLiteral("select SITUACAO from c000040 where CODIGO = :c with lock"));
            t.param(QStringLiteral("c"), codigo);
            if (!t.proxima())
                throw Recusa(QStringLiteral("Este cheque foi excluído em outro terminal!"), true);
            const int agora = int(t.inteiro(QStringLiteral("SITUACAO")));
            t.fechar();
            // Two users may have opened the same cheque in state 1. The second to get here finds
            // the state the first one wrote and is refused, so the bank entries are not made
            // twice.
            if (agora != situacaoLida)
                throw Recusa(QStringLiteral("Este cheque já foi baixado em outro terminal! Este processamento foi "
                                            "cancelado!"));
            if (!entradas.isEmpty()) {
                db::Consulta a(conexao, QStringLiteral("select 1 from c000041 where CODIGO = :c"));
                a.param(QStringLiteral("c"), b.codconta_corrente);
                if (!a.proxima())
                    throw Recusa(QStringLiteral("Conta Corrente não encontrada no sistema!"), true);
            }
            db::Consulta u(conexao, QStringLiteral("update c000040 set ") + sets + QStringLiteral(" where CODIGO = :c"));
            u.param(QStringLiteral("SITUACAO"), novaSituacao).param(QStringLiteral("c"), codigo);
            // The bindings mirror the SET clause: for undo none of these parameters exists in the
            // text.
            if (b.opcao != 0) {
                u.param(QStringLiteral("DATA"), b.data)
                    .param(QStringLiteral("DESTINO"), b.destino.left(50))
                    .param(QStringLiteral("OBS1"), b.obs1.left(80))
                    .param(QStringLiteral("OBS2"), b.obs2.left(80));
                if (comConta)
                    u.param(QStringLiteral("CCORRENTE"), b.codconta_corrente.isEmpty() ? QVariant() : b.codconta_corrente)
                        .param(QStringLiteral("CODCONTA"), b.codconta.isEmpty() ? QVariant() : b.codconta.left(20));
                if (comDesconto)
                    u.param(QStringLiteral("DESCONTO"), b.desconto)
                        .param(QStringLiteral("LIQUIDO"), cheque->valor - b.desconto);
                if (b.opcao == 1)
                    u.param(QStringLiteral("VALOR"), cheque->valor);
            }
            u.executar();
            // In the same block as the cheque's update, so that state and bank entries are
            // committed together.
            for (const caixa::LancamentoBanco& l : entradas)
                caixa::inserirLancamentoBanco(conexao, l);
        });
    } catch (const db::Erro& e) {
        // A row held by another workstation becomes a message the user can act on; other database
        // errors go on unchanged.
        if (e.ehConflitoDeBloqueio())
            throw Recusa(kEmUso);
        throw;
    }
}

platform::Documento gerarRelatorioCheques(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const RelatorioCheques& r) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("RELATÓRIO DE CHEQUES");
    // Clients come through an inner join here, unlike in the list, so a cheque without a matching
    // client is not printed.
    QString sql = QStringLiteral(
        "select ch.*, cli.NOME, cli.TELEFONE1, cli.TELEFONE2, b.BANCO as BANCO from c000040 ch "
        "join c000007 cli on cli.CODIGO = ch.CODCLIENTE left join c000013 b on b.NUMERO = ch.CODBANCO where 1 = 1");
    const bool cliente = !r.cliente.isEmpty() && r.cliente != QStringLiteral("TODOS");
    const bool banco = !r.banco.isEmpty() && r.banco != QStringLiteral("TODOS");
    // The heading shows the box's whole text, code and name, while the query gets only its first 6
    // characters; for the bank it gets the first 3.
    if (cliente) {
        sql += QStringLiteral(" and ch.CODCLIENTE = :cliente");
        linha.LINHA[2] = QStringLiteral("CLIENTE: ") + r.cliente;
    }
    if (banco) {
        sql += QStringLiteral(" and ch.CODBANCO = :banco");
        linha.LINHA[3] = QStringLiteral("BANCO: ") + r.banco;
    }
    // Index 2 takes every state but the active one. From 3 on the index runs one ahead of the
    // state because of that extra item: 3 is bound as 2, "Dep.1a.vez".
    if (r.situacao == 1)
        sql += QStringLiteral(" and ch.SITUACAO = 1");
    else if (r.situacao == 2)
        sql += QStringLiteral(" and ch.SITUACAO <> 1");
    else if (r.situacao > 2)
        sql += QStringLiteral(" and ch.SITUACAO = :sit");
    if (r.situacao > 0)
        linha.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + r.textoSituacao;
    // One column serves both the period's limits and the sort. It is joined into the text because
    // a column name cannot be a parameter.
    const QString coluna = r.periodo == 1   ? QStringLiteral("ch.EMISSAO")
                           : r.periodo == 2 ? QStringLiteral("ch.DATA_BAIXA")
                                            : QStringLiteral("ch.VENCIMENTO");
    const QString prefixo = r.periodo == 1   ? QStringLiteral("PERÍODO DA COMPRA: ")
                            : r.periodo == 2 ? QStringLiteral("PERÍODO DE PAGAMENTO: ")
                                             : QStringLiteral("PERÍODO DE VENCIMENTO: ");
    sql += QStringLiteral(" and ") + coluna + QStringLiteral(" >= :de and ") + coluna + QStringLiteral(" < :ate");
    // The name leads the sort for the grouped template, which puts a client's cheques next to each
    // other.
    sql += r.agrupadoPorCliente ? QStringLiteral(" order by cli.NOME, ") + coluna + QStringLiteral(", ch.NUMERO")
                                : QStringLiteral(" order by ") + coluna + QStringLiteral(", ch.NUMERO");
    linha.LINHA[1] = prefixo + r.de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                     r.ate.toString(QStringLiteral("dd/MM/yyyy"));
    // Written first because datasetRelatorio reads the heading back from the local database; the
    // lines must be complete by now.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    platform::Dados dados;
    {
        db::Consulta q(Conexao, sql);
        if (cliente)
            q.param(QStringLiteral("cliente"), r.cliente.left(6));
        if (banco)
            q.param(QStringLiteral("banco"), r.banco.left(3));
        if (r.situacao > 2)
            q.param(QStringLiteral("sit"), r.situacao - 1);
        q.param(QStringLiteral("de"), QDateTime(r.de, QTime(0, 0)))
            .param(QStringLiteral("ate"), QDateTime(r.ate.addDays(1), QTime(0, 0)));
        platform::Dataset d = core::datasetDeConsulta(QStringLiteral("fscheque"), q);
        ajustarDatasetCheques(d);
        dados.definir(d);
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    const platform::Modelo modelo = platform::abrirModelo(
        r.agrupadoPorCliente ? QStringLiteral("rel\\f000082.fr3") : QStringLiteral("rel\\f000083.fr3"),
        platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dados);
}

}  // namespace financeiro
