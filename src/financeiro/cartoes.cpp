/*
 * Computes, stores and settles the card instalment rows of c000124, whose SITUACAO goes from
 * ABERTO to BAIXADO and back on a reversal. The writes made for the card screen run inside
 * postarCartao, while inserirCartoes opens no posting and relies on its caller's. New codes are
 * drawn on econexao2 before the posting starts on conexao. Settling and reversing each pair the
 * row's change of state with a bank account entry in the same posting. The reversal finds the
 * earlier credit by rebuilding its text with historicoBaixaCartao, so the two operations depend on
 * the same wording and amount.
 */
#include "financeiro/cartoes.h"

#include "caixa/conta_corrente.h"
#include "core/codigos.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "financeiro/contas_receber.h"

namespace financeiro {

using core::Moeda;

// The SQL of alterarCartao, baixarCartao and estornarBaixaCartao spells these two states out as
// literals, so a changed constant must be changed there too.
const QString kCartaoAberto = QStringLiteral("ABERTO");
const QString kCartaoBaixado = QStringLiteral("BAIXADO");
const QString kCartaoEmUso = QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde...");
// Written on the settlement's credit and on the reversal's debit, and also part of the reversal's
// search: with another code here, credits already posted would no longer be found.
const QString kContaBaixaCartao = QStringLiteral("000020");

namespace {

// Column list and joins together, so callers append only a where clause. c.BANCO is the brand's
// number and b.BANCO its name, hence the alias BANDEIRA. The joins are inner, so lerCartao also
// finds nothing when the client or brand row is gone, and such a card can be neither settled nor
// reversed here.
const QString kColunas = QStringLiteral(
    "c.CODIGO, c.COD_VENDA, c.BANCO, c.COD_CLIENTE, c.DATA_VENDA, c.VALOR, c.COMISSAO, c.LIQUIDO, "
    "c.DATA_RECEBIMENTO, c.DATA_BAIXA, c.SITUACAO, c.TIPO, c.PARCELA, c.VALOR_TOTAL, cli.NOME, b.BANCO as BANDEIRA "
    "from c000124 c join c000007 cli on cli.CODIGO = c.COD_CLIENTE join c000013 b on b.NUMERO = c.BANCO");

// A null column becomes an invalid QDate; dataOuNulo does the reverse when a row is written.
QDate dataDe(const db::Consulta& q, const char* coluna) {
    const QString n = QString::fromLatin1(coluna);
    return q.ehNulo(n) ? QDate() : q.data(n);
}

// Reads the row the query stands on, so the caller must have had a true proxima() first. The names
// are those of kColunas, including the aliased BANDEIRA.
Cartao lerLinha(const db::Consulta& q) {
    Cartao c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.COD_VENDA = q.texto(QStringLiteral("COD_VENDA"));
    c.BANCO = q.texto(QStringLiteral("BANCO"));
    c.COD_CLIENTE = q.texto(QStringLiteral("COD_CLIENTE"));
    c.DATA_VENDA = dataDe(q, "DATA_VENDA");
    c.DATA_RECEBIMENTO = dataDe(q, "DATA_RECEBIMENTO");
    c.DATA_BAIXA = dataDe(q, "DATA_BAIXA");
    c.VALOR = q.moeda(QStringLiteral("VALOR"));
    c.COMISSAO = q.moeda(QStringLiteral("COMISSAO"));
    c.LIQUIDO = q.moeda(QStringLiteral("LIQUIDO"));
    c.VALOR_TOTAL = q.moeda(QStringLiteral("VALOR_TOTAL"));
    c.SITUACAO = q.texto(QStringLiteral("SITUACAO"));
    c.TIPO = q.texto(QStringLiteral("TIPO"));
    c.PARCELA = int(q.inteiro(QStringLiteral("PARCELA")));
    c.NOME = q.texto(QStringLiteral("NOME"));
    c.BANDEIRA = q.texto(QStringLiteral("BANDEIRA"));
    return c;
}

QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Runs a posting and turns another workstation's lock into the users' message.
void postarCartao(db::Conexao& conexao, const std::function<void()>& escrever) {
    try {
        core::postar(conexao, escrever);
    } catch (const db::Erro& e) {
        // Only a lock conflict is translated; any other database error goes on to the caller
        // unchanged.
        if (e.ehConflitoDeBloqueio())
            throw Recusa(kCartaoEmUso);
        throw;
    }
}

}  // namespace

// Gives nullopt both for an unknown number and for a c000013 row whose CARTAO_CREDITO is not 1.
// The listing joins do not test that flag, so cards of a brand that lost it are still listed.
std::optional<Bandeira> lerBandeira(db::Conexao& conexao, const QString& numero) {
    // prepared once for the connection: every card sale reads its brand
    db::Consulta& q = conexao.preparada(QStringLiteral("select NUMERO, BANCO, COMISSAO_CREDITO, COMISSAO_DEBITO, "
                                                       "REC_CREDITO, REC_DEBITO from c000013 where NUMERO = :n and "
                                                       "CARTAO_CREDITO = 1"));
    q.param(0, numero.trimmed());
    if (!q.proxima())
        return std::nullopt;
    Bandeira b;
    b.numero = q.texto(QStringLiteral("NUMERO"));
    b.nome = q.texto(QStringLiteral("BANCO"));
    b.comissaoCredito = q.real(QStringLiteral("COMISSAO_CREDITO"));
    b.comissaoDebito = q.real(QStringLiteral("COMISSAO_DEBITO"));
    b.recCredito = int(q.inteiro(QStringLiteral("REC_CREDITO")));
    b.recDebito = int(q.inteiro(QStringLiteral("REC_DEBITO")));
    // The connection keeps this statement beyond the call, so the cursor is closed by hand, after
    // the last column has been read.
    q.fechar();
    return b;
}

// For example, 100.00 at 2.5 gives a commission of 2.50 and a net of 97.50; at 0 or a negative
// percentage the net is the whole value.
Comissao calcularComissao(Moeda valor, double percentual) {
    Comissao c;
    if (percentual > 0 && valor > Moeda())
        c.comissao = (valor * percentual / 100.0).arredondar(2);
    // Subtracting the already rounded commission keeps commission plus net equal to the value to
    // the cent.
    c.liquido = valor - c.comissao;
    return c;
}

// The rows come back without CODIGO, which the caller must fill in before inserirCartoes accepts
// them. Fewer than one instalment gives an empty list, which also keeps the division below away
// from zero.
QList<Cartao> parcelasDaVenda(const Bandeira& bandeira, bool debito, Moeda total, int parcelas, const QDate& dataVenda,
                              const QString& codvenda, const QString& codcliente) {
    QList<Cartao> r;
    if (parcelas < 1)
        return r;
    // Truncating, not rounding, keeps the last instalment of a positive total from being smaller
    // than the others: 100.00 in 3 gives 33.33, 33.33 and 33.34.
    const Moeda cada = (total / parcelas).truncar(2);
    const double pct = debito ? bandeira.comissaoDebito : bandeira.comissaoCredito;
    const int dias = debito ? bandeira.recDebito : bandeira.recCredito;
    for (int i = 1; i <= parcelas; ++i) {
        Cartao c;
        c.COD_VENDA = codvenda;
        c.BANCO = bandeira.numero;
        c.COD_CLIENTE = codcliente;
        c.DATA_VENDA = dataVenda;
        c.VALOR = i < parcelas ? cada : total - cada * (parcelas - 1);
        // The commission is rounded on each instalment, so the sum can differ from the commission
        // on the total: 100.00 in 3 at 2.5 gives 0.83 three times, 2.49 and not 2.50.
        const Comissao k = calcularComissao(c.VALOR, pct);
        c.COMISSAO = k.comissao;
        c.LIQUIDO = k.liquido;
        // The term is multiplied by the instalment number: with 30 days, the instalments fall 30,
        // 60 and 90 days after the sale. With 0 days they all fall on the sale date.
        c.DATA_RECEBIMENTO = dataVenda.addDays(qint64(dias) * i);
        c.SITUACAO = kCartaoAberto;
        c.TIPO = debito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
        c.PARCELA = i;
        c.VALOR_TOTAL = total;
        r << c;
    }
    return r;
}

void inserirCartoes(db::Conexao& conexao, const QList<Cartao>& cartoes) {
    for (const Cartao& c : cartoes) {
        // Checked row by row, so earlier rows may already be inserted when this throws; it is the
        // caller's posting that has to undo them.
        if (c.CODIGO.isEmpty())
            throw core::Erro(QStringLiteral("Lançamento de cartão sem código."));
        // prepared once for the connection, not once per instalment
        db::Consulta& q = conexao.preparada(QStringLiteral(
                                    "insert into c000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, VALOR, "
                                    "COMISSAO, LIQUIDO, DATA_RECEBIMENTO, DATA_BAIXA, SITUACAO, TIPO, PARCELA, VALOR_TOTAL) "
                                    "values (:CODIGO, :COD_VENDA, :BANCO, :COD_CLIENTE, :DATA_VENDA, :VALOR, :COMISSAO, "
                                    ":LIQUIDO, :DATA_RECEBIMENTO, null, :SITUACAO, :TIPO, :PARCELA, :VALOR_TOTAL)"));
        // DATA_BAIXA is not bound: the statement writes null whatever the struct holds. An empty
        // SITUACAO is stored as open, and the sale code is cut to 10 characters. NOME and BANDEIRA
        // are not stored, since reads take them from the joins.
        q.param(QStringLiteral("CODIGO"), c.CODIGO)
            .param(QStringLiteral("COD_VENDA"), c.COD_VENDA.left(10))
            .param(QStringLiteral("BANCO"), c.BANCO)
            .param(QStringLiteral("COD_CLIENTE"), c.COD_CLIENTE)
            .param(QStringLiteral("DATA_VENDA"), dataOuNulo(c.DATA_VENDA))
            .param(QStringLiteral("VALOR"), c.VALOR)
            .param(QStringLiteral("COMISSAO"), c.COMISSAO)
            .param(QStringLiteral("LIQUIDO"), c.LIQUIDO)
            .param(QStringLiteral("DATA_RECEBIMENTO"), dataOuNulo(c.DATA_RECEBIMENTO))
            .param(QStringLiteral("SITUACAO"), c.SITUACAO.isEmpty() ? kCartaoAberto : c.SITUACAO)
            .param(QStringLiteral("TIPO"), c.TIPO)
            .param(QStringLiteral("PARCELA"), c.PARCELA)
            .param(QStringLiteral("VALOR_TOTAL"), c.VALOR_TOTAL);
        q.executar();
    }
}

// The list is taken by value because the codes are filled into this copy; the caller's own rows do
// not receive them.
void incluirCartoes(db::Conexao& conexao, db::Conexao& econexao2, QList<Cartao> cartoes) {
    if (cartoes.isEmpty())
        return;
    // Every date is checked before any code is drawn, so one bad entry refuses the whole list
    // without using up numbers.
    for (const Cartao& c : cartoes)
        if (!c.DATA_VENDA.isValid() || !c.DATA_RECEBIMENTO.isValid())
            throw Recusa(QStringLiteral("Data Inválida"), true);
    // One code for each card, handed out in list order.
    const QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000124"), int(cartoes.size()));
    for (int i = 0; i < cartoes.size(); ++i)
        cartoes[i].CODIGO = codigos[i];
    postarCartao(conexao, [&] { inserirCartoes(conexao, cartoes); });
}

// Writes the values as given and does not recompute LIQUIDO from VALOR and COMISSAO, so the caller
// must pass figures that agree.
void alterarCartao(db::Conexao& conexao, const Cartao& c) {
    if (!c.DATA_RECEBIMENTO.isValid())
        throw Recusa(QStringLiteral("Data Inválida"), true);
    postarCartao(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("update c000124 set COMISSAO = :COMISSAO, LIQUIDO = :LIQUIDO, "
                                               "DATA_RECEBIMENTO = :DATA, TIPO = :TIPO, PARCELA = :PARCELA, "
                                               "VALOR = :VALOR where CODIGO = :CODIGO and SITUACAO = 'ABERTO'"));
        q.param(QStringLiteral("COMISSAO"), c.COMISSAO)
            .param(QStringLiteral("LIQUIDO"), c.LIQUIDO)
            .param(QStringLiteral("DATA"), c.DATA_RECEBIMENTO)
            .param(QStringLiteral("TIPO"), c.TIPO)
            .param(QStringLiteral("PARCELA"), c.PARCELA)
            .param(QStringLiteral("VALOR"), c.VALOR)
            .param(QStringLiteral("CODIGO"), c.CODIGO);
        // The update itself demands an open row, so a card settled after the screen read it is
        // left untouched. Zero rows also results from a code that does not exist, which gets the
        // same message.
        if (q.executar() == 0)
            throw Recusa(QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
    });
}

