/*
 * Checks and stores received cheques and lists those still active, along with the accounts a
 * client's cheques were drawn on. Inserting neither opens nor commits a transaction: it runs
 * within the caller's posting, and an exception leaves the rollback to that caller. Client and
 * bank names are looked up when reading and are not stored with the cheque.
 */
#include "caixa/cheques.h"

#include "caixa/movimento_caixa.h"

namespace caixa {

namespace {

// Turns an unset date into NULL, so that optional dates such as emissao and data_conta can stay
// blank.
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

}  // namespace

void conferirCheque(const Cheque& c) {
    // The first failed check ends the function, so the user gets one message at a time. A client
    // code of spaces only counts as missing.
    if (c.valor.ehZero())
        throw Recusa(QStringLiteral("Favor informar o valor!"));
    if (!c.vencimento.isValid())
        throw Recusa(QStringLiteral("Favor informar a data de vencimento!"));
    if (c.codcliente.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Favor informar o cliente!"));
}

void inserirCheques(db::Conexao& conexao, const QList<Cheque>& cheques) {
    for (const Cheque& c : cheques) {
        // Each cheque is checked just before its own insert, not all of them beforehand. If the
        // third is refused, the first two are already inserted in the open transaction, so the
        // caller must roll back and not go on to commit.
        conferirCheque(c);
        // No code is drawn here; the caller must have filled it in before the call.
        if (c.codigo.isEmpty())
            throw core::Erro(QStringLiteral("Cheque sem código."));
        // SITUACAO is the literal 1, so the situacao of the struct is ignored. The display fields
        // cliente and banco are not written either.
        db::Consulta q(conexao, QStringLiteral("insert into c000040 (CODIGO, CODCLIENTE, CODVENDA, SITUACAO, EMISSAO, "
                                               "VENCIMENTO, CODBANCO, AGENCIA, CONTA, DATA_CONTA, NUMERO, TITULAR, "
                                               "VALOR, OBS1, OBS2) values (:CODIGO, :CODCLIENTE, :CODVENDA, 1, "
                                               ":EMISSAO, :VENCIMENTO, :CODBANCO, :AGENCIA, :CONTA, :DATA_CONTA, "
                                               ":NUMERO, :TITULAR, :VALOR, :OBS1, :OBS2)"));
        q.param(QStringLiteral("CODIGO"), c.codigo);
        q.param(QStringLiteral("CODCLIENTE"), c.codcliente);
        // Keeps at most the first 6 characters: "00012301" is stored as "000123", and a shorter
        // code stays as it is.
        q.param(QStringLiteral("CODVENDA"), c.codvenda.left(6));
        q.param(QStringLiteral("EMISSAO"), dataOuNulo(c.emissao));
        q.param(QStringLiteral("VENCIMENTO"), dataOuNulo(c.vencimento));
        q.param(QStringLiteral("CODBANCO"), c.codbanco);
        q.param(QStringLiteral("AGENCIA"), c.agencia);
        q.param(QStringLiteral("CONTA"), c.conta);
        q.param(QStringLiteral("DATA_CONTA"), dataOuNulo(c.data_conta));
        q.param(QStringLiteral("NUMERO"), c.numero);
        q.param(QStringLiteral("TITULAR"), c.titular);
        q.param(QStringLiteral("VALOR"), c.valor);
        q.param(QStringLiteral("OBS1"), c.obs1);
        q.param(QStringLiteral("OBS2"), c.obs2);
        q.executar();
    }
}

QList<ContaCheque> contasDoCliente(db::Conexao& conexao, const QString& codcliente) {
    // An entry stands for one combination of all four columns. Three cheques on the same account,
    // two with one DATA_CONTA and one with another, give two entries with counts 2 and 1. The
    // query sets no order, so callers should not rely on one.
    db::Consulta q(conexao, QStringLiteral("select CONTA, CODBANCO, AGENCIA, DATA_CONTA, count(*) as CHEQUES "
                                           "from c000040 where CODCLIENTE = :C "
                                           "group by CONTA, CODBANCO, AGENCIA, DATA_CONTA"));
    q.param(QStringLiteral("C"), codcliente);
    QList<ContaCheque> r;
    while (q.proxima())
        r << ContaCheque{q.texto(QStringLiteral("CONTA")), q.texto(QStringLiteral("CODBANCO")),
                         q.texto(QStringLiteral("AGENCIA")), q.data(QStringLiteral("DATA_CONTA")),
                         static_cast<int>(q.inteiro(QStringLiteral("CHEQUES")))};
    return r;
}

QList<Cheque> chequesEmCarteira(db::Conexao& conexao) {
    // The names come from subselects limited to one row, not from joins. A cheque whose client or
    // bank is not registered therefore still appears, and a duplicate code or number in those
    // tables cannot list it twice. CODIGO settles the order of cheques due on the same day.
    db::Consulta q(conexao, QStringLiteral(
                                "select h.CODIGO, h.CODCLIENTE, h.CODVENDA, h.SITUACAO, h.EMISSAO, h.VENCIMENTO, "
                                "h.CODBANCO, h.AGENCIA, h.CONTA, h.DATA_CONTA, h.NUMERO, h.TITULAR, h.VALOR, h.OBS1, "
                                "h.OBS2, (select first 1 c.NOME from c000007 c where c.CODIGO = h.CODCLIENTE) as "
                                "NOMECLIENTE, (select first 1 b.BANCO from c000013 b where b.NUMERO = h.CODBANCO) as "
                                "NOMEBANCO from c000040 h where h.SITUACAO = 1 order by h.VENCIMENTO, h.CODIGO"));
    QList<Cheque> r;
    while (q.proxima()) {
        Cheque c;
        c.codigo = q.texto(QStringLiteral("CODIGO"));
        c.codcliente = q.texto(QStringLiteral("CODCLIENTE"));
        // This and banco below are read under the aliases given in the select, since the tables'
        // own column names are NOME and BANCO.
        c.cliente = q.texto(QStringLiteral("NOMECLIENTE"));
        c.codvenda = q.texto(QStringLiteral("CODVENDA"));
        c.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
        c.emissao = q.data(QStringLiteral("EMISSAO"));
        c.vencimento = q.data(QStringLiteral("VENCIMENTO"));
        c.codbanco = q.texto(QStringLiteral("CODBANCO"));
        c.banco = q.texto(QStringLiteral("NOMEBANCO"));
        c.agencia = q.texto(QStringLiteral("AGENCIA"));
        c.conta = q.texto(QStringLiteral("CONTA"));
        c.data_conta = q.data(QStringLiteral("DATA_CONTA"));
        c.numero = q.texto(QStringLiteral("NUMERO"));
        c.titular = q.texto(QStringLiteral("TITULAR"));
        c.valor = q.moeda(QStringLiteral("VALOR"));
        c.obs1 = q.texto(QStringLiteral("OBS1"));
        c.obs2 = q.texto(QStringLiteral("OBS2"));
        r << c;
    }
    return r;
}

QString nomeCliente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    // An empty result can also mean a client stored without a name, so it does not prove that the
    // code is unknown.
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

}  // namespace caixa