void excluirCartao(db::Conexao& conexao, const QString& codigo) {
    postarCartao(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("delete from c000124 where CODIGO = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), codigo);
        q.executar();
    });
}

ListaCartoes listarCartoes(db::Conexao& conexao, const FiltroCartao& f) {
    if (f.bandeira.trimmed().size() > 10)  // longer than any brand number: nothing answers
        return {};
    // The always-true condition lets each filter be added with a plain " and ", whichever of them
    // are in use.
    QString sql = QStringLiteral("select ") + kColunas + QStringLiteral(" where 1 = 1");
    if (!f.bandeira.trimmed().isEmpty())
        sql += QStringLiteral(" and c.BANCO = :bandeira");
    if (f.situacao != SituacaoCartao::Todas)
        sql += QStringLiteral(" and c.SITUACAO = :situacao");
    // When filtering by settlement date, rows with a null DATA_BAIXA drop out, because null
    // satisfies neither comparison.
    const QString coluna = f.periodo == PeriodoCartao::Venda   ? QStringLiteral("c.DATA_VENDA")
                           : f.periodo == PeriodoCartao::Baixa ? QStringLiteral("c.DATA_BAIXA")
                                                               : QStringLiteral("c.DATA_RECEBIMENTO");
    sql += QStringLiteral(" and ") + coluna + QStringLiteral(" >= :de and ") + coluna + QStringLiteral(" < :ate");
    sql += QStringLiteral(" order by c.DATA_VENDA, c.BANCO, c.TIPO, c.CODIGO");
    // the rows and their total come off one statement, so they always agree
    db::Consulta q(conexao, sql);
    // Parameters are bound under the same tests that added them to the text; the two sets of
    // conditions must change together.
    if (!f.bandeira.trimmed().isEmpty())
        q.param(QStringLiteral("bandeira"), f.bandeira.trimmed());
    if (f.situacao != SituacaoCartao::Todas)
        q.param(QStringLiteral("situacao"), f.situacao == SituacaoCartao::Aberto ? kCartaoAberto : kCartaoBaixado);
    // The end is exclusive and one day later, so the whole last day counts: with `ate` on 31
    // January the limit is 1 February at midnight, and a row stamped 31 January 15:00 is still
    // included.
    q.param(QStringLiteral("de"), QDateTime(f.de, QTime(0, 0)))
        .param(QStringLiteral("ate"), QDateTime(f.ate.addDays(1), QTime(0, 0)));
    ListaCartoes l;
    while (q.proxima()) {
        l.linhas << lerLinha(q);
        l.totalLiquido += l.linhas.back().LIQUIDO;
    }
    return l;
}

std::optional<Cartao> lerCartao(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunas + QStringLiteral(" where c.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

// This is both the text of the bank entry and the key by which the reversal looks for it, so
// rewording it cuts off credits already posted. The brand's current name is part of it: after a
// brand is renamed, the rebuilt text no longer matches the older credits.
QString historicoBaixaCartao(const Cartao& c) {
    return QStringLiteral("Baixa Cartao ") + c.BANDEIRA + QStringLiteral(" Venda :") + c.COD_VENDA;
}

void baixarCartao(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo, const QDate& dataBaixa,
                  Moeda recebido, const ContaDoRecebimento& conta) {
    if (!dataBaixa.isValid())
        throw Recusa(QStringLiteral("Favor informar a data!"), true);
    if (conta.codcontacorrente.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Escolha uma Conta!"));
    // This read, made before the posting, supplies the sale code and brand name for the credit;
    // the state is judged later, under the lock.
    const auto lido = lerCartao(conexao, codigo);
    if (!lido)
        throw Recusa(QStringLiteral("Registro não encontrado!"), true);
    caixa::LancamentoBanco credito;
    credito.codigo = core::codifica(econexao2, QStringLiteral("000042"));
    credito.codcontacorrente = conta.codcontacorrente;
    // The credit takes the date given with the account, or the settlement date when that one is
    // invalid. The card row itself always gets dataBaixa.
    credito.data = conta.data.isValid() ? conta.data : dataBaixa;
    credito.documento = lido->COD_VENDA;
    credito.historico = historicoBaixaCartao(*lido);
    credito.tipo = QStringLiteral("C");
    credito.valor = recebido;
    credito.codconta = kContaBaixaCartao;
    postarCartao(conexao, [&] {
        // The lock holds the row from this check until the posting ends, so two workstations
        // cannot both find it open and credit the bank twice. A conflict over it reaches the user
        // as kCartaoEmUso.
        db::Consulta t(conexao, QStringLiteral("select SITUACAO from c000124 where CODIGO = :codigo with lock"));
        t.param(QStringLiteral("codigo"), codigo);
        if (!t.proxima())
            throw Recusa(QStringLiteral("Registro não encontrado!"), true);
        const QString situacao = t.texto(QStringLiteral("SITUACAO"));
        t.fechar();
        if (situacao != kCartaoAberto)
            throw Recusa(QStringLiteral("Este lançamento já foi baixado!"));
        // LIQUIDO is replaced by the amount actually received while COMISSAO stays, so the two may
        // no longer add up to VALOR. The reversal relies on this, since it searches for the credit
        // by LIQUIDO.
        db::Consulta u(conexao, QStringLiteral("update c000124 set SITUACAO = 'BAIXADO', LIQUIDO = :LIQUIDO, "
                                               "DATA_BAIXA = :DATA where CODIGO = :CODIGO"));
        u.param(QStringLiteral("LIQUIDO"), recebido)
            .param(QStringLiteral("DATA"), dataBaixa)
            .param(QStringLiteral("CODIGO"), codigo);
        u.executar();
        caixa::inserirLancamentoBanco(conexao, credito);
    });
}

// Works in three steps: find the account that was credited, draw the debit's code, then reopen the
// row and post the debit together.
void estornarBaixaCartao(db::Conexao& conexao, db::Conexao& econexao2, const QString& codigo) {
    const auto lido = lerCartao(conexao, codigo);
    if (!lido || lido->SITUACAO != kCartaoBaixado)
        throw Recusa(QStringLiteral("Este lançamento não está baixado!"));
    caixa::LancamentoBanco debito;
    debito.historico = QStringLiteral("Estorno ") + historicoBaixaCartao(*lido);
    debito.documento = lido->COD_VENDA;
    debito.tipo = QStringLiteral("D");
    // The debit carries a negative amount as well as type "D": a settlement of 97.50 is reversed
    // with -97.50.
    debito.valor = -lido->LIQUIDO;
    debito.codconta = kContaBaixaCartao;
    debito.data = QDate::currentDate();
    {
        // `distinct` counts accounts, not entries: a card settled, reversed and settled again into
        // the same account has two equal credits but still gives one account. The cast and the
        // rounding of the parameter make both sides compare in cents.
        db::Consulta q(conexao, QStringLiteral("select distinct CODCONTACORRENTE from c000042 where TIPO = 'C' and "
                                               "DOCUMENTO = :doc and HISTORICO = :h and CODCONTA = :conta and "
                                               "cast(VALOR as numeric(18,2)) = :valor"));
        // The sale code and the history are searched in shortened form, 15 and 50 characters, so
        // they match only entries stored with the same cut.
        q.param(QStringLiteral("doc"), lido->COD_VENDA.left(15))
            .param(QStringLiteral("h"), historicoBaixaCartao(*lido).left(50))
            .param(QStringLiteral("conta"), kContaBaixaCartao)
            .param(QStringLiteral("valor"), lido->LIQUIDO.arredondar(2));
        QStringList contas;
        while (q.proxima())
            contas << q.texto(QStringLiteral("CODCONTACORRENTE"));
        // With no account there is nothing to debit, and with several it cannot be told which one
        // to debit, so both cases are refused before a code is drawn or the row is touched.
        if (contas.size() != 1)
            throw Recusa(QStringLiteral("O crédito desta baixa na conta corrente não foi encontrado! "
                                        "Faça o estorno pela tela de Conta Corrente."));
        debito.codcontacorrente = contas.front();
    }
    debito.codigo = core::codifica(econexao2, QStringLiteral("000042"));
    postarCartao(conexao, [&] {
        // The state is tested again in the update: if the row was reopened since it was read, no
        // row changes and the refusal comes before a second debit is posted.
        db::Consulta u(conexao, QStringLiteral("update c000124 set SITUACAO = 'ABERTO' "
                                               "where CODIGO = :CODIGO and SITUACAO = 'BAIXADO'"));
        u.param(QStringLiteral("CODIGO"), codigo);
        if (u.executar() == 0)
            throw Recusa(QStringLiteral("Este lançamento não está baixado!"));
        caixa::inserirLancamentoBanco(conexao, debito);
    });
}

platform::Documento gerarRelatorioCartoes(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const RelatorioCartao& r) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = QStringLiteral("MOVIMENTO DE CARTÃO");
    QString sql = QStringLiteral("select c.*, cli.NOME, b.BANCO as BANDEIRA from c000124 c "
                                 "join c000007 cli on cli.CODIGO = c.COD_CLIENTE "
                                 "join c000013 b on b.NUMERO = c.BANCO where 1 = 1");
    const bool cliente = !r.cliente.isEmpty() && r.cliente != QStringLiteral("TODOS");
    const bool bandeira = !r.bandeira.isEmpty() && r.bandeira != QStringLiteral("TODAS");
    const bool situacao = r.situacao == kCartaoAberto || r.situacao == kCartaoBaixado;
    if (cliente) {
        sql += QStringLiteral(" and c.COD_CLIENTE = :cliente");
        linha.LINHA[2] = QStringLiteral("CLIENTE: ") + r.cliente;
    }
    if (bandeira) {
        sql += QStringLiteral(" and c.BANCO = :bandeira");
        linha.LINHA[3] = QStringLiteral("BANCO: ") + r.bandeira;
    }
    if (situacao) {
        sql += QStringLiteral(" and c.SITUACAO = :situacao");
        linha.LINHA[5] = QStringLiteral("SITUAÇÃO: ") + r.situacao;
    }
    const QString coluna = r.porVenda ? QStringLiteral("c.DATA_VENDA") : QStringLiteral("c.DATA_RECEBIMENTO");
    sql += QStringLiteral(" and ") + coluna + QStringLiteral(" >= :de and ") + coluna + QStringLiteral(" < :ate order by ") +
           coluna + QStringLiteral(", c.CODIGO");
    linha.LINHA[1] = (r.porVenda ? QStringLiteral("PERÍODO DA VENDA: ") : QStringLiteral("PERÍODO DE RECEBIMENTO: ")) +
                     r.de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ") +
                     r.ate.toString(QStringLiteral("dd/MM/yyyy"));
    // The heading lines are saved through the local connection and must be there before
    // datasetRelatorio reads from it further down.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    platform::Dados dados;
    {
        db::Consulta q(Conexao, sql);
        // The combo text starts with the code, so its first 6 characters are the key: "000123
        // NAME" gives "000123".
        if (cliente)
            q.param(QStringLiteral("cliente"), r.cliente.left(6));
        // Takes the first 3 characters and trims them, so "012 NAME" gives "012" and "12 NAME"
        // gives "12".
        if (bandeira)
            q.param(QStringLiteral("bandeira"), r.bandeira.left(3).trimmed());
        if (situacao)
            q.param(QStringLiteral("situacao"), r.situacao);
        // The same exclusive next-day limit as in listarCartoes, while the heading prints the last
        // day as the user chose it.
        q.param(QStringLiteral("de"), QDateTime(r.de, QTime(0, 0)))
            .param(QStringLiteral("ate"), QDateTime(r.ate.addDays(1), QTime(0, 0)));
        dados.definir(core::datasetDeConsulta(QStringLiteral("fscartao"), q));
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    const platform::Modelo modelo =
        platform::abrirModelo(QStringLiteral("rel\\f000192.fr3"), platform::SemModelo::RelatorioVazio);
    return platform::montar(modelo, dados);
}

}  // namespace financeiro
